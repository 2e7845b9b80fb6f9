#include "server_login.h"

#include "core/storage/storage_connection.h"
#include "test_engine.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<tarvo::StorageConnection> owner()
{
    return tarvo::open_storage(test_server(), tarvo::StorageAccess::ReadWrite);
}

}  // namespace

ServerLogin::ServerLogin(const QString& group, const QString& schema) : schema_(schema)
{
    name_ = QStringLiteral("tarvo_u_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate64() % 100000000ULL);
    const auto storage = owner();
    bool group_exists = false;
    storage->run(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {group},
                 [&](const tarvo::RowSource&) { group_exists = true; });
    storage->run_script(QStringLiteral("CREATE ROLE %1 LOGIN").arg(name_));
    if (group_exists) {
        group_ = group;
        storage->run_script(QStringLiteral("GRANT %1 TO %2").arg(group_, name_));
    } else {
        storage->run_script(
            QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2")
                .arg(schema_, name_));
    }
}

ServerLogin::~ServerLogin()
{
    try {
        const auto storage = owner();
        if (group_.isEmpty()) {
            storage->run_script(
                QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2; REVOKE USAGE ON SCHEMA %1 FROM %2")
                    .arg(schema_, name_));
        }
        storage->run_script(QStringLiteral("DROP ROLE %1").arg(name_));
    } catch (const tarvo::DatabaseError& error) {
        ADD_FAILURE() << "the test user stays on the server: " << error.message().toStdString();
    }
}

QString ServerLogin::location_as(const QString& location) const
{
    QUrl url(location);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("user"));
    query.addQueryItem(QStringLiteral("user"), name_);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}
