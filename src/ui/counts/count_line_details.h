#pragma once
// The panel beside a count's lines: the selected line's item, system and counted quantities,
// variance and its value, or a hint to select a line.

#include <QFrame>
#include <QStringList>

class CountLinesModel;
class QLabel;
namespace tarvo {
class Localization;
}

class CountLineDetails : public QFrame {
    Q_OBJECT
public:
    // Texts follow `l10n`, which must outlive the panel.
    explicit CountLineDetails(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // The line on this row of the model; the hint again for a negative row.
    void show_row(const CountLinesModel& model, int row);
    bool showing_line() const;
    // The texts shown for the line; empty while the hint shows.
    QStringList texts() const;

    QWidget* content() const { return content_; }
    QLabel* placeholder() const { return placeholder_; }

private:
    const tarvo::Localization& l10n_;
    QLabel* title_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* item_ = nullptr;
    QLabel* system_ = nullptr;
    QLabel* counted_ = nullptr;
    QLabel* variance_ = nullptr;
    QLabel* value_ = nullptr;
};
