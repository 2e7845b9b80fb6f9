#include "core/ledger/reversal.h"

#include "core/audit/audit_records.h"
#include "core/base/console.h"
#include "core/db/database.h"
#include "core/ledger/stock_consumption.h"

#include <QStringList>

namespace tarvo {

namespace {

QString quantity_text(double qty)
{
    return QString::number(qty, 'f', 2);
}

// The layers a line created (entries, transfer destinations) go while untouched; a layer larger
// than what remains of the line is only lowered. Returns what could not be removed.
double remove_created_layers(Database& db, qint64 doc_id, qint64 line_id, double qty)
{
    double remaining = qty;
    const Rows layers = db.execute_query(
        QStringLiteral(
            "SELECT id, qty_in FROM stock_layers WHERE source_line_id = ? AND source_doc_id = ? AND qty_out = 0 "
            "ORDER BY id"),
        {line_id, doc_id});
    for (const Row& layer : layers) {
        if (remaining <= QTY_EPSILON) {
            break;
        }
        const double qty_in = layer.real(QStringLiteral("qty_in"));
        if (qty_in <= remaining + QTY_EPSILON) {
            db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE id = ?"),
                             {layer.value(QStringLiteral("id"))});
            remaining -= qty_in;
        } else {
            db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_in = ? WHERE id = ?"),
                             {qty_in - remaining, layer.value(QStringLiteral("id"))});
            remaining = 0;
        }
    }
    return remaining > QTY_EPSILON ? remaining : 0.0;
}

// Lines without consumption records: give back along the layers that still name the line.
// Returns what could not be given back.
double give_back_by_links(Database& db, qint64 line_id, double qty)
{
    double remaining = qty;
    const Rows layers = db.execute_query(
        QStringLiteral("SELECT id, qty_out FROM stock_layers WHERE source_line_id = ? AND qty_out > 0 ORDER BY id"),
        {line_id});
    for (const Row& layer : layers) {
        if (remaining <= QTY_EPSILON) {
            break;
        }
        const double qty_out = layer.real(QStringLiteral("qty_out"));
        const double give = qty_out < remaining ? qty_out : remaining;
        double new_out = qty_out - give;
        if (new_out < QTY_EPSILON) {
            new_out = 0;
        }
        db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_out = ?, source_line_id = NULL WHERE id = ?"),
                         {new_out, layer.value(QStringLiteral("id"))});
        remaining -= give;
    }
    return remaining > QTY_EPSILON ? remaining : 0.0;
}

// The consuming side of one line. A line whose taken stock cannot be traced back whole is
// refused: deleting it would leave stock consumed by no document.
void give_back_line(Database& db, qint64 line_id, double qty, bool warn)
{
    if (has_consumption_records(db, line_id)) {
        give_back_recorded_consumption(db, line_id);
        return;
    }
    const double missing = give_back_by_links(db, line_id, qty);
    if (missing > 0) {
        if (warn) {
            console_line(QStringLiteral("Warning: Could not fully restore %1 qty_out for line %2")
                             .arg(quantity_text(missing))
                             .arg(line_id));
        }
        throw DatabaseError(QStringLiteral("Could not fully restore %1 qty_out for line %2: the stock it issued is "
                                           "no longer linked to it (reverse the later documents on that stock first)")
                                .arg(quantity_text(missing))
                                .arg(line_id));
    }
}

// The numbers of the other documents that took stock from the layers this document created,
// from the consumption records and from the layers' last-consumer links. A consumed layer
// whose consumer is no longer known still counts (as an empty list with `consumed` set).
QStringList later_consumers(Database& db, qint64 doc_id, bool& consumed)
{
    consumed = !db.execute_query(QStringLiteral("SELECT 1 FROM stock_layers WHERE source_doc_id = ? AND qty_out > 0 "
                                                "LIMIT 1"),
                                 {doc_id})
                    .empty();
    QStringList numbers;
    if (!consumed) {
        return numbers;
    }
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT d.doc_no FROM stock_layers sl JOIN stock_consumptions sc ON sc.layer_id = sl.id "
                       "JOIN doc_lines dl ON dl.id = sc.line_id JOIN documents d ON d.id = dl.doc_id "
                       "WHERE sl.source_doc_id = ? AND sl.qty_out > 0 AND d.id != ? "
                       "UNION "
                       "SELECT d.doc_no FROM stock_layers sl JOIN doc_lines dl ON dl.id = sl.source_line_id "
                       "JOIN documents d ON d.id = dl.doc_id "
                       "WHERE sl.source_doc_id = ? AND sl.qty_out > 0 AND d.id != ? ORDER BY 1"),
        {doc_id, doc_id, doc_id, doc_id});
    for (const Row& row : rows) {
        numbers << row.text(QStringLiteral("doc_no"));
    }
    return numbers;
}

