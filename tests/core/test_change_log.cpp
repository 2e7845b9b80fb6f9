// The change log: what each kind of change records and who it names, the chain of hashes that a
// hand-made edit or removal breaks, the deleted document kept openable and printable, the reset
// that leaves one entry, and files of earlier versions that get the table.

#include "core/audit/audit_records.h"
#include "core/audit/change_log.h"
#include "core/audit/logged_document.h"
#include "core/base/user_name.h"
#include "core/counts/count_closing.h"
#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"
#include "core/db/backup_restore.h"
#include "core/db/bulk_delete.h"
#include "core/exchange/excel_import_export.h"
#include "core/ledger/master_data.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/printing/document_pdf.h"
#include "pdf_tools.h"
#include "temp_database.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Sorts the log oldest first, so an index into the result follows the order in which the test made
// its changes. Without newest_first = false the newest entry would come first and the checks by
// index below would look at the wrong ones.
std::vector<ChangeLogEntry> all_entries(Database& db)
{
    ChangeLogFilter filter;
    filter.newest_first = false;
    return read_change_log(db, filter);
}

// Reduces the entries to their kinds, so that one comparison with a list checks the number of
// entries, their kinds and their order together.
QStringList kinds_of(const std::vector<ChangeLogEntry>& entries)
{
    QStringList kinds;
    for (const ChangeLogEntry& entry : entries) {
        kinds << entry.kind;
    }
    return kinds;
}

// One item, one warehouse and one location, saved in that order. Saving them already writes three
// log entries, so the first thing a test does afterwards is entry 4 by id and index 3 in
// all_entries().
struct Fixture {
    TempDatabase t;
    qint64 item = 0, wh = 0, loc = 0;

    Fixture()
    {
        ItemRecord bolt;
        bolt.code = QStringLiteral("A-1");
        bolt.name = QStringLiteral("Vijak");
        bolt.uom = QStringLiteral("kom");
        item = save_item(t.db(), bolt);
        wh = save_warehouse(t.db(), {std::nullopt, QStringLiteral("W1"), QStringLiteral("Glavno"), QString()});
        loc = save_location(t.db(), {std::nullopt, wh, QStringLiteral("R1"), {}, {}, {}, {}});
    }

    // Posts a receipt of one line into W1/R1: the given quantity at 2.5 under lot L7. The document
    // date is fixed in 2024, while the log entry carries the day the test runs, which the day
    // filter test depends on. The returned doc_id is what delete_document() needs.
    PostedDocument entry(const QString& doc_no, double qty)
    {
        EntryRequest request;
        request.head.doc_no = doc_no;
        request.head.date = QStringLiteral("2024-05-02T00:00:00");
        request.wh_to = wh;
        request.loc_to = loc;
        EntryLine line;
        line.item_id = item;
        line.qty = qty;
        line.unit_price = 2.5;
        line.lot = QStringLiteral("L7");
        request.lines.push_back(line);
        return post_entry(t.db(), request);
    }
};

