#include "ui/stock/stock_table_panel.h"

#include "core/base/localization.h"
#include "ui/stock/stock_table_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int COLUMN_WIDTH_CAP = 150;
constexpr int ITEM_COLUMN_MIN_WIDTH = 260;
constexpr int NARROW_COLUMN_WIDTH = 80;

const char* const ACTION_PANEL_STYLE = R"(
QFrame#actionPanel {
    background-color: #ecf0f1; border: 1px solid #bdc3c7; border-radius: 5px;
}
)";

}  // namespace

StockTablePanel::StockTablePanel(const tarvo::Localization& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The quick actions sit on the table's title line, so the table keeps the whole width.
    auto* header = new QHBoxLayout;
    items_label_ = new QLabel(this);
    header->addWidget(items_label_);
    header->addStretch();
    header->addWidget(create_action_panel());
    export_button_ = new QPushButton(this);
    header->addWidget(export_button_);
    layout->addLayout(header);

    model_ = new StockTableModel(l10n_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("stock_table"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows as tall as the text needs: a laptop screen shows more of them.
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    // The item column takes what the others leave, so a laptop screen needs no sideways
    // scrolling; the others start at widths that hold their usual contents.
    QHeaderView* header_view = table_->horizontalHeader();
    header_view->setStretchLastSection(false);
    header_view->setMinimumSectionSize(40);
    header_view->setHighlightSections(false);  // a bold title would outgrow the width fitted to it
    // A title longer than its column (some languages' words are long) wraps onto a second line
    // instead of being cut.
    header_view->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    const int widths[StockTableModel::ColumnCount] = {0, 90, 110, 75, 75, 80, 120, 70, 90, 90};
    for (int column = 1; column < StockTableModel::ColumnCount; ++column) {
        table_->setColumnWidth(column, widths[column]);
    }
    header_view->setSectionResizeMode(StockTableModel::Item, QHeaderView::Stretch);
    // A click on a header sorts by that column; until then the rows keep the query's order.
    header_view->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    layout->addWidget(table_);

    connect(export_button_, &QPushButton::clicked, this, &StockTablePanel::export_clicked);
}

QWidget* StockTablePanel::create_action_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("actionPanel"));
    panel->setStyleSheet(QString::fromLatin1(ACTION_PANEL_STYLE));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 2, 6, 2);
    actions_label_ = new QLabel(panel);
    actions_label_->setStyleSheet(QStringLiteral("font-weight: bold; color: #2c3e50;"));
    layout->addWidget(actions_label_);

    entry_button_ = new QPushButton(panel);
    exit_button_ = new QPushButton(panel);
    transfer_button_ = new QPushButton(panel);
    label_button_ = new QPushButton(panel);
    for (QPushButton* button : {entry_button_, exit_button_, transfer_button_, label_button_}) {
        layout->addWidget(button);
    }
    connect(entry_button_, &QPushButton::clicked, this, &StockTablePanel::entry_clicked);
    connect(exit_button_, &QPushButton::clicked, this, &StockTablePanel::exit_clicked);
    connect(transfer_button_, &QPushButton::clicked, this, &StockTablePanel::transfer_clicked);
    connect(label_button_, &QPushButton::clicked, this, &StockTablePanel::label_clicked);
    return panel;
}

void StockTablePanel::retranslate()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    items_label_->setText(text("items") + QLatin1Char(':'));
    export_button_->setText(QStringLiteral("📊 ") + text("export"));
    actions_label_->setText(text("actions"));
    entry_button_->setText(QStringLiteral("📥 ") + text("entry"));
    exit_button_->setText(QStringLiteral("📤 ") + text("exit"));
    transfer_button_->setText(QStringLiteral("🔄 ") + text("transfer"));
    label_button_->setText(QStringLiteral("🏷️ ") + text("labels"));
    // Titles of another language need their own widths (unless the user chose them) and height.
    if (columns_fitted_ && !table_->property("restored").toBool()) {
        columns_fitted_ = false;
        fit_columns_once();
    }
    fit_header_height();
}

void StockTablePanel::fit_columns_once()
{
    // Long names are capped so that the item column keeps its room.
    if (columns_fitted_ || model_->rowCount() == 0) {
        return;
    }
    columns_fitted_ = true;
    if (table_->property("restored").toBool()) {
        return;
    }
    QHeaderView* header = table_->horizontalHeader();
    for (int column = StockTableModel::Type; column < StockTableModel::ColumnCount; ++column) {
        table_->resizeColumnToContents(column);
        header->resizeSection(column, std::min(header->sectionSize(column), COLUMN_WIDTH_CAP));
    }
    make_room_for_item_column();
}

void StockTablePanel::make_room_for_item_column()
{
    // The whole text of a narrowed column stays in its tooltip. Widths the user chose in an
    // earlier session stay as they are.
    if (!columns_fitted_ || table_->property("restored").toBool()) {
        return;
    }
    QHeaderView* header = table_->horizontalHeader();
    int others = 0;
    for (int column = StockTableModel::Type; column < StockTableModel::ColumnCount; ++column) {
        others += header->sectionSize(column);
    }
    int missing = ITEM_COLUMN_MIN_WIDTH - (table_->viewport()->width() - others);
    const QFontMetrics metrics(header->font());
    for (int column : {int(StockTableModel::Warehouse), int(StockTableModel::Type), int(StockTableModel::Location)}) {
        // Never narrower than the longest word of its title, which cannot wrap.
        int narrowest = NARROW_COLUMN_WIDTH;
        for (const QString& word : model_->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                                       .toString()
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            narrowest = std::max(narrowest, metrics.horizontalAdvance(word) + 12);
        }
        const int spare = header->sectionSize(column) - narrowest;
        if (missing > 0 && spare > 0) {
            const int taken = std::min(spare, missing);
            header->resizeSection(column, header->sectionSize(column) - taken);
            missing -= taken;
        }
    }
    fit_header_height();
}

void StockTablePanel::fit_header_height()
{
    // Two lines when a title is wider than its column, so that the wrapped title shows whole.
    QHeaderView* header = table_->horizontalHeader();
    const QFontMetrics metrics(header->font());
    bool wrapped = false;
    for (int column = 0; column < StockTableModel::ColumnCount; ++column) {
        const QString title = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        wrapped = wrapped || metrics.horizontalAdvance(title) + 12 > header->sectionSize(column);
    }
    header->setFixedHeight(metrics.lineSpacing() * (wrapped ? 2 : 1) + 14);
}
