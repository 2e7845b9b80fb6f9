#pragma once
// The keys of a posting form: Ctrl+S and Enter save (Enter only outside the lines table, where
// it belongs to the lines), and Esc asks before it throws typed lines away.

#include <QObject>
#include <functional>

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
    // `typed` tells whether a line holds anything worth asking about before Esc closes the
    // form; without it any line counts.
    FormKeys(QDialog* form, QTableWidget* lines, QPushButton* save, const tarvo::Localization& l10n,
             std::function<bool()> typed = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* form_;
    QTableWidget* lines_;
    QPushButton* save_;
    const tarvo::Localization& l10n_;
    std::function<bool()> typed_;
};
