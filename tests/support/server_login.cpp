/*
 * Makes a throwaway login role on the test server and rewrites a schema's URI so that it connects
 * as that role. The constructor and the destructor each open their own connection as the test
 * server's user; only the role's name and the new URI are kept between them.
 */
#include "server_login.h"

#include "core/storage/postgresql/pg_schema.h"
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

ServerLogin::ServerLogin(const QString& group, const QString& location)
{
    name_ = QStringLiteral("tarvo_u_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate64() % 100000000ULL);
    QUrl url(location);
    QUrlQuery query(url);
    // For options "-csearch_path=t_12_34" the part after the first "=" is the schema name,
    // "t_12_34".
    const QString schema =
        query.queryItemValue(QStringLiteral("options"), QUrl::FullyDecoded).section(QLatin1Char('='), 1);
    const auto storage = owner();
    // The groups and their rights on this schema, as the server's set-up gives them.
    storage->run_script(tarvo::pg_roles_sql(schema));
    storage->run_script(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(name_, group));
    // addQueryItem appends, so without this removal the URI would carry two user entries.
    query.removeAllQueryItems(QStringLiteral("user"));
    query.addQueryItem(QStringLiteral("user"), name_);
    url.setQuery(query);
    location_ = url.toString(QUrl::FullyEncoded);
}

ServerLogin::~ServerLogin()
{
    // A DatabaseError leaving a destructor would end the whole test program, so it becomes a test
    // failure instead.
    try {
        owner()->run_script(QStringLiteral("DROP ROLE %1").arg(name_));
    } catch (const tarvo::DatabaseError& error) {
        ADD_FAILURE() << "the test user stays on the server: " << error.message().toStdString();
    }
}
