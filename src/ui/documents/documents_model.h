#pragma once

#include "core/ledger/document_queries.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

namespace tarvo {
class Localization;
}

// The rows of the documents list: number, type name, date, warehouses, note, and a column for
// the row's buttons. Each row keeps the document's id and stored type; its type name is shown in
// the current language. Rows come page by page from a source: the first page when the source is
// set, the next ones as the view scrolls.
class DocumentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DOC_NO, TYPE, DATE, FROM_WAREHOUSE, TO_WAREHOUSE, NOTE, ACTIONS, COLUMN_COUNT };
    // Roles carrying the raw values beside the display text.
    enum Role { IdRole = Qt::UserRole, DocTypeRole };

    struct DocumentRow {
        qint64 id = 0;
        QString doc_type;
        QString cells[ACTIONS];  // the type's cell stays empty: its name is looked up when shown
        QVariant order_key;      // where the next page starts
    };

    // The rows after `after` (from the top without one), at most `limit` of them; may throw.
    using PageSource =
        std::function<std::vector<DocumentRow>(const std::optional<tarvo::DocumentPageStart>& after, int limit)>;

    // The type names and the headers are looked up in `l10n` whenever they are asked for.
    explicit DocumentsModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    void set_rows(std::vector<DocumentRow> rows);
    // Starts again from the source's first page. Throws what the source throws (the model is
    // then empty and fetches nothing more).
    void set_source(PageSource source, int page_size);
    const DocumentRow& row_at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    static DocumentRow from_list_entry(tarvo::DocumentListEntry entry);
    // "Ulaz", "Izlaz", "Transfer", "Korekcija", "Popis" in the language of `l10n`; any other
    // type as stored.
    static QString type_name(const QString& doc_type, const tarvo::Localization& l10n);
    // The language changed: the views ask again for the headers and the type names.
    void refresh_language();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A later page could not be read (the engine's message); the list keeps what it has.
    void fetch_failed(const QString& message);

private:
    const tarvo::Localization& l10n_;
    std::vector<DocumentRow> rows_;
    PageSource source_;
    int page_size_ = 0;
    bool exhausted_ = true;
};
