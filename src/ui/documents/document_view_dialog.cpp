/*
 * Shows one document read-only, filled either from the database by its id or from a copy kept in
 * the change log. Both constructors run init_ui first, because load_document and show_logged write
 * into the text box and the table that it creates. Only the database path sets db_ and fills
 * line_items_, and a double-click on a line needs both to open the stock card of its item. For a
 * logged document the same double-click does nothing.
 */
#include "ui/documents/document_view_dialog.h"

#include "core/audit/logged_document.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/base/formatting.h"
#include "core/ledger/document_queries.h"
#include "core/base/localization.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/posting_form.h"
#include "ui/history/stock_card_dialog.h"
#include "ui/widgets/prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

// The database and a given localization are held by address and must outlive the dialog. The type
// comes from the caller and is not read from the document again.
DocumentViewDialog::DocumentViewDialog(tarvo::Database& db, qint64 doc_id, const QString& doc_type,
                                       tarvo::Localization* l10n, QWidget* parent)
    : QDialog(parent), db_(&db), doc_id_(doc_id), doc_type_(doc_type),
      l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
    // A missing document or a DatabaseError is reported inside this call, so construction still
    // completes and the caller gets a dialog with empty or partly filled content.
    load_document();
}

// db_ keeps its null default here. The logged document is used only during construction, since its
// texts are copied into the widgets, so it need not outlive the dialog.
DocumentViewDialog::DocumentViewDialog(const tarvo::LoggedDocument& document, tarvo::Localization* l10n,
                                       QWidget* parent)
    : QDialog(parent), doc_id_(document.doc_id), doc_type_(document.doc_type),
      l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
    show_logged(document);
}

