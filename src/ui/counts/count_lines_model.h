#pragma once
// The lines table of the inventory count view. A count loaded from stock has one line per
// item, location and lot of a warehouse, so the table is a model with a painting delegate
// rather than thousands of cell widgets: the counted-quantity box is the delegate's editor,
// and the edit and delete buttons of a line are painted and hit-tested by the delegate.

#include "core/counts/inventory_count.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

namespace tarvo {
class Localization;
}

class CountLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Item, Location, Lot, SystemQty, CountedQty, Variance, VarianceValue, Actions, ColumnCount };
    // Column 0 carries the line id, column 3 the system quantity, under this role.
    static constexpr int CarriedRole = Qt::UserRole + 1;

    // Headers and tooltips follow `l10n`, which must outlive the model.
    explicit CountLinesModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    // Tells the views that the header texts changed with the language.
    void retranslate();
    void set_lines(std::vector<tarvo::CountLineRow> lines, bool blind, bool closed);
    void clear();
    void set_closed(bool closed);
    bool closed() const { return closed_; }
    // True while a blind count is open: system quantities and variances show as "***".
    bool hidden() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 4 only: the box's value when its editing ends; emits counted_committed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Orders the lines by the shown text (numbers by value) of a column; rows keep their lines.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The row of a line; -1 when it is not shown.
    int row_of(qint64 line_id) const;
    // Sums over the lines as stored: counted quantities, variances and their values.
    struct Totals {
        double counted = 0;
        double variance = 0;
        double value = 0;
    };
    Totals totals() const;

    qint64 line_id(int row) const;
    double system_qty(int row) const;
    // The value the counted box shows (also while it is being typed); 0 when not counted.
    double box_value(int row) const;
    // False while the line has no counted quantity (a blind count's untouched line).
    bool counted(int row) const;
    bool outdated(int row) const;
    // Follows the open editor as it changes; no repaint, so the editor is not reset while typing.
    void set_box_value(int row, double value);
    // Writes the variance and its value into columns 5 and 6 in the variance format.
    // Empty for a line not counted yet.
    void set_variance_cells(int row, const tarvo::LineVariance& result);
    // The text a cell shows; `reveal` gives a blind count's variances as well (the export is the
    // supervisor's copy).
    QString cell_text(int row, int column, bool reveal = false) const;

signals:
    void counted_committed(int row);

private:
    struct Line {
        tarvo::CountLineRow stored;
        double box_value = 0;
        bool counted = false;
        QString variance_text;
        QString value_text;
    };
    const tarvo::Localization& l10n_;
    std::vector<Line> lines_;
    bool blind_ = false;
    bool closed_ = false;
};

class CountLinesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The buttons' tooltips follow `l10n`, which must outlive the delegate.
    explicit CountLinesDelegate(const tarvo::Localization& l10n, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The rectangles of the edit and delete buttons inside a cell of the actions column.
    static QRect edit_button_rect(const QRect& cell);
    static QRect delete_button_rect(const QRect& cell);

signals:
    void edit_clicked(int row);
    void delete_clicked(int row);
    // The open counted box changed its value.
    void box_value_changed(int row, double value);

private:
    void paint_counted_box(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paint_buttons(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const tarvo::Localization& l10n_;
};

// "0.00" for exactly zero, otherwise signed with two decimals: +1.50, -0.25, -0.00.
QString format_variance(double value);
// The shortest plain decimal that reads back as the same number, with at least one decimal
// digit: 250.0, 12.5, 0.1.
QString format_plain_decimal(double value);
