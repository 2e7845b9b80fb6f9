/*
 * Builds the issue form and turns what the user enters into an ExitRequest for tarvo::post_exit.
 * The warehouse drives the location list, and the two together decide which stock the lines are
 * offered, so a new warehouse runs load_locations and then refresh_offers. New lines are made by
 * append_line, whether a button, a key or a preset asks for them, so they share the same handlers.
 * Saving reads the widgets into one request, checks it, and posts it only if the check passes.
 */
#include "ui/documents/exit_dialog.h"

#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/posting.h"
#include "core/ledger/posting_checks.h"
#include "core/ledger/scan_lookup.h"
#include "ui/documents/form_keys.h"
#include "ui/documents/item_cell.h"
#include "ui/documents/line_keys.h"
#include "ui/documents/posting_form.h"
#include "ui/documents/posting_head.h"
#include "ui/widgets/date_field.h"
#include "ui/widgets/decimal_spin_box.h"
#include "ui/widgets/prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The database and the localization are held by reference, so both must outlive the dialog.
ExitDialog::ExitDialog(tarvo::Database& db, tarvo::Localization* l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
}

ExitDialog::~ExitDialog() = default;

void ExitDialog::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    const posting_form::Head head = posting_form::add_head(this, layout, l10n_.get(QStringLiteral("new_exit")),
                                                           QStringLiteral("IZ-"), QSize(800, 620), l10n_);
    doc_no_input_ = head.number;
    date_input_ = head.date;

    auto* place = new QFormLayout();
    warehouse_combo_ = new QComboBox(this);
    place->addRow(l10n_.get(QStringLiteral("warehouse")) + QLatin1Char(':'), warehouse_combo_);
    location_combo_ = new QComboBox(this);
    place->addRow(l10n_.get(QStringLiteral("location")) + QLatin1Char(':'), location_combo_);
    cost_method_combo_ = new QComboBox(this);
    // The entry's data, not its translated text, is what read_request compares.
    cost_method_combo_->addItem(l10n_.get(QStringLiteral("doc_cost_fifo")), QStringLiteral("FIFO"));
    cost_method_combo_->addItem(l10n_.get(QStringLiteral("doc_cost_avg")), QStringLiteral("AVG"));
    place->addRow(l10n_.get(QStringLiteral("doc_cost_method")) + QLatin1Char(':'), cost_method_combo_);
    layout->addLayout(place);

    layout->addWidget(new QLabel(l10n_.get(QStringLiteral("doc_lines")) + QLatin1Char(':'), this));
    items_table_ = new QTableWidget(0, posting_form::ISSUE_COLUMN_COUNT, this);
    posting_form::set_up_issue_table(items_table_, l10n_);
    layout->addWidget(items_table_, 1);
    stock_hint_ = new QLabel(this);
    stock_hint_->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(stock_hint_);

    const posting_form::Foot foot = posting_form::add_foot(
        this, layout, [this] { add_item_line(); }, [this] { save_exit(); }, l10n_);
    note_input_ = foot.note;
    // The form owns this object, so no pointer is kept. The form opens with an empty line, so Esc
    // goes by the lines that can be read rather than by the row count; otherwise it would ask
    // about an untouched form.
    new FormKeys(this, items_table_, foot.save, l10n_,
                 [this] { return !posting_form::read_issue_lines(items_table_).empty(); });
    keys_ = new LineKeys(
        items_table_, foot.add, [this] { append_line(); }, [this](int row) { items_table_->removeRow(row); });
    keys_->set_before(cost_method_combo_);

    // Filled before the signals are connected, so that filling the combo does not load locations
    // along the way. The explicit load below then runs once for the warehouse that ended up
    // selected.
    load_warehouses();
    connect(warehouse_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ExitDialog::load_locations);
    connect(location_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ExitDialog::refresh_offers);
    if (warehouse_combo_->count() > 0) {
        load_locations();
    }
    // Must follow the creation of keys_, which append_line uses to watch the row, and the loading
    // of the place, which decides what the new line is offered.
    append_line();
    keys_->focus_cell(0, posting_form::ISSUE_ITEM);
}

void ExitDialog::load_warehouses()
{
    posting_form::load_warehouses(warehouse_combo_, db_, l10n_);
}

void ExitDialog::load_locations()
{
    // Refilling and then thinning out the list can change the current location several times, and
    // each change would read the stock again. With signals blocked, the single refresh at the end
    // does it once for the final location. The earlier blocking state is put back, not simply
    // switched off.
    const bool blocked = location_combo_->blockSignals(true);
    posting_form::load_locations(location_combo_, db_, warehouse_combo_->currentData(), l10n_);
    // Only places that hold something can give it.
    posting_form::keep_stock_places(location_combo_, db_, warehouse_combo_->currentData());
    location_combo_->blockSignals(blocked);
    refresh_offers();
}

