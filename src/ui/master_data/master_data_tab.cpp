#include "ui/master_data/master_data_tab.h"

#include "ui/widgets/record_list_model.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

MasterDataTab::MasterDataTab(tarvo::Database& db, tarvo::Localization& l10n, const QString& title,
                             const QStringList& headers, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    header_ = new QWidget(this);
    auto* header_layout = new QHBoxLayout(header_);
    header_layout->setContentsMargins(0, 0, 0, 0);
    auto* title_label = new QLabel(title, header_);
    title_label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    header_layout->addWidget(title_label);
    header_layout->addStretch();
    layout->addWidget(header_);

    model_ = new RecordListModel(headers, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setDefaultSectionSize(30);
    layout->addWidget(table_);
}

QPushButton* MasterDataTab::add_header_button(const QString& text, const std::function<void()>& action, bool danger)
{
    auto* button = new QPushButton(text, header_);
    if (danger) {
        button->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    }
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    header_->layout()->addWidget(button);
    return button;
}

void MasterDataTab::add_table_buttons(const QString& table_name, const QString& delete_all_text,
                                      const std::function<void()>& reload)
{
    // Export and import share one dialog; whatever it did, the list is read again afterwards.
    const auto excel = [this, table_name, reload] {
        emit excel_dialog_requested(table_name);
        reload();
    };
    add_header_button(QStringLiteral("Izvezi u Excel"), excel);
    add_header_button(QStringLiteral("Uvezi iz Excel-a"), excel);
    add_header_button(
        delete_all_text, [this, table_name] { emit delete_all_requested(table_name); }, true);
}

void MasterDataTab::set_row_buttons(const QVector<RowButtonsDelegate::Button>& buttons, int max_width,
                                    const std::function<void(qint64, int)>& on_click)
{
    row_buttons_ = new RowButtonsDelegate(buttons, max_width, this);
    table_->setItemDelegateForColumn(model_->columnCount() - 1, row_buttons_);
    connect(row_buttons_, &RowButtonsDelegate::clicked, this, [this, on_click](int row, int button) {
        if (row >= 0 && row < model_->rowCount()) {
            on_click(model_->id_at(row), button);
        }
    });
}

QPushButton* MasterDataTab::header_button(const QString& text) const
{
    for (QPushButton* button : header_->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

int MasterDataTab::run_dialog(QDialog& dialog)
{
    return dialog_runner_ ? dialog_runner_(dialog) : dialog.exec();
}

void MasterDataTab::show_records(std::vector<RecordListModel::Record> records)
{
    model_->set_records(std::move(records));
    // The header measures at most its sampling precision of rows, so this stays quick on long lists.
    table_->resizeColumnsToContents();
}
