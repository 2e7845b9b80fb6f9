#include "ui/counts/inventory_count_widget.h"

#include "core/base/console.h"
#include "core/counts/count_closing.h"
#include "core/db/database.h"
#include "core/base/formatting.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"
#include "ui/counts/count_failure_text.h"
#include "ui/counts/count_line_dialog.h"
#include "ui/counts/count_lines_model.h"
#include "ui/counts/inventory_count_dialog.h"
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
const QString LOCKED_TEXT = QStringLiteral("Popis je zaključan (Zatvoren) i ne može se menjati!");
// Rows written between two progress updates of the export.
constexpr int EXPORT_PROGRESS_STEP = 500;

QString place_text(const tarvo::OutdatedCountLine& line)
{
    QString place = line.loc_code.isEmpty() ? QStringLiteral("bez lokacije") : line.loc_code;
    if (!line.lot.isEmpty()) {
        place += QStringLiteral(", lot ") + line.lot;
    }
    return place;
}

QString outdated_question(const std::vector<tarvo::OutdatedCountLine>& lines)
{
    QString text = QStringLiteral("Zalihe su se promenile tokom popisa kod ovih stavki:");
    for (const tarvo::OutdatedCountLine& line : lines) {
        text += QStringLiteral("\n- %1 (%2): sistemska %3, sada %4")
                    .arg(line.item_code, place_text(line), tarvo::format_quantity(line.system_qty),
                         tarvo::format_quantity(line.now_qty));
    }
    return text + QStringLiteral("\n\nDa li da osvežim sistemske količine i nastavim?");
}

QString posted_text(const tarvo::CountCorrectionResult& result)
{
    QStringList created;
    for (const tarvo::CountDocument& document : result.documents) {
        created << document.doc_type + QLatin1Char(' ') + document.doc_no;
    }
    return created.isEmpty() ? QStringLiteral("Nema novih razlika za knjiženje")
                             : QStringLiteral("Dokumenti su kreirani: ") + created.join(QStringLiteral(", "));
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
    : QWidget(parent), db_(db),
      own_l10n_(l10n == nullptr ? std::make_unique<tarvo::Localization>(QStringLiteral("sr")) : nullptr),
      l10n_(l10n != nullptr ? *l10n : *own_l10n_)
{
    init_ui();
    load_counts();
}

InventoryCountWidget::~InventoryCountWidget() = default;

QString InventoryCountWidget::format_shortfall(const tarvo::CountShortfall& shortfall) const
{
    const QString lot = tarvo::is_sql_null(shortfall.lot) ? QStringLiteral("None") : shortfall.lot.toString();
    QString location = QStringLiteral("None");
    if (shortfall.loc_id) {
        try {
            const tarvo::Rows rows =
                db_.execute_query(QStringLiteral("SELECT code FROM locations WHERE id = ?"), {*shortfall.loc_id});
            location = rows.empty() ? QString::number(*shortfall.loc_id) : rows.front().text(QStringLiteral("code"));
        } catch (const tarvo::DatabaseError&) {
            location = QString::number(*shortfall.loc_id);
        }
    }
    return QStringLiteral("Nedovoljno zaliha za korekciju. Nedostaje %1 za artikal %2, lokacija %3, lot %4")
        .arg(tarvo::format_quantity(shortfall.missing), shortfall.item_code, location, lot);
}

// ---------------------------------------------------------------------------------------------
// Layout

void InventoryCountWidget::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(create_header());

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    model_ = new CountLinesModel(this);
    model_->set_headers({l10n_.get(QStringLiteral("item")), l10n_.get(QStringLiteral("location")),
                         l10n_.get(QStringLiteral("lot")), l10n_.get(QStringLiteral("system_qty")),
                         l10n_.get(QStringLiteral("counted_qty")), l10n_.get(QStringLiteral("variance")),
                         QStringLiteral("Vrednost razlike"), l10n_.get(QStringLiteral("actions"))});
    lines_view_ = new QTableView(splitter);
    lines_view_->setObjectName(QStringLiteral("count_lines"));
    lines_view_->setModel(model_);
    delegate_ = new CountLinesDelegate(lines_view_);
    lines_view_->setItemDelegate(delegate_);
    lines_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click into the counted column opens its box at once.
    lines_view_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    lines_view_->horizontalHeader()->setStretchLastSection(true);
    lines_view_->verticalHeader()->setDefaultSectionSize(30);
    // Every column starts wide enough for its header.
    for (int column = 0; column + 1 < model_->columnCount(); ++column) {
        lines_view_->setColumnWidth(column, std::max(lines_view_->columnWidth(column),
                                                     lines_view_->horizontalHeader()->sectionSizeHint(column)));
    }
    lines_view_->setMouseTracking(true);
    splitter->addWidget(lines_view_);
    splitter->addWidget(create_count_details_panel());
    splitter->setSizes({750, 250});
    layout->addWidget(splitter, 1);
    layout->addWidget(create_button_row());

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
    apply_count_locking_ui();
}

