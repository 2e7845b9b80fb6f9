/*
 * Combines a text line, a calendar popup and one stored date. Typed text goes through parse() when
 * editing finishes or the calendar opens, and a picked day comes straight from the popup; both end
 * in setDate(), which stores the date, rewrites the line and signals a real change. The event
 * filter on the line adds the keys that open the calendar and selects the text on focus.
 */
#include "ui/widgets/date_field.h"

#include "core/base/localization.h"
#include "ui/widgets/date_format.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

// With today in 2026, 27 becomes 2000 + 27 = 2027, while 2031 is returned as it is.
int full_year(int year, const QDate& today)
{
    // Two digits mean this century; dates are receipts and expiries, not birthdays.
    return year < 100 ? (today.year() / 100) * 100 + year : year;
}

}  // namespace

DateField::DateField(QWidget* parent, bool optional) : QWidget(parent), optional_(optional)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(tarvo::serbian_localization().get(QStringLiteral("date_field_hint")));
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("📅"));
    // The button stays out of the Tab order, and clicking it does not take the focus from the
    // line.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button_);
    // Focus given to the field goes on to the line, so a form can treat the whole widget as one
    // input.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QLineEdit::editingFinished, this, &DateField::take_typed_text);
    connect(button_, &QToolButton::clicked, this, &DateField::show_calendar);
    if (!optional_) {
        date_ = QDate::currentDate();
    }
    show_date();
}

DateField::~DateField()
{
    // A calendar still open goes with the field; its end must not reach the parts gone first.
    if (calendar_ != nullptr) {
        // The base class deletes the child widgets after this body; the calendar's destroyed
        // signal would then run the lambda that uses edit_.
        calendar_->disconnect(this);
    }
}

// Tries three patterns in turn. Each checks only the shape of the text; whether the day exists is
// left to QDate, so 31.02.2026 matches a pattern and still comes back invalid.
QDate DateField::parse(const QString& text, const QDate& today)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        return QDate();
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = iso.match(typed); m.hasMatch()) {
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    // Day, month and year divided by dots, slashes or hyphens; the year may be left out.
    static const QRegularExpression local(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})(?:[./-](\\d{2}|\\d{4})?)?\\.?$"));
    // "31.12." matches with an empty third capture and takes the year from today; "31.12.27" goes
    // through full_year().
    if (const auto m = local.match(typed); m.hasMatch()) {
        const int year = m.captured(3).isEmpty() ? today.year() : full_year(m.captured(3).toInt(), today);
        return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    }
    // Digits only, as a scanner or a quick hand types them: ddMMyyyy or ddMMyy.
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    // Six digits read as ddMMyy and eight as ddMMyyyy: 311227 and 31122027 are the same day. Seven
    // digits match nothing.
    if (const auto m = digits.match(typed); m.hasMatch()) {
        return QDate(full_year(m.captured(3).toInt(), today), m.captured(2).toInt(), m.captured(1).toInt());
    }
    return QDate();
}

// Only reads: neither date_ nor the line changes and no signal is sent, so it can be called in the
// middle of typing. Half-typed text may already name a day: "5.3" counts as 5 March of this year.
QDate DateField::date() const
{
    const QString typed = edit_->text();
    if (typed == (date_.isValid() ? date_.toString(DATE_EDIT_FORMAT) : QString())) {
        return date_;
    }
    // An emptied line means no date in an optional field, but still the last date in a required
    // one.
    if (typed.trimmed().isEmpty()) {
        return optional_ ? QDate() : date_;
    }
    const QDate parsed = parse(typed);
    return parsed.isValid() ? parsed : date_;
}

void DateField::setDate(const QDate& date)
{
    // A required field cannot lose its date: an invalid one only restores the text of the stored
    // date.
    if (!date.isValid() && !optional_) {
        show_date();
        return;
    }
    // Compared before date_ is overwritten. The signal comes last, so its receivers find the new
    // date both stored and shown, and setting the same date again sends none.
    const bool changed = date != date_;
    date_ = date.isValid() ? date : QDate();
    show_date();
    if (changed) {
        emit dateChanged(date_);
    }
}

void DateField::clear()
{
    setDate(QDate());
}

// Changes the hint at once; the calendar takes the language when it is next opened, so one already
// open keeps its own.
void DateField::set_language(const QString& code)
{
    language_ = code;
    edit_->setPlaceholderText(tarvo::Localization(code).get(QStringLiteral("date_field_hint")));
}

void DateField::show_date()
{
    edit_->setText(date_.isValid() ? date_.toString(DATE_EDIT_FORMAT) : QString());
}

// Empty text in a required field is not caught by the first test; parse() finds it invalid, and it
// ends in the beep and the old date.
void DateField::take_typed_text()
{
    const QString typed = edit_->text();
    if (typed.trimmed().isEmpty() && optional_) {
        setDate(QDate());
        return;
    }
    const QDate date = parse(typed);
    if (!date.isValid()) {
        QApplication::beep();
        show_date();
        return;
    }
    setDate(date);
}

void DateField::show_calendar()
{
    if (calendar_ != nullptr) {
        return;
    }
    // Stores what was typed first, because the calendar opens at date_.
    take_typed_text();
    calendar_ = new QCalendarWidget(this);
    calendar_->setWindowFlags(Qt::Popup);
    // Closing deletes the popup, and its destroyed signal resets calendar_, which is what lets
    // show_calendar() open a new one.
    calendar_->setAttribute(Qt::WA_DeleteOnClose);
    // The script is named because plain "sr" stands for Serbian in Cyrillic.
    calendar_->setLocale(QLocale(language_ == QLatin1String("sr") ? QStringLiteral("sr_Latn_RS") : language_));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setSelectedDate(date_.isValid() ? date_ : QDate::currentDate());
    // Both signals are handled so that a day can be picked with the keyboard or the mouse. Should
    // both arrive for one day, the second setDate() finds no change and signals nothing.
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& date) {
        setDate(date);
        calendar_->close();
    });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        setDate(date);
        calendar_->close();
    });
    connect(calendar_, &QObject::destroyed, this, [this] {
        calendar_ = nullptr;
        edit_->setFocus(Qt::OtherFocusReason);
    });
    // A popup is a window of its own, so its place, just under the field's lower left corner, is
    // given in screen coordinates.
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::FocusIn) {
        // Typing replaces the date; the select comes after the click has placed the cursor.
        QTimer::singleShot(0, edit_, &QLineEdit::selectAll);
    }
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            show_calendar();
            // Returning true keeps the key from the line edit, here and for F4.
            return true;
        }
        if (key->key() == Qt::Key_F4) {
            show_calendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
