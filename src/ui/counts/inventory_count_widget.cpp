#include "ui/counts/inventory_count_widget.h"

#include "core/base/failure_words.h"
#include "core/base/console.h"
#include "core/counts/count_closing.h"
#include "core/db/database.h"
#include "core/base/formatting.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"
#include "ui/counts/count_failure_text.h"
#include "ui/counts/count_line_dialog.h"
#include "ui/counts/count_line_tools.h"
#include "ui/counts/count_lines_model.h"
#include "ui/counts/inventory_count_dialog.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/prompts.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString GREY = QStringLiteral("#95a5a6");
const QString GREEN = QStringLiteral("#27ae60");
const QString RED = QStringLiteral("#e74c3c");
// The parts of a count list entry (number, status, start date), kept with it for relabelling.
constexpr int ENTRY_PARTS_ROLE = Qt::UserRole + 1;
// Rows written between two progress updates of the export.
constexpr int EXPORT_PROGRESS_STEP = 500;

QString place_text(const tarvo::OutdatedCountLine& line, const tarvo::Localization& l10n)
{
    const QString place = line.loc_code.isEmpty() ? l10n.get(QStringLiteral("count_no_location")) : line.loc_code;
    return line.lot.isEmpty() ? place : l10n.get(QStringLiteral("count_place_lot")).arg(place, line.lot);
}

QString outdated_question(const std::vector<tarvo::OutdatedCountLine>& lines, const tarvo::Localization& l10n)
{
    QString text = l10n.get(QStringLiteral("count_outdated_intro"));
    for (const tarvo::OutdatedCountLine& line : lines) {
        text += QLatin1Char('\n')
                + l10n.get(QStringLiteral("count_outdated_line"))
                      .arg(line.item_code, place_text(line, l10n), tarvo::format_quantity(line.system_qty),
                           tarvo::format_quantity(line.now_qty));
    }
    return text + QStringLiteral("\n\n") + l10n.get(QStringLiteral("count_outdated_question"));
}

QString posted_text(const tarvo::CountCorrectionResult& result, const tarvo::Localization& l10n)
{
    QStringList created;
    for (const tarvo::CountDocument& document : result.documents) {
        created << document.doc_type + QLatin1Char(' ') + document.doc_no;
    }
    return created.isEmpty()
               ? l10n.get(QStringLiteral("count_nothing_to_post"))
               : l10n.get(QStringLiteral("count_documents_created")).arg(created.join(QStringLiteral(", ")));
}

// Clears the flag however the posting ends.
class FlagReset {
public:
    explicit FlagReset(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagReset() { flag_ = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& flag_;
};

}  // namespace

InventoryCountWidget::InventoryCountWidget(QWidget* parent, tarvo::Database& db, tarvo::Localization* l10n)
    : QWidget(parent), db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
    load_counts();
    // The lines show items, places and the stock they expect. The count's own edits are shown as
    // they are typed: a change of counts alone (this widget's) reloads nothing.
    new DataFollower(db.change_events(),
                     {tarvo::DataSubject::Stock, tarvo::DataSubject::Items, tarvo::DataSubject::Warehouses,
                      tarvo::DataSubject::Locations},
                     this, [this](const tarvo::DataChange&) { reload_keeping_count(); });
}

void InventoryCountWidget::reload_keeping_count()
{
    const QVariant chosen = count_combo_->currentData();
    load_counts();
    const int index = chosen.isValid() ? count_combo_->findData(chosen) : -1;
    if (index > 0) {
        count_combo_->setCurrentIndex(index);
    }
}

InventoryCountWidget::~InventoryCountWidget() = default;

QString InventoryCountWidget::format_shortfall(const tarvo::CountShortfall& shortfall) const
{
    const QString none = l10n_.get(QStringLiteral("count_none"));
    const QString lot = tarvo::is_sql_null(shortfall.lot) ? none : shortfall.lot.toString();
    QString location = none;
    if (shortfall.loc_id) {
        try {
            const tarvo::Rows rows =
                db_.execute_query(QStringLiteral("SELECT code FROM locations WHERE id = ?"), {*shortfall.loc_id});
            location = rows.empty() ? QString::number(*shortfall.loc_id) : rows.front().text(QStringLiteral("code"));
        } catch (const tarvo::DatabaseError& error) {
            // The shortfall is still told, with the location's number instead of its code.
            tarvo::console_line(
                QStringLiteral("Error reading location %1: %2").arg(*shortfall.loc_id).arg(error.message()));
            location = QString::number(*shortfall.loc_id);
        }
    }
    return l10n_.get(QStringLiteral("count_shortfall"))
        .arg(tarvo::format_quantity(shortfall.missing), shortfall.item_code, location, lot);
}

