/*
 * Builds the title, search field, button row and table that the master data tabs share, and leaves
 * their content to the derived class. A derived constructor adds its header buttons, row buttons
 * and delete action, then hands its rows to show_records. Clicks and the Delete key are turned
 * from a table row into a record id before they reach the derived class. Titles, headers and
 * buttons are remembered as text keys, so retranslate_ui can look them up again after a language
 * switch.
 */
#include "ui/master_data/master_data_tab.h"

#include "core/base/rights.h"
#include "core/base/localization.h"
#include "core/db/record_usage.h"
#include "ui/widgets/prompts.h"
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

namespace {

// Keeps the order of the keys, so the text at position n is the header of column n.
QStringList texts_of(const tarvo::Localization& l10n, const QStringList& keys)
{
    QStringList texts;
    for (const QString& key : keys) {
        texts << l10n.get(key);
    }
    return texts;
}

}  // namespace

MasterDataTab::MasterDataTab(tarvo::Database& db, tarvo::Localization& l10n, const QString& title_key,
                             const QStringList& header_keys, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n), title_key_(title_key), header_keys_(header_keys)
{
    auto* layout = new QVBoxLayout(this);
    // The title with the search field, then the tab's buttons (on two lines in a narrow window).
    auto* title_row = new QHBoxLayout;
    title_label_ = new QLabel(l10n_.get(title_key_), this);
    title_label_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    title_row->addWidget(title_label_);
    search_input_ = new QLineEdit(this);
    search_input_->setObjectName(QStringLiteral("master_search"));
    search_input_->setPlaceholderText(l10n_.get(QStringLiteral("search")) + QStringLiteral("..."));
    search_input_->setClearButtonEnabled(true);
    search_input_->setMinimumWidth(160);
    title_row->addWidget(search_input_, 1);
    layout->addLayout(title_row);
    header_ = new QWidget(this);
    // The layout installs itself on header_, and add_header_button later reaches it through
    // header_->layout().
    new FlowLayout(header_);
    layout->addWidget(header_);

    model_ = new RecordListModel(texts_of(l10n_, header_keys_), this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setDefaultSectionSize(30);
    // Enabling sorting sorts at once by the column of the indicator. Section -1 means no column,
    // so the records keep the order they were given until the user clicks a header.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    table_->verticalHeader()->setVisible(false);
    layout->addWidget(table_);
    // Headers in another language may be longer: each column stays wide enough for its own.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] {
        QHeaderView* header = table_->horizontalHeader();
        for (int column = 0; column < model_->columnCount(); ++column) {
            // Columns only grow here: one of 80 pixels whose header needs 110 becomes 110, while
            // one of 150 stays at 150, so a width the user has enlarged is kept.
            header->resizeSection(column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
        }
    });

    connect(search_input_, &QLineEdit::textChanged, model_, &RecordListModel::set_filter);
    // Limited to the table's own focus, so that Delete pressed in the search field edits the text
    // and does not ask to delete a record.
    auto* delete_key = new QShortcut(QKeySequence::Delete, table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(delete_key, &QShortcut::activated, this, &MasterDataTab::delete_selected);
}

void MasterDataTab::delete_selected()
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (!delete_action_ || selected.isEmpty()) {
        return;
    }
    // The table shows model_ directly, with no proxy between them, so a view row is also the
    // model's row, whatever the sorting or filter.
    delete_action_(model_->id_at(selected.first().row()));
}

// Goes through the stored keys, not the shown texts, which are already translated. Setting the
// headers also lets the columns widen through the headerDataChanged connection.
void MasterDataTab::retranslate_ui()
{
    title_label_->setText(l10n_.get(title_key_));
    search_input_->setPlaceholderText(l10n_.get(QStringLiteral("search")) + QStringLiteral("..."));
    model_->set_headers(texts_of(l10n_, header_keys_));
    for (const HeaderButton& entry : header_buttons_) {
        entry.button->setText(entry.prefix + l10n_.get(entry.key));
    }
    // Null in a tab that never called set_row_buttons.
    if (row_buttons_ != nullptr) {
        row_buttons_->set_buttons(translated_row_buttons());
    }
}

