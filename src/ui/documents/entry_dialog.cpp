/*
 * Builds a modal form for receiving goods into one warehouse and turns it into a posted ENTRY
 * document. The constructor lays out the whole form and reads the warehouses, locations and item
 * offers, so the database is already queried before the dialog is shown. The lines exist only as
 * cell widgets in the table: append_line creates them and read_request reads them back by column,
 * with no separate model in between. Saving takes one fresh snapshot from read_request, passes it
 * through the form checks and the question about zero prices, and then hands it to post_entry.
 */
#include "ui/documents/entry_dialog.h"

#include "core/base/config.h"
#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/posting.h"
#include "core/ledger/posting_checks.h"
#include "core/db/settings.h"
#include "ui/documents/form_keys.h"
#include "ui/documents/posting_form.h"
#include "ui/documents/posting_head.h"
#include "core/ledger/scan_lookup.h"
#include "core/ledger/stock_queries.h"
#include "ui/documents/item_cell.h"
#include "ui/documents/line_keys.h"
#include "ui/widgets/date_field.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

// A null l10n falls back to the Serbian texts. The database and the language must be set before
// init_ui runs, because it uses both.
EntryDialog::EntryDialog(tarvo::Database& db, tarvo::Localization* l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
}

EntryDialog::~EntryDialog() = default;

void EntryDialog::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    const posting_form::Head head = posting_form::add_head(this, layout, l10n_.get(QStringLiteral("new_entry")),
                                                           QStringLiteral("UL-"), QSize(1000, 600), l10n_);
    doc_no_input_ = head.number;
    date_input_ = head.date;

    auto* place = new QFormLayout();
    warehouse_combo_ = new QComboBox(this);
    place->addRow(l10n_.get(QStringLiteral("warehouse")) + QLatin1Char(':'), warehouse_combo_);
    location_combo_ = new QComboBox(this);
    place->addRow(l10n_.get(QStringLiteral("location")) + QLatin1Char(':'), location_combo_);
    layout->addLayout(place);

    layout->addWidget(new QLabel(l10n_.get(QStringLiteral("doc_lines")) + QLatin1Char(':'), this));
    items_table_ = new QTableWidget(0, COLUMN_COUNT, this);
    QStringList headers;
    // The titles are matched to the columns by position, so a new column needs its key at the same
    // place here as in the column enum.
    for (const char* key : {"item", "quantity", "price", "currency", "doc_lot", "doc_expiry", "actions"}) {
        headers << l10n_.get(QString::fromLatin1(key));
    }
    items_table_->setHorizontalHeaderLabels(headers);
    items_table_->horizontalHeader()->setSectionResizeMode(ITEM, QHeaderView::Stretch);
    items_table_->horizontalHeader()->setMinimumSectionSize(60);
    items_table_->setColumnWidth(QUANTITY, 90);
    items_table_->setColumnWidth(PRICE, 90);
    items_table_->setColumnWidth(CURRENCY, 180);
    items_table_->setColumnWidth(EXPIRY, 120);
    items_table_->setColumnWidth(ACTIONS, 70);
    // Some languages' titles are wider than the column's usual contents: the title sets the width.
    for (int column = QUANTITY; column < COLUMN_COUNT; ++column) {
        // Widths only grow here: a title that needs 110 widens a column of 90 to 110, while one
        // that needs 60 leaves it at 90. The item column is left out because it stretches over the
        // remaining space.
        items_table_->setColumnWidth(column, std::max(items_table_->columnWidth(column),
                                                      items_table_->horizontalHeader()->sectionSizeHint(column)));
    }
    items_table_->verticalHeader()->setDefaultSectionSize(34);
    layout->addWidget(items_table_, 1);
    stock_hint_ = new QLabel(this);
    stock_hint_->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(stock_hint_);

    const posting_form::Foot foot = posting_form::add_foot(
        this, layout, [this] { add_item_line(); }, [this] { save_entry(); }, l10n_);
    note_input_ = foot.note;
    save_button_ = foot.save;
    // The callback answers whether at least one line has been filled in. It goes through
    // read_request, so the blank row the dialog opens with does not count.
    new FormKeys(this, items_table_, foot.save, l10n_, [this] { return !read_request().lines.empty(); });
    // Must exist before the first append_line, which registers its row with it. The callback given
    // here adds a row without moving the focus, unlike add_item_line behind the foot's button.
    keys_ = new LineKeys(
        items_table_, foot.add, [this] { append_line(); }, [this](int row) { items_table_->removeRow(row); });
    keys_->set_before(location_combo_);

    load_warehouses();
    // Connected after the warehouses are filled in, so that filling them does not load locations.
    // The first load is therefore made by hand below, and skipped when there is no warehouse.
    connect(warehouse_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EntryDialog::load_locations);
    if (warehouse_combo_->count() > 0) {
        load_locations();
    }
    append_line();
    keys_->focus_cell(0, ITEM);
}

