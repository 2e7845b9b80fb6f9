#pragma once
// What the stock view shows while the database holds nothing at all: a greeting and the first
// steps (a warehouse, items, an import, the first entry, or the sample data).

#include <QFrame>

class QLabel;
class QPushButton;
namespace tarvo {
class Localization;
}

class StockWelcomePanel : public QFrame {
    Q_OBJECT
public:
    explicit StockWelcomePanel(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();

signals:
    void create_warehouse_requested();
    void add_items_requested();
    void import_items_requested();
    void first_entry_requested();
    void load_demo_requested();

private:
    const tarvo::Localization& l10n_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* buttons_[5] = {};
};
