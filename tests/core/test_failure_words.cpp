// Failures of the file and the machine, known by their kind, become the program's words in the
// user's language; the program's own messages pass unchanged.

#include "core/base/failure_words.h"
#include "core/formats/xlsx_error.h"
#include "core/formats/xlsx_reader.h"
#include "core/formats/xlsx_writer.h"
#include "qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using tarvo::DatabaseError;
using tarvo::ErrorKind;
using tarvo::Localization;

// Each case builds an error from the engine's text and its kind, then words it twice: with no
// language given, where Serbian is expected, and in English, both compared to the letter. Spanish,
// German and Chinese are held only to rules, so their texts can be reworded without touching this
// test.
TEST(FailureWords, EngineTextsBecomeWordsInEveryLanguage)
{
    const struct {
        ErrorKind kind;
        const char* engine;
        const char* serbian;
        const char* english;
    } cases[] = {
        {ErrorKind::Busy, "database is locked",
         "Baza je zauzeta: drugi program upravo čuva izmene i nije završio ni posle 5 sekundi. "
         "Ništa nije sačuvano; pokušajte ponovo za nekoliko trenutaka.",
         "The database is busy: another program is saving changes and had not finished after 5 seconds. Nothing was "
         "saved; try again in a few moments."},
        {ErrorKind::Full, "database or disk is full",
         "Na disku nema dovoljno mesta. Ništa nije sačuvano; oslobodite prostor i "
         "pokušajte ponovo.",
         "The disk is full. Nothing was saved; free some space and try again."},
        {ErrorKind::ReadOnly, "attempt to write a readonly database",
         "Baza se ne može menjati: datoteka ili njen folder su samo za "
         "čitanje. Ništa nije sačuvano; proverite dozvole ili otvorite bazu sa "
         "mesta gde se može pisati.",
         "The database cannot be changed: the file or its folder is read-only. Nothing was saved; check the "
         "permissions or open the database from a place that can be written to."},
        {ErrorKind::NotFound, "unable to open database file",
         "Datoteka baze se ne može otvoriti: folder ne postoji ili nemate dozvolu za "
         "pristup. Proverite putanju i dozvole.",
         "The database file cannot be opened: its folder does not exist or you have no permission to use it. Check the "
         "path and the permissions."},
    };
    for (const auto& c : cases) {
        // Text and kind go in separately, as the wording has to follow the kind; the text is there
        // so that the checks below can notice it leaking through.
        const DatabaseError failure(QString::fromUtf8(c.engine), c.kind);
        EXPECT_EQ(tarvo::failure_words(failure), QString::fromUtf8(c.serbian)) << c.engine;
        EXPECT_EQ(tarvo::failure_words(failure, Localization("en")), QString::fromUtf8(c.english));
        for (const char* language : {"es", "de", "zh"}) {
            const QString text = tarvo::failure_words(failure, Localization(language));
            // A language without its own entry that fell back to English would be caught here.
            EXPECT_NE(text, QString::fromUtf8(c.english)) << language;
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.engine))) << language;
        }
    }
    // No kind is given here, so the constructor's default applies. The text carries a line number
    // and two quantities, which a translation has to take over: 1, 4.00 and 4.50 reappear in the
    // English and German sentences below.
    const DatabaseError shortage(
        QString::fromUtf8("Nedovoljno zaliha za artikal u redu 1. Dostupno: 4.00, Traženo: 4.50"));
    EXPECT_EQ(tarvo::failure_words(shortage), shortage.message());
    EXPECT_EQ(tarvo::failure_words(shortage, Localization("en")),
              "Not enough stock for the item in line 1. Available: 4.00, requested: 4.50");
    // The quantities keep their decimal point in German too: 4.00, not 4,00.
    EXPECT_EQ(
        tarvo::failure_words(shortage, Localization("de")),
        QString::fromUtf8("Nicht genügend Bestand für den Artikel in Zeile 1. Verfügbar: 4.00, angefordert: 4.50"));
    // Unlike the shortage above, this message comes back in Serbian even when English is asked
    // for.
    const DatabaseError own(QString::fromUtf8("Izaberite skladište!"));
    EXPECT_EQ(tarvo::failure_words(own, Localization("en")), own.message());
    // The words come from the kind: an engine text alone, without it, names nothing it did not see.
    const DatabaseError unknown(QStringLiteral("database is locked"), ErrorKind::Engine);
    // The same text as in the Busy case at the top, which did get translated there; only the kind
    // differs, so matching on the text would fail here.
    EXPECT_EQ(tarvo::failure_words(unknown, Localization("en")), unknown.message());
}

