#pragma once
// The keys of a posting form: Ctrl+S and Enter save (Enter only outside the lines table, where
// it belongs to the lines), and Esc asks before it throws typed lines away.

#include <QObject>

class QDialog;
class QPushButton;
class QTableWidget;

namespace tarvo {
class Localization;
}

class FormKeys : public QObject {
    Q_OBJECT
public:
    // Installs itself on the form; lives as the form's child.
    FormKeys(QDialog* form, QTableWidget* lines, QPushButton* save, const tarvo::Localization& l10n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* form_;
    QTableWidget* lines_;
    QPushButton* save_;
    const tarvo::Localization& l10n_;
};
