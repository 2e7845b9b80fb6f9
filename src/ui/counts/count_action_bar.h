#pragma once
// The buttons under a count's lines: add a line, calculate, refresh the system quantities,
// close, post a correction, unlock, delete, export. A closed count offers only what does not
// change it.

#include <QWidget>

class QPushButton;
namespace tarvo {
class Localization;
}

class CountActionBar : public QWidget {
    Q_OBJECT
public:
    // Texts follow `l10n`, which must outlive the bar.
    explicit CountActionBar(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // `closed`: the shown count is closed; `has_count`: a count is shown at all.
    void show_state(bool closed, bool has_count);

signals:
    void add_line_clicked();
    void calculate_clicked();
    void refresh_clicked();
    void close_clicked();
    void correction_clicked();
    void unlock_clicked();
    void delete_clicked();
    void export_clicked();

private:
    const tarvo::Localization& l10n_;
    QPushButton* add_line_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* correction_ = nullptr;
    QPushButton* unlock_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* export_ = nullptr;
};