TEST(ChangeLog, EveryKindOfChangeIsRecordedWithItsAuthor)
{
    // Must come before the Fixture, whose constructor already logs three changes that are checked
    // for this author too. The variable stays set for the rest of the process, so a test that does
    // not set it compares with current_user_name() instead of a fixed name.
    qputenv("USER", "marija");
    Fixture f;
    const PostedDocument posted = f.entry(QStringLiteral("UL-1"), 10);
    ASSERT_EQ(delete_document(f.t.db(), posted.doc_id, QStringLiteral("ENTRY")).status,
              DocumentDeletion::Status::Deleted);
    // With UL-1 deleted, these 4 are the whole stock. The count below therefore has one line, and
    // counting 3 leaves a shortage of 1 for which closing posts an exit.
    f.entry(QStringLiteral("UL-2"), 4);
    const qint64 count = create_count(f.t.db(), {QStringLiteral("POP-1"), f.wh, QDate(2024, 5, 3), false, true});
    const qint64 line = load_count_lines(f.t.db(), count).front().id;
    close_count(f.t.db(), count, {{line, 3.0}});
    // Reopening logs COUNT_UNLOCKED and leaves the exit posted. The deletion of the count then
    // takes that exit back, which adds a DOCUMENT_DELETED entry right after COUNT_DELETED.
    reopen_count(f.t.db(), count);
    delete_count(f.t.db(), count);
    // The loaded record carries its id, so saving it changes the item and logs MASTER_CHANGED. The
    // spare item below has std::nullopt as its id and is created.
    ItemRecord changed = *load_item(f.t.db(), f.item);
    changed.name = QStringLiteral("Vijak M8");
    save_item(f.t.db(), changed);
    const qint64 spare = save_item(f.t.db(), {std::nullopt,
                                              QStringLiteral("Z-9"),
                                              QStringLiteral("Rezerva"),
                                              QStringLiteral("MAT"),
                                              QStringLiteral("kom"),
                                              false,
                                              false,
                                              {},
                                              0,
                                              0,
                                              {}});
    delete_item(f.t.db(), spare);

    const std::vector<ChangeLogEntry> entries = all_entries(f.t.db());
    // Fifteen entries: three from the Fixture, two for UL-1, one for UL-2, six for the life of the
    // count (created, exit posted, closed, unlocked, deleted, exit deleted), then the rename and
    // the spare item's creation and deletion.
    EXPECT_EQ(kinds_of(entries),
              QStringList({"MASTER_CREATED", "MASTER_CREATED", "MASTER_CREATED", "POSTING", "DOCUMENT_DELETED",
                           "POSTING", "COUNT_CREATED", "POSTING", "COUNT_CLOSED", "COUNT_UNLOCKED", "COUNT_DELETED",
                           "DOCUMENT_DELETED", "MASTER_CHANGED", "MASTER_CREATED", "MASTER_DELETED"}));
    for (const ChangeLogEntry& entry : entries) {
        EXPECT_EQ(entry.who, f.t.author(QStringLiteral("marija")));
        // 19 characters is the length of a date and time to the second, as in 2024-05-02T00:00:00,
        // with no fraction or zone after it.
        EXPECT_EQ(entry.at.size(), 19);
    }
    // The indices follow the list above: 3 is the posting of UL-1, 6 the creation of the count and
    // 12 the renaming of the item.
    EXPECT_EQ(entries[3].doc_no, "UL-1");
    EXPECT_EQ(entries[3].what, "ENTRY UL-1");
    EXPECT_EQ(entries[3].items, QStringList({"A-1"}));
    EXPECT_EQ(entries[6].doc_no, "POP-1");
    EXPECT_EQ(entries[12].what, "items A-1");
    EXPECT_TRUE(entries[12].snapshot.contains("\"before\"") && entries[12].snapshot.contains("Vijak M8"));
    // The count's shortage exit is signed by the same person, as is the count.
    EXPECT_EQ(
        f.t.db().execute_query("SELECT created_by FROM documents WHERE doc_no = 'UL-2'").front().text("created_by"),
        f.t.author(QStringLiteral("marija")));
    EXPECT_TRUE(check_change_log(f.t.db()).empty());
}

TEST(ChangeLog, ImportAndBulkDeleteAreRecorded)
{
    TempDatabase t;
    // These two creations are entries 0 and 1; the bulk delete and the import follow as 2 and 3.
    for (const char* code : {"K-1", "K-2"}) {
        save_item(t.db(), {std::nullopt,
                           QString::fromLatin1(code),
                           QStringLiteral("Kutija"),
                           QStringLiteral("MAT"),
                           QStringLiteral("kom"),
                           false,
                           false,
                           {},
                           0,
                           0,
                           {}});
    }
    ExcelImportExport engine(t.db());
    const QString sheet = t.file(QStringLiteral("items.xlsx"));
    engine.export_to_excel(QStringLiteral("items"), sheet);
    // Has to stand between the export and the import: once the table is empty both codes are free
    // again, so the import adds two rows instead of meeting existing ones.
    delete_all_rows(t.db(), QStringLiteral("items"));
    engine.import_from_excel(QStringLiteral("items"), sheet, false);
    // The log itself goes out to a workbook but never comes back in.
    const QString log_sheet = t.file(QStringLiteral("log.xlsx"));
    engine.export_to_excel(QStringLiteral("change_log"), log_sheet);
    EXPECT_THROW(engine.import_from_excel(QStringLiteral("change_log"), log_sheet, false), DatabaseError);

    const std::vector<ChangeLogEntry> entries = all_entries(t.db());
    // Neither the two exports nor the refused import of the log leaves an entry, and the accepted
    // import leaves one for the whole sheet, not one per row.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].kind, change_kind::BULK_DELETE);
    EXPECT_TRUE(entries[2].snapshot.contains("\"rows\":2")) << entries[2].snapshot.toStdString();
    EXPECT_EQ(entries[3].kind, change_kind::IMPORT);
    // The entry names the table and the bare file name, without the folder of the temporary file.
    EXPECT_EQ(entries[3].what, "items items.xlsx");
    EXPECT_TRUE(entries[3].snapshot.contains("\"added\":2")) << entries[3].snapshot.toStdString();
    EXPECT_TRUE(check_change_log(t.db()).empty());
}

