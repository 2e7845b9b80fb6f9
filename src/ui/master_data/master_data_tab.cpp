#include "ui/master_data/master_data_tab.h"

#include "core/base/localization.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/record_list_model.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

MasterDataTab::MasterDataTab(tarvo::Database& db, tarvo::Localization& l10n, const QString& title,
                             const QStringList& headers, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    // The title with the search field, then the tab's buttons (on two lines in a narrow window).
    auto* title_row = new QHBoxLayout;
    auto* title_label = new QLabel(title, this);
    title_label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    title_row->addWidget(title_label);
    search_input_ = new QLineEdit(this);
    search_input_->setObjectName(QStringLiteral("master_search"));
    search_input_->setPlaceholderText(l10n_.get(QStringLiteral("search")) + QStringLiteral("..."));
    search_input_->setClearButtonEnabled(true);
    search_input_->setMinimumWidth(160);
    title_row->addWidget(search_input_, 1);
    layout->addLayout(title_row);
    header_ = new QWidget(this);
    new FlowLayout(header_);
    layout->addWidget(header_);

    model_ = new RecordListModel(headers, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setDefaultSectionSize(30);
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    table_->verticalHeader()->setVisible(false);
    layout->addWidget(table_);
    // Headers in another language may be longer: each column stays wide enough for its own.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] {
        QHeaderView* header = table_->horizontalHeader();
        for (int column = 0; column < model_->columnCount(); ++column) {
            header->resizeSection(column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
        }
    });

    connect(search_input_, &QLineEdit::textChanged, model_, &RecordListModel::set_filter);
    auto* delete_key = new QShortcut(QKeySequence::Delete, table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(delete_key, &QShortcut::activated, this, &MasterDataTab::delete_selected);
}

void MasterDataTab::delete_selected()
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (!delete_action_ || selected.isEmpty()) {
        return;
    }
    delete_action_(model_->id_at(selected.first().row()));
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
    table_->setObjectName(table_name + QStringLiteral("_table"));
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
    row_buttons_->attach(table_, model_->columnCount() - 1);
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