// ---------------------------------------------------------------------------------------------
// Layout

void InventoryCountWidget::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(create_header());

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    model_ = new CountLinesModel(l10n_, this);
    lines_view_ = new QTableView(splitter);
    lines_view_->setObjectName(QStringLiteral("count_lines"));
    lines_view_->setModel(model_);
    delegate_ = new CountLinesDelegate(l10n_, lines_view_);
    lines_view_->setItemDelegate(delegate_);
    lines_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click into the counted column opens its box at once.
    lines_view_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    stretch_first_column(lines_view_);
    lines_view_->verticalHeader()->setDefaultSectionSize(30);
    // The short columns follow their header and the rows in sight; the item takes the rest.
    for (int column = 1; column < model_->columnCount(); ++column) {
        lines_view_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    lines_view_->setMouseTracking(true);
    splitter->addWidget(lines_view_);
    splitter->addWidget(create_count_details_panel());
    splitter->setSizes({750, 250});
    tools_ = new CountLineTools(l10n_, this);
    layout->addWidget(tools_);
    layout->addWidget(splitter, 1);
    layout->addWidget(create_button_row());
    retranslate_ui();

    connect(lines_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &InventoryCountWidget::on_count_line_selected);
    connect(model_, &CountLinesModel::counted_committed, this,
            [this](int row) { save_counted_qty_from_table(row, model_->line_id(row)); });
    connect(delegate_, &CountLinesDelegate::box_value_changed, this, [this](int row, double value) {
        model_->set_box_value(row, value);
        on_count_line_selected();
    });
    connect(delegate_, &CountLinesDelegate::edit_clicked, this,
            [this](int row) { edit_count_line(model_->line_id(row)); });
    connect(delegate_, &CountLinesDelegate::delete_clicked, this,
            [this](int row) { delete_count_line(model_->line_id(row)); });
    connect_line_tools();
    apply_count_locking_ui();
}

QWidget* InventoryCountWidget::create_header()
{
    // In a narrow window the count's choice and buttons continue on the next line.
    auto* header = new QWidget(this);
    auto* row = new FlowLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    title_label_ = new QLabel(header);
    title_label_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; padding: 10px;"));
    row->addWidget(title_label_);
    count_caption_ = new QLabel(header);
    row->addWidget(count_caption_);

    count_combo_ = new QComboBox(header);
    count_combo_->setObjectName(QStringLiteral("count_list"));
    count_combo_->setMinimumWidth(200);
    // Long count names must not widen the window past a laptop screen.
    count_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    count_combo_->setMinimumContentsLength(20);
    connect(count_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InventoryCountWidget::load_count_lines);
    row->addWidget(count_combo_);

    status_label_ = new QLabel(header);
    status_label_->setObjectName(QStringLiteral("count_status"));
    set_status(QStringLiteral("count_no_active"), GREY);
    row->addWidget(status_label_);

    // Shows the count's mode only; the mode is chosen when the count is created.
    blind_check_ = new QCheckBox(header);
    blind_check_->setAttribute(Qt::WA_TransparentForMouseEvents);
    blind_check_->setFocusPolicy(Qt::NoFocus);
    blind_check_->setEnabled(false);
    row->addWidget(blind_check_);

    new_count_button_ = new QPushButton(header);
    new_count_button_->setObjectName(QStringLiteral("new_count"));
    connect(new_count_button_, &QPushButton::clicked, this, &InventoryCountWidget::create_new_count);
    row->addWidget(new_count_button_);
    return header;
}

