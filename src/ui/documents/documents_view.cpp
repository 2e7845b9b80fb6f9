#include "ui/documents/documents_view.h"
#include "core/base/rights.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "core/base/localization.h"
#include "core/ledger/reversal.h"
#include "ui/documents/document_printer.h"
#include "ui/documents/document_view_dialog.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/posting_forms.h"
#include "ui/exchange/excel_import_export_dialog.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/row_buttons_delegate.h"
#include "ui/widgets/search_pacer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// The key of the word a deletion message uses for a document of this type.
QString deletion_word_key(const QString& doc_type)
{
    static const struct {
        const char* type;
        const char* key;
    } words[] = {{"ENTRY", "doc_word_entry"},
                 {"EXIT", "doc_word_exit"},
                 {"TRANSFER", "doc_word_transfer"},
                 {"CORRECTION", "doc_word_correction"}};
    for (const auto& w : words) {
        if (doc_type == QLatin1String(w.type)) {
            return QString::fromLatin1(w.key);
        }
    }
    return QStringLiteral("doc_word_document");
}

// The document types of the filter, in its order after "all documents".
const char* const FILTER_TYPES[] = {"ENTRY", "EXIT", "TRANSFER", "CORRECTION", "COUNT"};

constexpr int COLUMN_WIDTH_CAP = 200;
constexpr int ACTIONS_COLUMN_WIDTH = 200;
constexpr int NOTE_MIN_WIDTH = 120;
constexpr int NARROW_COLUMN_WIDTH = 90;

// The order the list is read in for each column; the buttons column has none.
std::optional<tarvo::DocumentOrder> order_of(int column)
{
    switch (column) {
    case DocumentsModel::DOC_NO:
        return tarvo::DocumentOrder::Number;
    case DocumentsModel::TYPE:
        return tarvo::DocumentOrder::Type;
    case DocumentsModel::DATE:
        return tarvo::DocumentOrder::Date;
    case DocumentsModel::FROM_WAREHOUSE:
        return tarvo::DocumentOrder::FromWarehouse;
    case DocumentsModel::TO_WAREHOUSE:
        return tarvo::DocumentOrder::ToWarehouse;
    case DocumentsModel::NOTE:
        return tarvo::DocumentOrder::Note;
    default:
        return std::nullopt;
    }
}

}  // namespace

DocumentsView::DocumentsView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n), forms_(new PostingForms(db, l10n, this))
{
    // The list is read when first shown: a file with years of documents must not slow the
    // start of the program.
    init_ui();
    // The list shows documents with their warehouses' names.
    follower_ = new DataFollower(db.change_events(), {tarvo::DataSubject::Documents, tarvo::DataSubject::Warehouses},
                                 this, [this](const tarvo::DataChange&) { load_all_documents(); });
}

void DocumentsView::set_dialog_runner(DialogRunner runner)
{
    forms_->set_dialog_runner(runner);
    dialog_runner_ = std::move(runner);
}

