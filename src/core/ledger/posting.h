#pragma once
// Posting of stock documents: one function per document type. Each takes the whole document
// (head and lines), writes it inside the caller's transaction (nested if the caller has one,
// rolled back entirely on any failure) and returns the new ids; failures are DatabaseError.

#include "core/base/user_name.h"
#include "core/db/database.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace tarvo {

struct DocumentHead {
    QString doc_no;
    // When doc_no is taken at the moment of posting: false refuses the document with
    // DocumentNumberTakenError, true posts it under a free number made from doc_no.
    bool new_number_if_taken = false;
    QString date;  // the forms write the chosen day as YYYY-MM-DDT00:00:00
    QString note;
    QString created_by = current_user_name();
    QVariant source_count_id;  // NULL unless an inventory count posts the document
};

// A line's own location, where it differs from the document's (the corrections of an inventory
// count hold lines of every location of the warehouse).
struct LinePlace {
    std::optional<qint64> loc_id;  // none: stock without a location
};

struct EntryLine {
    std::optional<qint64> item_id;  // none: the database refuses the line (NOT NULL)
    double qty = 0;
    double unit_price = 0;
    QString currency = QStringLiteral("USD");
    QVariant lot;                    // stored normalised: trimmed text, or NULL for no lot
    QVariant expiry_date;            // text or NULL
    std::optional<LinePlace> place;  // none: the document's location
};

struct EntryRequest {
    DocumentHead head;
    qint64 wh_to = 0;
    std::optional<qint64> loc_to;
    std::vector<EntryLine> lines;
};

// How an issue line is priced. Consumption is first in, first out either way.
enum class CostMethod {
    Fifo,     // weighted average cost of exactly the quantities taken
    Average,  // weighted average cost of all candidate layers of the line
};

// The price of the part of a shortage that no stock covers (count corrections only: the count
// found less than the books hold, and the books follow the count).
struct UncoveredPrice {
    double unit_cost = 0;
    QString currency;
};

struct IssueLine {
    qint64 item_id = 0;
    double qty = 0;
    QVariant lot;                    // stored normalised: trimmed text, or NULL for no lot
    std::optional<LinePlace> place;  // none: the document's source location
    // None: a line its layers do not cover is refused (StockShortageError).
    std::optional<UncoveredPrice> uncovered;
};

struct ExitRequest {
    DocumentHead head;
    qint64 wh_from = 0;
    std::optional<qint64> loc_from;
    CostMethod cost_method = CostMethod::Fifo;
    std::vector<IssueLine> lines;
};

struct TransferRequest {
    DocumentHead head;
    qint64 wh_from = 0;
    std::optional<qint64> loc_from;
    qint64 wh_to = 0;
    std::optional<qint64> loc_to;
    std::vector<IssueLine> lines;
};

struct PostedDocument {
    qint64 doc_id = 0;
    QString doc_no;  // as written: the head's, or the free one taken in its place
    // The first stored line of each of the request's lines, in their order. An issue line
    // whose stock comes in several currencies is stored as one line per currency.
    std::vector<qint64> line_ids;
    std::vector<double> unfilled;  // per request line: what no stock covered (UncoveredPrice)
};

// A line asks for more than its candidate layers hold. The message is the one the user sees:
// "Nedovoljno zaliha za artikal u redu {row}. Dostupno: {available}, Traženo: {requested}".
class StockShortageError : public DatabaseError {
public:
    StockShortageError(int row, double available, double requested);
    int row() const { return row_; }
    double available() const { return available_; }
    double requested() const { return requested_; }

private:
    int row_;
    double available_;
    double requested_;
};

// The document's number was taken (by another process, say) before it could be written. The
// message is the one the forms show: "Broj dokumenta "{doc_no}" već postoji u sistemu."
class DocumentNumberTakenError : public DatabaseError {
public:
    explicit DocumentNumberTakenError(const QString& doc_no);
    const QString& doc_no() const { return doc_no_; }

private:
    QString doc_no_;
};

// The number is checked and the document inserted inside the posting's one write
// transaction, so postings of several processes never collide on a number.
// One ENTRY document; per line a document line and one layer linked to it.
PostedDocument post_entry(Database& db, const EntryRequest& request);
// One EXIT document; per line the candidate layers are consumed first in, first out after the
// shortage check. A line is stored once per currency of the layers it took from, priced per
// cost_method within that currency, so that no price mixes currencies.
PostedDocument post_exit(Database& db, const ExitRequest& request);
// One TRANSFER document; per source layer taken from, one destination layer with its cost,
// currency, expiry and receipt date (moved stock keeps its age). Lines are stored per currency
// as for exits, at the average cost of what they moved.
PostedDocument post_transfer(Database& db, const TransferRequest& request);

}  // namespace tarvo
