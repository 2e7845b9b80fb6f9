#pragma once
// The fixture and helpers of the posting form tests: two warehouses with locations, two items
// (one with a barcode), layers written directly, and reading the forms' cells.

#include "core/db/database.h"
#include "temp_database.h"
#include "typing.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/item_cell.h"
#include "ui/documents/posting_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace posting_fixture {

using namespace tarvo;
using posting_form::ISSUE_ITEM;
using posting_form::ISSUE_LOT;
using posting_form::ISSUE_QUANTITY;

struct Fixture {
    TempDatabase t;
    Database& db = t.db();
    // The fixture rows go in with one commit (a commit per row costs a disk sync each).
    bool begun = (t.db().begin_transaction(), true);
    qint64 w1 = t.add_warehouse("W1", "Glavno");
    qint64 w2 = t.add_warehouse("W2", "Drugo");
    qint64 l1 = db.execute_insert(
        "INSERT INTO locations (wh_id, code, zone, row, level, bin) VALUES (?, 'L1', 'Z', 'R1', NULL, 'B3')", {w1});
    qint64 l0 = t.add_location(w1, "A0");
    qint64 l2 = t.add_location(w2, "L2");
    qint64 item = t.add_item("A-1", "Vijak");
    qint64 item2 = t.add_item("B-2", "Matica");
    bool barcode = (db.execute_query("UPDATE items SET barcode = '8600123456789' WHERE code = 'B-2'"), true);
    bool committed = (t.db().commit_transaction(), true);

    qint64 count(const char* table)
    {
        return db.execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .front()
            .integer("n");
    }
    qint64 layer_on(qint64 it, qint64 wh, QVariant loc, QVariant lot, double qty, double cost, const QString& date_in)
    {
        return db.execute_insert("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, date_in) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                                 {it, wh, loc, lot, qty, cost, date_in});
    }
};

inline QStringList combo_texts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

inline void select_data(QComboBox* combo, const QVariant& value)
{
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << value.toString().toStdString();
    combo->setCurrentIndex(index);
}

template <typename T>
inline T* cell(QTableWidget* table, int row, int column)
{
    return qobject_cast<T*>(table->cellWidget(row, column));
}

inline ItemCell* item_cell(QTableWidget* table, int row, int column = 0)
{
    return cell<ItemCell>(table, row, column);
}

inline QStringList lots_of(QTableWidget* table)
{
    QStringList lots;
    for (int row = 0; row < table->rowCount(); ++row) {
        lots << cell<QLineEdit>(table, row, EntryDialog::LOT)->text();
    }
    return lots;
}

// Fills an issue line without keys: the entry with this text, then a quantity.
inline void fill_issue_line(QTableWidget* table, int row, const QString& entry, double qty)
{
    ItemCell* item = item_cell(table, row);
    const int index = item->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString() << " among " << combo_texts(item).join(" | ").toStdString();
    item->setCurrentIndex(index);
    cell<QDoubleSpinBox>(table, row, ISSUE_QUANTITY)->setValue(qty);
}

// An entry line without keys: an item, a quantity and a price.
inline void fill_entry_line(QTableWidget* table, int row, qint64 item, double qty, double price)
{
    ASSERT_TRUE(item_cell(table, row)->choose(item));
    cell<QDoubleSpinBox>(table, row, EntryDialog::QUANTITY)->setValue(qty);
    cell<QDoubleSpinBox>(table, row, EntryDialog::PRICE)->setValue(price);
}

inline QWidget* focus_cell_widget(QTableWidget* table, int* row, int* column)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            QWidget* w = table->cellWidget(r, c);
            if (w != nullptr && (w == typing::focus() || w->isAncestorOf(typing::focus()))) {
                *row = r;
                *column = c;
                return w;
            }
        }
    }
    return nullptr;
}

// "row:column" of the cell holding the focus, "-" outside the lines.
inline QString focus_at(QTableWidget* table)
{
    int row = -1;
    int column = -1;
    return focus_cell_widget(table, &row, &column) == nullptr ? QStringLiteral("-")
                                                              : QStringLiteral("%1:%2").arg(row).arg(column);
}

}  // namespace posting_fixture
