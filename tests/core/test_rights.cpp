// What a user may not do on a server reads as the refused action, in the user's language; every
// other failure keeps the words it had.

#include "core/base/failure_words.h"
#include "core/base/rights.h"
#include "core/formats/xlsx_error.h"
#include "core/storage/storage_error.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using tarvo::DatabaseError;
using tarvo::ErrorKind;
using tarvo::Localization;
using tarvo::Right;

namespace {

// As a server answers a statement that the user's role may not run.
DatabaseError server_refusal()
{
    return DatabaseError(QStringLiteral("permission denied for table documents"), ErrorKind::Permission,
                         QStringLiteral("42501"));
}

}  // namespace

TEST(Rights, EachRefusalNamesItsActionInEveryLanguage)
{
    const struct {
        Right right;
        const char* serbian;
        const char* english;
        const char* german;
    } cases[] = {
        {Right::Read, "Nemate pravo da čitate podatke", "You are not allowed to read the data",
         "Sie haben keine Berechtigung, die Daten zu lesen"},
        {Right::Post, "Nemate pravo da knjižite dokumente", "You are not allowed to post documents",
         "Sie haben keine Berechtigung, Dokumente zu buchen"},
        {Right::DeleteDocuments, "Nemate pravo da brišete dokumente", "You are not allowed to delete documents",
         "Sie haben keine Berechtigung, Dokumente zu löschen"},
        {Right::TypeCounts, "Nemate pravo da unosite popisane količine",
         "You are not allowed to enter counted quantities", "Sie haben keine Berechtigung, gezählte Mengen einzugeben"},
        {Right::ManageCounts, "Nemate pravo da upravljate popisima", "You are not allowed to manage inventory counts",
         "Sie haben keine Berechtigung, Inventuren zu verwalten"},
        {Right::MasterData, "Nemate pravo da menjate šifrarnike", "You are not allowed to change master data",
         "Sie haben keine Berechtigung, Stammdaten zu ändern"},
        {Right::Administer, "Nemate pravo da upravljate bazom i korisnicima",
         "You are not allowed to administer the database and its users",
         "Sie haben keine Berechtigung, die Datenbank und ihre Benutzer zu verwalten"},
    };
    const DatabaseError refused = server_refusal();
    QStringList chinese;
    for (const auto& c : cases) {
        EXPECT_EQ(tarvo::refusal_text(refused, c.right), QString::fromUtf8(c.serbian)) << c.english;
        EXPECT_EQ(tarvo::refusal_text(refused, c.right, Localization("en")), QString::fromUtf8(c.english));
        EXPECT_EQ(tarvo::refusal_text(refused, c.right, Localization("de")), QString::fromUtf8(c.german));
        // A failure handed on as its kind and message reads the same.
        EXPECT_EQ(tarvo::refusal_text(ErrorKind::Permission, refused.message(), c.right, Localization("en")),
                  QString::fromUtf8(c.english));
        for (const char* language : {"es", "zh"}) {
            const QString words = tarvo::refusal_text(refused, c.right, Localization(language));
            EXPECT_NE(words, QString::fromUtf8(c.english)) << language;
            EXPECT_FALSE(words.contains(QLatin1String("permission denied"))) << language;
        }
        chinese << tarvo::refusal_words(c.right, Localization("zh"));
    }
    // Seven rights, seven different refusals: none stands in for another.
    chinese.removeDuplicates();
    EXPECT_EQ(chinese.size(), static_cast<int>(std::size(cases)));
}

// Only a database's refusal of a right reads as one; a busy server, a constraint, the program's
// own refusal and a file the system will not let us write keep their words.
TEST(Rights, OtherFailuresKeepTheirWords)
{
    const Localization english("en");
    const DatabaseError busy(QStringLiteral("canceling statement due to lock timeout"), ErrorKind::Busy,
                             QStringLiteral("55P03"));
    const DatabaseError own(QString::fromUtf8("Izaberite skladište!"));
    const DatabaseError shortage(
        QString::fromUtf8("Nedovoljno zaliha za artikal u redu 2. Dostupno: 1.00, Traženo: 3.00"));
    const DatabaseError unique(QStringLiteral("duplicate key value violates unique constraint"), ErrorKind::Unique,
                               QStringLiteral("23505"));
    const tarvo::XlsxError file(QStringLiteral("Cannot write /x.xlsx: Permission denied"), ErrorKind::Permission);
    const struct {
        const char* what;
        const tarvo::Error& failure;
    } cases[] = {
        {"busy", busy},           {"the program's own", own}, {"a shortage", shortage},
        {"a unique key", unique}, {"a file", file},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(tarvo::refuses_right(c.failure)) << c.what;
        for (const Right right : {Right::Post, Right::Administer}) {
            EXPECT_EQ(tarvo::refusal_text(c.failure, right, english), tarvo::failure_words(c.failure, english))
                << c.what;
        }
        // A kind handed on alone is the database's (a deletion's result): a file's
        // Permission has no place there.
        if (c.failure.kind() != ErrorKind::Permission) {
            EXPECT_EQ(tarvo::refusal_text(c.failure.kind(), c.failure.message(), Right::DeleteDocuments, english),
                      tarvo::failure_words(c.failure.kind(), c.failure.message(), english))
                << c.what;
        }
    }
    EXPECT_TRUE(tarvo::refuses_right(server_refusal()));
}