// The refusal below, told apart from other failures so callers can word it themselves.
class StockUsedLaterError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Stock that a document brought in and that later documents used cannot be taken away: the
// check stands on its own, so files without the layers' foreign keys refuse it too.
void refuse_when_created_stock_was_used(Database& db, qint64 doc_id)
{
    bool consumed = false;
    const QStringList numbers = later_consumers(db, doc_id, consumed);
    if (!consumed) {
        return;
    }
    if (numbers.isEmpty()) {
        throw StockUsedLaterError(QStringLiteral("the stock of this document was used by later documents"));
    }
    throw StockUsedLaterError(
        QStringLiteral("the stock of this document was used by %1: %2 (delete %3 first)")
            .arg(numbers.size() == 1 ? QStringLiteral("a later document") : QStringLiteral("later documents"),
                 numbers.join(QStringLiteral(", ")),
                 numbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

}  // namespace

ReversalResult reverse_document(Database& db, qint64 doc_id)
{
    try {
        const Rows documents =
            db.execute_query(QStringLiteral("SELECT id, doc_type FROM documents WHERE id = ?"), {doc_id});
        if (documents.empty()) {
            return {false, QStringLiteral("Document %1 not found").arg(doc_id)};
        }
        const QString doc_type = documents.front().text(QStringLiteral("doc_type"));
        if (doc_type == QLatin1String("ENTRY") || doc_type == QLatin1String("TRANSFER")) {
            refuse_when_created_stock_was_used(db, doc_id);
        }
        // Newest line first: the reverse of the order in which they were posted.
        const Rows lines = db.execute_query(
            QStringLiteral("SELECT id, qty FROM doc_lines WHERE doc_id = ? ORDER BY id DESC"), {doc_id});

        for (const Row& line : lines) {
            const qint64 line_id = line.integer(QStringLiteral("id"));
            const double qty = line.real(QStringLiteral("qty"));
            if (doc_type == QLatin1String("ENTRY")) {
                const double missing = remove_created_layers(db, doc_id, line_id, qty);
                if (missing > 0) {
                    console_line(QStringLiteral("Warning: Could not fully restore %1 qty for line %2")
                                     .arg(quantity_text(missing))
                                     .arg(line_id));
                }
            } else if (doc_type == QLatin1String("EXIT")) {
                give_back_line(db, line_id, qty, true);
            } else if (doc_type == QLatin1String("TRANSFER")) {
                give_back_line(db, line_id, qty, false);
                remove_created_layers(db, doc_id, line_id, qty);
            }
        }

        record_document_deletion(db, doc_id);
        db.execute_query(QStringLiteral("DELETE FROM doc_lines WHERE doc_id = ?"), {doc_id});
        db.execute_query(QStringLiteral("DELETE FROM documents WHERE id = ?"), {doc_id});
        return {true, QStringLiteral("Document %1 reversed successfully").arg(doc_id)};
    } catch (const StockUsedLaterError& error) {
        return {false, QStringLiteral("Error reversing document: ") + error.message(), true};
    } catch (const DatabaseError& error) {
        return {false, QStringLiteral("Error reversing document: ") + error.message()};
    }
}

DocumentDeletion delete_document(Database& db, qint64 doc_id, const QString& doc_type)
{
    try {
        TransactionGuard transaction(db);
        const Rows documents =
            db.execute_query(QStringLiteral("SELECT id, source_count_id FROM documents WHERE id = ?"), {doc_id});
        if (documents.empty()) {
            transaction.rollback();
            return {DocumentDeletion::Status::NotFound, QString()};
        }
        if (doc_type == QLatin1String("CORRECTION")) {
            const QVariant count_id = documents.front().value(QStringLiteral("source_count_id"));
            if (!is_sql_null(count_id)) {
                // The documents that the same inventory count posted go with the correction.
                const Rows related = db.execute_query(
                    QStringLiteral(
                        "SELECT id, doc_type FROM documents WHERE source_count_id = ? AND id != ? ORDER BY id"),
                    {count_id, doc_id});
                for (const Row& other : related) {
                    const ReversalResult result = reverse_document(db, other.integer(QStringLiteral("id")));
                    if (!result.ok) {
                        throw DatabaseError(QStringLiteral("Failed to reverse related %1 document: %2")
                                                .arg(other.text(QStringLiteral("doc_type")), result.message));
                    }
                }
            }
            const ReversalResult result = reverse_document(db, doc_id);
            if (!result.ok) {
                throw DatabaseError(QStringLiteral("Failed to reverse CORRECTION document: ") + result.message);
            }
        } else {
            const ReversalResult result = reverse_document(db, doc_id);
            if (!result.ok) {
                throw DatabaseError(QStringLiteral("Failed to reverse %1 document: %2").arg(doc_type, result.message));
            }
        }
        transaction.commit();
        return {DocumentDeletion::Status::Deleted, QString()};
    } catch (const DatabaseError& error) {
        return {DocumentDeletion::Status::Failed, error.message()};
    }
}

}  // namespace tarvo
