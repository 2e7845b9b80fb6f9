#pragma once
// The label list with its options: stock lines to label, label kind, number of copies, the QR
// preview and the label PDF.

#include "core/printing/label_pdf.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDialog;
class QPushButton;
class QCheckBox;
class QSpinBox;
class QTableWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class LabelPrinterWidget : public QWidget {
    Q_OBJECT
public:
    // Without a localization the widget uses a Serbian one of its own.
    explicit LabelPrinterWidget(tarvo::Database& db, tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~LabelPrinterWidget() override;

    void add_item();
    void add_line(const tarvo::LabelItem& item);
    void preview_labels();
    void print_labels();
    // The QR payload of a list row, from the row's current cell texts.
    QString generate_label_data(int row) const;
    // The preview rendering of a payload (10-pixel modules, 4-module quiet zone).
    QPixmap generate_qr_code(const QString& text) const;
    // The preview window for the current list; preview_labels shows it modally.
    QDialog* create_preview_dialog();

    // Picks the stock line that add_item appends; by default the selection dialog.
    std::function<std::optional<tarvo::LabelItem>()> choose_item;

    QTableWidget* table() const { return table_; }
    QComboBox* kind_combo() const { return kind_combo_; }
    QSpinBox* copies_spin() const { return copies_spin_; }
    QCheckBox* open_after_check() const { return open_after_check_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* preview_button() const { return preview_button_; }
    QPushButton* print_button() const { return print_button_; }

private:
    tarvo::LabelLine line_at(int row) const;
    std::vector<tarvo::LabelLine> all_lines() const;
    void remove_line(QPushButton* button);
    QString text(const char* key, const char* serbian) const;

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    QComboBox* kind_combo_ = nullptr;
    QTableWidget* table_ = nullptr;
    QSpinBox* copies_spin_ = nullptr;
    QCheckBox* open_after_check_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* preview_button_ = nullptr;
    QPushButton* print_button_ = nullptr;
};