TEST(ChangeLog, ARestoredBackupKeepsItsLogAndSaysWhoRestoredIt)
{
    qputenv("USER", "ana");
    Fixture f;
    f.entry(QStringLiteral("UL-1"), 10);
    BackupRestoreManager manager(f.t.path(), &f.t.db());
    const QString backup = manager.create_backup(f.t.file(QStringLiteral("copy.db")));
    f.entry(QStringLiteral("UL-2"), 5);  // not in the backup
    ASSERT_TRUE(manager.restore_backup(backup));
    const std::vector<ChangeLogEntry> entries = all_entries(f.t.db());
    // Guards the next line: size() is unsigned, so with fewer than two entries size() - 2 would
    // wrap round to a huge index.
    ASSERT_GE(entries.size(), 2u);
    // The log is part of the restored file, so the posting of UL-2 is gone from it and UL-1 is the
    // last change before the restore. The RESTORE entry is then added to that older chain, which
    // must still check out.
    EXPECT_EQ(entries[entries.size() - 2].doc_no, "UL-1");
    EXPECT_EQ(entries.back().kind, change_kind::RESTORE);
    EXPECT_EQ(entries.back().who, f.t.author(QStringLiteral("ana")));
    EXPECT_EQ(entries.back().what, "copy.db");
    EXPECT_TRUE(check_change_log(f.t.db()).empty());
}

TEST(ChangeLog, AFailedChangeLeavesNoEntry)
{
    Fixture f;
    // Taken after the Fixture has written its own entries, so the comparison at the end sees just
    // what the failed exit might add.
    const std::size_t before = all_entries(f.t.db()).size();
    ExitRequest exit;
    exit.head.doc_no = QStringLiteral("IZ-1");
    exit.head.date = QStringLiteral("2024-05-02T00:00:00");
    exit.wh_from = f.wh;
    // Nothing has been received yet, so an exit of 5 is short by the full quantity and throws.
    exit.lines.push_back({f.item, 5, QVariant(), std::nullopt, std::nullopt});
    EXPECT_THROW(post_exit(f.t.db(), exit), StockShortageError);
    EXPECT_EQ(all_entries(f.t.db()).size(), before);
}

TEST(ChangeLog, AnEntryChangedOrRemovedByHandBreaksTheChain)
{
    // One edit of the table made past the program, and the id of the entry that the check must
    // report first.
    struct Case {
        const char* name;
        const char* tamper;
        qint64 reported;
    };
    // Ids 1 to 3 come from the Fixture and 4 is the posting. An edited entry no longer agrees with
    // its own hash and is reported itself. When entry 2 is removed, entry 3 still refers to the
    // hash of the lost one, so the break shows at 3.
    const Case cases[] = {
        {"changed text", "UPDATE change_log SET who = 'neko' WHERE id = 2", 2},
        {"changed snapshot", "UPDATE change_log SET snapshot = replace(snapshot, '10', '1') WHERE id = 4", 4},
        {"removed", "DELETE FROM change_log WHERE id = 2", 3},
        {"rehashed alone", "UPDATE change_log SET hash = 'x' WHERE id = 2", 2},
    };
    // Each case starts from a new database, as the damage done by one would be found again in the
    // next.
    for (const Case& c : cases) {
        Fixture f;
        // The quantity 10 matters: the second case replaces the text '10' in the snapshot of this
        // posting, and would change nothing if it were not there.
        f.entry(QStringLiteral("UL-1"), 10);
        ASSERT_TRUE(check_change_log(f.t.db()).empty());
        f.t.db().execute_query(QString::fromLatin1(c.tamper));
        const std::vector<ChainProblem> problems = check_change_log(f.t.db());
        ASSERT_FALSE(problems.empty()) << c.name;
        EXPECT_EQ(problems.front().entry_id, c.reported) << c.name;
    }
}

