#pragma once
// The stock card of an item (optionally narrowed to a warehouse, location or lot): every movement
// with its running quantity and value, a day range, and its export to a workbook and a PDF.

#include "core/history/stock_card.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StockCardModel;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class StockCardDialog : public QDialog {
    Q_OBJECT
public:
    StockCardDialog(tarvo::Database& db, tarvo::Localization& l10n, const tarvo::StockCardFilter& filter,
                    QWidget* parent = nullptr);

    // Reads the card again with the typed day range; a range that is not two days (or empty)
    // is refused with a warning.
    void apply_range();
    void export_to_excel();
    void print_to_pdf();

    QLineEdit* from_edit() const { return from_edit_; }
    QLineEdit* to_edit() const { return to_edit_; }
    QTableView* table() const { return table_; }
    StockCardModel* model() const { return model_; }
    QLabel* selection_label() const { return selection_label_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* pdf_button() const { return pdf_button_; }

private:
    void load();

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    tarvo::StockCardFilter filter_;

    QLabel* selection_label_ = nullptr;
    QLineEdit* from_edit_ = nullptr;
    QLineEdit* to_edit_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QPushButton* pdf_button_ = nullptr;
    QTableView* table_ = nullptr;
    StockCardModel* model_ = nullptr;
};
