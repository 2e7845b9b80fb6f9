#include "ui/documents/posting_form.h"

#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/base/localization.h"
#include "core/ledger/posting.h"
#include "core/ledger/posting_checks.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace posting_form {

namespace {

QString location_text(const tarvo::Row& row)
{
    QString text = row.text(QStringLiteral("code"));
    const QString zone = row.text(QStringLiteral("zone"));
    if (!zone.isEmpty()) {
        text += QStringLiteral(" (") + zone;
        for (const char* part : {"row", "level", "bin"}) {
            const QString value = row.text(QString::fromLatin1(part));
            if (!value.isEmpty()) {
                text += QLatin1Char('-') + value;
            }
        }
        text += QLatin1Char(')');
    }
    return text;
}

}  // namespace

void load_warehouses(QComboBox* combo, tarvo::Database& db)
{
    try {
        db.for_each_row(QStringLiteral("SELECT id, code, name FROM warehouses ORDER BY code"), {},
                        [&](const tarvo::Row& row) {
                            combo->addItem(row.text(QStringLiteral("code")) + QStringLiteral(" - ")
                                               + row.text(QStringLiteral("name")),
                                           row.value(QStringLiteral("id")));
                        });
    } catch (const tarvo::DatabaseError&) {
        // The selector keeps what it received.
    }
}

void load_locations(QComboBox* combo, tarvo::Database& db, const QVariant& wh_id, const tarvo::Localization& l10n)
{
    combo->clear();
    combo->addItem(l10n.get(QStringLiteral("without_location")), QVariant());
    combo->setCurrentIndex(0);
    if (!wh_id.isValid()) {
        return;
    }
    try {
        db.for_each_row(
            QStringLiteral("SELECT id, code, zone, row, level, bin FROM locations WHERE wh_id = ? ORDER BY code"),
            {wh_id},
            [&](const tarvo::Row& row) { combo->addItem(location_text(row), row.value(QStringLiteral("id"))); });
    } catch (const tarvo::DatabaseError&) {
        // The selector keeps what it received.
    }
}

std::optional<qint64> selected_location(const QComboBox* combo)
{
    const QVariant value = combo->currentData();
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toLongLong();
}

QString document_date(const QDateEdit* editor)
{
    return editor->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

QVariant trimmed_lot(const QString& text)
{
    const QString lot = text.trimmed();
    return lot.isEmpty() ? QVariant() : QVariant(lot);
}

std::optional<QString> settle_document_number(QWidget* parent, tarvo::Database& db, QLineEdit* field,
                                              const QString& doc_type, const tarvo::Localization& l10n)
{
    const QString typed = field->text().trimmed();
    if (!tarvo::document_number_exists(db, typed)) {
        return typed;
    }
    const QString proposed = tarvo::generate_unique_document_number(db, doc_type, typed);
    const QString text = tarvo::document_number_taken_text(typed, l10n) + QStringLiteral("\n\n")
                         + l10n.get(QStringLiteral("doc_use_new_number")).arg(proposed);
    if (!prompts::question(parent, l10n.get(QStringLiteral("doc_number_exists")), text)) {
        return std::nullopt;
    }
    field->setText(proposed);
    return proposed;
}

void set_up_issue_table(QTableWidget* table, const tarvo::Localization& l10n)
{
    table->setColumnCount(ISSUE_COLUMN_COUNT);
    table->setHorizontalHeaderLabels({l10n.get(QStringLiteral("item")), l10n.get(QStringLiteral("quantity")),
                                      l10n.get(QStringLiteral("doc_lot")), l10n.get(QStringLiteral("actions"))});
    table->horizontalHeader()->setSectionResizeMode(ISSUE_ITEM, QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(34);
}

QPushButton* append_issue_line(QTableWidget* table, const QString& item_text, qint64 item_id, double qty,
                               const QString& lot, const tarvo::Localization& l10n)
{
    const int row = table->rowCount();
    table->insertRow(row);
    // The item is fixed once picked; the quantity is an editor, so what it shows is what posts.
    auto* item = new QTableWidgetItem(item_text);
    item->setData(Qt::UserRole, item_id);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, ISSUE_ITEM, item);
    auto* quantity = new DecimalSpinBox(0.01, 999999, table);
    quantity->setValue(qty);
    table->setCellWidget(row, ISSUE_QUANTITY, quantity);
    table->setItem(row, ISSUE_LOT, new QTableWidgetItem(lot));
    auto* remove = new QPushButton(l10n.get(QStringLiteral("delete")), table);
    remove->setAutoDefault(false);
    table->setCellWidget(row, ISSUE_ACTIONS, remove);
    return remove;
}

std::vector<tarvo::IssueLine> read_issue_lines(const QTableWidget* table)
{
    std::vector<tarvo::IssueLine> lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        tarvo::IssueLine line;
        line.item_id = table->item(row, ISSUE_ITEM)->data(Qt::UserRole).toLongLong();
        const auto* quantity = qobject_cast<const QDoubleSpinBox*>(table->cellWidget(row, ISSUE_QUANTITY));
        line.qty = quantity != nullptr ? quantity->value() : 0.0;
        const QTableWidgetItem* lot = table->item(row, ISSUE_LOT);
        line.lot = trimmed_lot(lot != nullptr ? lot->text() : QString());
        lines.push_back(line);
    }
    return lines;
}

void remove_row_of(QTableWidget* table, const QWidget* widget, int column)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->cellWidget(row, column) == widget) {
            table->removeRow(row);
            return;
        }
    }
}

}  // namespace posting_form

namespace posting_form {

void apply_place(QComboBox* warehouses, QComboBox* locations, const Preset& preset)
{
    const int wh_index = warehouses->findData(preset.wh_id);
    if (wh_index < 0) {
        return;
    }
    // The form refills its locations when the warehouse changes.
    warehouses->setCurrentIndex(wh_index);
    const int loc_index = preset.loc_id ? locations->findData(*preset.loc_id) : 0;
    if (loc_index >= 0) {
        locations->setCurrentIndex(loc_index);
    }
}

void apply_issue_preset(QComboBox* warehouses, QComboBox* locations, QTableWidget* lines, const Preset& preset,
                        const tarvo::Localization* l10n)
{
    apply_place(warehouses, locations, preset);
    if (preset.item_id == 0) {
        return;
    }
    QPushButton* remove = append_issue_line(lines, preset.item_text, preset.item_id, preset.qty, preset.lot,
                                            l10n != nullptr ? *l10n : tarvo::serbian_localization());
    QObject::connect(remove, &QPushButton::clicked, lines,
                     [lines, remove] { remove_row_of(lines, remove, ISSUE_ACTIONS); });
}

}  // namespace posting_form
