#pragma once
// The About box: what the program is, its version, which database file it works on and where
// the backups go; its second page lists the keyboard shortcuts and how scanning works.

#include <QDialog>

class QLabel;
class QTabWidget;

namespace tarvo {
class Localization;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const tarvo::Localization& l10n, const QString& db_path, const QString& backup_dir,
                QWidget* parent = nullptr);

    // The shown text (for tests).
    QString text() const;
    // The help page: its tab and its text.
    QTabWidget* pages() const { return pages_; }
    QString help_text() const;
    void show_help();

private:
    QLabel* text_label_ = nullptr;
    QLabel* help_label_ = nullptr;
    QTabWidget* pages_ = nullptr;
};
