/*
 * Replaces the text handling of Qt's double spin box with rules that do not depend on the locale.
 * validate() judges each edit, valueFromText() turns the text into the value and textFromValue()
 * writes it back; the first two share parse(), so text judged acceptable is read as the same
 * number. The key handler stops a second separator before it reaches the line, and a small event
 * filter gives other spin boxes the same selection on focus.
 */
#include "ui/widgets/decimal_spin_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Digits, then at most one separator ("," or ".") with the decimals after it.
QRegularExpression number_pattern(int decimals, bool negative_allowed)
{
    // With two decimals "12,50", "12." and ".5" match, while "1.234" and "1,234.5" do not. So do
    // the empty text and a lone separator, which is why parse() also asks for a digit.
    const QString sign = negative_allowed ? QStringLiteral("-?") : QString();
    return QRegularExpression(QStringLiteral("^%1(\\d*)([.,](\\d{0,%2}))?$").arg(sign).arg(decimals));
}

}  // namespace

namespace {

// The box is both parent and target, so the filter is deleted along with it.
class SelectOnFocus : public QObject {
public:
    explicit SelectOnFocus(QAbstractSpinBox* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Waits for the event loop, so that a mouse press placing the cursor does not undo the
            // selection. The focus may have moved on by then, hence the second look.
            QTimer::singleShot(0, box_, [box = box_] {
                if (box->hasFocus()) {
                    box->selectAll();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractSpinBox* box_;
};

}  // namespace

void select_all_on_focus(QAbstractSpinBox* box)
{
    box->installEventFilter(new SelectOnFocus(box));
}

DecimalSpinBox::DecimalSpinBox(double minimum, double maximum, QWidget* parent) : QDoubleSpinBox(parent)
{
    // Set before the range, because the spin box rounds its bounds to the current number of
    // decimals.
    setDecimals(2);
    setRange(minimum, maximum);
    setGroupSeparatorShown(false);
}

double DecimalSpinBox::parse(const QString& text, int decimals, bool* ok)
{
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = number_pattern(decimals, true).match(trimmed);
    // At least one digit on either side of the separator: "5," and ",5" are numbers, "-" and ","
    // are not.
    const bool digits = match.hasMatch() && (!match.captured(1).isEmpty() || !match.captured(3).isEmpty());
    if (!digits) {
        if (ok != nullptr) {
            *ok = false;
        }
        return 0.0;
    }
    QString normalized = trimmed;
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    // "12," has become "12." here and is read as "12"; ",5" has become ".5" and gives 0.5.
    if (normalized.endsWith(QLatin1Char('.'))) {
        normalized.chop(1);
    }
    return QLocale::c().toDouble(normalized, ok);
}

// Intermediate lets the user type on, Invalid refuses the edit. In a range from 5 to 100, "1" is
// Intermediate since it can still grow to 10, and "101" is Invalid since further digits only make
// it larger.
QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-") || trimmed == QLatin1String(",")
        || trimmed == QLatin1String(".")) {
        return QValidator::Intermediate;
    }
    if (!number_pattern(decimals(), minimum() < 0).match(trimmed).hasMatch()) {
        return QValidator::Invalid;
    }
    bool ok = false;
    const double value = parse(trimmed, decimals(), &ok);
    if (!ok) {
        return QValidator::Intermediate;
    }
    if (value > maximum()) {
        return QValidator::Invalid;
    }
    return value < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
}

// Text that is no number, such as the blank shown at the minimum, stands for the minimum.
double DecimalSpinBox::valueFromText(const QString& text) const
{
    bool ok = false;
    const double value = parse(text, decimals(), &ok);
    return ok ? value : minimum();
}

QString DecimalSpinBox::textFromValue(double value) const
{
    // QString::number ignores the locale and never groups digits: 1234.5 gives "1234.50".
    return QString::number(value, 'f', decimals());
}

void DecimalSpinBox::set_blank_at_minimum(bool blank)
{
    // A single space, because Qt takes an empty special text as none at all and would show the
    // number.
    setSpecialValueText(blank ? QStringLiteral(" ") : QString());
}

void DecimalSpinBox::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    // After the press that brought the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) {
            selectAll();
        }
    });
}

void DecimalSpinBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed == QLatin1String(",") || typed == QLatin1String(".")) {
        QString kept = lineEdit()->text();
        // The selected text is about to be replaced, so its separator does not count: with all of
        // "12.50" selected a "." is accepted, with nothing selected it is refused.
        if (lineEdit()->hasSelectedText()) {
            kept.remove(lineEdit()->selectionStart(), lineEdit()->selectedText().size());
        }
        if (kept.contains(QLatin1Char(',')) || kept.contains(QLatin1Char('.'))) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void DecimalSpinBox::fixup(QString& input) const
{
    // Left as typed: an unfinished number falls back to the last good value, never to a
    // reading of the separators that the user did not mean.
    Q_UNUSED(input);
}
