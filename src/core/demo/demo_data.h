#pragma once
// Sample data for a first look at the program: three warehouses with their locations, items
// with Serbian names, a year of entries, exits and transfers, one closed and one open count.
// Everything is posted through the same functions the forms use, so the stock, its layers and
// its ages are exactly what a year of real work would leave.

#include <QDate>
#include <QString>

namespace tarvo {

class Database;

struct DemoSummary {
    int warehouses = 0;
    int locations = 0;
    int items = 0;
    int documents = 0;
    int counts = 0;
};

// True when the database holds no item, warehouse, location, document or count (settings do
// not count). Throws DatabaseError.
bool database_is_empty(Database& db);

// Fills an empty database in one transaction, the year ending on `today`. The same day gives
// the same data. Throws DatabaseError "Baza nije prazna. Primer podataka se učitava samo u
// praznu bazu." when the database holds data, or the engine's error after rolling back.
DemoSummary load_demo_data(Database& db, const QDate& today = QDate::currentDate());

}  // namespace tarvo
