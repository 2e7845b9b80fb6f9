#pragma once
// The stock view's "stock on day" choice: off, the view shows the stock now; on, the stock as it
// stood at the end of the chosen day.

#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace tarvo {
class Localization;
}

class StockDayFilter : public QWidget {
    Q_OBJECT
public:
    StockDayFilter(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    // The chosen day as YYYY-MM-DD, or empty while the choice is off.
    QString day() const;
    void set_day(const QString& day);  // empty: off
    void retranslate_ui();

    QCheckBox* check() const { return check_; }
    QDateEdit* date_edit() const { return date_edit_; }

signals:
    void changed();

private:
    const tarvo::Localization& l10n_;
    QCheckBox* check_ = nullptr;
    QDateEdit* date_edit_ = nullptr;
};