void DocumentsView::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    // The title shares its line with the search field; the buttons continue on a second line in
    // a narrow window.
    auto* title_row = new QHBoxLayout();
    title_label_ = new QLabel(this);
    title_label_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; padding: 10px;"));
    title_row->addWidget(title_label_);
    search_input_ = new QLineEdit(this);
    search_input_->setObjectName(QStringLiteral("documents_search"));
    search_input_->setClearButtonEnabled(true);
    search_input_->setMinimumWidth(140);
    title_row->addWidget(search_input_, 1);
    layout->addLayout(title_row);

    auto* header = new FlowLayout();
    type_label_ = new QLabel(this);
    header->addWidget(type_label_);
    type_filter_ = new QComboBox(this);
    type_filter_->addItem(QString(), QVariant());
    for (const char* type : FILTER_TYPES) {
        type_filter_->addItem(QString(), QString::fromLatin1(type));
    }
    connect(type_filter_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { load_all_documents(); });
    header->addWidget(type_filter_);

    const struct {
        const char* key;
        const char* mark;
        void (DocumentsView::*action)();
    } buttons[] = {
        {"new_entry", "", &DocumentsView::create_entry},
        {"new_exit", "", &DocumentsView::create_exit},
        {"new_transfer", "", &DocumentsView::create_transfer},
        {"export", "", &DocumentsView::open_excel_dialog},
        {"doc_refresh", "🔄 ", &DocumentsView::load_all_documents},
        {"hist_change_log", "📜 ", &DocumentsView::request_change_log},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(this);
        connect(button, &QPushButton::clicked, this, b.action);
        header->addWidget(button);
        header_buttons_.push_back({button, b.key, b.mark});
    }
    layout->addLayout(header);

    model_ = new DocumentsModel(l10n_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("documents_table"));
    table_->setModel(model_);
    // The list opens newest first; a click on a header orders it by that column.
    shown_column_ = DocumentsModel::DATE;
    table_->horizontalHeader()->setSortIndicator(shown_column_, Qt::DescendingOrder);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The note takes what the other columns leave: no sideways scrolling on a laptop.
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->horizontalHeader()->setSectionResizeMode(DocumentsModel::NOTE, QHeaderView::Stretch);
    table_->setColumnWidth(DocumentsModel::ACTIONS, ACTIONS_COLUMN_WIDTH);
    table_->verticalHeader()->setVisible(false);
    set_up_row_buttons();
    connect(model_, &DocumentsModel::fetch_failed, this, [this](const QString& message) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ") + message);
    });
    // Sorting and searching read the list again in the new order; a search at each keystroke
    // while the list reads quickly, else once the typing pauses.
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &DocumentsView::change_order);
    search_pacer_ = new SearchPacer(
        search_input_, [this] { load_all_documents(); }, this);
    auto* delete_key = new QShortcut(QKeySequence::Delete, table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(delete_key, &QShortcut::activated, this, &DocumentsView::delete_selected);
    layout->addWidget(table_);
    refresh_language();
}

void DocumentsView::set_up_row_buttons()
{
    // Drawn, not built per row: a list of many thousands of documents shows at once.
    QVector<RowButtonsDelegate::Button> buttons{
        {l10n_.get(QStringLiteral("view")), QString(), false, 80},
        {QStringLiteral("PDF"), QString(), false, 60, QColor(0x34, 0x98, 0xdb)},
        {QStringLiteral("🗑️"), l10n_.get(QStringLiteral("doc_delete_document")), true, 30}};
    if (row_buttons_ != nullptr) {
        row_buttons_->set_buttons(std::move(buttons));
        return;
    }
    row_buttons_ = new RowButtonsDelegate(std::move(buttons), 0, this);
    row_buttons_->attach(table_, DocumentsModel::ACTIONS);
    connect(row_buttons_, &RowButtonsDelegate::clicked, this, &DocumentsView::run_row_action);
}

void DocumentsView::change_order(int column, Qt::SortOrder order)
{
    const std::optional<tarvo::DocumentOrder> chosen = order_of(column);
    if (!chosen) {
        // The buttons column keeps the order the list has.
        const QSignalBlocker blocker(table_->horizontalHeader());
        table_->horizontalHeader()->setSortIndicator(shown_column_,
                                                     descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    order_ = *chosen;
    shown_column_ = column;
    descending_ = order == Qt::DescendingOrder;
    if (loaded_) {
        load_all_documents();
    }
}

void DocumentsView::delete_selected()
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const DocumentsModel::DocumentRow& row = model_->row_at(selected.first().row());
    delete_document(row.id, row.doc_type);
}

void DocumentsView::print_selected()
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const DocumentsModel::DocumentRow& row = model_->row_at(selected.first().row());
    print_document_pdf(row.id, row.doc_type);
}

void DocumentsView::refresh_language()
{
    title_label_->setText(QStringLiteral("📄 ") + l10n_.get(QStringLiteral("documents")));
    search_input_->setPlaceholderText(l10n_.get(QStringLiteral("search")) + QStringLiteral("..."));
    type_label_->setText(l10n_.get(QStringLiteral("doc_document_type")) + QLatin1Char(':'));
    // The entries keep their data and the selection; only their texts change.
    type_filter_->setItemText(0, l10n_.get(QStringLiteral("doc_all_documents")));
    for (int i = 1; i < type_filter_->count(); ++i) {
        type_filter_->setItemText(i, DocumentsModel::type_name(type_filter_->itemData(i).toString(), l10n_));
    }
    for (const HeaderButton& b : header_buttons_) {
        b.button->setText(QString::fromUtf8(b.mark) + l10n_.get(QString::fromLatin1(b.key)));
    }
    model_->refresh_language();
    set_up_row_buttons();
}

