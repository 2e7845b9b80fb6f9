#pragma once
// What changed in the data, announced after each commit: views subscribe and reload what they
// show instead of being told to by whoever made the change. Commits of other connections and
// processes are announced too, once noticed (see DataChanges::watch_others).

#include <QObject>
#include <QSet>
#include <QString>

class QTimer;

namespace tarvo {

class Database;

// The subjects a view may show; one commit can touch several.
enum class DataSubject : unsigned {
    Documents = 1u << 0,  // documents and their lines
    Stock = 1u << 1,      // layers, what documents took from them, the last movement per place
    Counts = 1u << 2,     // inventory counts and their lines
    Items = 1u << 3,
    Warehouses = 1u << 4,
    Locations = 1u << 5,
    Settings = 1u << 6,
    ChangeLog = 1u << 7,
    Schema = 1u << 8,  // tables or indexes made or dropped: anything may look different
};

struct DataChange {
    unsigned subjects = 0;
    QSet<QString> tables;  // the tables written, when they are known
    // Committed by another connection or process: without subjects (the engine did not say
    // what it wrote) any subject may have changed.
    bool elsewhere = false;

    bool touches(DataSubject subject) const
    {
        return (elsewhere && subjects == 0)
               || (subjects & (static_cast<unsigned>(subject) | static_cast<unsigned>(DataSubject::Schema)));
    }
    bool empty() const { return subjects == 0 && !elsewhere; }
};

// The subject a table's rows belong to; 0 for tables no view shows.
unsigned subjects_of_table(const QString& table);

class DataChanges : public QObject {
    Q_OBJECT
public:
    explicit DataChanges(Database& db);
    ~DataChanges() override;

    // Called by the database after a commit that wrote the given tables.
    void announce_commit(const QSet<QString>& tables);

    // Looks whether another connection or process committed since the last look, and announces
    // it. Cheap: one question to the engine.
    void check_others();
    // Keeps looking every interval while the event loop runs (the window does; the command line
    // does not need it).
    void watch_others(int interval_ms);
    // At the engine's pace: a file is asked each second; a server's notifications are only
    // read, so they are looked at four times a second (others' changes show within a second).
    void watch_others();

    // While a hold lives, announcements are gathered and made once when the last hold ends: a
    // bulk operation that commits many times reloads each view once.
    void hold();
    void release();

signals:
    void changed(const tarvo::DataChange& change);

private:
    void deliver(const DataChange& change);

    Database& db_;
    QTimer* timer_ = nullptr;
    qint64 seen_version_ = -1;
    int holds_ = 0;
    DataChange held_;
};

// Holds the announcements for the scope (see DataChanges::hold).
class HeldChanges {
public:
    explicit HeldChanges(DataChanges& changes) : changes_(changes) { changes_.hold(); }
    ~HeldChanges() { changes_.release(); }
    HeldChanges(const HeldChanges&) = delete;
    HeldChanges& operator=(const HeldChanges&) = delete;

private:
    DataChanges& changes_;
};

}  // namespace tarvo

Q_DECLARE_METATYPE(tarvo::DataChange)
