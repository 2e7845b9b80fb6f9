// What is shown and kept of a server's location: never its password; and the database the
// window opens without --db.

#include "core/db/remembered_database.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ServerLocation, ThePasswordIsLeftOutWhereverTheAddressCarriesIt)
{
    const struct {
        const char* location;
        const char* without;
        const char* name;
    } cases[] = {
        {"postgresql://ana:tajna@db.firma.rs:5433/magacin", "postgresql://ana@db.firma.rs:5433/magacin", "magacin"},
        {"postgres://ana:t%40jna@host/db?sslmode=require", "postgres://ana@host/db?sslmode=require", "db"},
        {"postgresql://ana@host/db?password=tajna&sslmode=verify-full", "postgresql://ana@host/db?sslmode=verify-full",
         "db"},
        {"postgresql:///tarvo_test?host=/tmp/pg/sock&password=x", "postgresql:///tarvo_test?host=/tmp/pg/sock",
         "tarvo_test"},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/zalihe", "postgresql://%2Fvar%2Frun%2Fpostgresql/zalihe", "zalihe"},
        {"postgresql://h1:5432,h2:5433/db?target_session_attrs=read-write",
         "postgresql://h1:5432,h2:5433/db?target_session_attrs=read-write", "db"},
        {"postgresql://?dbname=skladiste&user=ana", "postgresql://?dbname=skladiste&user=ana", "skladiste"},
        {"postgresql://", "postgresql://", "server"},
        {"postgresql://host/../../etc", "postgresql://host/../../etc", "server"},
        {"/home/ana/tarvo_ims.db", "/home/ana/tarvo_ims.db", nullptr},
    };
    for (const auto& c : cases) {
        const QString location = QString::fromUtf8(c.location);
        EXPECT_EQ(tarvo::location_without_password(location).toStdString(), c.without) << c.location;
        EXPECT_EQ(tarvo::location_has_password(location), location != QString::fromUtf8(c.without)) << c.location;
        if (c.name != nullptr) {
            EXPECT_EQ(tarvo::server_database_name(location).toStdString(), c.name) << c.location;
            EXPECT_FALSE(tarvo::shown_location(location).contains("tajna")) << c.location;
        }
    }
}

TEST(ServerLocation, TheWindowOpensTheRememberedServerWithoutItsPasswordElseItsFile)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("connection.ini");
    const QString own = dir.filePath("tarvo_ims.db");
    EXPECT_EQ(tarvo::database_to_open(QString(), own, store), own);

    EXPECT_EQ(tarvo::remember_database("postgresql://ana:tajna@server/magacin?password=opet", store),
              "postgresql://ana@server/magacin");
    EXPECT_EQ(tarvo::remembered_database(store), "postgresql://ana@server/magacin");
    EXPECT_EQ(tarvo::database_to_open(QString(), own, store), "postgresql://ana@server/magacin");
    // --db wins over what is remembered.
    EXPECT_EQ(tarvo::database_to_open("/tmp/other.db", own, store), "/tmp/other.db");
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    EXPECT_FALSE(kept.contains("tajna")) << kept.constData();
    EXPECT_FALSE(kept.contains("opet")) << kept.constData();
    file.close();

    // Back to the file: nothing remembered; a file path is never taken for a server.
    EXPECT_EQ(tarvo::remember_database(QString(), store), QString());
    EXPECT_EQ(tarvo::database_to_open(QString(), own, store), own);
    EXPECT_EQ(tarvo::remember_database("/home/ana/drugi.db", store), QString());
    EXPECT_EQ(tarvo::remembered_database(store), QString());

    // A store that cannot be written (here a folder) says so.
    EXPECT_THROW(tarvo::remember_database("postgresql://server/db", dir.path()), tarvo::DatabaseError);
}
