/*
 * Reads the test server's URI from the environment, and creates and drops a schema with a random
 * name on it. The object holds no connection: the constructor and the destructor each open one,
 * and tests connect through the URI built here.
 */
#include "test_engine.h"

#include "core/storage/storage_connection.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

QString test_server()
{
    return qEnvironmentVariable("TARVO_TEST_SERVER");
}

ServerSchema::ServerSchema()
{
    name_ = QStringLiteral("t_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate64() % 100000000000ULL);
    const auto admin = tarvo::open_storage(test_server(), tarvo::StorageAccess::ReadWrite);
    admin->run_script(QStringLiteral("CREATE SCHEMA %1").arg(name_));
    QUrl url(test_server());
    QUrlQuery query(url);
    // The server applies this option when a session starts, so table names without a schema
    // resolve to this one.
    query.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=%1").arg(name_));
    url.setQuery(query);
    location_ = url.toString(QUrl::FullyEncoded);
}

ServerSchema::~ServerSchema()
{
    try {
        const auto admin = tarvo::open_storage(test_server(), tarvo::StorageAccess::ReadWrite);
        // CASCADE is needed because the schema still holds the tables made during the test.
        admin->run_script(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(name_));
    } catch (const tarvo::DatabaseError& error) {
        ADD_FAILURE() << "the test schema stays on the server: " << error.message().toStdString();
    }
}
