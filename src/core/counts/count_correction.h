#pragma once
// Turning a count's differences into stock, and taking a count away again.
//
// A posting writes at most one ENTRY (surpluses, new layers) and one EXIT (shortages, consumed
// first in first out and recorded like every other consumption), both naming the count in
// source_count_id. Posting is idempotent: for every place of the count, the count's existing
// correction documents together bring the stock there to counted - system, and a posting adds
// only what they do not do yet. Posting again after an unlock, after a change of a counted
// quantity or after one of the documents was deleted posts exactly the difference, and nothing
// when there is none.

#include "core/counts/inventory_count.h"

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
    QString item_code;
    std::optional<qint64> loc_id;
    QVariant lot;  // as stored on the count line
};

struct CountCorrectionResult {
    enum class Outcome {
        CountMissing,   // nothing done
        Outdated,       // stock moved at some places since their lines were taken; `outdated` lists them
        NothingPosted,  // the existing documents already do what the count says
        Posted,         // `documents` lists what was created, surplus first
    };
    Outcome outcome = Outcome::CountMissing;
    std::vector<CountDocument> documents;
    std::vector<CountShortfall> shortfalls;
    std::vector<OutdatedCountLine> outdated;
};

// The ENTRY and EXIT documents that name the count, in storage order.
std::vector<CountDocument> count_correction_documents(Database& db, qint64 count_id);

// Posts what the counted lines ask for beyond what the count's documents already did, in one
// transaction (nested inside the caller's when there is one). Lines not counted yet post
// nothing. With outdated lines nothing is posted unless refresh_outdated, which re-reads their
// system quantities first. Throws DatabaseError after rolling everything back.
CountCorrectionResult post_count_correction(Database& db, qint64 count_id, bool refresh_outdated = false);

// Reverses every document of the count, then deletes its lines and the count, in one
// transaction. A document that cannot be reversed fails the whole deletion with
// "Failed to reverse {type} document {id}: {reason}".
void delete_count(Database& db, qint64 count_id);

}  // namespace tarvo
