#pragma once
// The one date field of the program: a line typed as the clerk writes a date (31.12.2027,
// 31.12.27, 31.12., 31122027 or 2027-12-31), and a button that opens a calendar at the field's
// day, or today, in the window's language. Tab leaves it, the arrows change nothing, and an
// optional field is emptied with Delete. A text that is no date is refused with a beep and the
// last date is shown again: what the field shows is always what is stored.

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class DateField : public QWidget {
    Q_OBJECT
public:
    // An optional field may be empty (date() is then invalid); a required one starts at today.
    explicit DateField(QWidget* parent = nullptr, bool optional = false);
    ~DateField() override;

    // The date the field shows, also while it is being typed (a form saved with Ctrl+S before
    // the field is left stores what was typed): a text that is no date counts as the last date.
    QDate date() const;
    void setDate(const QDate& date);
    void clear();
    bool is_optional() const { return optional_; }

    // The language of the calendar's month and day names (a code such as "sr" or "en").
    void set_language(const QString& code);

    QLineEdit* line_edit() const { return edit_; }
    QToolButton* calendar_button() const { return button_; }
    // The calendar while it is open (nullptr otherwise).
    QCalendarWidget* open_calendar() const { return calendar_; }
    void show_calendar();

    // The day a typed text names; invalid when it names none. A missing year is this year's.
    static QDate parse(const QString& text, const QDate& today = QDate::currentDate());

signals:
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take_typed_text();
    void show_date();

    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    bool optional_ = false;
    QDate date_;
    QString language_ = QStringLiteral("sr");
};