QWidget* InventoryCountWidget::create_count_details_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("count_details"));
    panel->setStyleSheet(QStringLiteral("QFrame#count_details { background-color: #f5f5f5; padding: 10px; }"));
    auto* layout = new QVBoxLayout(panel);
    details_title_ = new QLabel(panel);
    details_title_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    layout->addWidget(details_title_);

    details_placeholder_ = new QLabel(panel);
    details_placeholder_->setAlignment(Qt::AlignCenter);
    details_placeholder_->setStyleSheet(QStringLiteral("color: #999; padding: 20px;"));
    layout->addWidget(details_placeholder_);

    details_content_ = new QWidget(panel);
    auto* content = new QVBoxLayout(details_content_);
    content->setContentsMargins(0, 0, 0, 0);
    for (QLabel** label : {&detail_item_, &detail_system_, &detail_counted_, &detail_variance_, &detail_value_}) {
        *label = new QLabel(details_content_);
        (*label)->setWordWrap(true);
        content->addWidget(*label);
    }
    details_content_->hide();
    layout->addWidget(details_content_);
    layout->addStretch();
    return panel;
}

QWidget* InventoryCountWidget::create_button_row()
{
    auto* bar = new QWidget(this);
    // The buttons continue on a second line in a narrow window.
    auto* row = new FlowLayout(bar);
    // The captions are set by retranslate_ui.
    const auto add = [&](QPushButton*& button, const QString& name, void (InventoryCountWidget::*slot)()) {
        button = new QPushButton(bar);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
    };
    add(add_line_button_, QStringLiteral("add_line"), &InventoryCountWidget::add_count_line);
    add(calculate_button_, QStringLiteral("calculate"), &InventoryCountWidget::calculate_variances);
    add(refresh_button_, QStringLiteral("refresh_system_qty"), &InventoryCountWidget::refresh_all_system_qty);
    add(close_button_, QStringLiteral("close_count"), &InventoryCountWidget::close_count);
    add(correction_button_, QStringLiteral("create_correction"), &InventoryCountWidget::create_correction);
    add(unlock_button_, QStringLiteral("unlock_count"), &InventoryCountWidget::unlock_count);
    unlock_button_->setStyleSheet(QStringLiteral("QPushButton { background-color: #f39c12; color: white; } "
                                                 "QPushButton:disabled { background-color: #f8d49a; }"));
    add(delete_button_, QStringLiteral("delete_count"), &InventoryCountWidget::delete_count);
    delete_button_->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    add(export_button_, QStringLiteral("export"), &InventoryCountWidget::export_to_excel);
    return bar;
}

void InventoryCountWidget::retranslate_ui()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    if (tools_ != nullptr) {
        tools_->retranslate();
        show_count_totals();
    }
    title_label_->setText(QStringLiteral("📋 ") + text("inventory_count"));
    count_caption_->setText(text("inventory_count") + QLatin1Char(':'));
    {
        // Relabelling is not a choice of the user: it loads nothing.
        const QSignalBlocker blocker(count_combo_);
        if (count_combo_->count() > 0) {
            count_combo_->setItemText(0, text("count_choose"));
        }
        for (int i = 1; i < count_combo_->count(); ++i) {
            count_combo_->setItemText(i, count_entry_text(count_combo_->itemData(i, ENTRY_PARTS_ROLE).toStringList()));
        }
    }
    if (!status_key_.isEmpty()) {
        status_label_->setText(l10n_.get(status_key_));
    }
    blind_check_->setText(text("blind_count"));
    new_count_button_->setText(text("new_count"));
    details_title_->setText(text("count_line_details"));
    details_placeholder_->setText(text("count_click_line"));

    add_line_button_->setText(text("count_add_item"));
    calculate_button_->setText(text("calculate"));
    refresh_button_->setText(QStringLiteral("🔄 ") + text("count_refresh_system"));
    refresh_button_->setToolTip(text("count_refresh_system_tip"));
    close_button_->setText(text("close_count"));
    correction_button_->setText(text("create_correction"));
    unlock_button_->setText(QStringLiteral("🔓 ") + text("unlock_count"));
    delete_button_->setText(QStringLiteral("🗑️ ") + text("delete_count"));
    export_button_->setText(QStringLiteral("📊 ") + text("export"));

    model_->retranslate();
    refresh_details_if_shown();
}

