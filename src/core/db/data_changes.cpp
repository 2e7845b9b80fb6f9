/*
 * Turns writes to tables into the signal changed(), carrying the table names and the subjects they
 * belong to. Changes come in two ways: announce_commit() is given a set of tables, while
 * check_others() compares version numbers on a timer to notice commits made elsewhere. Both pass
 * through deliver(), which emits at once or, while a hold is open, merges the change into held_
 * for the last release() to send.
 */
#include "core/db/data_changes.h"

#include "core/db/data_version.h"
#include "core/db/database.h"
#include "core/storage/storage_connection.h"

#include <QHash>
#include <QTimer>
#include <QtDebug>

namespace tarvo {

unsigned subjects_of_table(const QString& table)
{
    static const QHash<QString, unsigned> subjects = {
        {QStringLiteral("documents"), static_cast<unsigned>(DataSubject::Documents)},
        {QStringLiteral("doc_lines"), static_cast<unsigned>(DataSubject::Documents)},
        {QStringLiteral("stock_layers"), static_cast<unsigned>(DataSubject::Stock)},
        {QStringLiteral("stock_consumptions"), static_cast<unsigned>(DataSubject::Stock)},
        {QStringLiteral("stock_pair_moves"), static_cast<unsigned>(DataSubject::Stock)},
        {QStringLiteral("inventory_counts"), static_cast<unsigned>(DataSubject::Counts)},
        {QStringLiteral("inventory_lines"), static_cast<unsigned>(DataSubject::Counts)},
        {QStringLiteral("items"), static_cast<unsigned>(DataSubject::Items)},
        {QStringLiteral("warehouses"), static_cast<unsigned>(DataSubject::Warehouses)},
        {QStringLiteral("locations"), static_cast<unsigned>(DataSubject::Locations)},
        {QStringLiteral("settings"), static_cast<unsigned>(DataSubject::Settings)},
        {QStringLiteral("change_log"), static_cast<unsigned>(DataSubject::ChangeLog)},
        {schema_mark(), static_cast<unsigned>(DataSubject::Schema)},
    };
    // A table not listed gives 0, so it adds no subject.
    return subjects.value(table, 0u);
}

DataChanges::DataChanges(Database& db) : db_(db)
{
    qRegisterMetaType<DataChange>();
}

DataChanges::~DataChanges() = default;

void DataChanges::announce_commit(const QSet<QString>& tables)
{
    DataChange change;
    change.tables = tables;
    for (const QString& table : tables) {
        // Subjects are bits: stock_layers and stock_consumptions together set the Stock bit once.
        change.subjects |= subjects_of_table(table);
    }
    if (!change.empty()) {
        deliver(change);
    }
}

void DataChanges::check_others()
{
    if (!db_.is_open() || db_.transaction_depth() > 0) {
        return;  // looked at again at the next tick, when the work in hand has ended
    }
    qint64 version = 0;
    try {
        version = db_.commits_elsewhere();
    } catch (const DatabaseError& error) {
        qWarning().noquote() << "Cannot tell whether other programs changed the data:" << error.message();
        // seen_version_ stays as it was, so the next successful reading is still compared with the
        // last known version.
        return;
    }
    // A negative seen_version_ means nothing to compare with yet, so that reading is only stored.
    // After 7, another 7 is silent and 8 counts as a change.
    const bool changed_elsewhere = seen_version_ >= 0 && version != seen_version_;
    seen_version_ = version;
    if (changed_elsewhere) {
        DataChange change;
        change.elsewhere = true;
        // A server names the tables the others wrote; a file does not.
        for (const QString& table : db_.storage().take_tables_changed_elsewhere()) {
            change.tables.insert(table);
            change.subjects |= subjects_of_table(table);
        }
        // A change without table names also has no subjects, but must still be delivered, so the
        // tables are tested too.
        if (change.subjects == 0 && !change.tables.isEmpty()) {
            return;  // only tables no view shows
        }
        deliver(change);
    }
}

void DataChanges::watch_others()
{
    constexpr int FILE_INTERVAL_MS = 1000;
    constexpr int SERVER_INTERVAL_MS = 250;
    watch_others(db_.storage().engine() == StorageEngine::PostgreSql ? SERVER_INTERVAL_MS : FILE_INTERVAL_MS);
}

void DataChanges::watch_others(int interval_ms)
{
    // Created and connected once; a later call only restarts it with the new interval, so
    // check_others() doesn't run twice per tick.
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &DataChanges::check_others);
    }
    check_others();  // the version the views were loaded at
    timer_->start(interval_ms);
}

void DataChanges::hold()
{
    ++holds_;
}

void DataChanges::release()
{
    // A release without a hold is ignored; after two holds, only the second release goes on.
    if (holds_ == 0 || --holds_ > 0) {
        return;
    }
    const DataChange change = held_;
    // Emptied before the signal, so a slot that holds and releases again doesn't send the same
    // change twice.
    held_ = DataChange();
    if (!change.empty()) {
        emit changed(change);
    }
}

void DataChanges::deliver(const DataChange& change)
{
    if (holds_ > 0) {
        held_.subjects |= change.subjects;
        held_.tables.unite(change.tables);
        held_.elsewhere = held_.elsewhere || change.elsewhere;
        return;
    }
    emit changed(change);
}

}  // namespace tarvo
