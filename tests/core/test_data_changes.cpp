// The database announces after each commit what it changed, and what other connections did.

#include "core/db/data_changes.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "temp_database.h"

#include <QThread>
#include <gtest/gtest.h>
#include <vector>

using namespace tarvo;

namespace {

// Records the announcements of one database in the order they arrive, for the tests to compare
// with what they wrote. It is created after the setup writes, so that these are not among the
// recorded changes. The connected lambda holds a pointer to this object, so it must not be copied
// or moved while the database can still announce.
struct Heard {
    std::vector<DataChange> changes;
    explicit Heard(Database& db)
    {
        QObject::connect(&db.change_events(), &DataChanges::changed,
                         [this](const DataChange& change) { changes.push_back(change); });
    }
    // The union of the subject bits of all recorded changes, 0 when nothing was heard.
    unsigned subjects() const
    {
        unsigned all = 0;
        for (const DataChange& change : changes) {
            all |= change.subjects;
        }
        return all;
    }
};

// Subjects are combined as flags in one unsigned, so a test can ask for a single bit with & or
// compare the whole set with ==.
constexpr unsigned bit(DataSubject subject)
{
    return static_cast<unsigned>(subject);
}

// Posts a receipt of one line at 2.0 USD and returns its document id for a later deletion. The
// document number comes from the quantity, 5 giving UL-5, so two receipts in one database need
// different quantities to get different numbers.
qint64 post_receipt(TempDatabase& t, qint64 item, qint64 wh, double qty)
{
    EntryRequest entry;
    entry.head.doc_no = QStringLiteral("UL-%1").arg(qty);
    entry.head.date = QStringLiteral("2026-01-05T00:00:00");
    entry.wh_to = wh;
    entry.lines.push_back({item, qty, 2.0, QStringLiteral("USD"), {}, {}, std::nullopt});
    return post_entry(t.db(), entry).doc_id;
}

}  // namespace

TEST(DataChanges, EachCommitIsAnnouncedOnceWithTheSubjectsItWrote)
{
    TempDatabase t;
    const qint64 item = t.add_item(QStringLiteral("A"));
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    Heard heard(t.db());

    post_receipt(t, item, wh, 5);
    // A posting writes several tables in one transaction and must still be heard once. The
    // assertion also protects front() below.
    ASSERT_EQ(heard.changes.size(), 1u);
    const DataChange& posted = heard.changes.front();
    EXPECT_FALSE(posted.elsewhere);
    EXPECT_TRUE(posted.subjects & bit(DataSubject::Documents));
    EXPECT_TRUE(posted.subjects & bit(DataSubject::Stock));
    // The receipt refers to the item but does not write its row, so the item views have no reason
    // to reload.
    EXPECT_FALSE(posted.subjects & bit(DataSubject::Items));
    EXPECT_FALSE(posted.subjects & bit(DataSubject::Counts));
    EXPECT_TRUE(posted.tables.contains(QStringLiteral("stock_layers")));
}

TEST(DataChanges, RolledBackWorkAndReadsAnnounceNothing)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    Heard heard(t.db());

    {
        // Never committed, so its destructor rolls back everything, including the update the inner
        // guard has committed.
        TransactionGuard outer(t.db());
        {
            TransactionGuard inner(t.db());
            t.db().execute_query(QStringLiteral("UPDATE warehouses SET name = 'x' WHERE id = ?"), {wh});
            inner.commit();
        }
        EXPECT_TRUE(heard.changes.empty()) << "an inner commit is not yet a commit";
    }  // rolled back
    t.db().execute_query(QStringLiteral("SELECT * FROM warehouses"));
    // An update that matches no row changes nothing.
    t.db().execute_query(QStringLiteral("UPDATE items SET name = 'x' WHERE id = -1"));
    EXPECT_TRUE(heard.changes.empty());
}

TEST(DataChanges, StatementsOutsideATransactionAreAnnouncedOneByOne)
{
    TempDatabase t;
    Heard heard(t.db());
    t.add_warehouse(QStringLiteral("W"));
    set_setting(t.db(), QStringLiteral("system_currency"), QStringLiteral("EUR"));
    ASSERT_EQ(heard.changes.size(), 2u);
    // Compared for equality and not with &, so a further subject reported along with the right one
    // would fail as well.
    EXPECT_EQ(heard.changes[0].subjects, bit(DataSubject::Warehouses));
    EXPECT_EQ(heard.changes[1].subjects, bit(DataSubject::Settings));
}