// A workbook or PDF that the system refuses to write is worded like a refused database: by the
// kind the system's error number gives, in the user's language.
TEST(FailureWords, FilesTheSystemRefusesAreWordedByKind)
{
    // Two error numbers may share a kind, as EACCES and EPERM do, while a read-only file system
    // (EROFS) stays apart from a missing permission.
    const struct {
        int error_number;
        ErrorKind kind;
    } cases[] = {{EACCES, ErrorKind::Permission}, {EPERM, ErrorKind::Permission}, {EROFS, ErrorKind::ReadOnly},
                 {ENOSPC, ErrorKind::Full},       {ENOENT, ErrorKind::NotFound},  {EIO, ErrorKind::Io}};
    for (const auto& c : cases) {
        EXPECT_EQ(tarvo::system_error_kind(c.error_number), c.kind) << c.error_number;
    }
    // On Linux /sys takes no new files even from root, so the refusal does not depend on who runs
    // the tests. The skip leaves the function, but the mapping above has been checked by then.
    if (!QFileInfo(QStringLiteral("/sys")).isDir()) {
        GTEST_SKIP() << "no /sys to be refused by";
    }
    try {
        tarvo::write_xlsx(QStringLiteral("/sys/tarvo-refused.xlsx"), {QStringLiteral("A")}, {{QVariant(1)}});
        // Reached only when nothing was thrown; without it a write that succeeded would pass the
        // test unnoticed.
        FAIL() << "a workbook was written into /sys";
    } catch (const tarvo::XlsxError& error) {
        // Which of the two comes back depends on how /sys is mounted and on the user, so either is
        // accepted.
        EXPECT_TRUE(error.kind() == ErrorKind::Permission || error.kind() == ErrorKind::ReadOnly)
            << error.message().toStdString();
        const QString words = tarvo::failure_words(error, Localization("de"));
        EXPECT_NE(words, error.message());
        // A German sentence wrapped around the English message would still differ from it, so the
        // English wording is looked for as well.
        EXPECT_FALSE(words.contains(QLatin1String("Cannot write")));
    }
}

// The workbook reader's refusals of a file are read in the user's language.
TEST(FailureWords, AFileThatIsNoWorkbookIsRefusedInTheUsersLanguage)
{
    QTemporaryDir dir;
    // The name ends in .xlsx on purpose: the refusal has to come from the content, not from the
    // extension.
    const QString text = dir.filePath(QStringLiteral("notes.xlsx"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook at all");
    // QFile buffers what is written; closing puts the text on disk before the reader opens the
    // file by its path.
    file.close();
    const struct {
        const char* language;
        const char* words;
    } cases[] = {
        {"sr", "Datoteka nije XLSX radna sveska (nije ZIP arhiva)."},
        {"de", "Die Datei ist keine XLSX-Arbeitsmappe (sie ist kein ZIP-Archiv)."},
        {"en", "The file is not an XLSX workbook (it is not a ZIP archive)."},
    };
    try {
        tarvo::read_xlsx(text);
        FAIL() << "a text file was read as a workbook";
    } catch (const tarvo::XlsxError& error) {
        // One caught error is worded in three languages: the language is chosen when the error is
        // shown, not when it is thrown.
        for (const auto& c : cases) {
            EXPECT_EQ(tarvo::failure_words(error, Localization(c.language)), QString::fromUtf8(c.words)) << c.language;
        }
    }
    try {
        tarvo::read_xlsx(dir.filePath(QStringLiteral("missing.xlsx")));
        FAIL() << "a missing file was read";
    } catch (const tarvo::XlsxError& error) {
        // The temporary folder's name changes from run to run, so only the fixed opening is
        // compared.
        EXPECT_TRUE(
            tarvo::failure_words(error, Localization("es")).startsWith(QStringLiteral("Archivo no encontrado: ")));
    }
}
