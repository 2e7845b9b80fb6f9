#pragma once
// The bar above a count's lines: a search in the lines, the scan field (a barcode, a code or
// one of the program's labels, then Enter) with what one scan adds, and the count's totals.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvo {
class Localization;
}

class CountLineTools : public QWidget {
    Q_OBJECT
public:
    CountLineTools(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // "Prebrojano: … Razlika: … Vrednost razlike: …"; empty hides it.
    void show_totals(const QString& text);

    QLineEdit* search_field() const { return search_; }
    QLineEdit* scan_field() const { return scan_; }
    // True: a label adds its printed quantity; false: every scan adds 1.
    QComboBox* per_scan_combo() const { return per_scan_; }
    bool label_quantity() const;
    QLabel* totals_label() const { return totals_; }

signals:
    void search_changed(const QString& text);
    void scanned(const QString& text);

private:
    const tarvo::Localization& l10n_;
    QLineEdit* search_ = nullptr;
    QLabel* scan_label_ = nullptr;
    QLineEdit* scan_ = nullptr;
    QLabel* per_scan_label_ = nullptr;
    QComboBox* per_scan_ = nullptr;
    QLabel* totals_ = nullptr;
};