void EntryDialog::load_warehouses()
{
    posting_form::load_warehouses(warehouse_combo_, db_, l10n_);
}

void EntryDialog::load_locations()
{
    posting_form::load_locations(location_combo_, db_, warehouse_combo_->currentData(), l10n_);
}

void EntryDialog::add_item_line()
{
    keys_->focus_cell(append_line(), ITEM);
}

// Adds a blank row and returns its index. read_request casts each cell widget back with an
// unchecked static_cast, so changing the widget type of a column here means changing the cast
// there too.
int EntryDialog::append_line()
{
    const int row = items_table_->rowCount();
    items_table_->insertRow(row);

    auto* item = new ItemCell(db_, l10n_, items_table_);
    try {
        // The offers are read again for each new row, so a row added later lists the items as they
        // are at that moment.
        item->set_choices(tarvo::all_item_offers(db_));
    } catch (const tarvo::DatabaseError& error) {
        // An empty list: saving then reports the missing item.
        status_note::show_load_failure(this, l10n_, error);
    }
    items_table_->setCellWidget(row, ITEM, item);
    connect(item, &ItemCell::choice_changed, this, [this, item] { show_stock_of(item->item_id().value_or(0)); });

    auto* qty = new DecimalSpinBox(0, 999999, items_table_);
    qty->set_blank_at_minimum(true);
    items_table_->setCellWidget(row, QUANTITY, qty);

    auto* price = new DecimalSpinBox(0, 999999, items_table_);
    items_table_->setCellWidget(row, PRICE, price);

    auto* currency = new QComboBox(items_table_);
    for (const tarvo::CodeName& c : tarvo::CURRENCIES) {
        const QString code = QString::fromLatin1(c.code);
        currency->addItem(code + QStringLiteral(" - ") + l10n_.get_currency_name(code), code);
    }
    // New lines are in the system currency; the user changes it per line when needed.
    const int system = currency->findData(tarvo::get_system_currency(db_));
    // findData gives -1 when the system currency is not in the list; the row then keeps the first
    // currency.
    if (system >= 0) {
        currency->setCurrentIndex(system);
    }
    items_table_->setCellWidget(row, CURRENCY, currency);

    auto* lot = new QLineEdit(items_table_);
    items_table_->setCellWidget(row, LOT, lot);
    // A label names the lot as well.
    item->set_scan_handler([this, lot](ItemCell* cell, const tarvo::ScanMatch& match) {
        // A scan that was not taken leaves the lot as it was, and false is passed on to the cell.
        if (!posting_form::take_scan(this, cell, match, nullptr, nullptr, items_table_, ITEM, l10n_)) {
            return false;
        }
        if (match.from_label) {
            lot->setText(match.lot);
        }
        return true;
    });

    // No expiry until the user types or picks one.
    auto* expiry = new DateField(items_table_, true);
    expiry->set_language(l10n_.language());
    items_table_->setCellWidget(row, EXPIRY, expiry);

    auto* remove = new QPushButton(l10n_.get(QStringLiteral("delete")), items_table_);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press this one and
    // delete the line. With click focus only, Tab also passes over it.
    remove->setAutoDefault(false);
    remove->setFocusPolicy(Qt::ClickFocus);
    connect(remove, &QPushButton::clicked, this, [this, remove] { _remove_entry_row(remove); });
    items_table_->setCellWidget(row, ACTIONS, remove);
    keys_->watch_row(row);
    return row;
}