// Fills the header and the lines from the logged copy alone, without any query, so it works when
// the document no longer exists in the database.
void DocumentViewDialog::show_logged(const tarvo::LoggedDocument& document)
{
    const tarvo::DocumentPdfData& d = document.data;
    const auto field = [this](const char* key, const QString& value) {
        return l10n_.get(QString::fromLatin1(key)) + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    QString text = QStringLiteral("\n");
    if (document.deleted) {
        text += QStringLiteral("*** ") + l10n_.get(QStringLiteral("hist_deleted")) + QStringLiteral(" ***\n");
    }
    text += field("document_no", d.doc_no);
    text += field("type", doc_type_);
    // The first ten characters keep the day and drop a time: "2024-03-05 14:30" becomes
    // "2024-03-05".
    text += field("date", d.date.left(10));
    // A warehouse line appears only when the document has that warehouse, so a document with one
    // side gets one line instead of an empty second caption.
    if (d.has_wh_from) {
        text += field("doc_from_warehouse", d.wh_from_code + QStringLiteral(" - ") + d.wh_from_name);
    }
    if (d.has_wh_to) {
        text += field("doc_to_warehouse", d.wh_to_code + QStringLiteral(" - ") + d.wh_to_name);
    }
    if (!d.note.isEmpty()) {
        text += field("note", d.note);
    }
    text += field("created_by", d.created_by);
    info_text_->setPlainText(text);
    // The rows must exist before the cells are set, because QTableWidget does not store an item
    // placed outside its current size.
    lines_table_->setRowCount(static_cast<int>(d.lines.size()));
    int row = 0;
    for (const tarvo::DocumentPdfLine& line : d.lines) {
        // The cells stand in the order of the headers set in init_ui, and the count of seven must
        // agree in the array, the loop and the table. Quantities and prices get two decimals here,
        // so 12.5 shows as "12.50".
        const QString cells[] = {line.item_code,
                                 line.item_name,
                                 line.uom,
                                 line.location_code,
                                 line.lot,
                                 QString::number(line.qty, 'f', 2),
                                 QString::number(line.unit_price, 'f', 2)};
        for (int column = 0; column < 7; ++column) {
            lines_table_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        ++row;
    }
    lines_table_->resizeColumnsToContents();
}

void DocumentViewDialog::open_stock_card(int row)
{
    // The bound is the size of line_items_, not the row count of the table: a logged document has
    // rows but no item ids. The negative check also has to come before the cast to an unsigned
    // index below.
    if (db_ == nullptr || row < 0 || row >= static_cast<int>(line_items_.size())) {
        return;
    }
    tarvo::StockCardFilter filter;
    filter.item_id = line_items_[static_cast<std::size_t>(row)];
    StockCardDialog card(*db_, l10n_, filter, this);
    // exec() returns only when the card is closed, so the card can live on the stack.
    card.exec();
}

DocumentViewDialog::~DocumentViewDialog() = default;

void DocumentViewDialog::init_ui()
{
    setWindowTitle(l10n_.get(QStringLiteral("doc_view_title")));
    setMinimumSize(800, 600);
    resize(900, 650);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* info_box = new QGroupBox(l10n_.get(QStringLiteral("document_info")), this);
    auto* info_layout = new QVBoxLayout(info_box);
    info_text_ = new QTextEdit(info_box);
    info_text_->setReadOnly(true);
    info_layout->addWidget(info_text_);
    layout->addWidget(info_box);

    auto* lines_box = new QGroupBox(l10n_.get(QStringLiteral("document_lines")), this);
    auto* lines_layout = new QVBoxLayout(lines_box);
    lines_table_ = new QTableWidget(0, 7, lines_box);
    QStringList headers;
    // These keys fix the column order that both fill routines follow.
    for (const char* key : {"code", "name", "unit", "location", "lot", "quantity", "price"}) {
        headers << l10n_.get(QString::fromLatin1(key));
    }
    lines_table_->setHorizontalHeaderLabels(headers);
    lines_table_->horizontalHeader()->setStretchLastSection(true);
    lines_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_table_->setToolTip(l10n_.get(QStringLiteral("hist_open_card")));
    // The column is ignored, so a double-click on any cell of a row opens the card. The row number
    // indexes line_items_ directly, which holds only while the table is not sorted; sorting is off
    // by default in QTableWidget.
    connect(lines_table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { open_stock_card(row); });
    lines_layout->addWidget(lines_table_);
    layout->addWidget(lines_box);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* close_button = new QPushButton(l10n_.get(QStringLiteral("close")), this);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
}

// Reads the header first and the lines second, and shows the header before the second query. If
// reading the lines fails, the header therefore stays visible behind the warning.
void DocumentViewDialog::load_document()
{
    try {
        const std::optional<tarvo::Row> doc = tarvo::get_document(*db_, doc_id_);
        if (!doc) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("doc_not_found")));
            return;
        }
        // One "caption: value" line per field; the type by its name in the window's language.
        const auto field = [this](const char* key, const QString& value) {
            return l10n_.get(QString::fromLatin1(key)) + QStringLiteral(": ") + value + QLatin1Char('\n');
        };
        QString text = QStringLiteral("\n");
        text += field("document_no", doc->text(QStringLiteral("doc_no")));
        text += field("type", DocumentsModel::type_name(doc_type_, l10n_));
        text += field("date", doc->text(QStringLiteral("date")).left(10));
        // The code column decides whether a warehouse is shown; its name is read only when the
        // code is not null.
        if (!doc->is_null(QStringLiteral("wh_from_code"))) {
            text += field("doc_from_warehouse", doc->text(QStringLiteral("wh_from_code")) + QStringLiteral(" - ")
                                                    + doc->text(QStringLiteral("wh_from_name")));
        }
        if (!doc->is_null(QStringLiteral("wh_to_code"))) {
            text += field("doc_to_warehouse", doc->text(QStringLiteral("wh_to_code")) + QStringLiteral(" - ")
                                                  + doc->text(QStringLiteral("wh_to_name")));
        }
        if (!doc->text(QStringLiteral("note")).isEmpty()) {
            text += field("note", doc->text(QStringLiteral("note")));
        }
        info_text_->setPlainText(text);

        const tarvo::Rows lines = tarvo::get_document_lines(*db_, doc_id_);
        lines_table_->setRowCount(static_cast<int>(lines.size()));
        // Entry i of this list must belong to table row i, so it is emptied before the rows are
        // filled again.
        line_items_.clear();
        int row = 0;
        for (const tarvo::Row& line : lines) {
            // One column serves both locations, and the target wins. A line from A-01 to B-02
            // shows B-02; a line with only the source A-01 shows A-01.
            QString location = line.text(QStringLiteral("loc_to_code"));
            if (location.isEmpty()) {
                location = line.text(QStringLiteral("loc_from_code"));
            }
            const QString cells[] = {
                line.text(QStringLiteral("item_code")),
                line.text(QStringLiteral("item_name")),
                line.text(QStringLiteral("item_uom")),
                location,
                line.text(QStringLiteral("lot")),
                tarvo::format_quantity(line.real(QStringLiteral("qty"))),
                tarvo::format_quantity(line.real(QStringLiteral("unit_price"))),
            };
            for (int column = 0; column < 7; ++column) {
                lines_table_->setItem(row, column, new QTableWidgetItem(cells[column]));
            }
            // Added in the same pass as the cells of the row, which keeps ids and rows in step.
            // Skipping a line in this loop would have to skip both.
            line_items_.push_back(line.integer(QStringLiteral("item_id")));
            ++row;
        }
        lines_table_->resizeColumnsToContents();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}
