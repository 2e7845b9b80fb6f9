#pragma once

#include "core/ledger/document_queries.h"
#include "ui/widgets/paged_table_model.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

namespace tarvo {
class Localization;
}

// One row of the documents list (see DocumentsModel), kept small: a list scrolled to its end
// holds every document. The number, date and note share one UTF-8 block; the warehouse and type
// texts are shared between the rows that name the same ones.
struct DocumentListRow {
    static constexpr int CELL_COUNT = 6;  // the columns before the buttons
    qint64 id = 0;
    QString doc_type;
    QString wh_from;
    QString wh_to;
    QByteArray texts;     // number, date and note, one after the other
    quint16 date_at = 0;  // where the date starts in texts
    quint16 note_at = 0;  // where the note starts
    // The text of a cell before the buttons; the type's cell stays empty (its name is looked up
    // when shown).
    QString cell(int column) const;
};

// The rows of the documents list: number, type name, date, warehouses, note, and a column for
// the row's buttons. Each row keeps the document's id and stored type; its type name is shown in
// the current language. Rows come page by page from a source: the first page when the source is
// set, the next ones as the view scrolls.
class DocumentsModel : public PagedTableModel<DocumentListRow, tarvo::DocumentPageStart> {
    Q_OBJECT
public:
    enum Column { DOC_NO, TYPE, DATE, FROM_WAREHOUSE, TO_WAREHOUSE, NOTE, ACTIONS, COLUMN_COUNT };
    // Roles carrying the raw values beside the display text.
    enum Role { IdRole = Qt::UserRole, DocTypeRole };

    using DocumentRow = DocumentListRow;
    static_assert(DocumentRow::CELL_COUNT == ACTIONS, "a cell for each column before the buttons");

    // The entries after `after` (from the top without one), at most `limit` of them; may throw.
    using PageSource = std::function<std::vector<tarvo::DocumentListEntry>(
        const std::optional<tarvo::DocumentPageStart>& after, int limit)>;

    // The type names and the headers are looked up in `l10n` whenever they are asked for.
    explicit DocumentsModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    // Starts again from the source's first page, reading `page_size` rows at a time. Throws what
    // the source throws; the list then keeps what it showed.
    void set_source(PageSource source, int page_size);
    const DocumentRow& row_at(int row) const { return rows_.rows().at(static_cast<std::size_t>(row)); }
    static DocumentRow from_list_entry(tarvo::DocumentListEntry entry);
    // "Ulaz", "Izlaz", "Transfer", "Korekcija", "Popis" in the language of `l10n`; any other
    // type as stored.
    static QString type_name(const QString& doc_type, const tarvo::Localization& l10n);
    // The language changed: the views ask again for the headers and the type names.
    void refresh_language();

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A later page could not be read (the engine's message); the list keeps what it has.
    void fetch_failed(const QString& message);

protected:
    void fetch_failed_with(const QString& message) override { emit fetch_failed(message); }

private:
    const tarvo::Localization& l10n_;
};
