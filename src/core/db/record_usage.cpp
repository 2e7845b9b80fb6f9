/*
 * Counts what still refers to an item, warehouse or location, and refuses the operation when
 * something does. ensure_unused and ensure_all_unused get their numbers from usage_of and
 * usage_of_all, which choose the SQL for the kind and run it through read_usage. If the usage is
 * not empty they throw RecordInUseError, whose message comes from record_in_use_text. The same
 * function can word the refusal in another language from the same numbers.
 */
#include "core/db/record_usage.h"

#include "core/base/localization.h"

namespace tarvo {

namespace {

// Each statement must name its result column n. An aggregate without GROUP BY returns one row even
// over an empty table, so front() is valid.
qint64 read_count(Database& db, const char* sql, const Params& params)
{
    return db.execute_query(QString::fromLatin1(sql), params).front().integer(QStringLiteral("n"));
}

// The same params are bound to every statement given, so all of them must take the same
// placeholders. A null documents_sql or located_layers_sql skips that count and leaves its field
// as RecordUsage initialises it.
RecordUsage read_usage(Database& db, const char* documents_sql, const char* counts_sql, const Params& params,
                       const char* located_layers_sql = nullptr)
{
    RecordUsage usage;
    if (documents_sql != nullptr) {
        usage.documents = read_count(db, documents_sql, params);
    }
    usage.counts = read_count(db, counts_sql, params);
    if (located_layers_sql != nullptr) {
        usage.located_layers = read_count(db, located_layers_sql, params);
    }
    return usage;
}

QString counted(const Localization& l10n, const char* noun, qint64 n)
{
    return counted_form(l10n, noun, n).arg(n);
}

// Location is answered after the switch, so every path returns a key; a kind added without its own
// case would silently get the location sentences.
const char* sentence_key(RecordKind kind, bool whole_table)
{
    switch (kind) {
    case RecordKind::Item:
        return whole_table ? "md_items_in_use" : "md_item_in_use";
    case RecordKind::Warehouse:
        return whole_table ? "md_warehouses_in_use" : "md_warehouse_in_use";
    case RecordKind::Location:
        break;
    }
    return whole_table ? "md_locations_in_use" : "md_location_in_use";
}

}  // namespace

RecordUsage usage_of(Database& db, RecordKind kind, qint64 id)
{
    switch (kind) {
    case RecordKind::Item:
        // DISTINCT counts documents, not lines: an item on three lines of one document gives 1.
        return read_usage(db, "SELECT COUNT(DISTINCT doc_id) AS n FROM doc_lines WHERE item_id = ?",
                          "SELECT COUNT(DISTINCT count_id) AS n FROM inventory_lines WHERE item_id = ?", {id});
    case RecordKind::Warehouse:
        // UNION drops duplicates, so a document that has warehouse 5 as both source and
        // destination, and lines at its locations, still counts once; UNION ALL would count it
        // several times. The numbered ?1 lets one bound id serve every branch. The last statement
        // finds layers through the warehouse their location belongs to, not through the layer's
        // own warehouse column.
        return read_usage(db,
                          // Each part is found through its own index, so an unused warehouse
                          // costs a few index probes however many documents exist.
                          "SELECT COUNT(*) AS n FROM (SELECT id FROM documents WHERE wh_from = ?1 "
                          "UNION SELECT id FROM documents WHERE wh_to = ?1 "
                          "UNION SELECT l.doc_id FROM locations c JOIN doc_lines l ON l.loc_from = c.id "
                          "WHERE c.wh_id = ?1 "
                          "UNION SELECT l.doc_id FROM locations c JOIN doc_lines l ON l.loc_to = c.id "
                          "WHERE c.wh_id = ?1) AS used_by",
                          "SELECT COUNT(*) AS n FROM inventory_counts WHERE wh_id = ?1", {id},
                          "SELECT COUNT(*) AS n FROM stock_layers s JOIN locations c ON c.id = s.loc_id "
                          "WHERE c.wh_id = ?1");
    case RecordKind::Location:
        break;
    }
    return read_usage(db, "SELECT COUNT(DISTINCT doc_id) AS n FROM doc_lines WHERE loc_from = ?1 OR loc_to = ?1",
                      "SELECT COUNT(DISTINCT count_id) AS n FROM inventory_lines WHERE loc_id = ?1", {id});
}

RecordUsage usage_of_all(Database& db, RecordKind kind)
{
    switch (kind) {
    case RecordKind::Item:
        // The items' documents go with them: only counts keep them.
        return read_usage(db, nullptr, "SELECT COUNT(DISTINCT count_id) AS n FROM inventory_lines", {});
    case RecordKind::Warehouse:
        // With all warehouses concerned there is nothing to filter by: each document with at least
        // one line counts, as does each inventory count. Only layers that have a location are
        // added.
        return read_usage(db, "SELECT COUNT(DISTINCT doc_id) AS n FROM doc_lines",
                          "SELECT COUNT(*) AS n FROM inventory_counts", {},
                          "SELECT COUNT(*) AS n FROM stock_layers WHERE loc_id IS NOT NULL");
    case RecordKind::Location:
        break;
    }
    return read_usage(db,
                      "SELECT COUNT(DISTINCT doc_id) AS n FROM doc_lines "
                      "WHERE loc_from IS NOT NULL OR loc_to IS NOT NULL",
                      "SELECT COUNT(DISTINCT count_id) AS n FROM inventory_lines WHERE loc_id IS NOT NULL", {});
}

// The base class gets a finished Serbian text, while kind, scope and numbers are kept as members
// beside it.
RecordInUseError::RecordInUseError(RecordKind kind, bool whole_table, RecordUsage usage)
    : DatabaseError(record_in_use_text(serbian_localization(), kind, whole_table, usage)), kind_(kind),
      whole_table_(whole_table), usage_(usage)
{
}

void ensure_unused(Database& db, RecordKind kind, qint64 id)
{
    const RecordUsage usage = usage_of(db, kind, id);
    if (usage.any()) {
        throw RecordInUseError(kind, false, usage);
    }
}

void ensure_all_unused(Database& db, RecordKind kind)
{
    const RecordUsage usage = usage_of_all(db, kind);
    if (usage.any()) {
        throw RecordInUseError(kind, true, usage);
    }
}

QString record_in_use_text(const Localization& l10n, RecordKind kind, bool whole_table, RecordUsage usage)
{
    // An item or a location "appears in" documents; a warehouse "has" them: the nouns take the
    // case that goes with the verb.
    const bool has = kind == RecordKind::Warehouse;
    // Layers at locations decide the wording only when nothing else does: 0 documents, 0 counts
    // and 4 layers give this sentence, but 2 documents and 4 layers give one that names just the
    // documents. The text can speak of a warehouse because the queries above fill located_layers
    // for that kind alone.
    if (usage.documents == 0 && usage.counts == 0 && usage.located_layers > 0) {
        return l10n.get(QStringLiteral("md_warehouse_located_stock"));
    }
    QStringList parts;
    if (usage.documents > 0) {
        parts << counted(l10n, has ? "md_documents_has" : "md_documents_in", usage.documents);
    }
    if (usage.counts > 0) {
        parts << counted(l10n, has ? "md_counts_has" : "md_counts_in", usage.counts);
    }
    // With 2 documents and 1 count there are two parts, joined through md_and; with one part it
    // stands alone. value(0) returns an empty string for an empty list, where parts[0] would be
    // out of range.
    const QString list =
        parts.size() == 2 ? l10n.get(QStringLiteral("md_and")).arg(parts[0], parts[1]) : parts.value(0);
    return l10n.get(QString::fromLatin1(sentence_key(kind, whole_table))).arg(list);
}

}  // namespace tarvo