QWidget* InventoryCountWidget::create_header()
{
    // In a narrow window the count's choice and buttons continue on the next line.
    auto* header = new QWidget(this);
    auto* row = new FlowLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("📋 ") + l10n_.get(QStringLiteral("inventory_count")), header);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; padding: 10px;"));
    row->addWidget(title);
    row->addWidget(new QLabel(l10n_.get(QStringLiteral("inventory_count")) + QLatin1Char(':'), header));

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
    set_status(QStringLiteral("Nema aktivnog popisa"), GREY);
    row->addWidget(status_label_);

    // Shows the count's mode only; the mode is chosen when the count is created.
    blind_check_ = new QCheckBox(l10n_.get(QStringLiteral("blind_count")), header);
    blind_check_->setAttribute(Qt::WA_TransparentForMouseEvents);
    blind_check_->setFocusPolicy(Qt::NoFocus);
    blind_check_->setEnabled(false);
    row->addWidget(blind_check_);

    new_count_button_ = new QPushButton(l10n_.get(QStringLiteral("new_count")), header);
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
    auto* title = new QLabel(QStringLiteral("Detalji stavke"), panel);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    layout->addWidget(title);

    details_placeholder_ = new QLabel(QStringLiteral("Klikni na stavku za detalje"), panel);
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
    const auto add = [&](QPushButton*& button, const QString& name, const QString& text,
                         void (InventoryCountWidget::*slot)()) {
        button = new QPushButton(text, bar);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
    };
    add(add_line_button_, QStringLiteral("add_line"),
        QStringLiteral("Dodaj ") + l10n_.get(QStringLiteral("item")).toLower(), &InventoryCountWidget::add_count_line);
    add(calculate_button_, QStringLiteral("calculate"), l10n_.get(QStringLiteral("calculate")),
        &InventoryCountWidget::calculate_variances);
    add(refresh_button_, QStringLiteral("refresh_system_qty"), QStringLiteral("🔄 Osveži sistemske količine"),
        &InventoryCountWidget::refresh_all_system_qty);
    refresh_button_->setToolTip(QStringLiteral("Osveži sistemske količine iz trenutnog stanja zaliha"));
    add(close_button_, QStringLiteral("close_count"), l10n_.get(QStringLiteral("close_count")),
        &InventoryCountWidget::close_count);
    add(correction_button_, QStringLiteral("create_correction"), l10n_.get(QStringLiteral("create_correction")),
        &InventoryCountWidget::create_correction);
    add(unlock_button_, QStringLiteral("unlock_count"),
        QStringLiteral("🔓 ") + l10n_.get(QStringLiteral("unlock_count")), &InventoryCountWidget::unlock_count);
    unlock_button_->setStyleSheet(QStringLiteral("QPushButton { background-color: #f39c12; color: white; } "
                                                 "QPushButton:disabled { background-color: #f8d49a; }"));
    add(delete_button_, QStringLiteral("delete_count"),
        QStringLiteral("🗑️ ") + l10n_.get(QStringLiteral("delete_count")), &InventoryCountWidget::delete_count);
    delete_button_->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    add(export_button_, QStringLiteral("export"), QStringLiteral("📊 Izvezi u Excel"),
        &InventoryCountWidget::export_to_excel);
    return bar;
}

QPushButton* InventoryCountWidget::button(const QString& name) const
{
    if (name == QLatin1String("new_count")) {
        return new_count_button_;
    }
    return findChild<QPushButton*>(name);
}

