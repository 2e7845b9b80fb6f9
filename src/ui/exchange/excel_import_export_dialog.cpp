#include "ui/exchange/excel_import_export_dialog.h"

#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

ExcelImportExportDialog::ExcelImportExportDialog(QWidget* parent, tarvo::Database& db, const QString& table)
    : QDialog(parent), db_(db)
{
    setWindowTitle(QStringLiteral("Excel Import/Export"));
    setMinimumWidth(700);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* table_group = new QGroupBox(QStringLiteral("Izaberi tabelu"), this);
    auto* table_layout = new QHBoxLayout(table_group);
    table_layout->addWidget(new QLabel(QStringLiteral("Tabela:"), table_group));
    table_combo_ = new QComboBox(table_group);
    table_combo_->addItems(tarvo::excel_tables());
    if (tarvo::excel_tables().contains(table)) {
        table_combo_->setCurrentText(table);
    }
    table_layout->addWidget(table_combo_);
    table_layout->addStretch();
    layout->addWidget(table_group);

    auto* export_group = new QGroupBox(QStringLiteral("Izvezi u Excel"), this);
    auto* export_layout = new QHBoxLayout(export_group);
    export_button_ = new QPushButton(QStringLiteral("Izvezi u Excel"), export_group);
    connect(export_button_, &QPushButton::clicked, this, &ExcelImportExportDialog::export_data);
    export_layout->addWidget(export_button_);
    export_layout->addStretch();
    layout->addWidget(export_group);

    auto* import_group = new QGroupBox(QStringLiteral("Uvezi iz Excel-a"), this);
    auto* import_layout = new QHBoxLayout(import_group);
    import_button_ = new QPushButton(QStringLiteral("Izaberi Excel fajl"), import_group);
    connect(import_button_, &QPushButton::clicked, this, &ExcelImportExportDialog::import_data);
    import_layout->addWidget(import_button_);
    import_layout->addWidget(new QLabel(QStringLiteral("Opcija:"), import_group));
    option_combo_ = new QComboBox(import_group);
    option_combo_->addItem(QStringLiteral("Dodaj nove zapise"));
    option_combo_->addItem(QStringLiteral("Ažuriraj postojeće (po šifri)"));
    option_combo_->setCurrentIndex(0);
    import_layout->addWidget(option_combo_);
    import_layout->addStretch();
    layout->addWidget(import_group);

    layout->addWidget(new QLabel(QStringLiteral("Rezultati:"), this));
    results_text_ = new QTextEdit(this);
    results_text_->setReadOnly(true);
    results_text_->setMaximumHeight(150);
    layout->addWidget(results_text_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    close_button_ = new QPushButton(QStringLiteral("Zatvori"), this);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button_);
    layout->addLayout(buttons);
}

QString ExcelImportExportDialog::missing_support_text(const QString& reason)
{
    return tarvo::missing_support_text(reason);
}

bool ExcelImportExportDialog::check_support()
{
    const tarvo::SpreadsheetSupport& support = tarvo::spreadsheet_support();
    if (!support.available) {
        prompts::warning(this, QStringLiteral("Greška"), missing_support_text(support.reason));
    }
    return support.available;
}

void ExcelImportExportDialog::export_data()
{
    if (!check_support()) {
        return;
    }
    const QString table = table_combo_->currentText();
    const QString proposed = table + QStringLiteral("_export_")
                             + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
    const QString path = prompts::save_file_name(this, QStringLiteral("Sačuvaj Excel fajl"), proposed,
                                                 QStringLiteral("Excel Files (*.xlsx);;All Files (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        QString written;
        qint64 rows = 0;
        {
            WorkProgress progress(this, QStringLiteral("Izvoz u Excel..."));
            written = tarvo::ExcelImportExport(db_).export_to_excel(
                table, path, [&](qint64 done, qint64 total) { progress.update(done, total); }, &rows);
        }
        if (rows == 0) {
            // An empty table still gives its columns: a template to fill for a first import.
            results_text_->setPlainText(
                QStringLiteral("Tabela je prazna: izvezen je samo red sa nazivima kolona.\nFajl: ") + written);
            prompts::information(this, QStringLiteral("Uspeh"),
                                 QStringLiteral("Tabela je prazna: izvezen je samo red sa nazivima kolona (šablon "
                                                "za uvoz) u:\n")
                                     + written);
            return;
        }
        results_text_->setPlainText(QStringLiteral("Izvoz uspešan!\nFajl: ") + written);
        prompts::information(this, QStringLiteral("Uspeh"), QStringLiteral("Podaci su izveženi u:\n") + written);
    } catch (const tarvo::Error& e) {
        results_text_->setPlainText(QStringLiteral("Greška: ") + e.message());
        prompts::critical(this, QStringLiteral("Greška"), QStringLiteral("Greška pri izvozu:\n") + e.message());
    }
}

void ExcelImportExportDialog::import_data()
{
    if (!check_support()) {
        return;
    }
    const QString table = table_combo_->currentText();
    const bool update_existing = option_combo_->currentIndex() == 1;
    const QString path = prompts::open_file_name(this, QStringLiteral("Izaberi Excel fajl"), QDir::currentPath(),
                                                 QStringLiteral("Excel Files (*.xlsx *.xls);;All Files (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        tarvo::ImportResult result;
        {
            WorkProgress progress(this, QStringLiteral("Uvoz iz Excel-a..."));
            result = tarvo::ExcelImportExport(db_).import_from_excel(
                table, path, update_existing, [&](qint64 done, qint64 total) { progress.update(done, total); });
        }
        const QString summary = tarvo::import_summary(result);
        results_text_->setPlainText(summary);
        prompts::information(this, QStringLiteral("Uspeh"), summary);
    } catch (const tarvo::Error& e) {
        results_text_->setPlainText(QStringLiteral("Greška: ") + e.message());
        prompts::critical(this, QStringLiteral("Greška"), QStringLiteral("Greška pri uvozu:\n") + e.message());
    }
}
