#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class DateField;
class QLineEdit;
class QPushButton;
namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

// Opens a new count for one warehouse, optionally loaded with one line per item, location and
// lot that the warehouse holds.
class InventoryCountDialog : public QDialog {
    Q_OBJECT
public:
    InventoryCountDialog(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    void load_warehouses();
    // Stores the count and its lines and closes as accepted; stays open on any refusal.
    void create_count();

    QLineEdit* number_field() const { return number_edit_; }
    QComboBox* warehouse_combo() const { return warehouse_combo_; }
    DateField* date_field() const { return date_edit_; }
    QCheckBox* blind_check() const { return blind_check_; }
    QCheckBox* load_stock_check() const { return load_stock_check_; }
    QPushButton* save_button() const { return save_button_; }
    // The id of the count stored, once accepted.
    std::optional<qint64> created_count() const { return created_count_; }

private:
    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    QLineEdit* number_edit_ = nullptr;
    QComboBox* warehouse_combo_ = nullptr;
    DateField* date_edit_ = nullptr;
    QCheckBox* blind_check_ = nullptr;
    QCheckBox* load_stock_check_ = nullptr;
    QPushButton* save_button_ = nullptr;
    std::optional<qint64> created_count_;
};