void InventoryCountWidget::set_status(const QString& text, const QString& color)
{
    status_label_->setText(text);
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
        count_combo_->addItem(QStringLiteral("-- Izaberi popis --"), QVariant());
        try {
            for (const tarvo::CountSummary& count : tarvo::load_counts(db_)) {
                const QString status =
                    count.status == tarvo::COUNT_OPEN ? QStringLiteral("Otvoren") : QStringLiteral("Zatvoren");
                count_combo_->addItem(count.doc_no + QStringLiteral(" - ") + status + QStringLiteral(" (")
                                          + count.date_start.left(10) + QLatin1Char(')'),
                                      count.id);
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
    set_status(QStringLiteral("Nema aktivnog popisa"), GREY);
    blind_check_->setChecked(false);
    blind_check_->setEnabled(false);
    count_closed_ = false;
    current_count_id_.reset();
    apply_count_locking_ui();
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
            set_status(open ? QStringLiteral("Otvoren") : QStringLiteral("Zatvoren"), open ? GREEN : RED);
            blind = header->mode_blind;
            count_closed_ = !open;
        }
    } catch (const tarvo::DatabaseError&) {
        // The lines below still show; the status stays as it was.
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
    // Only the rows in sight are measured, so this stays quick for long counts.
    for (int column = 0; column < CountLinesModel::Actions; ++column) {
        lines_view_->resizeColumnToContents(column);
    }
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
                         QStringLiteral("Greška pri snimanju količine: ") + error.message());
    }
}

void InventoryCountWidget::add_count_line()
{
    if (!current_count_id_) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("select_item")) + QLatin1Char(' ')
                             + l10n_.get(QStringLiteral("inventory_count")).toLower() + QLatin1Char('!'));
        return;
    }
    if (count_closed_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), LOCKED_TEXT);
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
        prompts::warning(this, QStringLiteral("Upozorenje"), LOCKED_TEXT);
        return;
    }
    try {
        if (!tarvo::get_count_line(db_, line_id)) {
            return;
        }
    } catch (const tarvo::DatabaseError&) {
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
        prompts::warning(this, QStringLiteral("Upozorenje"), LOCKED_TEXT);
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
                             + count_failure_text(error));
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("deleted_successfully")));
    load_count_lines();
}

void InventoryCountWidget::calculate_variances()
{
    if (!current_count_id_) {
        return;
    }
    if (count_closed_) {
        prompts::information(this, QStringLiteral("Info"),
                             QStringLiteral("Popis je zatvoren. Nije moguće preračunavati razlike."));
        return;
    }
    try {
        const std::vector<tarvo::LineVariance> results = tarvo::recalc_count_lines(db_, table_lines());
        for (int row = 0; row < model_->rowCount(); ++row) {
            model_->set_variance_cells(row, results[static_cast<std::size_t>(row)]);
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, QStringLiteral("Greška"),
                         QStringLiteral("Greška pri izračunavanju: ") + error.message());
        return;
    }
    refresh_details_if_shown();
    prompts::information(this, QStringLiteral("Uspeh"), QStringLiteral("Razlike su izračunate!"));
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
        prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Izaberite popis!"));
        return;
    }
    if (count_closed_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), LOCKED_TEXT);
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
        prompts::warning(this, QStringLiteral("Greška"),
                         QStringLiteral("Greška pri osvežavanju: ") + count_failure_text(error));
        return;
    }
    load_count_lines();
    prompts::information(this, QStringLiteral("Informacija"),
                         changed == 0
                             ? QStringLiteral("Sistemske količine su već ažurne.")
                             : QStringLiteral("Sistemske količine su osvežene. Promenjeno stavki: %1.").arg(changed));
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
    detail_item_->setText(QStringLiteral("Artikal: ") + model_->cell_text(row, CountLinesModel::Item));
    detail_system_->setText(QStringLiteral("Sistemska: ")
                            + (system_qty != 0.0 && !model_->hidden()
                                   ? format_plain_decimal(system_qty)
                                   : model_->cell_text(row, CountLinesModel::SystemQty)));
    detail_counted_->setText(QStringLiteral("Zatečena: ") + model_->cell_text(row, CountLinesModel::CountedQty));
    detail_variance_->setText(QStringLiteral("Razlika: ") + model_->cell_text(row, CountLinesModel::Variance));
    detail_value_->setText(QStringLiteral("Vrednost razlike: ")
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
        prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Izaberite popis!"));
        return CorrectionEnd::Refused;
    }
    if (count_closed_) {
        prompts::warning(this, QStringLiteral("Upozorenje"),
                         QStringLiteral("Popis je zaključan (Zatvoren). Za novu korekciju otključajte popis."));
        return CorrectionEnd::Refused;
    }
    const qint64 count_id = *current_count_id_;
    if (correction_in_progress_) {
        prompts::warning(this, QStringLiteral("Upozorenje"),
                         QStringLiteral("Korekcija se već kreira, molimo sačekajte..."));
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
            prompts::critical(this, QStringLiteral("Greška"),
                              QStringLiteral("Greška pri kreiranju korekcije: ") + count_failure_text(error));
            return CorrectionEnd::Failed;
        }
        if (result.outcome != tarvo::CountCorrectionResult::Outcome::Outdated) {
            break;
        }
        if (!prompts::question(this, QStringLiteral("Zastarele stavke"), outdated_question(result.outdated))) {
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
        prompts::information(this, closing ? QStringLiteral("Uspeh") : QStringLiteral("Info"), posted_text(result));
        return CorrectionEnd::Nothing;
    case Outcome::Posted:
        break;
    }
    for (const tarvo::CountShortfall& shortfall : result.shortfalls) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), format_shortfall(shortfall));
    }
    prompts::information(this, QStringLiteral("Uspeh"), posted_text(result));
    emit stock_changed();
    return CorrectionEnd::Posted;
}