TEST(ChangeLog, ADeletedDocumentCanStillBeOpenedAndPrinted)
{
    Fixture f;
    const PostedDocument posted = f.entry(QStringLiteral("UL-7"), 12);
    ASSERT_EQ(delete_document(f.t.db(), posted.doc_id, QStringLiteral("ENTRY")).status,
              DocumentDeletion::Status::Deleted);
    ChangeLogFilter filter;
    filter.kind = change_kind::DOCUMENT_DELETED;
    const std::vector<ChangeLogEntry> deleted = read_change_log(f.t.db(), filter);
    ASSERT_EQ(deleted.size(), 1u);
    // Gets the log entry alone and no database, so every field checked below has to come out of
    // what the entry itself carries.
    const std::optional<LoggedDocument> document = logged_document(deleted.front());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->deleted);
    EXPECT_EQ(document->doc_type, "ENTRY");
    EXPECT_EQ(document->data.doc_no, "UL-7");
    EXPECT_EQ(document->data.wh_to_code, "W1");
    ASSERT_EQ(document->data.lines.size(), 1u);
    EXPECT_EQ(document->data.lines[0].item_code, "A-1");
    EXPECT_EQ(document->data.lines[0].location_code, "R1");
    EXPECT_EQ(document->data.lines[0].lot, "L7");
    EXPECT_DOUBLE_EQ(document->data.lines[0].qty, 12);
    EXPECT_EQ(document->data.created_by, f.t.author(current_user_name()));

    const QString pdf = f.t.file(QStringLiteral("deleted.pdf"));
    // The deleted flag is not passed on; the mark for a deleted document that is looked for below
    // has to follow from the document data.
    pdf_tools::write_file(pdf, generate_document_pdf(document->data, document->doc_type, QDateTime::currentDateTime()));
    const QString text = pdf_tools::text(pdf);
    EXPECT_TRUE(text.contains("UL-7")) << text.toStdString();
    EXPECT_TRUE(text.contains("OBRISAN DOKUMENT"));
    EXPECT_TRUE(text.contains("Vijak"));
    EXPECT_TRUE(text.contains(QStringLiteral("Dokument kreiran od: ") + f.t.author(current_user_name())));
    // Other entries keep no document.
    EXPECT_FALSE(logged_document(all_entries(f.t.db()).front()));
}

TEST(ChangeLog, FiltersByDayKindItemAndDocument)
{
    Fixture f;
    f.entry(QStringLiteral("UL-1"), 10);
    f.entry(QStringLiteral("UL-22"), 3);
    ChangeLogFilter filter;
    filter.item_code = QStringLiteral("A-1");
    EXPECT_EQ(read_change_log(f.t.db(), filter).size(), 3u);  // the item's creation and both postings
    filter.item_code = QStringLiteral("A");
    EXPECT_TRUE(read_change_log(f.t.db(), filter).empty());  // a code is matched whole
    filter = {};
    // Unlike an item code, a document number may be given in part: UL-2 finds UL-22.
    filter.doc_no = QStringLiteral("UL-2");
    ASSERT_EQ(read_change_log(f.t.db(), filter).size(), 1u);
    filter = {};
    filter.kind = change_kind::POSTING;
    // 0 starts from the newest entry and 1 limits the result to one. Passing the id of that entry
    // in the next call continues with the older ones, which is how the log is read page by page.
    const std::vector<ChangeLogEntry> newest = read_change_log(f.t.db(), filter, 0, 1);
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest.front().doc_no, "UL-22");
    EXPECT_EQ(read_change_log(f.t.db(), filter, newest.front().id).front().doc_no, "UL-1");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    filter = {};
    // Both bounds are inclusive, so the same day in from and to covers that whole day.
    filter.from = today;
    filter.to = today;
    EXPECT_EQ(read_change_log(f.t.db(), filter).size(), all_entries(f.t.db()).size());
    filter.from = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    // Cleared because today's date as the upper bound would by itself empty the result. An empty
    // bound is open, so what is tested is the lower one.
    filter.to = QString();
    EXPECT_TRUE(read_change_log(f.t.db(), filter).empty());
}

TEST(ChangeLog, TheResetKeepsOneEntrySayingWhoResetAndWhen)
{
    qputenv("USER", "petar");
    Fixture f;
    f.entry(QStringLiteral("UL-1"), 10);
    reset_all_rows(f.t.db());
    const std::vector<ChangeLogEntry> entries = all_entries(f.t.db());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().kind, change_kind::RESET);
    EXPECT_EQ(entries.front().who, f.t.author(QStringLiteral("petar")));
    // The remaining entry starts a new chain and has no predecessor, hence the empty previous
    // hash.
    EXPECT_EQ(entries.front().prev_hash, "");
    EXPECT_TRUE(check_change_log(f.t.db()).empty());
}

TEST(ChangeLog, AFileOfAnEarlierVersionGetsTheTableAndKeepsItsRows)
{
    TARVO_SQLITE_ONLY();  // a server's schema comes in numbered steps, never without the log
    TempDatabase t;
    const qint64 item = t.add_item("OLD");
    // Makes the file look like one from before the log existed; reopening it has to create the
    // table again, empty, beside the rows that are already there.
    t.db().execute_query("DROP TABLE change_log");
    t.reopen();
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM items WHERE id = ?", {item}).front().value(0).toInt(), 1);
    EXPECT_TRUE(all_entries(t.db()).empty());
    // Records a deletion without deleting the item, which is enough to show that the newly made
    // table accepts entries.
    record_master_deleted(t.db(), QStringLiteral("items"), item);
    EXPECT_EQ(all_entries(t.db()).size(), 1u);
}

}  // namespace
