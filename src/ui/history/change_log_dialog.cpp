/*
 * Shows the change log in a table narrowed by day, kind, item and document, and acts on it.
 * apply_filters checks the fields and has the model load the matching entries; it runs once at the
 * end of the constructor and again whenever a filter is applied. Opening or printing a document
 * starts from selected_entry and rebuilds the document from that log entry. Checking the chain and
 * exporting work on the database directly, so neither the filters nor the selection affect them.
 */
#include "ui/history/change_log_dialog.h"

#include "core/audit/logged_document.h"
#include "core/base/localization.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "core/formats/pdf_canvas.h"
#include "core/history/stock_at_date.h"
#include "core/printing/document_pdf.h"
#include "ui/documents/document_view_dialog.h"
#include "ui/history/change_log_model.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// dialog_runner_ starts out as a plain modal exec(); open_selected_document shows its viewer
// through it. db and l10n are kept as references and must outlive the dialog.
ChangeLogDialog::ChangeLogDialog(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n), dialog_runner_([](QDialog& dialog) { return dialog.exec(); })
{
    setWindowTitle(l10n_.get(QStringLiteral("hist_change_log")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 620);
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout();
    // Takes the edit by reference to a pointer, so each call creates the field and stores it in
    // the member named. Enter in any of these fields applies all the filters, not just its own.
    const auto add_edit = [&](const char* caption_key, QLineEdit*& edit, int width) {
        filters->addWidget(new QLabel(l10n_.get(QString::fromLatin1(caption_key)) + QLatin1Char(':'), this));
        edit = new QLineEdit(this);
        edit->setMaximumWidth(width);
        connect(edit, &QLineEdit::returnPressed, this, &ChangeLogDialog::apply_filters);
        filters->addWidget(edit);
    };
    add_edit("hist_from", from_edit_, 110);
    add_edit("hist_to", to_edit_, 110);
    from_edit_->setPlaceholderText(l10n_.get(QStringLiteral("hist_day_hint")));
    to_edit_->setPlaceholderText(l10n_.get(QStringLiteral("hist_day_hint")));
    // Must follow the placeholders, as the width is measured from them: a hint 90 pixels wide
    // gives a minimum of 106.
    for (QLineEdit* edit : {from_edit_, to_edit_}) {
        // The whole hint shows, however the language writes it.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 16);
    }
    filters->addWidget(new QLabel(l10n_.get(QStringLiteral("hist_kind")) + QLatin1Char(':'), this));
    kind_filter_ = new QComboBox(this);
    // The empty data stands for every kind. The other entries carry the raw kind as data, so the
    // filter does not depend on the language of the captions.
    kind_filter_->addItem(l10n_.get(QStringLiteral("hist_all_kinds")), QString());
    for (const QString& kind : tarvo::change_kinds()) {
        kind_filter_->addItem(l10n_.get(QStringLiteral("hist_kind_") + kind, kind), kind);
    }
    // Connected only after the combo is filled: adding the first entry changes the current index,
    // and apply_filters would then run before the model, the table and the remaining fields exist.
    connect(kind_filter_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChangeLogDialog::apply_filters);
    filters->addWidget(kind_filter_);
    add_edit("item", item_edit_, 140);
    add_edit("document", document_edit_, 160);
    auto* apply_button = new QPushButton(l10n_.get(QStringLiteral("hist_apply")), this);
    connect(apply_button, &QPushButton::clicked, this, &ChangeLogDialog::apply_filters);
    filters->addWidget(apply_button);
    filters->addStretch();
    layout->addLayout(filters);

    model_ = new ChangeLogModel(l10n_, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // The activated index is dropped; the slot goes by the selected row, just as the button below
    // does.
    connect(table_, &QTableView::activated, this, &ChangeLogDialog::open_selected_document);
    // The model reports such a failure by signal, with its message ready to show. Errors thrown by
    // load() are caught in apply_filters instead.
    connect(model_, &ChangeLogModel::fetch_failed, this, [this](const QString& message) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ") + message);
    });
    layout->addWidget(table_);

    auto* buttons = new QHBoxLayout();
    // Each caption is paired with the method its button runs, so a further action needs only a
    // line here, and the buttons appear in this order.
    const std::pair<QString, void (ChangeLogDialog::*)()> actions[] = {
        {l10n_.get(QStringLiteral("hist_open_document")), &ChangeLogDialog::open_selected_document},
        {l10n_.get(QStringLiteral("hist_pdf")), &ChangeLogDialog::print_selected_document},
        {l10n_.get(QStringLiteral("hist_check_chain")), &ChangeLogDialog::check_chain},
        {QStringLiteral("📊 ") + l10n_.get(QStringLiteral("export")), &ChangeLogDialog::export_to_excel},
    };
    for (const auto& action : actions) {
        auto* button = new QPushButton(action.first, this);
        const auto slot = action.second;
        // slot is captured by value because it is local to one turn of the loop, while the click
        // comes long after.
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* close_button = new QPushButton(l10n_.get(QStringLiteral("close")), this);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    // The first load comes last, since it reads every filter field and fills the model and table
    // made above.
    apply_filters();
}

void ChangeLogDialog::apply_filters()
{
    // Both days are checked before anything is loaded, so a bad one leaves the rows already shown
    // in place. An empty field passes and goes into the filter as empty text. The message quotes
    // the trimmed text: " abc " is reported as "abc".
    for (QLineEdit* edit : {from_edit_, to_edit_}) {
        const QString day = edit->text().trimmed();
        if (!day.isEmpty() && !tarvo::is_day_text(day)) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                             l10n_.get(QStringLiteral("hist_bad_day")).arg(day));
            return;
        }
    }
    tarvo::ChangeLogFilter filter;
    filter.from = from_edit_->text().trimmed();
    filter.to = to_edit_->text().trimmed();
    filter.kind = kind_filter_->currentData().toString();
    filter.item_code = item_edit_->text().trimmed();
    filter.doc_no = document_edit_->text().trimmed();
    try {
        model_->load(db_, filter);
        // Widths are fitted after each load because they follow the rows now in the model.
        table_->resizeColumnsToContents();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

// Returns null when no row is selected, after telling the user, so callers return without a
// message of their own. The pointer refers to an entry held by the model: use it at once and do
// not keep it across another load.
const tarvo::ChangeLogEntry* ChangeLogDialog::selected_entry()
{
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("hist_select_row")));
        return nullptr;
    }
    return &model_->entry(rows.first().row());
}