TEST(DataChanges, TheProgramsOwnBookkeepingIsNotAChange)
{
    TempDatabase t;
    Heard heard(t.db());
    {
        // Works for as long as it is in scope. The same kind of write without it is announced as a
        // settings change, as the test above shows.
        const BookkeepingWrites bookkeeping(t.db());
        set_setting(t.db(), QStringLiteral("window_layout"), QStringLiteral("x"));
    }
    EXPECT_TRUE(heard.changes.empty());
}

TEST(DataChanges, HeldAnnouncementsAreMadeOnceWhenTheHoldEnds)
{
    TempDatabase t;
    const qint64 item = t.add_item(QStringLiteral("A"));
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    Heard heard(t.db());
    {
        // Covers three separate commits: the receipt, the new item and the deletion. They are
        // announced together by the destructor, so the check for silence must stand inside the
        // block and the check for one change after it.
        const HeldChanges hold(t.db().change_events());
        const qint64 doc = post_receipt(t, item, wh, 5);
        t.add_item(QStringLiteral("B"));
        ASSERT_EQ(delete_document(t.db(), doc, QStringLiteral("ENTRY")).status, DocumentDeletion::Status::Deleted);
        EXPECT_TRUE(heard.changes.empty());
    }
    ASSERT_EQ(heard.changes.size(), 1u);
    // Items can only come from the added item, so the one announcement carries the subjects of the
    // held commits together and not just those of the last.
    EXPECT_TRUE(heard.subjects() & bit(DataSubject::Items));
    EXPECT_TRUE(heard.subjects() & bit(DataSubject::Stock));
}

TEST(DataChanges, ACommitOfAnotherConnectionIsNoticedAsAChangeOfAnything)
{
    TempDatabase t;
    Heard heard(t.db());
    t.db().change_events().check_others();  // the version the views were loaded at
    t.db().change_events().check_others();
    EXPECT_TRUE(heard.changes.empty()) << "nothing happened elsewhere";

    // A second connection to the same database. It writes outside a transaction, so the row is
    // committed when the statement returns.
    Database other(t.path());
    other.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES ('W2', 'x')"));
    EXPECT_TRUE(heard.changes.empty()) << "noticed at the next look, not before";
    t.db().change_events().check_others();
    // A server's notification travels on its own: it is there within moments.
    for (int i = 0; i < 100 && heard.changes.empty() && testing_on_server(); ++i) {
        QThread::msleep(10);
        t.db().change_events().check_others();
    }
    ASSERT_EQ(heard.changes.size(), 1u);
    EXPECT_TRUE(heard.changes.front().elsewhere);
    EXPECT_TRUE(heard.changes.front().touches(DataSubject::Warehouses));
    // A file cannot tell what the other wrote; a server names the tables with the commit.
    EXPECT_EQ(heard.changes.front().touches(DataSubject::Stock), !testing_on_server());

    // The look that announced the change also took note of it, so another look with no new commit
    // stays silent.
    t.db().change_events().check_others();
    EXPECT_EQ(heard.changes.size(), 1u) << "announced once";
}

TEST(DataChanges, SchemaWorkTouchesEverySubject)
{
    TempDatabase t;
    Heard heard(t.db());
    t.db().execute_script(QStringLiteral("CREATE TABLE scratch (x INTEGER)"));
    ASSERT_EQ(heard.changes.size(), 1u);
    // Neither subject has anything to do with the new table; touches() answers yes because the
    // schema changed.
    EXPECT_TRUE(heard.changes.front().touches(DataSubject::Documents));
    EXPECT_TRUE(heard.changes.front().touches(DataSubject::Settings));
}

TEST(DataChanges, ADeletionTouchesItsSubjectsOnly)
{
    TempDatabase t;
    const qint64 item = t.add_item(QStringLiteral("A"));
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    // Posted before the recorder exists, so the one change heard below is the deletion's.
    const qint64 doc = post_receipt(t, item, wh, 5);
    Heard heard(t.db());
    ASSERT_EQ(delete_document(t.db(), doc, QStringLiteral("ENTRY")).status, DocumentDeletion::Status::Deleted);
    ASSERT_EQ(heard.changes.size(), 1u);
    const DataChange& deleted = heard.changes.front();
    EXPECT_TRUE(deleted.subjects & bit(DataSubject::Documents));
    EXPECT_TRUE(deleted.subjects & bit(DataSubject::Stock));
    EXPECT_FALSE(deleted.subjects & bit(DataSubject::Schema)) << "work tables of a deletion are no schema change";
    EXPECT_FALSE(deleted.touches(DataSubject::Items));
}