QString InventoryCountWidget::count_entry_text(const QStringList& parts) const
{
    const QString status =
        parts.value(1) == tarvo::COUNT_OPEN ? l10n_.get(QStringLiteral("open")) : l10n_.get(QStringLiteral("closed"));
    return parts.value(0) + QStringLiteral(" - ") + status + QStringLiteral(" (") + parts.value(2) + QLatin1Char(')');
}

QPushButton* InventoryCountWidget::button(const QString& name) const
{
    if (name == QLatin1String("new_count")) {
        return new_count_button_;
    }
    return findChild<QPushButton*>(name);
}

void InventoryCountWidget::set_status(const QString& key, const QString& color)
{
    status_key_ = key;
    status_label_->setText(l10n_.get(key));
    status_label_->setStyleSheet(
        QStringLiteral("padding: 5px 10px; background-color: %1; color: white; border-radius: 3px;").arg(color));
}

int InventoryCountWidget::run_dialog(QDialog& dialog)
{
    return dialog_runner_ ? dialog_runner_(dialog) : dialog.exec();
}

// ---------------------------------------------------------------------------------------------
// The count list and the shown count

void InventoryCountWidget::load_counts()
{
    {
        const QSignalBlocker blocker(count_combo_);
        count_combo_->clear();
        count_combo_->addItem(l10n_.get(QStringLiteral("count_choose")), QVariant());
        try {
            for (const tarvo::CountSummary& count : tarvo::load_counts(db_)) {
                const QStringList parts{count.doc_no, count.status, count.date_start.left(10)};
                count_combo_->addItem(count_entry_text(parts), count.id);
                count_combo_->setItemData(count_combo_->count() - 1, parts, ENTRY_PARTS_ROLE);
            }
        } catch (const tarvo::DatabaseError& error) {
            tarvo::console_line(QStringLiteral("Error loading inventory counts: ") + error.message());
        }
        count_combo_->setCurrentIndex(0);
    }
    load_count_lines();
}

void InventoryCountWidget::create_new_count()
{
    InventoryCountDialog dialog(this, db_, l10n_);
    if (run_dialog(dialog) != QDialog::Accepted) {
        return;
    }
    load_counts();
    if (dialog.created_count()) {
        count_combo_->setCurrentIndex(std::max(0, count_combo_->findData(*dialog.created_count())));
    }
}

void InventoryCountWidget::show_no_count()
{
    model_->clear();
    set_status(QStringLiteral("count_no_active"), GREY);
    blind_check_->setChecked(false);
    blind_check_->setEnabled(false);
    count_closed_ = false;
    current_count_id_.reset();
    apply_count_locking_ui();
    tools_->show_totals(QString());
    on_count_line_selected();
}

void InventoryCountWidget::load_count_lines()
{
    const QVariant chosen = count_combo_->currentData();
    if (!chosen.isValid()) {
        show_no_count();
        return;
    }
    const qint64 count_id = chosen.toLongLong();
    current_count_id_ = count_id;
    bool blind = false;
    count_closed_ = false;
    try {
        if (const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, count_id)) {
            const bool open = header->status == tarvo::COUNT_OPEN;
            set_status(open ? QStringLiteral("open") : QStringLiteral("closed"), open ? GREEN : RED);
            blind = header->mode_blind;
            count_closed_ = !open;
        }
    } catch (const tarvo::DatabaseError& error) {
        // The lines below still show; the status stays as it was.
        tarvo::console_line(QStringLiteral("Error reading count status: ") + error.message());
    }
    blind_check_->setEnabled(true);
    blind_check_->setChecked(blind);
    apply_count_locking_ui();

    try {
        model_->set_lines(tarvo::load_count_lines(db_, count_id), blind, count_closed_);
    } catch (const tarvo::DatabaseError& error) {
        model_->clear();
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ") + error.message());
    }
    apply_line_filter();
    show_count_totals();
    on_count_line_selected();
}

// ---------------------------------------------------------------------------------------------
// Lines

tarvo::LineVariance InventoryCountWidget::recalc_count_line(qint64 line_id, std::optional<double> counted_qty)
{
    return tarvo::recalc_count_line(db_, line_id, counted_qty);
}