void InventoryCountWidget::close_count()
{
    if (!current_count_id_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Izaberite popis!"));
        return;
    }
    const QString finalized = QStringLiteral("Popis je već finalizovan!");
    if (count_closed_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), finalized);
        return;
    }
    const qint64 count_id = *current_count_id_;
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, count_id);
        if (header && header->status == tarvo::COUNT_CLOSED) {
            prompts::warning(this, QStringLiteral("Upozorenje"), finalized);
            return;
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error reading count status: ") + error.message());
    }
    try {
        if (tarvo::count_line_total(db_, count_id) == 0) {
            prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Popis nema stavki!"));
            return;
        }
        if (!prompts::question(this, QStringLiteral("Finalizuj popis"),
                               QStringLiteral("Da li ste sigurni da želite da finalizujete ovaj popis?\n"
                                              "Ovo će kreirati dokumente (ENTRY/EXIT) i zatvoriti popis."))) {
            return;
        }
        if (correction_in_progress_) {
            prompts::warning(this, QStringLiteral("Upozorenje"),
                             QStringLiteral("Korekcija se već kreira, molimo sačekajte..."));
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
                    prompts::critical(this, QStringLiteral("Greška"),
                                      QStringLiteral("Greška pri kreiranju korekcije: ") + count_failure_text(error));
                    return;  // nothing was posted; the count stays open as it was
                }
            }
            if (closing.outcome == tarvo::CountClosing::Outcome::Uncounted) {
                if (!prompts::question(this, QStringLiteral("Neprebrojane stavke"),
                                       QStringLiteral("Nije prebrojano stavki: %1.\n"
                                                      "Da li da se računaju kao 0 (ništa nije zatečeno)?")
                                           .arg(closing.uncounted))) {
                    return;
                }
                options.uncounted_as_zero = true;
                continue;
            }
            if (closing.outcome == tarvo::CountClosing::Outcome::Outdated) {
                if (!prompts::question(this, QStringLiteral("Zastarele stavke"),
                                       outdated_question(closing.correction.outdated))) {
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
            prompts::warning(this, QStringLiteral("Upozorenje"), finalized);
            return;
        case tarvo::CountClosing::Outcome::NoLines:
            prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Popis nema stavki!"));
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
        prompts::critical(this, QStringLiteral("Greška"),
                          QStringLiteral("Greška pri finalizaciji: ") + count_failure_text(error));
    }
}

