/*
 * Holds a count's lines for a table view and draws its two special columns. Each line keeps the
 * stored record beside the quantity now in its box and the variance texts on show. An edit goes
 * through setData, which keeps the new quantity and then announces the row; the variance texts
 * change only when set_variance_cells brings a result. The blind and closed flags decide which
 * figures are masked, and closed also stops editing. The delegate paints the quantity as a spin
 * box and the actions as buttons, and uses the same rectangles for painting, clicks and tooltips.
 */
#include "ui/counts/count_lines_model.h"

#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <charconv>

namespace {

// These three sizes, in pixels, fix the place of both buttons and the least width of the actions
// column.
constexpr int BUTTON_MARGIN = 2;
constexpr int BUTTON_SPACING = 2;
constexpr int BUTTON_MAX_WIDTH = 30;
// Wide enough for 999999.00 and the arrows.
constexpr int COUNTED_BOX_MIN_WIDTH = 110;
const QColor DELETE_BUTTON_COLOR(0xe7, 0x4c, 0x3c);

// The header of each column, as text keys.
constexpr const char* HEADER_KEYS[CountLinesModel::ColumnCount] = {
    "item", "location", "lot", "system_qty", "counted_qty", "variance", "count_variance_value", "actions"};

// A lot that is null in the database is shown as empty text.
QString lot_text(const QVariant& lot)
{
    return tarvo::is_sql_null(lot) ? QString() : lot.toString();
}

}  // namespace

QString format_variance(double value)
{
    // Zero gets a fixed text without a sign. Negative zero compares equal to 0.0 and takes this
    // path too.
    if (value == 0.0) {
        return QStringLiteral("0.00");
    }
    return tarvo::format_signed(value);
}

// Writes the shortest text that reads back as the same double, with a point whatever the locale. A
// whole number gets ".0": 12 becomes "12.0", while 2.5 stays "2.5".
QString format_plain_decimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    // A text with an exponent, "nan" or "inf" is left as it is, since ".0" after it would not be a
    // number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

CountLinesModel::CountLinesModel(const tarvo::Localization& l10n, QObject* parent)
    : QAbstractTableModel(parent), l10n_(l10n)
{
}

// The headers are looked up on each request, so telling the view to ask again is enough.
void CountLinesModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Replaces all lines and both flags inside one model reset, so a view never sees new lines with
// old flags. Row numbers and indexes taken before this call no longer apply.
void CountLinesModel::set_lines(std::vector<tarvo::CountLineRow> lines, bool blind, bool closed)
{
    beginResetModel();
    lines_.clear();
    lines_.reserve(lines.size());
    for (tarvo::CountLineRow& stored : lines) {
        Line line;
        // The flag tells a line not yet counted from one counted as 0, because box_value is 0.0
        // for both.
        line.counted = stored.counted_qty.has_value();
        line.box_value = stored.counted_qty.value_or(0.0);
        // The shown variance is computed now; its value is the one last stored.
        line.variance_text =
            line.counted ? format_variance(tarvo::round_count_qty(line.box_value - stored.system_qty)) : QString();
        line.value_text = line.counted ? format_variance(stored.variance_value) : QString();
        // Moved last, because the lines above still read from the record.
        line.stored = std::move(stored);
        lines_.push_back(std::move(line));
    }
    blind_ = blind;
    closed_ = closed;
    endResetModel();
}

// Sorts the lines themselves, so a row number may mean another line afterwards. The actions column
// has nothing to sort by and is refused.
void CountLinesModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= Actions) {
        return;
    }
    const auto key = [column](const Line& line) -> QVariant {
        switch (column) {
        case SystemQty:
            return line.stored.system_qty;
        case CountedQty:
            // Uncounted lines get a value far below any real quantity, so they come first in
            // ascending order and last in descending, instead of mixing with lines counted as 0.
            return line.counted ? line.box_value : -1e18;
        case Variance:
            return line.counted ? line.box_value - line.stored.system_qty : -1e18;
        case VarianceValue:
            return line.counted ? line.stored.variance_value : -1e18;
        case Location:
            return line.stored.loc_code;
        case Lot:
            return line.stored.lot.toString();
        default:
            return line.stored.item_code + QStringLiteral(" - ") + line.stored.item_name;
        }
    };
    emit layoutAboutToBeChanged();
    std::stable_sort(lines_.begin(), lines_.end(), [&](const Line& a, const Line& b) {
        // Descending order swaps the two operands rather than negating the result. Equal lines
        // then still compare as "not less" both ways, and the stable sort keeps their earlier
        // order.
        const QVariant ka = key(order == Qt::AscendingOrder ? a : b);
        const QVariant kb = key(order == Qt::AscendingOrder ? b : a);
        // Quantities are compared as numbers; as text, 10 would come before 9.
        if (ka.type() == QVariant::Double) {
            return ka.toDouble() < kb.toDouble();
        }
        return QString::localeAwareCompare(ka.toString(), kb.toString()) < 0;
    });
    emit layoutChanged();
}