// Reads the stock of the selected place once and offers it to the lines already in the table, so
// they follow a change of warehouse or location.
void ExitDialog::refresh_offers()
{
    posting_form::offer_issue_items(
        items_table_, posting_form::read_stock_offers(this, db_, warehouse_combo_->currentData(),
                                                      posting_form::selected_location(location_combo_), l10n_));
}

// Reads the offers afresh, so the new line matches the place selected now. It leaves the focus
// alone; the returned row lets the caller focus or fill it.
posting_form::IssueRow ExitDialog::append_line()
{
    const posting_form::IssueRow line = posting_form::append_issue_line(
        items_table_, db_,
        posting_form::read_stock_offers(this, db_, warehouse_combo_->currentData(),
                                        posting_form::selected_location(location_combo_), l10n_),
        l10n_);
    QPushButton* remove = line.remove;
    // The handler keeps the button, not the row number, because numbers shift: once row 0 is
    // removed, the former row 2 is row 1.
    connect(remove, &QPushButton::clicked, this, [this, remove] { _remove_exit_row(remove); });
    // A label goes to the form instead of the cell's own choose(), because handling it involves
    // the place and the other lines too.
    line.item->set_scan_handler(
        [this](ItemCell* cell, const tarvo::ScanMatch& match) { return take_label(cell, match); });
    ItemCell* item = line.item;
    connect(item, &ItemCell::choice_changed, this, [this, item] { stock_hint_->setText(item->currentText()); });
    keys_->watch_row(line.row);
    return line;
}

// The result goes back to ItemCell::take_text; false makes the cell show its previous entry again.
bool ExitDialog::take_label(ItemCell* cell, const tarvo::ScanMatch& match)
{
    return posting_form::take_scan(this, cell, match, warehouse_combo_, location_combo_, items_table_,
                                   posting_form::ISSUE_ITEM, l10n_);
}

void ExitDialog::add_item_line()
{
    if (warehouse_combo_->currentIndex() < 0) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("doc_select_warehouse")));
        return;
    }
    const posting_form::IssueRow line = append_line();
    keys_->focus_cell(line.row, posting_form::ISSUE_ITEM);
}

void ExitDialog::apply_preset(const posting_form::Preset& preset)
{
    // The stock row's line takes the place of the empty one the form opened with.
    if (items_table_->rowCount() == 1 && posting_form::read_issue_lines(items_table_).empty()) {
        items_table_->removeRow(0);
    }
    posting_form::apply_issue_preset(warehouse_combo_, location_combo_, items_table_, preset,
                                     [this] { return append_line(); });
    // The table may be empty here, since the opening line can have been removed above. The focus
    // goes to the quantity because the preset brings the item.
    if (items_table_->rowCount() > 0) {
        keys_->focus_cell(items_table_->rowCount() - 1, posting_form::ISSUE_QUANTITY);
    }
}

void ExitDialog::_remove_exit_row(QPushButton* button)
{
    posting_form::remove_row_of(items_table_, button, posting_form::ISSUE_ACTIONS);
}

// Only collects values; the checks are left to save_exit. With no warehouse selected, the empty
// data converts to 0. Any cost method data other than AVG, including none, gives Fifo.
tarvo::ExitRequest ExitDialog::read_request() const
{
    tarvo::ExitRequest request;
    request.head.doc_no = doc_no_input_->text().trimmed();
    request.head.date = posting_form::document_date(date_input_);
    request.head.note = note_input_->toPlainText();
    request.wh_from = warehouse_combo_->currentData().toLongLong();
    request.loc_from = posting_form::selected_location(location_combo_);
    request.cost_method = cost_method_combo_->currentData().toString() == QLatin1String("AVG")
                              ? tarvo::CostMethod::Average
                              : tarvo::CostMethod::Fifo;
    request.lines = posting_form::read_issue_lines(items_table_);
    return request;
}

void ExitDialog::save_exit()
{
    tarvo::ExitRequest request = read_request();
    if (!posting_form::passes_checks(this, l10n_.get(QStringLiteral("error")),
                                     tarvo::exit_form_problem(request, l10n_))) {
        return;
    }
    // The number is passed into the callback and overwrites the one read from the form, so the
    // document is posted under the number post_document settles on. The request is captured by
    // reference and must still exist when the callback runs.
    posting_form::post_document(this, db_, l10n_, doc_no_input_, QStringLiteral("EXIT"), QStringLiteral("exit"),
                                [&](const QString& doc_no) {
                                    request.head.doc_no = doc_no;
                                    tarvo::post_exit(db_, request);
                                });
}
