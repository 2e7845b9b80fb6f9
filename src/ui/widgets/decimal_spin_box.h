#pragma once
// The editor of every quantity and price. It takes "," and "." alike as the decimal separator,
// whatever the locale, refuses thousands separators, and always shows the value with "." and
// its decimals (1234.50), which is what is stored. No keystroke sequence can scale a number:
// Qt's own spin box drops a separator it takes for grouping and turns "100.5" into 1005.

#include <QDoubleSpinBox>

class QAbstractSpinBox;

// Any other number field (a count of copies, say) selects its content on focus as well.
void select_all_on_focus(QAbstractSpinBox* box);

class DecimalSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    // Two decimals, as every quantity and price has.
    DecimalSpinBox(double minimum, double maximum, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

    // A field that shows nothing at its minimum (a new line's quantity before it is typed).
    void set_blank_at_minimum(bool blank);

    // The typed text read as a number: both separators accepted, at most one of them, no
    // more decimals than given; *ok is false when the text is no such number.
    static double parse(const QString& text, int decimals, bool* ok);

protected:
    // Whatever brings the focus (Tab, a click, a new line), the value is selected, so typing
    // replaces it instead of being added to it.
    void focusInEvent(QFocusEvent* event) override;
    // A second separator is refused audibly.
    void keyPressEvent(QKeyEvent* event) override;
};
