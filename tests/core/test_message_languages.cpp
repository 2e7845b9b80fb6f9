// Every message the program builds, in every language: the words come from that language's
// table, filled in, and never fall back to Serbian or to the engine's words.

#include "core/audit/change_words.h"
#include "core/base/failure_words.h"
#include "core/base/localization.h"
#include "core/base/translations.h"
#include "core/exchange/excel_import_export.h"
#include "core/exchange/import_values.h"
#include "core/ledger/posting_checks.h"
#include "qt_printers.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using tarvo::Localization;

namespace {

// Words only a Serbian text has; none may appear in another language's message.
const QRegularExpression SERBIAN_WORDS(QStringLiteral(
    "\\b(je|nije|ili|za|sa|Red|kolona|vrednost|Greške|Dodato|Nedovoljno|Izaberite|Dodajte|Polje|Broj|uspešno)\\b"));

// Codes the data stores; a message names them instead.
const QRegularExpression RAW_CODES(QStringLiteral("\\b(ENTRY|EXIT|TRANSFER|CORRECTION|COUNT|OPEN|CLOSED)\\b|all data"));

// A message is kept as a function of the language and not as a finished text, so that the test can
// build the same one again in each language. The name only labels a failure.
struct Builder {
    const char* name;
    std::function<QString(const Localization&)> build;
};

// The returned functions outlive the local variables here, so they must capture requests, results
// and mappings by value. A capture by reference would dangle as soon as this function returns.
std::vector<Builder> builders()
{
    // Left entirely empty, so that the form check has something to complain about. The exit and
    // the transfer below have a document number but nothing else, which takes them to a later
    // complaint.
    tarvo::EntryRequest entry;
    tarvo::ExitRequest exit_without_warehouse;
    exit_without_warehouse.head.doc_no = QStringLiteral("IZ-1");
    tarvo::TransferRequest transfer;
    transfer.head.doc_no = QStringLiteral("TR-1");
    // The number, the warehouse and one line are filled in so that the 40000 characters of the
    // note are what the form check objects to.
    tarvo::EntryRequest long_note;
    long_note.head.doc_no = QStringLiteral("UL-1");
    long_note.wh_to = 1;
    long_note.lines.resize(1);
    long_note.head.note = QString(40000, QLatin1Char('x'));
    // Both rows added and an error are present, so that the summary has to word the two parts.
    tarvo::ImportResult imported;
    imported.added = 2;
    imported.errors << QStringLiteral("x");
    // The three mappings differ in their conversion, and with it in the reason for which
    // convert_cell refuses a value: an unknown code, a bad or negative number, or a bad date.
    const tarvo::Mapping type{0, QStringLiteral("type"), QStringLiteral("type"), tarvo::Conversion::AsRead};
    const tarvo::Mapping qty{0, QStringLiteral("qty"), QStringLiteral("qty"), tarvo::Conversion::Real};
    const tarvo::Mapping day{0, QStringLiteral("date"), QStringLiteral("date"), tarvo::Conversion::DayDate};
    // Gives a function that attempts the conversion and returns the words of the refusal. If the
    // value were accepted the text would be empty, and the test would stop at its check for an
    // empty Serbian message.
    const auto refusal = [](const tarvo::Mapping& m, const QString& table, const QVariant& value) {
        return [m, table, value](const Localization& l10n) {
            try {
                tarvo::convert_cell(m, table, value, 3, l10n);
            } catch (const tarvo::RowRejected& rejected) {
                return rejected.text;
            }
            return QString();
        };
    };
    // Wraps a change log entry whose subject holds stored words such as "EXIT IZ-1" or "all data".
    // The built message must put words of its own language in their place.
    const auto subject = [](const QString& kind, const QString& what) {
        tarvo::ChangeLogEntry entry;
        entry.kind = kind;
        entry.what = what;
        return [entry](const Localization& l10n) { return tarvo::change_subject(entry, l10n); };
    };
    namespace kind = tarvo::change_kind;
    return {
        {"logged posting", subject(kind::POSTING, QStringLiteral("EXIT IZ-1"))},
        {"logged deletion", subject(kind::DOCUMENT_DELETED, QStringLiteral("CORRECTION KR-1"))},
        {"logged count", subject(kind::COUNT_CLOSED, QStringLiteral("COUNT POP-1"))},
        {"logged master data", subject(kind::MASTER_CHANGED, QStringLiteral("warehouses W1"))},
        {"logged reset", subject(kind::RESET, QStringLiteral("all data"))},
        {"entry form", [entry](const Localization& l) { return tarvo::entry_form_problem(entry, l); }},
        {"exit form", [exit_without_warehouse](
                          const Localization& l) { return tarvo::exit_form_problem(exit_without_warehouse, l); }},
        {"transfer form", [transfer](const Localization& l) { return tarvo::transfer_form_problem(transfer, l); }},
        {"text limit", [long_note](const Localization& l) { return tarvo::entry_form_problem(long_note, l); }},
        {"number taken", [](const Localization& l) { return tarvo::document_number_taken_text("UL-1", l); }},
        {"import summary", [imported](const Localization& l) { return tarvo::import_summary(imported, l); }},
        {"import code", refusal(type, QStringLiteral("items"), QStringLiteral("ABC"))},
        {"import number", refusal(qty, QStringLiteral("doc_lines"), QStringLiteral("mnogo"))},
        {"import negative", refusal(qty, QStringLiteral("doc_lines"), -1.0)},
        {"import date", refusal(day, QStringLiteral("documents"), QStringLiteral("sutra"))},
        {"import row", [](const Localization& l) { return tarvo::row_refusal(l, 4, QStringLiteral("x")); }},
        {"busy",
         [](const Localization& l) {
             // The engine's English words go in together with the kind of error. The message has
             // to be worded from these in the chosen language and must not pass "database is
             // locked" through.
             return tarvo::failure_words(
                 tarvo::DatabaseError(QStringLiteral("database is locked"), tarvo::ErrorKind::Busy), l);
         }},
        {"full",
         [](const Localization& l) {
             return tarvo::failure_words(
                 tarvo::DatabaseError(QStringLiteral("database or disk is full"), tarvo::ErrorKind::Full), l);
         }},
        {"read-only",
         [](const Localization& l) {
             return tarvo::failure_words(tarvo::DatabaseError(QStringLiteral("attempt to write a readonly database"),
                                                              tarvo::ErrorKind::ReadOnly),
                                         l);
         }},
        {"cannot open",
         [](const Localization& l) {
             return tarvo::failure_words(
                 tarvo::DatabaseError(QStringLiteral("unable to open database file"), tarvo::ErrorKind::NotFound), l);
         }},
        {"no permission",
         [](const Localization& l) {
             return tarvo::failure_words(
                 tarvo::DatabaseError(QStringLiteral("access permission denied"), tarvo::ErrorKind::Permission), l);
         }},
        {"disk error",
         [](const Localization& l) {
             return tarvo::failure_words(tarvo::DatabaseError(QStringLiteral("disk I/O error"), tarvo::ErrorKind::Io),
                                         l);
         }},
        {"shortage",
         [](const Localization& l) {
             // No kind is given here, so the Serbian sentence is all there is to go by. In the
             // other languages it must still come out without the Serbian words.
             return tarvo::failure_words(tarvo::DatabaseError(QString::fromUtf8(
                                             "Nedovoljno zaliha za artikal u redu 1. Dostupno: 5.00, Traženo: 8.00")),
                                         l);
         }},
    };
}

}  // namespace