void MasterDataTab::report_delete_failure(const tarvo::DatabaseError& error)
{
    // Only this error type carries the kind and usage that the detailed text needs, so it is
    // tested before the general message.
    if (const auto* refusal = dynamic_cast<const tarvo::RecordInUseError*>(&error)) {
        prompts::warning(this, l10n_.get(QStringLiteral("md_delete_refused")),
                         tarvo::record_in_use_text(l10n_, refusal->kind(), refusal->whole_table(), refusal->usage()));
        return;
    }
    prompts::warning(this, l10n_.get(QStringLiteral("error")),
                     l10n_.get(QStringLiteral("md_error_deleting"))
                         .arg(tarvo::refusal_text(error, tarvo::Right::MasterData, l10n_)));
}

QPushButton* MasterDataTab::add_header_button(const QString& key, const std::function<void()>& action, bool danger,
                                              const QString& prefix)
{
    auto* button = new QPushButton(prefix + l10n_.get(key), header_);
    // Remembered for retranslate_ui, which joins prefix and text again; a button created outside
    // this method would keep its old language.
    header_buttons_.push_back({button, key, prefix});
    if (danger) {
        button->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    }
    // The action is copied into the connection, since the caller's function object may be gone by
    // the time of a click.
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    header_->layout()->addWidget(button);
    return button;
}

void MasterDataTab::add_table_buttons(const QString& table_name, const QString& delete_all_key)
{
    // Export and import share one dialog; what an import changed reaches the list by the change
    // events.
    table_->setObjectName(table_name + QStringLiteral("_table"));
    // The name is captured by value because the parameter does not outlive this call, while the
    // buttons do.
    const auto excel = [this, table_name] { emit excel_dialog_requested(table_name); };
    add_header_button(QStringLiteral("export"), excel);
    add_header_button(QStringLiteral("import"), excel);
    add_header_button(
        delete_all_key, [this, table_name] { emit delete_all_requested(table_name); }, true);
}

// Must come after the model has its headers, as the buttons go into the last column: with seven
// headers that is index 6.
void MasterDataTab::set_row_buttons(const QVector<RowButtonsDelegate::Button>& buttons, int max_width,
                                    const std::function<void(qint64, int)>& on_click)
{
    // The keys are stored untranslated, because a translated text could not be looked up again in
    // the next language.
    row_button_keys_ = buttons;
    row_buttons_ = new RowButtonsDelegate(translated_row_buttons(), max_width, this);
    row_buttons_->attach(table_, model_->columnCount() - 1);
    connect(row_buttons_, &RowButtonsDelegate::clicked, this, [this, on_click](int row, int button) {
        // A row outside the current list is dropped before id_at is asked for it.
        if (row >= 0 && row < model_->rowCount()) {
            on_click(model_->id_at(row), button);
        }
    });
}

QVector<RowButtonsDelegate::Button> MasterDataTab::translated_row_buttons() const
{
    // Works on a copy, so row_button_keys_ keeps the keys for the next switch.
    QVector<RowButtonsDelegate::Button> buttons = row_button_keys_;
    for (RowButtonsDelegate::Button& button : buttons) {
        button.text = l10n_.get(button.text);
        if (!button.tooltip.isEmpty()) {
            button.tooltip = l10n_.get(button.tooltip);
        }
    }
    return buttons;
}

// Compares the whole visible text, prefix included, so the result depends on the current language;
// with equal texts the first button found wins.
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
    // The rows go in first, because the column widths are measured from what the table then holds.
    model_->set_records(std::move(records));
    // The header measures at most its sampling precision of rows, so this stays quick on long lists.
    table_->resizeColumnsToContents();
}