void InventoryCountWidget::save_counted_qty_from_table(int row, qint64 line_id)
{
    if (count_closed_) {
        return;
    }
    try {
        const tarvo::LineVariance result = recalc_count_line(line_id, model_->box_value(row));
        model_->set_variance_cells(row, result);
        refresh_details_if_shown();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_error_saving_qty"))
                             .arg(tarvo::failure_words(error, l10n_)));
    }
}

void InventoryCountWidget::add_count_line()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_select_count_first")));
        return;
    }
    if (count_closed_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_locked")));
        return;
    }
    CountLineDialog dialog(this, db_, *current_count_id_, std::nullopt, &l10n_);
    if (run_dialog(dialog) == QDialog::Accepted) {
        load_count_lines();
    }
}

void InventoryCountWidget::edit_count_line(qint64 line_id)
{
    if (!current_count_id_) {
        return;
    }
    if (count_closed_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_locked")));
        return;
    }
    try {
        if (!tarvo::get_count_line(db_, line_id)) {
            return;
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::failure_words(error, l10n_));
        return;
    }
    CountLineDialog dialog(this, db_, *current_count_id_, line_id, &l10n_);
    if (run_dialog(dialog) == QDialog::Accepted) {
        load_count_lines();
    }
}

void InventoryCountWidget::delete_count_line(qint64 line_id)
{
    if (count_closed_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_locked")));
        return;
    }
    if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), l10n_.get(QStringLiteral("confirm_delete")))) {
        return;
    }
    try {
        tarvo::delete_count_line(db_, line_id);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(": ")
                             + count_failure_text(error, l10n_));
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("count_line_deleted")));
    load_count_lines();
}

void InventoryCountWidget::calculate_variances()
{
    if (!current_count_id_) {
        return;
    }
    if (count_closed_) {
        prompts::information(this, l10n_.get(QStringLiteral("count_info_title")),
                             l10n_.get(QStringLiteral("count_closed_no_recalc")));
        return;
    }
    try {
        const std::vector<tarvo::LineVariance> results = tarvo::recalc_count_lines(db_, table_lines());
        for (int row = 0; row < model_->rowCount(); ++row) {
            model_->set_variance_cells(row, results[static_cast<std::size_t>(row)]);
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_error_calculating")).arg(error.message()));
        return;
    }
    refresh_details_if_shown();
    prompts::information(this, l10n_.get(QStringLiteral("success")),
                         l10n_.get(QStringLiteral("count_variances_calculated")));
}

std::vector<tarvo::CountedLine> InventoryCountWidget::table_lines() const
{
    std::vector<tarvo::CountedLine> lines;
    lines.reserve(static_cast<std::size_t>(model_->rowCount()));
    for (int row = 0; row < model_->rowCount(); ++row) {
        lines.push_back({model_->line_id(row),
                         model_->counted(row) ? std::optional<double>(model_->box_value(row)) : std::nullopt});
    }
    return lines;
}

void InventoryCountWidget::refresh_all_system_qty()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_select_count")));
        return;
    }
    if (count_closed_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_locked")));
        return;
    }
    // The selected line, or every line when none is selected.
    std::vector<qint64> line_ids;
    for (const QModelIndex& index : lines_view_->selectionModel()->selectedRows()) {
        line_ids.push_back(model_->line_id(index.row()));
    }
    int changed = 0;
    try {
        tarvo::recalc_count_lines(db_, table_lines());
        changed = tarvo::refresh_count_lines(db_, *current_count_id_, line_ids);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_error_refreshing")).arg(count_failure_text(error, l10n_)));
        return;
    }
    load_count_lines();
    prompts::information(this, l10n_.get(QStringLiteral("info")),
                         changed == 0 ? l10n_.get(QStringLiteral("count_system_up_to_date"))
                                      : l10n_.get(QStringLiteral("count_system_refreshed")).arg(changed));
}

// ---------------------------------------------------------------------------------------------
// Details

QStringList InventoryCountWidget::details_texts() const
{
    if (details_content_->isHidden()) {
        return {};
    }
    return {detail_item_->text(), detail_system_->text(), detail_counted_->text(), detail_variance_->text(),
            detail_value_->text()};
}

