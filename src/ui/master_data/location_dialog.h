/*
 * Creates a location when built without an id and edits the given one otherwise. The constructor
 * already loads the warehouses and the record, and the save button stores them, so a caller only
 * runs the dialog and checks for QDialog::Accepted.
 */
#pragma once
// The form of one location: its warehouse, code and the four descriptive texts.

#include "core/base/localization.h"

#include <QDialog>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvo {
class Database;
}

class LocationDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    LocationDialog(tarvo::Database& db, std::optional<qint64> loc_id = std::nullopt,
                   tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~LocationDialog() override;

    void load_warehouses();
    void load_location();
    void save_location();

    QComboBox* warehouse_combo() const { return warehouse_combo_; }
    QLineEdit* code_input() const { return code_input_; }
    QLineEdit* zone_input() const { return zone_input_; }
    QLineEdit* row_input() const { return row_input_; }
    QLineEdit* level_input() const { return level_input_; }
    QLineEdit* bin_input() const { return bin_input_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

private:
    // Not owned: the database must outlive the form.
    tarvo::Database& db_;
    // Empty for a new location; it keeps its value for the life of the form.
    std::optional<qint64> loc_id_;
    tarvo::Localization& l10n_;

    // The widgets are children of the dialog, which deletes them; these pointers own nothing.
    QComboBox* warehouse_combo_ = nullptr;
    QLineEdit* code_input_ = nullptr;
    QLineEdit* zone_input_ = nullptr;
    QLineEdit* row_input_ = nullptr;
    QLineEdit* level_input_ = nullptr;
    QLineEdit* bin_input_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};