void InventoryCountWidget::unlock_count()
{
    if (!current_count_id_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Izaberite popis!"));
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *current_count_id_);
        if (!header) {
            prompts::warning(this, QStringLiteral("Greška"), QStringLiteral("Popis nije pronađen!"));
            return;
        }
        if (header->status != tarvo::COUNT_CLOSED) {
            prompts::information(this, QStringLiteral("Info"), QStringLiteral("Popis je već otvoren!"));
            return;
        }
        if (!prompts::question(
                this, QStringLiteral("Otključaj popis"),
                QStringLiteral("Da li ste sigurni da želite da otključate (ponovo otvorite) ovaj popis?\n\n"
                               "Nakon otključavanja, možete dodavati i menjati stavke."))) {
            return;
        }
        tarvo::reopen_count(db_, header->id);
        prompts::information(this, QStringLiteral("Uspeh"), QStringLiteral("Popis je otključan i ponovo otvoren!"));
        load_counts();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, QStringLiteral("Greška"),
                          QStringLiteral("Greška pri otključavanju: ") + error.message());
    }
}

void InventoryCountWidget::delete_count()
{
    if (!current_count_id_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Izaberite popis za brisanje!"));
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *current_count_id_);
        if (!header) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")),
                             l10n_.get(QStringLiteral("inventory_count")) + QStringLiteral(" nije pronađen!"));
            return;
        }
        QString question = l10n_.get(QStringLiteral("confirm_delete")) + QStringLiteral(":\n\n")
                           + l10n_.get(QStringLiteral("document_no")) + QStringLiteral(": ") + header->doc_no
                           + QLatin1Char('\n') + l10n_.get(QStringLiteral("status")) + QStringLiteral(": ")
                           + header->status + QStringLiteral("\n\nOvo će obrisati:\n• ")
                           + l10n_.get(QStringLiteral("inventory_count")) + QStringLiteral("\n• Sve stavke popisa");
        QStringList documents;
        for (const tarvo::CountDocument& document : tarvo::count_correction_documents(db_, header->id)) {
            documents << document.doc_no;
        }
        if (!documents.isEmpty()) {
            // Deleting the count takes its corrections back: the user must know the stock moves.
            question += QStringLiteral("\n• Dokumente korekcije: ") + documents.join(QStringLiteral(", "))
                        + QStringLiteral("\n\nDokumenti korekcije će biti poništeni i zalihe će se promeniti.");
        }
        question += QStringLiteral("\n\n") + l10n_.get(QStringLiteral("reset_irreversible"));
        if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), question, false)) {
            return;
        }
        tarvo::delete_count(db_, header->id);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("inventory_count")) + QLatin1Char(' ') + header->doc_no
                                 + QStringLiteral(" je obrisan!"));
        current_count_id_.reset();
        load_counts();
        emit stock_changed();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, QStringLiteral("Greška"),
                          QStringLiteral("Greška pri brisanju: ") + count_failure_text(error));
    }
}

// ---------------------------------------------------------------------------------------------
// Export

void InventoryCountWidget::export_to_excel()
{
    if (!current_count_id_) {
        prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Izaberite popis za izvoz!"));
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *current_count_id_);
        if (!header) {
            prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Popis nije pronađen!"));
            return;
        }
        const QString proposed = QStringLiteral("popis_") + header->doc_no + QLatin1Char('_')
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                 + QStringLiteral(".xlsx");
        const QString path = prompts::save_file_name(this, QStringLiteral("Izvezi u Excel"), proposed,
                                                     QStringLiteral("Excel Files (*.xlsx);;All Files (*.*)"));
        if (path.isEmpty()) {
            return;
        }
        const int rows = model_->rowCount();
        if (rows == 0) {
            prompts::warning(this, QStringLiteral("Upozorenje"), QStringLiteral("Nema podataka za izvoz!"));
            return;
        }
        QProgressDialog progress(QStringLiteral("Izvoz u Excel..."), QString(), 0, rows, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        tarvo::XlsxWriter writer(path);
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
        prompts::information(this, QStringLiteral("Uspeh"), QStringLiteral("Podaci su izveženi u:\n") + path);
    } catch (const tarvo::Error& error) {
        prompts::critical(this, QStringLiteral("Greška"), QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
}
