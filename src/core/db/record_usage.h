#pragma once
// What keeps a master record from being deleted: the documents and the inventory counts that name
// it. Deleting an item, a warehouse or a location (one, or the whole table) asks this first and
// refuses with these figures, whatever foreign keys the file has.

#include "core/db/database.h"

#include <QString>

namespace tarvo {

class Localization;

enum class RecordKind { Item, Warehouse, Location };

struct RecordUsage {
    qint64 documents = 0;
    qint64 counts = 0;
    // Warehouses only: stock layers at the warehouse's locations, issued ones included. A
    // location goes with its layers, but a warehouse keeps its locations while they hold any.
    qint64 located_layers = 0;
    bool any() const { return documents > 0 || counts > 0 || located_layers > 0; }
};

// The documents and counts that name one record.
RecordUsage usage_of(Database& db, RecordKind kind, qint64 id);

// What keeps the delete-all of a table: rows the plan of that table would have to leave dangling.
// Items: counts (their documents go with the items). Warehouses: documents with lines, every
// count and every layer at a location. Locations: documents and counts with a line at any location.
RecordUsage usage_of_all(Database& db, RecordKind kind);

// A delete refused because documents or counts name the record(s). what() holds the Serbian text.
class RecordInUseError : public DatabaseError {
public:
    RecordInUseError(RecordKind kind, bool whole_table, RecordUsage usage);
    RecordKind kind() const { return kind_; }
    bool whole_table() const { return whole_table_; }
    RecordUsage usage() const { return usage_; }

private:
    RecordKind kind_;
    bool whole_table_;
    RecordUsage usage_;
};

// Throws RecordInUseError when usage_of / usage_of_all find anything.
void ensure_unused(Database& db, RecordKind kind, qint64 id);
void ensure_all_unused(Database& db, RecordKind kind);

// "Skladište ima 14 dokumenata i 2 popisa." in the language of l10n.
QString record_in_use_text(const Localization& l10n, RecordKind kind, bool whole_table, RecordUsage usage);

}  // namespace tarvo
