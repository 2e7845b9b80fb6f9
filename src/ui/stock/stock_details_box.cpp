/*
 * Shows the age and the per-location stock of one item in one warehouse, in a checkable group box.
 * The constructor only lays out the widgets; retranslate supplies the title, captions and column
 * headings, so it has to run once before the box is shown and again after a language switch.
 * show_place loads the figures from the database and writes them as finished text into the label
 * and the table. The export reads that table back and does not query the database again.
 */
#include "ui/stock/stock_details_box.h"

#include "core/base/console.h"
#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/reports/stock_details.h"
#include "ui/stock/stock_excel_export.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The locations table shows a few rows; the stock table below gets the rest of the height.
constexpr int DETAILS_TABLE_MIN_HEIGHT = 60;
constexpr int DETAILS_TABLE_MAX_HEIGHT = 100;

const char* const DETAILS_STYLE = R"(
QGroupBox#detailsBox {
    background-color: #ecf0f1; padding: 10px; border: 1px solid #bdc3c7; border-radius: 5px;
    font-size: 16px; font-weight: bold; color: #2c3e50; margin-top: 10px;
}
QGroupBox#detailsBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px 0 5px; }
)";

}  // namespace

StockDetailsBox::StockDetailsBox(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent)
    : QGroupBox(parent), db_(db), l10n_(l10n)
{
    setObjectName(QStringLiteral("detailsBox"));
    setCheckable(true);
    setChecked(true);
    setStyleSheet(QString::fromLatin1(DETAILS_STYLE));
    auto* box_layout = new QVBoxLayout(this);
    box_layout->setContentsMargins(6, 6, 6, 6);
    // Everything under the title sits in one widget, so that unchecking the box hides it and
    // the stock table below gets the height.
    content_ = new QWidget(this);
    box_layout->addWidget(content_);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);

    // The age and the table's title share one line, so the stock table below keeps the height.
    auto* header = new QHBoxLayout;
    // The labels, button and table start with the box as parent, but adding them to a layout
    // installed on content_ makes them its children. That is why hiding content_ hides them all.
    age_label_ = new QLabel(this);
    header->addWidget(age_label_);
    header->addSpacing(24);
    by_location_label_ = new QLabel(this);
    by_location_label_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(by_location_label_);
    header->addStretch();
    export_button_ = new QPushButton(QStringLiteral("📊"), this);
    export_button_->setFixedWidth(30);
    header->addWidget(export_button_);
    layout->addLayout(header);

    // The column order of location, quantity, value is shared by the headings in retranslate, the
    // cells in show_place and the export, which reads columns by position. Change them together.
    locations_table_ = new QTableWidget(0, 3, this);
    locations_table_->horizontalHeader()->setStretchLastSection(true);
    locations_table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The expanding policy lets the table take spare height, and these two limits keep it between
    // 60 and 100 pixels.
    locations_table_->setMinimumHeight(DETAILS_TABLE_MIN_HEIGHT);
    locations_table_->setMaximumHeight(DETAILS_TABLE_MAX_HEIGHT);
    locations_table_->verticalHeader()->setVisible(false);
    locations_table_->setAlternatingRowColors(true);
    locations_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(locations_table_);

    connect(export_button_, &QPushButton::clicked, this, [this] { export_locations(); });
}

void StockDetailsBox::retranslate()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    setTitle(QStringLiteral("📊 ") + text("realtime_overview"));
    // A shown age stays; only the "nothing selected" text follows the language.
    if (age_label_->text().isEmpty() || age_label_->text().contains(QStringLiteral(": -"))) {
        // On the first call the label is empty and gets the placeholder. A label ending in ": 12
        // days" does not contain ": -", so it keeps its wording until show_place writes it again.
        age_label_->setText(text("aging") + QStringLiteral(": -"));
    }
    by_location_label_->setText(text("stock_by_location") + QLatin1Char(':'));
    export_button_->setToolTip(text("export"));
    locations_table_->setHorizontalHeaderLabels({text("location"), text("quantity"), text("value")});
}

void StockDetailsBox::show_place(qint64 item_id, qint64 wh_id)
{
    try {
        const tarvo::StockDetails details = tarvo::load_stock_by_location(db_, item_id, wh_id);
        if (details.age_days) {
            age_label_->setText(l10n_.get(QStringLiteral("aging")) + QStringLiteral(": ")
                                + QString::number(*details.age_days) + QLatin1Char(' ')
                                + l10n_.get(QStringLiteral("days")));
        }
        // The rows must exist before setItem can fill them. A smaller count drops the surplus rows
        // of the previous item, and setItem deletes the cell it replaces, so nothing needs
        // clearing first.
        locations_table_->setRowCount(static_cast<int>(details.locations.size()));
        int row = 0;
        for (const tarvo::LocationStock& place : details.locations) {
            // Stock without a currency is labelled USD. The code goes into the value cell after
            // the amount, so the cell holds text and not a bare number.
            const QString currency = place.currency.isEmpty() ? QStringLiteral("USD") : place.currency;
            // Stock that has no location code still gets a row, under a translated caption, so its
            // quantity is not lost from the list.
            locations_table_->setItem(row, 0,
                                      new QTableWidgetItem(place.loc_code.isEmpty()
                                                               ? l10n_.get(QStringLiteral("stock_no_location"))
                                                               : place.loc_code));
            locations_table_->setItem(row, 1, new QTableWidgetItem(tarvo::format_quantity(place.qty)));
            locations_table_->setItem(
                row, 2, new QTableWidgetItem(tarvo::format_money(place.value) + QLatin1Char(' ') + currency));
            ++row;
        }
    } catch (const tarvo::DatabaseError& error) {
        // A failed load is reported on the console and raises no message box.
        tarvo::console_line(QStringLiteral("Error loading stock details: ") + error.message());
    }
}

void StockDetailsBox::show_nothing()
{
    // The ": -" ending is what retranslate looks for to recognise the placeholder, so both places
    // must keep the same form.
    age_label_->setText(l10n_.get(QStringLiteral("aging")) + QStringLiteral(": -"));
    locations_table_->setRowCount(0);
}

void StockDetailsBox::export_locations()
{
    ::export_locations_to_excel(this, locations_table_->model(), l10n_);
}
