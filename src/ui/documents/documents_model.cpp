/*
 * Supplies the documents list page by page, along with its cell texts, headers and type names.
 * Each fetched entry is packed by from_list_entry into a compact row whose number, date and note
 * share one byte array, and DocumentListRow::cell cuts them out again by the stored offsets, so
 * the two must change together. Type names and headers are looked up on every request, which is
 * why a language change only has to be announced to the views.
 */
#include "ui/documents/documents_model.h"

#include "core/base/localization.h"

#include <algorithm>

DocumentsModel::DocumentsModel(const tarvo::Localization& l10n, QObject* parent) : PagedTableModel(parent), l10n_(l10n)
{
}

void DocumentsModel::set_source(PageSource source, int page_size)
{
    // A page shorter than asked for is the last one.
    const int limit = std::max(1, page_size);
    // The limit is at least 1: with 0, an empty page would count as full and back() below would be
    // called on an empty vector.
    PagedTableModel::set_source(
        [source = std::move(source), limit](const std::optional<tarvo::DocumentPageStart>& after) {
            std::vector<tarvo::DocumentListEntry> entries = source(after, limit);
            Page page;
            // Only the last row's key is kept: where the next page starts.
            if (static_cast<int>(entries.size()) == limit) {
                // With a limit of 100, a page of 100 sets the next start and a page of 40 leaves
                // it unset. If the total is an exact multiple, one more fetch brings an empty page
                // and ends the list. The key is taken before the loop below moves the entries
                // away.
                page.next = tarvo::DocumentPageStart{entries.back().order_key, entries.back().id};
            }
            page.rows.reserve(entries.size());
            for (tarvo::DocumentListEntry& entry : entries) {
                page.rows.push_back(from_list_entry(std::move(entry)));
            }
            return page;
        });
}

QString DocumentsModel::type_name(const QString& doc_type, const tarvo::Localization& l10n)
{
    static const struct {
        const char* type;
        const char* key;
    } names[] = {{"ENTRY", "doc_type_entry"},
                 {"EXIT", "doc_type_exit"},
                 {"TRANSFER", "doc_type_transfer"},
                 {"CORRECTION", "doc_type_correction"},
                 {"COUNT", "inventory_count"}};
    for (const auto& n : names) {
        if (doc_type == QLatin1String(n.type)) {
            return l10n.get(QString::fromLatin1(n.key));
        }
    }
    // An unlisted type is shown by its stored code instead of an empty cell.
    return doc_type;
}

void DocumentsModel::refresh_language()
{
    emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
    // Without rows the last index would be row -1, so only the headers are announced. Among the
    // cells, just the type column depends on the language.
    if (!rows_.rows().empty()) {
        emit dataChanged(index(0, TYPE), index(rowCount() - 1, TYPE), {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

DocumentsModel::DocumentRow DocumentsModel::from_list_entry(tarvo::DocumentListEntry entry)
{
    DocumentRow out;
    out.id = entry.id;
    out.doc_type = std::move(entry.doc_type);
    out.wh_from = std::move(entry.wh_from);
    out.wh_to = std::move(entry.wh_to);
    const QByteArray number = entry.doc_no.toUtf8();
    const QByteArray date = entry.date.toUtf8();
    // A number or date too long to mark its end with 16 bits is cut (no real one comes near).
    out.texts = number.left(60000);
    // Offsets count UTF-8 bytes, not characters. Number "D-17" and date "2024-03-05" give date_at
    // 4 and note_at 14. At the limits the sum is 60000 + 5000 = 65000, still within the 65535 of a
    // quint16; the note needs no limit because it ends where the array ends.
    out.date_at = static_cast<quint16>(out.texts.size());
    out.texts += date.left(5000);
    out.note_at = static_cast<quint16>(out.texts.size());
    out.texts += entry.note.toUtf8();
    // Gives back the spare capacity left by the appends, since a row is kept for each loaded
    // document.
    out.texts.squeeze();
    return out;
}

// Each text runs from its own offset to the next one, so an empty date simply has date_at equal to
// note_at. The type column is not served here, because its text needs the localization that data()
// holds.
QString DocumentListRow::cell(int column) const
{
    switch (column) {
    case DocumentsModel::DOC_NO:
        return QString::fromUtf8(texts.constData(), date_at);
    case DocumentsModel::DATE:
        return QString::fromUtf8(texts.constData() + date_at, note_at - date_at);
    case DocumentsModel::FROM_WAREHOUSE:
        return wh_from;
    case DocumentsModel::TO_WAREHOUSE:
        return wh_to;
    case DocumentsModel::NOTE:
        return QString::fromUtf8(texts.constData() + note_at, texts.size() - note_at);
    default:
        return QString();
    }
}

int DocumentsModel::columnCount(const QModelIndex& parent) const
{
    // A table has no child items, so a valid parent has no columns.
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant DocumentsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const DocumentRow& row = row_at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:  // a narrowed column still shows its whole text on hover
        if (index.column() == TYPE) {
            return type_name(row.doc_type, l10n_);
        }
        // The actions column has no text of its own, and the comparison relies on the text columns
        // being numbered below it.
        return index.column() < ACTIONS ? QVariant(row.cell(index.column())) : QVariant();
    case IdRole:
        return row.id;
    case DocTypeRole:
        return row.doc_type;
    default:
        return QVariant();
    }
}

QVariant DocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by column number, so the order must match the column constants.
    static const char* const headers[COLUMN_COUNT] = {"document_no",      "type", "date",   "doc_from_warehouse",
                                                      "doc_to_warehouse", "note", "actions"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < COLUMN_COUNT) {
        return l10n_.get(QString::fromLatin1(headers[section]));
    }
    // The newest documents first when the date is chosen, as the list opens.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        return static_cast<int>(section == DATE ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
