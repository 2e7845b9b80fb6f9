#pragma once
// Writes ten years of stock history into a database, shaped as the program itself would have
// written it; see history_generator.cpp for how.

#include <QString>

namespace tarvo {
class Database;
}

namespace bench {

struct HistorySize {
    int items;
    int warehouses;
    int locations;  // a multiple of warehouses
    int layers;     // received by entries
    int documents;
};

// "tiny", "small" or "large"; false for any other name.
bool history_size(const QString& name, HistorySize& size);

// Fills an empty database (its schema made) in one transaction. With double_history the
// consumed part of that history is written twice (the copy ten years earlier), while the stock
// on hand stays.
void generate_history(tarvo::Database& db, const HistorySize& size, bool double_history);

}  // namespace bench
