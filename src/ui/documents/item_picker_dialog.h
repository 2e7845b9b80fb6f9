#pragma once

#include "core/db/row.h"

#include <QDialog>

namespace tarvo {
class Localization;
}

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

// "Izaberi artikal": one entry per stock group (item, location, lot) with its available
// quantity, a quantity and, for issues, a lot. The choice fixes only the item.
class ItemPickerDialog : public QDialog {
    Q_OBJECT
public:
    ItemPickerDialog(QWidget* parent, const tarvo::Rows& stock, bool with_lot, const tarvo::Localization& l10n);

    QComboBox* item_combo() const { return item_combo_; }
    QDoubleSpinBox* quantity_input() const { return quantity_input_; }
    QLineEdit* lot_input() const { return lot_input_; }  // nullptr without a lot field
    // The lot field's list: the lots in stock of the chosen item (nullptr without a lot field).
    QComboBox* lot_combo() const { return lot_combo_; }

    // The chosen entry's text up to the first " (": "code - name".
    QString item_text() const;
    qint64 item_id() const;
    double quantity() const;
    QString lot() const;  // trimmed; empty without a lot field

private:
    void offer_lots();

    tarvo::Rows stock_;
    QComboBox* item_combo_ = nullptr;
    QComboBox* lot_combo_ = nullptr;
    QDoubleSpinBox* quantity_input_ = nullptr;
    QLineEdit* lot_input_ = nullptr;
};