void InventoryCountWidget::on_count_line_selected()
{
    const QModelIndexList selected = lines_view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        details_placeholder_->show();
        details_content_->hide();
        return;
    }
    const int row = selected.front().row();
    const double system_qty = model_->system_qty(row);
    const QString colon = QStringLiteral(": ");
    detail_item_->setText(l10n_.get(QStringLiteral("item")) + colon + model_->cell_text(row, CountLinesModel::Item));
    detail_system_->setText(l10n_.get(QStringLiteral("count_detail_system")) + colon
                            + (system_qty != 0.0 && !model_->hidden()
                                   ? format_plain_decimal(system_qty)
                                   : model_->cell_text(row, CountLinesModel::SystemQty)));
    detail_counted_->setText(l10n_.get(QStringLiteral("count_detail_counted")) + colon
                             + model_->cell_text(row, CountLinesModel::CountedQty));
    detail_variance_->setText(l10n_.get(QStringLiteral("variance")) + colon
                              + model_->cell_text(row, CountLinesModel::Variance));
    detail_value_->setText(l10n_.get(QStringLiteral("count_variance_value")) + colon
                           + model_->cell_text(row, CountLinesModel::VarianceValue));
    details_placeholder_->hide();
    details_content_->show();
}

void InventoryCountWidget::refresh_details_if_shown()
{
    if (!details_content_->isHidden()) {
        on_count_line_selected();
    }
}

// ---------------------------------------------------------------------------------------------
// Locking, correction, closing, unlocking, deleting

void InventoryCountWidget::apply_count_locking_ui()
{
    const bool open = !count_closed_;
    for (QPushButton* button :
         {add_line_button_, calculate_button_, refresh_button_, close_button_, correction_button_}) {
        if (button != nullptr) {
            button->setEnabled(open);
        }
    }
    if (unlock_button_ != nullptr) {
        unlock_button_->setEnabled(!open && current_count_id_.has_value());
    }
    if (model_ != nullptr) {
        if (lines_view_ != nullptr && count_closed_) {
            // An open box would otherwise still store into a locked count.
            lines_view_->closePersistentEditor(lines_view_->currentIndex());
            lines_view_->setCurrentIndex(QModelIndex());
        }
        model_->set_closed(count_closed_);
    }
}

void InventoryCountWidget::create_correction()
{
    run_correction();
}

InventoryCountWidget::CorrectionEnd InventoryCountWidget::run_correction()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_select_count")));
        return CorrectionEnd::Refused;
    }
    if (count_closed_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_locked_correction")));
        return CorrectionEnd::Refused;
    }
    const qint64 count_id = *current_count_id_;
    if (correction_in_progress_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_correction_running")));
        return CorrectionEnd::Refused;
    }

    const FlagReset in_progress(correction_in_progress_);
    tarvo::CountCorrectionResult result;
    bool refresh = false;
    for (;;) {
        try {
            // What the table shows is what gets posted.
            tarvo::recalc_count_lines(db_, table_lines());
            result = tarvo::post_count_correction(db_, count_id, refresh);
        } catch (const tarvo::DatabaseError& error) {
            tarvo::console_line(QStringLiteral("Error creating correction: ") + error.message());
            prompts::critical(
                this, l10n_.get(QStringLiteral("error")),
                l10n_.get(QStringLiteral("count_error_correction")).arg(count_failure_text(error, l10n_)));
            return CorrectionEnd::Failed;
        }
        if (result.outcome != tarvo::CountCorrectionResult::Outcome::Outdated) {
            break;
        }
        if (!prompts::question(this, l10n_.get(QStringLiteral("count_outdated_title")),
                               outdated_question(result.outdated, l10n_))) {
            load_count_lines();  // shows which lines are outdated
            return CorrectionEnd::Refused;
        }
        refresh = true;
    }
    const CorrectionEnd end = report_correction(result, false);
    load_count_lines();
    return end;
}

InventoryCountWidget::CorrectionEnd InventoryCountWidget::report_correction(const tarvo::CountCorrectionResult& result,
                                                                            bool closing)
{
    using Outcome = tarvo::CountCorrectionResult::Outcome;
    switch (result.outcome) {
    case Outcome::CountMissing:
    case Outcome::Outdated:
        return CorrectionEnd::Nothing;
    case Outcome::NothingPosted:
        prompts::information(
            this, closing ? l10n_.get(QStringLiteral("success")) : l10n_.get(QStringLiteral("count_info_title")),
            posted_text(result, l10n_));
        return CorrectionEnd::Nothing;
    case Outcome::Posted:
        break;
    }
    for (const tarvo::CountShortfall& shortfall : result.shortfalls) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), format_shortfall(shortfall));
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), posted_text(result, l10n_));
    emit stock_changed();
    return CorrectionEnd::Posted;
}

