#include "ui/documents/exit_dialog.h"

#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/posting.h"
#include "core/ledger/posting_checks.h"
#include "core/ledger/stock_queries.h"
#include "ui/documents/item_picker_dialog.h"
#include "ui/documents/form_keys.h"
#include "ui/documents/posting_form.h"
#include "ui/documents/posting_head.h"
#include "ui/widgets/prompts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ExitDialog::ExitDialog(QWidget* parent, tarvo::Database& db, tarvo::Localization* l10n)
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
    cost_method_combo_->addItem(l10n_.get(QStringLiteral("doc_cost_fifo")), QStringLiteral("FIFO"));
    cost_method_combo_->addItem(l10n_.get(QStringLiteral("doc_cost_avg")), QStringLiteral("AVG"));
    place->addRow(l10n_.get(QStringLiteral("doc_cost_method")) + QLatin1Char(':'), cost_method_combo_);
    layout->addLayout(place);

    layout->addWidget(new QLabel(l10n_.get(QStringLiteral("doc_lines")) + QLatin1Char(':'), this));
    items_table_ = new QTableWidget(0, posting_form::ISSUE_COLUMN_COUNT, this);
    posting_form::set_up_issue_table(items_table_, l10n_);
    layout->addWidget(items_table_, 1);

    const posting_form::Foot foot = posting_form::add_foot(
        this, layout, [this] { add_item_line(); }, [this] { save_exit(); }, l10n_);
    note_input_ = foot.note;
    new FormKeys(this, items_table_, foot.save, l10n_);

    load_warehouses();
    connect(warehouse_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ExitDialog::load_locations);
    if (warehouse_combo_->count() > 0) {
        load_locations();
    }
}

void ExitDialog::load_warehouses()
{
    posting_form::load_warehouses(warehouse_combo_, db_);
}

void ExitDialog::load_locations()
{
    posting_form::load_locations(location_combo_, db_, warehouse_combo_->currentData(), l10n_);
}

void ExitDialog::add_item_line()
{
    if (warehouse_combo_->currentIndex() < 0) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("doc_select_warehouse")));
        return;
    }
    tarvo::Rows stock;
    try {
        // Without a location the picker lists the stock of every location of the warehouse.
        stock = tarvo::get_current_stock(db_, 0, warehouse_combo_->currentData().toLongLong(),
                                         posting_form::selected_location(location_combo_));
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ") + error.message());
        return;
    }
    if (stock.empty()) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("doc_no_stock_here")));
        return;
    }
    ItemPickerDialog picker(this, stock, true, l10n_);
    const int result = dialog_runner_ ? dialog_runner_(picker) : picker.exec();
    if (result != QDialog::Accepted) {
        return;
    }
    QPushButton* remove = posting_form::append_issue_line(items_table_, picker.item_text(), picker.item_id(),
                                                          picker.quantity(), picker.lot(), l10n_);
    connect(remove, &QPushButton::clicked, this, [this, remove] { _remove_exit_row(remove); });
}

void ExitDialog::_remove_exit_row(QPushButton* button)
{
    posting_form::remove_row_of(items_table_, button, posting_form::ISSUE_ACTIONS);
}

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
    posting_form::post_document(this, db_, l10n_, doc_no_input_, QStringLiteral("EXIT"), QStringLiteral("exit"),
                                [&](const QString& doc_no) {
                                    request.head.doc_no = doc_no;
                                    tarvo::post_exit(db_, request);
                                });
}
