/*
 * Builds a simple page with a title, a search field and a stretch that keeps both at the top. Each
 * change of the search text, typed or set by code, calls load_stock_data(). The title is
 * translated once, at construction.
 */
#include "ui/stock_view.h"

#include "core/database.h"
#include "core/localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

StockView::StockView(MainWindow* main_window, tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), main_window_(main_window), db_(db), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(l10n_.get(QStringLiteral("stock")), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(title);
    search_input_ = new QLineEdit(this);
    layout->addWidget(search_input_);
    layout->addStretch();
    connect(search_input_, &QLineEdit::textChanged, this, [this] { load_stock_data(); });
}

void StockView::load_stock_data()
{
}