QPushButton* DocumentsView::button(const QString& text) const
{
    for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

void DocumentsView::load_all_documents()
{
    if (table_ == nullptr) {
        return;
    }
    loaded_ = true;
    // A reload for any reason covers a search still waiting to run.
    search_pacer_->cancel();
    tarvo::DocumentListQuery query;
    query.doc_type = type_filter_->currentData().toString();
    query.search = search_input_->text().trimmed();
    if (!query.search.isEmpty()) {
        for (const char* type : FILTER_TYPES) {
            if (DocumentsModel::type_name(QString::fromLatin1(type), l10n_)
                    .contains(query.search, Qt::CaseInsensitive)) {
                query.search_types << QString::fromLatin1(type);
            }
        }
    }
    query.order = order_;
    query.descending = descending_;
    tarvo::Database& db = db_;
    QElapsedTimer took;
    took.start();
    try {
        model_->set_source([&db, query](const std::optional<tarvo::DocumentPageStart>& after,
                                        int limit) { return tarvo::list_documents_page(db, query, after, limit); },
                           page_size_);
        search_pacer_->read_took(took.elapsed());
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
        return;
    }
    // Sized from the rows on screen only, so a long list stays quick to load; long warehouse
    // names and notes are capped so that the row's buttons stay in sight.
    QHeaderView* header = table_->horizontalHeader();
    int used = ACTIONS_COLUMN_WIDTH + NOTE_MIN_WIDTH;
    for (int column = 0; column < DocumentsModel::NOTE; ++column) {
        table_->resizeColumnToContents(column);
        header->resizeSection(column, std::min(header->sectionSize(column), COLUMN_WIDTH_CAP));
        used += header->sectionSize(column);
    }
    // Still too wide for the window: the widest of the number and warehouse columns give way
    // (their whole text stays in the tooltip).
    int excess = used - table_->viewport()->width();
    const int narrowing[] = {DocumentsModel::DOC_NO, DocumentsModel::FROM_WAREHOUSE, DocumentsModel::TO_WAREHOUSE};
    while (excess > 0) {
        int widest = narrowing[0];
        for (int column : narrowing) {
            if (header->sectionSize(column) > header->sectionSize(widest)) {
                widest = column;
            }
        }
        const int step = std::min(excess, header->sectionSize(widest) - NARROW_COLUMN_WIDTH);
        if (step <= 0) {
            break;
        }
        header->resizeSection(widest, header->sectionSize(widest) - std::min(step, 10));
        excess -= std::min(step, 10);
    }
}

void DocumentsView::run_row_action(int row, int action)
{
    if (row < 0 || row >= model_->rowCount()) {
        return;
    }
    const qint64 id = model_->row_at(row).id;
    const QString type = model_->row_at(row).doc_type;
    switch (action) {
    case VIEW_ACTION:
        view_document(id, type);
        break;
    case PDF_ACTION:
        print_document_pdf(id, type);
        break;
    case DELETE_ACTION:
        delete_document(id, type);
        break;
    default:
        break;
    }
}

void DocumentsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!loaded_) {
        load_all_documents();
    }
}

int DocumentsView::run_dialog(QDialog& dialog)
{
    return dialog_runner_ ? dialog_runner_(dialog) : dialog.exec();
}

bool DocumentsView::open_entry_dialog(const posting_form::Preset* preset)
{
    const bool posted = forms_->open_entry(preset);
    follower_->flush();
    return posted;
}

bool DocumentsView::open_exit_dialog(const posting_form::Preset* preset)
{
    const bool posted = forms_->open_exit(preset);
    follower_->flush();
    return posted;
}

bool DocumentsView::open_transfer_dialog(const posting_form::Preset* preset)
{
    const bool posted = forms_->open_transfer(preset);
    follower_->flush();
    return posted;
}

void DocumentsView::create_entry()
{
    if (open_entry_dialog()) {
        emit stock_changed();
    }
}

void DocumentsView::create_exit()
{
    if (open_exit_dialog()) {
        emit stock_changed();
    }
}

void DocumentsView::create_transfer()
{
    if (open_transfer_dialog()) {
        emit stock_changed();
    }
}

