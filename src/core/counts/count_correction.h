#pragma once
// Turning a count's differences into stock, and taking a count away again.
//
// A posting writes at most one ENTRY (surpluses, new layers) and one EXIT (shortages, consumed
// first in first out and recorded like every other consumption), both naming the count in
// source_count_id. A count posts at most once while those documents exist: posting the same
// stored variances twice would move the stock twice.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct CountDocument {
    qint64 id = 0;
    QString doc_type;
    QString doc_no;
};

// A shortage line that the stock at its place could not cover; it was posted whole anyway.
struct CountShortfall {
    double missing = 0;
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QVariant lot;  // as stored on the count line
};

struct CountCorrectionResult {
    enum class Outcome {
        CountMissing,   // nothing done
        AlreadyPosted,  // documents of this count exist; `documents` lists them
        NoVariances,    // no stored variance beyond 0.01
        NothingPosted,  // the frozen variances all fell to 0.01 or less
        Posted,         // `documents` lists what was created, surplus first
    };
    Outcome outcome = Outcome::CountMissing;
    std::vector<CountDocument> documents;
    std::vector<CountShortfall> shortfalls;
};

// The ENTRY and EXIT documents that name the count, in storage order.
std::vector<CountDocument> count_correction_documents(Database& db, qint64 count_id);

// Freezes each differing line's variance and value, then posts the surplus and shortage
// documents, all in one transaction (nested inside the caller's when there is one). Throws
// DatabaseError after rolling everything back.
CountCorrectionResult post_count_correction(Database& db, qint64 count_id);

// Reverses every document of the count, then deletes its lines and the count, in one
// transaction. A document that cannot be reversed fails the whole deletion with
// "Failed to reverse {type} document {id}: {reason}".
void delete_count(Database& db, qint64 count_id);

}  // namespace tarvo
