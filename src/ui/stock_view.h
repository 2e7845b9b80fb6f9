#pragma once

#include <QWidget>

class QLineEdit;
class MainWindow;
namespace tarvo {
class Database;
class Localization;
}

// The stock view: filters, key figures, the stock table and its actions.
class StockView : public QWidget {
    Q_OBJECT
public:
    StockView(MainWindow* main_window, tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    QLineEdit* search_field() const { return search_input_; }
    void load_stock_data();

private:
    MainWindow* main_window_;
    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    QLineEdit* search_input_ = nullptr;
};
