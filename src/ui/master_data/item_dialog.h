/*
 * Declares a dialog that edits an item through plain input widgets and keeps the item's id from
 * construction on. The id decides between a form with defaults and a loaded one, and save_item
 * hands it on with the field values. The accessors expose the widgets, so calling code can fill or
 * read the form without user input.
 */
#pragma once
// The form of one item: new (no id) or an existing one.

#include "core/base/localization.h"

#include <QDialog>
#include <memory>
#include <optional>

// Forward declarations are enough, because the header only uses pointers to these types.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace tarvo {
class Database;
}

class ItemDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    ItemDialog(tarvo::Database& db, std::optional<qint64> item_id = std::nullopt, tarvo::Localization* l10n = nullptr,
               QWidget* parent = nullptr);
    ~ItemDialog() override;

    void auto_generate_barcode();
    // Call only for a dialog built with an item id.
    void load_item();
    void save_item();

    QLineEdit* code_input() const { return code_input_; }
    QLineEdit* name_input() const { return name_input_; }
    QComboBox* type_combo() const { return type_combo_; }
    QLineEdit* uom_input() const { return uom_input_; }
    QCheckBox* pallet_check() const { return pallet_check_; }
    QCheckBox* bulk_check() const { return bulk_check_; }
    QLineEdit* barcode_input() const { return barcode_input_; }
    QPushButton* auto_button() const { return auto_button_; }
    QDoubleSpinBox* min_qty_input() const { return min_qty_input_; }
    QDoubleSpinBox* max_qty_input() const { return max_qty_input_; }
    QLineEdit* packaging_input() const { return packaging_input_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

private:
    void init_ui();

    // Held by reference, so the database must outlive the dialog.
    tarvo::Database& db_;
    std::optional<qint64> item_id_;
    tarvo::Localization& l10n_;

    // Created in init_ui and owned by the dialog as their Qt parent.
    QLineEdit* code_input_ = nullptr;
    QLineEdit* name_input_ = nullptr;
    QComboBox* type_combo_ = nullptr;
    QLineEdit* uom_input_ = nullptr;
    QCheckBox* pallet_check_ = nullptr;
    QCheckBox* bulk_check_ = nullptr;
    QLineEdit* barcode_input_ = nullptr;
    QPushButton* auto_button_ = nullptr;
    QDoubleSpinBox* min_qty_input_ = nullptr;
    QDoubleSpinBox* max_qty_input_ = nullptr;
    QLineEdit* packaging_input_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};
