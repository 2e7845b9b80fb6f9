/*
 * Feeds the change log table in pages and turns each entry into cell texts. load() hands the
 * paging base class a source that reads one page per call, starting after the id the page before
 * it ended on. data() then answers the view from entries already read, with no database access.
 * The localization and the database are held by reference, so both must outlive the model.
 */
#include "ui/history/change_log_model.h"

#include "core/audit/change_words.h"
#include "core/base/localization.h"

#include <QColor>

namespace {

constexpr int PAGE_SIZE = 200;

}  // namespace

ChangeLogModel::ChangeLogModel(const tarvo::Localization& l10n, QObject* parent) : PagedTableModel(parent), l10n_(l10n)
{
}

void ChangeLogModel::load(tarvo::Database& db, const tarvo::ChangeLogFilter& filter)
{
    // The filter is captured by copy, so the caller's may go out of scope; db is captured by
    // reference and is used again at each later page.
    set_source([&db, filter](const std::optional<qint64>& after) {
        tarvo::Page<tarvo::ChangeLogEntry, qint64> page;
        page.rows = tarvo::read_change_log(db, filter, after.value_or(0), PAGE_SIZE);
        // A page of 200 rows may have more behind it, so its last id becomes the next start; 199
        // rows leave next unset and end the list.
        if (static_cast<int>(page.rows.size()) == PAGE_SIZE) {
            page.next = page.rows.back().id;
        }
        return page;
    });
}

int ChangeLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const tarvo::ChangeLogEntry& e = entry(index.row());
    if (role == Qt::ForegroundRole && e.kind == tarvo::change_kind::DOCUMENT_DELETED) {
        return QColor(QStringLiteral("#c0392b"));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return QVariant();
    }
    switch (index.column()) {
    case When:
        return QString(e.at).replace(QLatin1Char('T'), QLatin1Char(' '));
    case Who:
        return e.who;
    case Kind:
        return l10n_.get(QStringLiteral("hist_kind_") + e.kind, e.kind);
    case What:
        return e.kind == tarvo::change_kind::DOCUMENT_DELETED
                   ? tarvo::change_subject(e, l10n_) + QStringLiteral(" (") + l10n_.get(QStringLiteral("hist_deleted"))
                         + QLatin1Char(')')
                   : tarvo::change_subject(e, l10n_);
    case Document:
        return e.doc_no;
    case Items:
        return e.items.join(QStringLiteral(", "));
    default:
        return QVariant();
    }
}

QVariant ChangeLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    // Must keep the order of the Column enum, because section indexes it directly.
    static const char* const keys[] = {"hist_when", "hist_who", "hist_kind", "hist_what", "document", "hist_items"};
    return section >= 0 && section < ColumnCount ? l10n_.get(QString::fromLatin1(keys[section])) : QVariant();
}