void InventoryCountWidget::close_count()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_select_count")));
        return;
    }
    const QString finalized = l10n_.get(QStringLiteral("count_already_closed"));
    if (count_closed_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), finalized);
        return;
    }
    const qint64 count_id = *current_count_id_;
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, count_id);
        if (header && header->status == tarvo::COUNT_CLOSED) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")), finalized);
            return;
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error reading count status: ") + error.message());
    }
    try {
        if (tarvo::count_line_total(db_, count_id) == 0) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_no_lines")));
            return;
        }
        // Closing posts documents: the safe answer is the default.
        if (!prompts::question(this, l10n_.get(QStringLiteral("count_finalize_title")),
                               l10n_.get(QStringLiteral("count_finalize_question")), false)) {
            return;
        }
        if (correction_in_progress_) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                             l10n_.get(QStringLiteral("count_correction_running")));
            return;
        }
        tarvo::CountClosing closing;
        tarvo::CountClosingOptions options;
        for (;;) {
            {
                const FlagReset in_progress(correction_in_progress_);
                try {
                    // What the table shows is what gets stored and posted.
                    closing = tarvo::close_count(db_, count_id, table_lines(), options);
                } catch (const tarvo::DatabaseError& error) {
                    tarvo::console_line(QStringLiteral("Error closing count: ") + error.message());
                    prompts::critical(
                        this, l10n_.get(QStringLiteral("error")),
                        l10n_.get(QStringLiteral("count_error_correction")).arg(count_failure_text(error, l10n_)));
                    return;  // nothing was posted; the count stays open as it was
                }
            }
            if (closing.outcome == tarvo::CountClosing::Outcome::Uncounted) {
                if (!prompts::question(this, l10n_.get(QStringLiteral("count_uncounted_title")),
                                       l10n_.get(QStringLiteral("count_uncounted_question")).arg(closing.uncounted),
                                       false)) {
                    return;
                }
                options.uncounted_as_zero = true;
                continue;
            }
            if (closing.outcome == tarvo::CountClosing::Outcome::Outdated) {
                if (!prompts::question(this, l10n_.get(QStringLiteral("count_outdated_title")),
                                       outdated_question(closing.correction.outdated, l10n_), false)) {
                    load_count_lines();  // shows which lines are outdated
                    return;
                }
                options.refresh_outdated = true;
                continue;
            }
            break;
        }
        switch (closing.outcome) {
        case tarvo::CountClosing::Outcome::AlreadyClosed:
            prompts::warning(this, l10n_.get(QStringLiteral("warning")), finalized);
            return;
        case tarvo::CountClosing::Outcome::NoLines:
            prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_no_lines")));
            return;
        case tarvo::CountClosing::Outcome::Closed:
            report_correction(closing.correction, true);
            break;
        default:
            break;
        }
        load_counts();
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error closing count: ") + error.message());
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_finalizing")).arg(count_failure_text(error, l10n_)));
    }
}

void InventoryCountWidget::unlock_count()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_select_count")));
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *current_count_id_);
        if (!header) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("count_not_found")));
            return;
        }
        if (header->status != tarvo::COUNT_CLOSED) {
            prompts::information(this, l10n_.get(QStringLiteral("count_info_title")),
                                 l10n_.get(QStringLiteral("count_already_open")));
            return;
        }
        if (!prompts::question(this, l10n_.get(QStringLiteral("unlock_count")),
                               l10n_.get(QStringLiteral("count_unlock_question")))) {
            return;
        }
        tarvo::reopen_count(db_, header->id);
        prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("count_unlocked")));
        load_counts();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_unlocking")).arg(error.message()));
    }
}