void ChangeLogDialog::open_selected_document()
{
    const tarvo::ChangeLogEntry* entry = selected_entry();
    if (entry == nullptr) {
        return;
    }
    // Only the entry is passed, not the database, so the document comes from what the log
    // recorded. Entries that yield no document get a plain notice rather than an error.
    const std::optional<tarvo::LoggedDocument> document = tarvo::logged_document(*entry);
    if (!document) {
        prompts::information(this, l10n_.get(QStringLiteral("info")), l10n_.get(QStringLiteral("hist_no_document")));
        return;
    }
    DocumentViewDialog viewer(*document, &l10n_, this);
    dialog_runner_(viewer);
}

void ChangeLogDialog::print_selected_document()
{
    const tarvo::ChangeLogEntry* entry = selected_entry();
    if (entry == nullptr) {
        return;
    }
    // The document is held by value from here on, so the file prompt below does not depend on the
    // model's entry.
    const std::optional<tarvo::LoggedDocument> document = tarvo::logged_document(*entry);
    if (!document) {
        prompts::information(this, l10n_.get(QStringLiteral("info")), l10n_.get(QStringLiteral("hist_no_document")));
        return;
    }
    // The document number serves as the proposed name: T-5 gives T-5.pdf.
    const QString path = prompts::save_file_name(
        this, l10n_.get(QStringLiteral("hist_pdf")), document->data.doc_no + QStringLiteral(".pdf"),
        l10n_.get(QStringLiteral("hist_pdf_files")) + QStringLiteral(" (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        // The PDF is generated completely before save_bytes is called, so a failure while
        // generating it leaves the chosen path untouched. The current time is handed to the
        // generator along with the data.
        tarvo::PdfCanvas::save_bytes(
            tarvo::generate_document_pdf(document->data, document->doc_type, QDateTime::currentDateTime()), path);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("hist_saved_to")).arg(path));
    } catch (const tarvo::Error& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_printing")) + QStringLiteral(": ") + error.message());
    }
}

void ChangeLogDialog::check_chain()
{
    try {
        // An empty list means the check found nothing wrong. Problems are returned as data; an
        // exception means the check itself could not be carried out, and is reported as a loading
        // error.
        const std::vector<tarvo::ChainProblem> problems = tarvo::check_change_log(db_);
        if (problems.empty()) {
            prompts::information(this, l10n_.get(QStringLiteral("success")),
                                 l10n_.get(QStringLiteral("hist_chain_ok")));
            return;
        }
        // The problem texts are joined one to a line and passed apart from the main message.
        QStringList texts;
        for (const tarvo::ChainProblem& problem : problems) {
            texts << problem.text;
        }
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("hist_chain_broken")),
                         texts.join(QLatin1Char('\n')));
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

void ChangeLogDialog::export_to_excel()
{
    const QString path =
        prompts::save_file_name(this, l10n_.get(QStringLiteral("export")), QString(),
                                l10n_.get(QStringLiteral("xlsx_excel_files")) + QStringLiteral(" (*.xlsx)"));
    // Cancelling the prompt gives an empty path and ends the export silently.
    if (path.isEmpty()) {
        return;
    }
    try {
        {
            WorkProgress progress(this, l10n_.get(QStringLiteral("xlsx_exporting")));
            // The log is exported by its table name, with no filter handed over, so the file does
            // not mirror the rows on screen. The surrounding block closes the progress display
            // before either message.
            tarvo::ExcelImportExport(db_).export_to_excel(
                QStringLiteral("change_log"), path, [&](qint64 done, qint64 total) { progress.update(done, total); });
        }
        prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("xlsx_exported")));
    } catch (const tarvo::Error& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("xlsx_export_error")) + QStringLiteral(": ") + error.message());
    }
}