// Finds a line again by its id after a sort or reload has changed the rows. Gives -1 if the id is
// not there.
int CountLinesModel::row_of(qint64 line_id) const
{
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        if (lines_[row].stored.id == line_id) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// Adds up counted lines only; an uncounted line would otherwise count as a shortage of its whole
// system quantity. Quantity and variance follow the current boxes, but the value is the one from
// the loaded record. With 8 counted against 10 and 5 against 4, the totals are 13 counted and a
// variance of -1.
CountLinesModel::Totals CountLinesModel::totals() const
{
    Totals totals;
    for (const Line& line : lines_) {
        if (line.counted) {
            totals.counted += line.box_value;
            totals.variance += line.box_value - line.stored.system_qty;
            totals.value += line.stored.variance_value;
        }
    }
    return totals;
}

bool CountLinesModel::hidden() const
{
    // A blind count keeps the book figures to itself until it is closed.
    return blind_ && !closed_;
}

void CountLinesModel::clear()
{
    beginResetModel();
    lines_.clear();
    endResetModel();
}

void CountLinesModel::set_closed(bool closed)
{
    closed_ = closed;
    if (!lines_.empty()) {
        // The whole table is announced, since closing changes the masking, the colour of outdated
        // lines and the look of the boxes and buttons.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

int CountLinesModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent gives 0, as Qt's models require.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int CountLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Text of one cell, also for callers outside the view. With reveal set, the variance and its value
// are given even in an open blind count, but the system quantity stays masked. A row out of range
// gives empty text.
QString CountLinesModel::cell_text(int row, int column, bool reveal) const
{
    if (row < 0 || row >= rowCount()) {
        return QString();
    }
    const Line& line = lines_[static_cast<std::size_t>(row)];
    switch (column) {
    case Item:
        return line.stored.item_code + QStringLiteral(" - ") + line.stored.item_name;
    case Location:
        return line.stored.loc_code;
    case Lot:
        return lot_text(line.stored.lot);
    case SystemQty:
        return hidden() ? QStringLiteral("***") : tarvo::format_quantity(line.stored.system_qty);
    case CountedQty:
        // Empty text, not 0.00, marks a line that has not been counted.
        return line.counted ? tarvo::format_quantity(line.box_value) : QString();
    case Variance:
        return hidden() && !reveal ? QStringLiteral("***") : line.variance_text;
    case VarianceValue:
        return hidden() && !reveal ? QStringLiteral("***") : line.value_text;
    default:
        return QString();
    }
}

QVariant CountLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // The actions cell has no text of its own; the delegate paints its buttons.
        return index.column() == Actions ? QVariant() : QVariant(cell_text(index.row(), index.column()));
    case Qt::EditRole:
        // The editor gets the number itself, not the formatted text of the cell.
        return index.column() == CountedQty ? QVariant(line.box_value)
                                            : QVariant(cell_text(index.row(), index.column()));
    // Carries raw values beside the shown text: the line's id on the item cell and the unformatted
    // system quantity on its own cell.
    case CarriedRole:
        if (index.column() == Item) {
            return line.stored.id;
        }
        if (index.column() == SystemQty) {
            return line.stored.system_qty;
        }
        return QVariant();
    case Qt::BackgroundRole:
        // Outdated lines are tinted only while the count is open.
        return line.stored.outdated && !closed_ ? QVariant(QColor(0xfd, 0xeb, 0xd0)) : QVariant();
    case Qt::ToolTipRole:
        if (line.stored.outdated && !closed_ && index.column() != Actions) {
            return l10n_.get(QStringLiteral("count_outdated_tip"));
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // Relies on the four figure columns standing side by side, from SystemQty to
        // VarianceValue.
        if (index.column() >= SystemQty && index.column() <= VarianceValue) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CountLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < ColumnCount) {
        // HEADER_KEYS is indexed by column number, so its order must follow the column enum.
        return l10n_.get(QLatin1String(HEADER_KEYS[section]));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CountLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // This flag both lets the view open an editor and tells the delegate to paint the box as
    // enabled.
    if (index.column() == CountedQty && !closed_) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

// Takes an edit of the counted quantity; any other column or role, or a closed count, is refused
// with false.
bool CountLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != CountedQty || closed_) {
        return false;
    }
    lines_[static_cast<std::size_t>(index.row())].box_value = value.toDouble();
    // From here the line counts as counted, even when the value entered is 0.
    lines_[static_cast<std::size_t>(index.row())].counted = true;
    emit dataChanged(index, index);
    // Sent after the value is in place, so a receiver can read it with box_value. The stored
    // record and the variance texts are still the old ones at this point.
    emit counted_committed(index.row());
    return true;
}

qint64 CountLinesModel::line_id(int row) const
{
    // A row out of range gives 0 here, and 0.0 or false in the lookups below, so a caller need not
    // check the row first.
    return row >= 0 && row < rowCount() ? lines_[static_cast<std::size_t>(row)].stored.id : 0;
}

double CountLinesModel::system_qty(int row) const
{
    return row >= 0 && row < rowCount() ? lines_[static_cast<std::size_t>(row)].stored.system_qty : 0.0;
}

double CountLinesModel::box_value(int row) const
{
    return row >= 0 && row < rowCount() ? lines_[static_cast<std::size_t>(row)].box_value : 0.0;
}

bool CountLinesModel::counted(int row) const
{
    return row >= 0 && row < rowCount() && lines_[static_cast<std::size_t>(row)].counted;
}

bool CountLinesModel::outdated(int row) const
{
    return row >= 0 && row < rowCount() && lines_[static_cast<std::size_t>(row)].stored.outdated;
}

// Sets the box as an edit would, but without any signal: counted_committed does not run, and the
// view is not told to repaint.
void CountLinesModel::set_box_value(int row, double value)
{
    if (row >= 0 && row < rowCount()) {
        lines_[static_cast<std::size_t>(row)].box_value = value;
        lines_[static_cast<std::size_t>(row)].counted = true;
    }
}

// Shows the result of a new variance calculation. Only the two texts change; the stored
// variance_value, which totals and sort read, does not.
void CountLinesModel::set_variance_cells(int row, const tarvo::LineVariance& result)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    Line& line = lines_[static_cast<std::size_t>(row)];
    line.variance_text = result.counted ? format_variance(result.variance) : QString();
    line.value_text = result.counted ? format_variance(result.value) : QString();
    // The two columns are neighbours, so one range covers both.
    emit dataChanged(index(row, Variance), index(row, VarianceValue));
}

// ---------------------------------------------------------------------------------------------

CountLinesDelegate::CountLinesDelegate(const tarvo::Localization& l10n, QObject* parent)
    : QStyledItemDelegate(parent), l10n_(l10n)
{
}

// Paints, clicks and tooltips all take the button from here, so they cannot drift apart. The width
// is fixed and does not shrink with a narrow cell.
QRect CountLinesDelegate::edit_button_rect(const QRect& cell)
{
    const QRect inner = cell.adjusted(BUTTON_MARGIN, BUTTON_MARGIN, -BUTTON_MARGIN, -BUTTON_MARGIN);
    return QRect(inner.left(), inner.top(), BUTTON_MAX_WIDTH, inner.height());
}

QRect CountLinesDelegate::delete_button_rect(const QRect& cell)
{
    const QRect edit = edit_button_rect(cell);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a cell starting at
    // 0 the edit button covers 2 to 31 and this one 34 to 63.
    return QRect(edit.right() + 1 + BUTTON_SPACING, edit.top(), BUTTON_MAX_WIDTH, edit.height());
}

void CountLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == CountLinesModel::CountedQty) {
        paint_counted_box(painter, option, index);
        return;
    }
    if (index.column() == CountLinesModel::Actions) {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        // Draws the item background first, so that selection and row colour show around the
        // buttons.
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        paint_buttons(painter, option, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void CountLinesDelegate::paint_counted_box(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Otherwise the style would draw the quantity once as plain cell text and again inside the
    // box.
    background.text.clear();
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    // Drawn as a spin box so that the column reads as a field to type in.
    QStyleOptionSpinBox box;
    box.initFrom(option.widget);
    box.rect = option.rect.adjusted(1, 1, -1, -1);
    box.frame = true;
    box.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    box.subControls =
        QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const bool editable = (index.flags() & Qt::ItemIsEditable) != 0;
    box.state = editable ? (QStyle::State_Enabled | QStyle::State_Active) : QStyle::State_None;
    box.stepEnabled =
        editable ? (QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled) : QAbstractSpinBox::StepNone;
    if (!editable) {
        box.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    style->drawComplexControl(QStyle::CC_SpinBox, &box, painter, option.widget);
    QRect field = style->subControlRect(QStyle::CC_SpinBox, &box, QStyle::SC_SpinBoxEditField, option.widget);
    // Styles give sub-control rectangles relative to the control's own origin.
    if (!box.rect.contains(field.center())) {
        field.translate(box.rect.topLeft());
    }
    painter->save();
    painter->setPen(box.palette.color(editable ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // Uses the display text, so an uncounted line shows an empty box.
    painter->drawText(field.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->restore();
}

void CountLinesDelegate::paint_buttons(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CountLinesModel*>(index.model());
    // With a model of another class the closed state cannot be asked, and the buttons are drawn
    // enabled; editorEvent makes the same choice.
    const bool enabled = model == nullptr || !model->closed();
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const auto draw = [&](const QRect& rect, const QString& text, bool red) {
        QStyleOptionButton button;
        button.initFrom(option.widget);
        button.rect = rect;
        button.text = text;
        button.state = enabled ? (QStyle::State_Enabled | QStyle::State_Raised) : QStyle::State_Raised;
        if (red) {
            // In a closed count the red is lightened, so the button looks switched off but can
            // still be told from the other.
            button.palette.setColor(QPalette::Button, enabled ? DELETE_BUTTON_COLOR : DELETE_BUTTON_COLOR.lighter(160));
            button.palette.setColor(QPalette::ButtonText, Qt::white);
        }
        if (!enabled) {
            button.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    };
    draw(edit_button_rect(option.rect), QStringLiteral("✏️"), false);
    draw(delete_button_rect(option.rect), QStringLiteral("🗑️"), true);
}

QSize CountLinesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == CountLinesModel::CountedQty) {
        size.setWidth(std::max(size.width(), COUNTED_BOX_MIN_WIDTH));
    } else if (index.column() == CountLinesModel::Actions) {
        // Measures where the delete button would end in a cell at 0 and adds the margin: 63 + 1 +
        // 2 gives at least 66 pixels.
        size.setWidth(
            std::max(size.width(), delete_button_rect(QRect(0, 0, 0, size.height())).right() + 1 + BUTTON_MARGIN));
    }
    return size;
}

QWidget* CountLinesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (index.column() != CountLinesModel::CountedQty) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* box = new DecimalSpinBox(0, 999999, parent);
    box->setObjectName(QStringLiteral("counted_box"));
    box->setSingleStep(1);
    const int row = index.row();
    // Reports each change of the value while the editor is open; the model learns of it only
    // through setData. The row is the one at opening time. createEditor is const and the signal is
    // not, which is why the cast is needed.
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this, row](double value) { emit const_cast<CountLinesDelegate*>(this)->box_value_changed(row, value); });
    return box;
}

bool CountLinesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // Acts on the release of the left button, and returns true so that the base class does not
    // handle the same click. In a closed count, or between the buttons, the event goes on to the
    // base class.
    if (index.column() == CountLinesModel::Actions && event->type() == QEvent::MouseButtonRelease) {
        const auto* lines = qobject_cast<const CountLinesModel*>(model);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (lines == nullptr || !lines->closed())) {
            if (edit_button_rect(option.rect).contains(mouse->pos())) {
                emit edit_clicked(index.row());
                return true;
            }
            if (delete_button_rect(option.rect).contains(mouse->pos())) {
                emit delete_clicked(index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CountLinesDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // The buttons are only painted, so they have no tooltips of their own; the pointer is tested
    // against their rectangles instead. Elsewhere the base class shows the model's tooltip.
    if (index.column() == CountLinesModel::Actions && event->type() == QEvent::ToolTip) {
        if (edit_button_rect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), l10n_.get(QStringLiteral("count_edit_line")), view);
            return true;
        }
        if (delete_button_rect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), l10n_.get(QStringLiteral("delete_line")), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
