#pragma once
// One dialog for every offered table: export all its rows to a workbook, or import a workbook's
// rows into it (adding, or updating existing rows by code).

#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;
class QTextEdit;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class ExcelImportExportDialog : public QDialog {
    Q_OBJECT
public:
    // `table`, when it is one of the offered tables, is preselected. Texts in the language of
    // `l10n`; without one the dialog uses a Serbian one of its own.
    ExcelImportExportDialog(tarvo::Database& db, const QString& table = QString(),
                            const tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~ExcelImportExportDialog() override;

    void export_data();
    void import_data();

    QComboBox* table_combo() const { return table_combo_; }
    QComboBox* option_combo() const { return option_combo_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* import_button() const { return import_button_; }
    QPushButton* close_button() const { return close_button_; }
    QTextEdit* results_text() const { return results_text_; }

    // The warning shown when workbooks cannot be read or written in this installation.
    static QString missing_support_text(const QString& reason);

private:
    bool check_support();

    QString text(const char* key) const;

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    QComboBox* table_combo_ = nullptr;
    QComboBox* option_combo_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QPushButton* import_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QTextEdit* results_text_ = nullptr;
};
