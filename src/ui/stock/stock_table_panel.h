#pragma once
// The stock table with its title line: the quick actions (entry, exit, transfer, labels of the
// selected row) and the export. The item column takes the width the others leave.

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class StockTableModel;
namespace tarvo {
class Localization;
}

class StockTablePanel : public QWidget {
    Q_OBJECT
public:
    explicit StockTablePanel(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // The first rows decide the starting widths, once (a restored layout keeps the user's own).
    void fit_columns_once();
    // The item column keeps room for a code and a name; the long texts of warehouse and type
    // give way first.
    void make_room_for_item_column();

    QTableView* table() const { return table_; }
    StockTableModel* model() const { return model_; }
    QPushButton* entry_button() const { return entry_button_; }
    QPushButton* exit_button() const { return exit_button_; }
    QPushButton* transfer_button() const { return transfer_button_; }
    QPushButton* label_button() const { return label_button_; }
    QPushButton* export_button() const { return export_button_; }

signals:
    void entry_clicked();
    void exit_clicked();
    void transfer_clicked();
    void label_clicked();
    void export_clicked();

private:
    QWidget* create_action_panel();
    void fit_header_height();

    const tarvo::Localization& l10n_;
    QLabel* items_label_ = nullptr;
    QTableView* table_ = nullptr;
    StockTableModel* model_ = nullptr;
    bool columns_fitted_ = false;
    QPushButton* export_button_ = nullptr;
    QLabel* actions_label_ = nullptr;
    QPushButton* entry_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QPushButton* transfer_button_ = nullptr;
    QPushButton* label_button_ = nullptr;
};