void DocumentsView::view_document(qint64 doc_id, const QString& doc_type)
{
    DocumentViewDialog dialog(db_, doc_id, doc_type, &l10n_, window());
    run_dialog(dialog);
}

void DocumentsView::print_document_pdf(qint64 doc_id, const QString& doc_type)
{
    DocumentPrinter(db_, &l10n_).print_document(doc_id, doc_type);
}

void DocumentsView::open_excel_dialog()
{
    // The spreadsheet dialog with "documents" chosen; an import may have added documents.
    ExcelImportExportDialog dialog(db_, QStringLiteral("documents"), &l10n_, this);
    run_dialog(dialog);
    follower_->flush();
}

namespace {

// How many of the documents a deletion costs again its question and result name one by one.
constexpr int LISTED_CHANGES = 12;

}  // namespace

void DocumentsView::delete_document(qint64 doc_id, const QString& doc_type)
{
    const QString word = l10n_.get(deletion_word_key(doc_type));
    // The question names the document and defaults to No: Enter alone must not delete.
    QString doc_no;
    try {
        if (const std::optional<tarvo::Row> document = tarvo::get_document(db_, doc_id)) {
            doc_no = document->text(QStringLiteral("doc_no"));
        }
    } catch (const tarvo::DatabaseError& error) {
        // Asked without the number; the deletion itself reports the failure.
        tarvo::console_line(QStringLiteral("Error reading document %1: %2").arg(doc_id).arg(error.message()));
    }
    // What the deletion would do, worked out and rolled back: a refusal is said at once, and
    // the question names the later documents whose cost would change.
    const tarvo::DocumentDeletion preview = tarvo::preview_document_deletion(db_, doc_id, doc_type);
    if (preview.status == tarvo::DocumentDeletion::Status::Failed
        && (preview.refused || preview.kind == tarvo::ErrorKind::Permission)) {
        prompts::warning(
            this, l10n_.get(QStringLiteral("error")),
            l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(": ")
                + tarvo::refusal_text(preview.kind, preview.message, tarvo::Right::DeleteDocuments, l10n_));
        return;
    }
    QString question = l10n_.get(QStringLiteral("delete_document_question"))
                           .arg(word, doc_no)
                           .replace(QStringLiteral(" ?"), QStringLiteral("?"));
    if (!preview.cost_changes.empty()) {
        QStringList numbers;
        for (const tarvo::CostChange& change : preview.cost_changes) {
            numbers << change.doc_no;
        }
        // A long list is named by its first documents and how many more there are.
        if (numbers.size() > LISTED_CHANGES) {
            const int more = numbers.size() - LISTED_CHANGES;
            numbers = numbers.mid(0, LISTED_CHANGES);
            numbers << QStringLiteral("… (+%1)").arg(more);
        }
        question +=
            QLatin1Char('\n') + l10n_.get(QStringLiteral("doc_delete_recosts")).arg(numbers.join(QStringLiteral(", ")));
    }
    if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), question, false)) {
        return;
    }
    const tarvo::DocumentDeletion result = tarvo::delete_document(db_, doc_id, doc_type);
    switch (result.status) {
    case tarvo::DocumentDeletion::Status::NotFound:
        prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("doc_not_found")));
        return;
    case tarvo::DocumentDeletion::Status::Failed:
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(": ")
                             + tarvo::refusal_text(result.kind, result.message, tarvo::Right::DeleteDocuments, l10n_));
        return;
    case tarvo::DocumentDeletion::Status::Deleted:
        break;
    }
    QString done = l10n_.get(QStringLiteral("doc_deleted_message")).arg(word.left(1).toUpper() + word.mid(1));
    if (!result.cost_changes.empty()) {
        QStringList changes;
        for (const tarvo::CostChange& change : result.cost_changes) {
            if (changes.size() == LISTED_CHANGES) {
                changes << QStringLiteral("… (+%1)").arg(result.cost_changes.size() - LISTED_CHANGES);
                break;
            }
            changes << tarvo::cost_change_text(change);
        }
        done += QStringLiteral("\n\n") + l10n_.get(QStringLiteral("doc_recosted")).arg(changes.join(QLatin1Char('\n')));
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), done);
    follower_->flush();
    emit stock_changed();
}

QTimer* DocumentsView::search_timer() const
{
    return search_pacer_->timer();
}
