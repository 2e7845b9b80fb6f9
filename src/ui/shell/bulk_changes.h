#pragma once
// The changes that reach a whole table or every table, asked for from the views: emptying a
// master table, the full reset, and the sample data. Each asks what it must, runs the core's
// operation and reports; the views follow by the database's change events, held for the whole
// operation so that each reloads once.

#include <QObject>
#include <QString>

class QWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class BulkChanges : public QObject {
    Q_OBJECT
public:
    // The questions and reports are shown over `owner`, which also owns this object.
    BulkChanges(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* owner);

    // Empties "items", "warehouses" or "locations" after a question; nothing for another name.
    void delete_all_data(const QString& table);
    // Empties every data table after two questions, keeping the settings.
    void reset_all_data();
    // Fills an empty database with the sample data; false (after saying why) when it failed.
    bool load_demo_data();

private:
    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    QWidget* owner_;
};