// Shows how much of the item is at the chosen place. An id of 0 stands for no item chosen and
// clears the hint.
void EntryDialog::show_stock_of(qint64 item_id)
{
    if (item_id == 0 || !warehouse_combo_->currentData().isValid()) {
        stock_hint_->clear();
        return;
    }
    const std::optional<qint64> location = posting_form::selected_location(location_combo_);
    double here = 0;
    try {
        for (const tarvo::Row& row :
             tarvo::get_current_stock(db_, item_id, warehouse_combo_->currentData().toLongLong(), location)) {
            // Without a chosen location only stock kept outside locations counts: rows of 5 with
            // no loc_id and 3 at a location give 5, not 8. With one chosen, each row the query
            // returns is added.
            if (location || row.is_null(QStringLiteral("loc_id"))) {
                here += row.real(QStringLiteral("qty"));
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        // Cleared so that the figure of the item shown before does not stand beside the new one.
        stock_hint_->clear();
        status_note::show_load_failure(this, l10n_, error);
        return;
    }
    stock_hint_->setText(l10n_.get(QStringLiteral("kb_stock_here")).arg(tarvo::format_quantity(here)));
}

void EntryDialog::_remove_entry_row(QPushButton* button)
{
    // The row is looked up when pressed: rows above may have gone since the button was made.
    posting_form::remove_row_of(items_table_, button, ACTIONS);
}

// Takes a snapshot of the form without judging it; entry_form_problem does that when saving. Every
// row must have all its cell widgets, since none is tested for null.
tarvo::EntryRequest EntryDialog::read_request() const
{
    tarvo::EntryRequest request;
    request.head.doc_no = doc_no_input_->text().trimmed();
    request.head.date = posting_form::document_date(date_input_);
    request.head.note = note_input_->toPlainText();
    // With no warehouse in the list the data is an invalid QVariant, which becomes 0 here.
    request.wh_to = warehouse_combo_->currentData().toLongLong();
    request.loc_to = posting_form::selected_location(location_combo_);
    for (int row = 0; row < items_table_->rowCount(); ++row) {
        tarvo::EntryLine line;
        line.item_id = static_cast<ItemCell*>(items_table_->cellWidget(row, ITEM))->item_id();
        line.qty = static_cast<QDoubleSpinBox*>(items_table_->cellWidget(row, QUANTITY))->value();
        line.unit_price = static_cast<QDoubleSpinBox*>(items_table_->cellWidget(row, PRICE))->value();
        // Item, quantity and price alone decide whether a row is blank; the currency cannot, being
        // preset in new rows. A quantity of 2 without an item is kept, so that the checks get to
        // see it.
        if (!line.item_id && line.qty == 0 && line.unit_price == 0) {
            continue;  // a line added and never filled
        }
        line.currency = static_cast<QComboBox*>(items_table_->cellWidget(row, CURRENCY))->currentData().toString();
        line.lot = posting_form::trimmed_lot(static_cast<QLineEdit*>(items_table_->cellWidget(row, LOT))->text());
        const QDate expiry = static_cast<DateField*>(items_table_->cellWidget(row, EXPIRY))->date();
        // An empty field gives an invalid date and leaves expiry_date unset. A chosen 31 March
        // 2025 becomes "2025-03-31T00:00:00".
        if (expiry.isValid()) {
            line.expiry_date = expiry.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
        }
        request.lines.push_back(line);
    }
    return request;
}

bool EntryDialog::confirm_zero_prices(const tarvo::EntryRequest& request)
{
    // A price of 0 is allowed (gifts, samples) but is more often a forgotten field: ask once.
    QStringList rows;
    for (std::size_t i = 0; i < request.lines.size(); ++i) {
        if (request.lines[i].unit_price == 0) {
            rows << QString::number(i + 1);
        }
    }
    if (rows.isEmpty()) {
        return true;
    }
    return prompts::question(this, l10n_.get(QStringLiteral("confirm")),
                             l10n_.get(QStringLiteral("doc_zero_price_question")).arg(rows.join(QStringLiteral(", "))));
}

void EntryDialog::save_entry()
{
    // Every value is read from the editors now, with the warehouse and location chosen now.
    tarvo::EntryRequest request = read_request();
    if (!posting_form::passes_checks(this, l10n_.get(QStringLiteral("error")),
                                     tarvo::entry_form_problem(request, l10n_))) {
        return;
    }
    // Asked after the checks, so nobody confirms prices on a form that is then refused. Declining
    // returns to the form with its contents untouched.
    if (!confirm_zero_prices(request)) {
        return;
    }
    posting_form::post_document(this, db_, l10n_, doc_no_input_, QStringLiteral("ENTRY"), QStringLiteral("entry"),
                                [&](const QString& doc_no) {
                                    // The number passed in replaces the one read from the field
                                    // earlier, so the entry is posted under the number
                                    // post_document supplies.
                                    request.head.doc_no = doc_no;
                                    tarvo::post_entry(db_, request);
                                });
}
