#pragma once
// A count done by scanning: each scan of an item's barcode or code, or of one of the program's
// labels, adds to the counted quantity of one line of the count.

#include <QString>
#include <optional>

namespace tarvo {

class Database;

struct CountScan {
    qint64 count_id = 0;
    QString text;                     // as the scanner typed it
    bool label_quantity = true;       // a label adds its printed quantity (else 1 per scan)
    std::optional<qint64> line_hint;  // the line the user is on: a plain barcode of its item counts there
};

struct CountScanResult {
    enum class Outcome {
        Counted,         // `line_id` got `added`; it now holds `counted`
        Unknown,         // the text names no item; nothing changed
        OtherWarehouse,  // a label of another warehouse (or of one that is gone); nothing changed
        UnknownPlace,    // a label of a location the warehouse lacks; nothing changed
        Closed,          // the count is closed or gone; nothing changed
    };
    Outcome outcome = Outcome::Unknown;
    qint64 line_id = 0;
    QString item_code;
    double added = 0;
    double counted = 0;
};

// A label counts at its own location and lot. A plain barcode or code counts on the hinted
// line when that line is of its item, else on the item's only line, else on its first line;
// an item not in the count yet gets a line without location and lot. A new place takes its
// system quantity as any added line does. One transaction.
CountScanResult count_scan(Database& db, const CountScan& scan);

}  // namespace tarvo