// Serbian is built first as the yardstick: every other language must give a text that is not empty
// and differs from it, so a silent fallback to Serbian shows up.
TEST(MessageLanguages, EveryBuilderSpeaksEveryLanguage)
{
    const Localization serbian(QStringLiteral("sr"));
    for (const Builder& builder : builders()) {
        const QString in_serbian = builder.build(serbian);
        // ASSERT ends the whole test here, because with an empty Serbian text the comparisons
        // below would prove nothing.
        ASSERT_FALSE(in_serbian.isEmpty()) << builder.name;
        EXPECT_FALSE(RAW_CODES.match(in_serbian).hasMatch()) << in_serbian.toStdString();
        for (const char* code : {"en", "es", "de", "zh"}) {
            const QString text = builder.build(Localization(QString::fromLatin1(code)));
            // Adds the message and the language to each failure below, for example "busy / de",
            // since the checks themselves do not say which round they belong to.
            SCOPED_TRACE(std::string(builder.name) + " / " + code);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_NE(text, in_serbian);
            // The word boundaries let "sa" match only as a word of its own, not inside a longer
            // one such as "sales".
            EXPECT_FALSE(SERBIAN_WORDS.match(text).hasMatch()) << text.toStdString();
            // A percent sign followed by a digit, such as %1, is a placeholder that was never
            // filled in.
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("%\\d")))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("database is locked")));
            EXPECT_FALSE(RAW_CODES.match(text).hasMatch()) << text.toStdString();
        }
    }
}

// Every key has a text in every language, and only Serbian keeps the Serbian one.
TEST(MessageLanguages, EveryKeyHasItsOwnTextInEveryLanguage)
{
    const auto& languages = tarvo::TRANSLATIONS();
    ASSERT_EQ(languages.size(), 5u);
    // The first table serves as the reference for the keys, so the others are measured against its
    // size and order.
    const tarvo::TextTable& serbian = *languages.front().texts;
    for (const auto& language : languages) {
        // The sizes must agree before the loop, which runs over the reference's size and would
        // otherwise read past the end of a shorter table.
        ASSERT_EQ(language.texts->size(), serbian.size()) << language.code;
        for (std::size_t i = 0; i < serbian.size(); ++i) {
            const auto& [key, text] = (*language.texts)[i];
            // Keys are compared position by position, so a new key has to go to the same place in
            // every table. The right set of keys in another order fails too.
            EXPECT_EQ(QString::fromUtf8(key), QString::fromUtf8(serbian[i].first)) << language.code;
            EXPECT_FALSE(QString::fromUtf8(text).isEmpty()) << language.code << " " << key;
        }
    }
}

// No text of the table shows a code the data stores: "ulaza i izlaza", never "(ENTRY/EXIT)".
TEST(MessageLanguages, NoTextShowsAStoredCode)
{
    // The match is case-sensitive, so an ordinary word such as "Open" passes and only the stored
    // spelling OPEN is caught. Unlike the pattern for built messages, this one leaves out COUNT
    // and "all data".
    const QRegularExpression codes(QStringLiteral("\\b(ENTRY|EXIT|TRANSFER|CORRECTION|OPEN|CLOSED)\\b"));
    for (const auto& language : tarvo::TRANSLATIONS()) {
        for (const auto& [key, text] : *language.texts) {
            EXPECT_FALSE(codes.match(QString::fromUtf8(text)).hasMatch())
                << language.code << " " << key << ": " << text;
        }
    }
}