void InventoryCountWidget::delete_count()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_select_for_delete")));
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *current_count_id_);
        if (!header) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("count_not_found")));
            return;
        }
        QString question = l10n_.get(QStringLiteral("confirm_delete")) + QStringLiteral(":\n\n")
                           + l10n_.get(QStringLiteral("document_no")) + QStringLiteral(": ") + header->doc_no
                           + QLatin1Char('\n') + l10n_.get(QStringLiteral("status")) + QStringLiteral(": ")
                           + l10n_.get(header->status == tarvo::COUNT_OPEN ? QStringLiteral("open")
                                                                            : QStringLiteral("closed"))
                           + QStringLiteral("\n\n") + l10n_.get(QStringLiteral("count_will_delete"))
                           + QStringLiteral("\n• ") + l10n_.get(QStringLiteral("inventory_count"))
                           + QStringLiteral("\n• ") + l10n_.get(QStringLiteral("count_all_lines"));
        QStringList documents;
        for (const tarvo::CountDocument& document : tarvo::count_correction_documents(db_, header->id)) {
            documents << document.doc_no;
        }
        if (!documents.isEmpty()) {
            // Deleting the count takes its corrections back: the user must know the stock moves.
            question += QStringLiteral("\n• ")
                        + l10n_.get(QStringLiteral("count_correction_docs")).arg(documents.join(QStringLiteral(", ")))
                        + QStringLiteral("\n\n") + l10n_.get(QStringLiteral("count_corrections_reversed"));
        }
        question += QStringLiteral("\n\n") + l10n_.get(QStringLiteral("reset_irreversible"));
        if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), question, false)) {
            return;
        }
        tarvo::delete_count(db_, header->id);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("count_deleted")).arg(header->doc_no));
        current_count_id_.reset();
        load_counts();
        emit stock_changed();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(": ")
                              + count_failure_text(error, l10n_));
    }
}

// ---------------------------------------------------------------------------------------------
// Export

void InventoryCountWidget::export_to_excel()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_select_for_export")));
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *current_count_id_);
        if (!header) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("count_not_found")));
            return;
        }
        const QString proposed = QStringLiteral("popis_") + header->doc_no + QLatin1Char('_')
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                 + QStringLiteral(".xlsx");
        const QString path = prompts::save_file_name(this, l10n_.get(QStringLiteral("export")), proposed,
                                                     l10n_.get(QStringLiteral("count_excel_filter")));
        if (path.isEmpty()) {
            return;
        }
        const int rows = model_->rowCount();
        if (rows == 0) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                             l10n_.get(QStringLiteral("count_no_export_data")));
            return;
        }
        QProgressDialog progress(l10n_.get(QStringLiteral("count_exporting")), QString(), 0, rows, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        tarvo::XlsxWriter writer(path);
        // The workbook's column names are fixed, in every language: the same as the command line's
        // count export.
        writer.add_sheet(tarvo::DEFAULT_SHEET_NAME,
                         {QStringLiteral("Artikal"), QStringLiteral("Lokacija"), QStringLiteral("Lot"),
                          QStringLiteral("Sistemska količina"), QStringLiteral("Zatečena količina"),
                          QStringLiteral("Razlika"), QStringLiteral("Vrednost razlike")});
        for (int row = 0; row < rows; ++row) {
            // The system quantity goes out as the number the table carries, also in a blind count
            // and when it is zero; every figure is a number formatted as the table shows it, so
            // the columns add up.
            writer.add_row(QVariantList{
                model_->cell_text(row, CountLinesModel::Item), model_->cell_text(row, CountLinesModel::Location),
                model_->cell_text(row, CountLinesModel::Lot),
                tarvo::xlsx_number(model_->system_qty(row), tarvo::XLSX_QUANTITY_FORMAT),
                tarvo::xlsx_number(model_->box_value(row), tarvo::XLSX_QUANTITY_FORMAT),
                tarvo::shown_cell(model_->cell_text(row, CountLinesModel::Variance, true), tarvo::ColumnKind::Number),
                tarvo::shown_cell(model_->cell_text(row, CountLinesModel::VarianceValue, true),
                                  tarvo::ColumnKind::Number)});
            if (row % EXPORT_PROGRESS_STEP == 0) {
                progress.setValue(row);
            }
        }
        writer.finish();
        progress.setValue(rows);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("count_exported_to")).arg(path));
    } catch (const tarvo::Error& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_exporting")).arg(error.message()));
    }
}
