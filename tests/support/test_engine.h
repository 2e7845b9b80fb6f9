#pragma once
// Which engine the tests' databases live on: a SQLite file in a temporary folder, or, when
// TARVO_TEST_SERVER names a server database (postgresql://…), a schema of their own on it.

#include <QString>
#include <gtest/gtest.h>

// The server database the tests run on; empty when they run on SQLite files.
QString test_server();
inline bool testing_on_server()
{
    return !test_server().isEmpty();
}

// For the tests of what only a SQLite file has (its pages, locks, backup interface, plans).
#define TARVO_SQLITE_ONLY()                                                                                            \
    do {                                                                                                               \
        if (testing_on_server()) {                                                                                     \
            GTEST_SKIP() << "a SQLite file's own behaviour";                                                           \
        }                                                                                                              \
    } while (false)

// A schema of its own on the test server for the length of its life; `location()` opens it.
class ServerSchema {
public:
    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;
    const QString& location() const { return location_; }
    const QString& name() const { return name_; }

private:
    QString name_;
    QString location_;
};
