#pragma once

#include "core/base/localization.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace tarvo {
class Database;
}

// Adds a line to a count, or edits one. A new line takes the stock of its item, location and
// lot at this moment as its system quantity; an edited line keeps the one it had.
class CountLineDialog : public QDialog {
    Q_OBJECT
public:
    // Texts follow the given localization (the count view's).
    CountLineDialog(tarvo::Database& db, const tarvo::Localization& l10n, qint64 count_id,
                    std::optional<qint64> line_id, QWidget* parent = nullptr);

    void load_items();
    void load_locations();
    void update_system_qty();
    void load_line();
    // Stores the line, recomputes its variance and closes as accepted.
    void add_line();

    QComboBox* item_combo() const { return item_combo_; }
    QComboBox* location_combo() const { return location_combo_; }
    QLineEdit* lot_field() const { return lot_edit_; }
    QLabel* system_qty_label() const { return system_qty_label_; }
    // Shown when the chosen place is already a line of the count.
    QLabel* merge_note() const { return merge_note_; }
    QDoubleSpinBox* counted_box() const { return counted_spin_; }
    QPushButton* save_button() const { return save_button_; }

private:
    tarvo::Database& db_;
    qint64 count_id_;
    std::optional<qint64> line_id_;
    const tarvo::Localization& l10n_;
    QComboBox* item_combo_ = nullptr;
    QComboBox* location_combo_ = nullptr;
    QLineEdit* lot_edit_ = nullptr;
    QLabel* system_qty_label_ = nullptr;
    QLabel* merge_note_ = nullptr;
    QDoubleSpinBox* counted_spin_ = nullptr;
    QPushButton* save_button_ = nullptr;
};
