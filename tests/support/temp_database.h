#pragma once
// A fresh database in a temporary directory, removed with the fixture: a SQLite file, or a schema
// of its own on the test server when the tests run there (test_engine.h).

#include "core/db/database.h"
#include "test_engine.h"

#include <QTemporaryDir>
#include <memory>

class TempDatabase {
public:
    TempDatabase()
        : server_(testing_on_server() ? std::make_unique<ServerSchema>() : nullptr),
          path_(server_ ? server_->location() : dir_.filePath(QStringLiteral("tarvo_ims.db"))),
          db_(std::make_unique<tarvo::Database>(path_))
    {
    }

    tarvo::Database& db() { return *db_; }
    // The database's location: the file's path, or the server schema's URI.
    const QString& path() const { return path_; }
    QString dir_path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Closes and opens the file again (as a restart would).
    void reopen()
    {
        db_.reset();
        db_ = std::make_unique<tarvo::Database>(path_);
    }

    // Who the program names as the author of what it writes: this computer's user on a file
    // (`file_user`, as the test set it), the server's user the tests log in as on a server.
    QString author(const QString& file_user);

    // Small helpers for fixtures; each returns the new row id.
    qint64 add_item(const QString& code, const QString& name = QString(), const QString& type = QStringLiteral("MAT"));
    qint64 add_warehouse(const QString& code, const QString& name = QString());
    qint64 add_location(qint64 wh_id, const QString& code);
    // A layer received `days_ago` days ago (SQLite's clock), not linked to any document.
    qint64 add_layer(qint64 item_id, qint64 wh_id, QVariant loc_id, QVariant lot, double qty_in, double unit_cost,
                     double qty_out = 0, double days_ago = 0, const QString& currency = QStringLiteral("USD"));

private:
    QTemporaryDir dir_;
    std::unique_ptr<ServerSchema> server_;
    QString path_;
    std::unique_ptr<tarvo::Database> db_;
};
