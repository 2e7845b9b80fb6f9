#pragma once
// The About box: what the program is, its version, which database file it works on and where
// the backups go.

#include <QDialog>

class QLabel;

namespace tarvo {
class Localization;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget* parent, const tarvo::Localization& l10n, const QString& db_path, const QString& backup_dir);

    // The shown text (for tests).
    QString text() const;

private:
    QLabel* text_label_ = nullptr;
};
