/*
 * Ties the count chooser, the lines table, the details pane, the action bar and the closing flow
 * together around one current count. Choosing a count leads to load_count_lines(), which sets the
 * current id and the closed flag, locks or unlocks the controls and fills the table. User actions
 * pass count_for_action() first, then write through the database functions and either reload or
 * update the cells in place. The id and the closed flag are shared by all of this, so
 * apply_count_locking_ui() has to follow a change of either. Database errors are caught here and
 * end as a message or a console line.
 */
#include "ui/counts/inventory_count_widget.h"

#include "core/base/console.h"
#include "core/base/rights.h"
#include "core/counts/count_correction.h"
#include "core/db/database.h"
#include "ui/counts/count_action_bar.h"
#include "ui/counts/count_chooser.h"
#include "ui/counts/count_closing_flow.h"
#include "ui/counts/count_excel_export.h"
#include "ui/counts/count_failure_text.h"
#include "ui/counts/count_line_details.h"
#include "ui/counts/count_line_dialog.h"
#include "ui/counts/count_line_tools.h"
#include "ui/counts/count_lines_model.h"
#include "ui/counts/count_lines_table.h"
#include "ui/counts/inventory_count_dialog.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

InventoryCountWidget::InventoryCountWidget(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    // Has to come before load_counts(), which already uses the chooser, the table and the details.
    init_ui();
    load_counts();
    // The lines show items, places and the stock they expect. The count's own edits are shown as
    // they are typed: a change of counts alone (this widget's) reloads nothing.
    new DataFollower(db.change_events(),
                     {tarvo::DataSubject::Stock, tarvo::DataSubject::Items, tarvo::DataSubject::Warehouses,
                      tarvo::DataSubject::Locations},
                     this, [this](const tarvo::DataChange&) { reload_keeping_count(); });
}

void InventoryCountWidget::reload_keeping_count()
{
    // Read before load_counts(), which hands the chooser a new list; afterwards the earlier choice
    // could no longer be asked for.
    const std::optional<qint64> chosen = chooser_->chosen();
    load_counts();
    if (chosen) {
        chooser_->choose(*chosen);
    }
}

InventoryCountWidget::~InventoryCountWidget() = default;

// ---------------------------------------------------------------------------------------------
// Layout

void InventoryCountWidget::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    chooser_ = new CountChooser(l10n_, this);
    layout->addWidget(chooser_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    lines_ = new CountLinesTable(l10n_, this);
    splitter->addWidget(lines_->view());
    details_ = new CountLineDetails(l10n_, this);
    splitter->addWidget(details_);
    splitter->setSizes({750, 250});
    layout->addWidget(lines_->tools());
    layout->addWidget(splitter, 1);
    actions_ = new CountActionBar(l10n_, this);
    layout->addWidget(actions_);
    closing_ = new CountClosingFlow(db_, l10n_, this);
    // Runs once all the parts exist, since it writes texts into each of them. No count is current
    // yet, so the totals stay empty.
    retranslate_ui();

    connect(chooser_, &CountChooser::chosen_changed, this, &InventoryCountWidget::load_count_lines);
    connect(chooser_, &CountChooser::new_count_requested, this, &InventoryCountWidget::create_new_count);
    connect(lines_, &CountLinesTable::shown_line_changed, this, &InventoryCountWidget::on_count_line_selected);
    connect(lines_, &CountLinesTable::counted_committed, this, &InventoryCountWidget::save_counted_qty_from_table);
    connect(lines_, &CountLinesTable::edit_requested, this, &InventoryCountWidget::edit_count_line);
    connect(lines_, &CountLinesTable::delete_requested, this, &InventoryCountWidget::delete_count_line);
    connect(lines_, &CountLinesTable::scanned, this, &InventoryCountWidget::scan_into_count);
    connect(actions_, &CountActionBar::add_line_clicked, this, &InventoryCountWidget::add_count_line);
    connect(actions_, &CountActionBar::calculate_clicked, this, &InventoryCountWidget::calculate_variances);
    connect(actions_, &CountActionBar::refresh_clicked, this, &InventoryCountWidget::refresh_all_system_qty);
    connect(actions_, &CountActionBar::close_clicked, this, &InventoryCountWidget::close_count);
    connect(actions_, &CountActionBar::correction_clicked, this, &InventoryCountWidget::create_correction);
    connect(actions_, &CountActionBar::unlock_clicked, this, &InventoryCountWidget::unlock_count);
    connect(actions_, &CountActionBar::delete_clicked, this, &InventoryCountWidget::delete_count);
    connect(actions_, &CountActionBar::export_clicked, this, &InventoryCountWidget::export_to_excel);
    // The closing flow reports what it changed instead of reloading by itself: changed lines
    // reload the table, changed counts reload the list as well, and a stock change is passed on to
    // this widget's listeners.
    connect(closing_, &CountClosingFlow::lines_changed, this, &InventoryCountWidget::load_count_lines);
    connect(closing_, &CountClosingFlow::counts_changed, this, &InventoryCountWidget::load_counts);
    connect(closing_, &CountClosingFlow::stock_changed, this, &InventoryCountWidget::stock_changed);
    apply_count_locking_ui();
}

void InventoryCountWidget::retranslate_ui()
{
    lines_->retranslate();
    // The totals are filled into a translated template, so they have to be built again in the new
    // language.
    lines_->show_totals(current_count_id_.has_value());
    chooser_->retranslate();
    details_->retranslate();
    actions_->retranslate();
    refresh_details_if_shown();
}

QComboBox* InventoryCountWidget::count_list() const
{
    return chooser_->count_list();
}

QLabel* InventoryCountWidget::status_label() const
{
    return chooser_->status_label();
}

QCheckBox* InventoryCountWidget::blind_check() const
{
    return chooser_->blind_check();
}

QTableView* InventoryCountWidget::lines_table() const
{
    return lines_->view();
}

CountLinesModel* InventoryCountWidget::lines_model() const
{
    return lines_->model();
}

CountLineTools* InventoryCountWidget::line_tools() const
{
    return lines_->tools();
}

QWidget* InventoryCountWidget::details_content() const
{
    return details_->content();
}

QLabel* InventoryCountWidget::details_placeholder() const
{
    return details_->placeholder();
}

QStringList InventoryCountWidget::details_texts() const
{
    return details_->texts();
}

// Apart from the chooser's button, names are looked up as object names among all descendants. An
// unknown name gives null.
QPushButton* InventoryCountWidget::button(const QString& name) const
{
    if (name == QLatin1String("new_count")) {
        return chooser_->new_count_button();
    }
    return findChild<QPushButton*>(name);
}

// A runner that has been set takes the place of exec(), so a dialog can be answered without its
// modal loop.
int InventoryCountWidget::run_dialog(QDialog& dialog)
{
    return dialog_runner_ ? dialog_runner_(dialog) : dialog.exec();
}

// Gives the current count's id if the action may go on, otherwise shows the refusal and gives
// nothing. A null `missing_key` refuses without a message, which suits actions started from a line
// already shown. A null `closed_key` lets closed counts through, as unlocking, deleting and
// exporting need.
std::optional<qint64> InventoryCountWidget::count_for_action(const char* missing_key, const char* closed_key)
{
    const char* refusal = nullptr;
    if (!current_count_id_) {
        refusal = missing_key;
    } else if (closed_key != nullptr && count_closed_) {
        refusal = closed_key;
    } else {
        return current_count_id_;
    }
    if (refusal != nullptr) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QLatin1String(refusal)));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The count list and the shown count

void InventoryCountWidget::load_counts()
{
    std::vector<tarvo::CountSummary> counts;
    try {
        counts = tarvo::load_counts(db_);
    } catch (const tarvo::DatabaseError& error) {
        // A failed read leaves `counts` empty, so the chooser loses its old entries and does not
        // offer a list that could not be confirmed.
        tarvo::console_line(QStringLiteral("Error loading inventory counts: ") + error.message());
    }
    chooser_->set_counts(counts);
    // Called directly so that the lines are read again even when the same count stays chosen.
    load_count_lines();
}

void InventoryCountWidget::create_new_count()
{
    InventoryCountDialog dialog(db_, l10n_, this);
    if (run_dialog(dialog) != QDialog::Accepted) {
        return;
    }
    // The new count is not in the chooser's list until this reload, so choosing it has to wait.
    load_counts();
    if (dialog.created_count()) {
        chooser_->choose(*dialog.created_count());
    }
}

void InventoryCountWidget::show_no_count()
{
    lines_->clear();
    chooser_->show_no_count();
    count_closed_ = false;
    current_count_id_.reset();
    // Reads the closed flag and the current id, so both must be reset by now.
    apply_count_locking_ui();
    lines_->show_totals(false);
    on_count_line_selected();
}

// Shows the chosen count from scratch: status and mode first, then the lines, then everything
// derived from them. It serves the first load, a change of choice and the reload after an edit, so
// it takes nothing over from the lines shown before.
void InventoryCountWidget::load_count_lines()
{
    const std::optional<qint64> chosen = chooser_->chosen();
    if (!chosen) {
        show_no_count();
        return;
    }
    const qint64 count_id = *chosen;
    // Set before anything is read, so the actions refer to the count the chooser shows even when a
    // read below fails.
    current_count_id_ = count_id;
    bool blind = false;
    count_closed_ = false;
    try {
        if (const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, count_id)) {
            const bool open = header->status == tarvo::COUNT_OPEN;
            chooser_->show_status(open);
            blind = header->mode_blind;
            count_closed_ = !open;
        }
    } catch (const tarvo::DatabaseError& error) {
        // The lines below still show; the status stays as it was.
        tarvo::console_line(QStringLiteral("Error reading count status: ") + error.message());
    }
    chooser_->show_mode(blind);
    // Comes before the new lines, so that an open box of a closed count is shut while the model
    // still holds the rows it belongs to.
    apply_count_locking_ui();

    try {
        lines_->set_lines(tarvo::load_count_lines(db_, count_id), blind, count_closed_);
    } catch (const tarvo::DatabaseError& error) {
        // Without this the lines of the count shown before would stay under the new count's name,
        // and their values could be sent off by the next action.
        lines_->clear();
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
    // Hiding goes by row number, so it must be worked out anew for the new lines. The totals and
    // the details read the model and the selection, so they also follow set_lines().
    lines_->apply_filter();
    lines_->show_totals(true);
    on_count_line_selected();
}

// Passes the closed flag on to the buttons and the table. It only reads the fields, so callers set
// them first.
void InventoryCountWidget::apply_count_locking_ui()
{
    actions_->show_state(count_closed_, current_count_id_.has_value());
    lines_->set_closed(count_closed_);
}

// ---------------------------------------------------------------------------------------------
// Lines

tarvo::LineVariance InventoryCountWidget::recalc_count_line(qint64 line_id, std::optional<double> counted_qty)
{
    return tarvo::recalc_count_line(db_, line_id, counted_qty);
}

void InventoryCountWidget::save_counted_qty_from_table(int row, qint64 line_id)
{
    // load_count_lines() sets the flag before it locks the table, so a commit set off by the
    // locking itself is dropped here too.
    if (count_closed_) {
        return;
    }
    CountLinesModel* model = lines_->model();
    try {
        // The value comes from the model, where the box has already put it. If the call throws,
        // the variance cells keep what they showed before.
        const tarvo::LineVariance result = recalc_count_line(line_id, model->box_value(row));
        model->set_variance_cells(row, result);
        refresh_details_if_shown();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_error_saving_qty"))
                             .arg(tarvo::refusal_text(error, tarvo::Right::TypeCounts, l10n_)));
    }
}

void InventoryCountWidget::add_count_line()
{
    const std::optional<qint64> count_id = count_for_action("count_select_count_first", "count_locked");
    if (!count_id) {
        return;
    }
    // No line id means a new line; edit_count_line() opens the same dialog with the id of an
    // existing one.
    CountLineDialog dialog(db_, l10n_, *count_id, std::nullopt, this);
    if (run_dialog(dialog) == QDialog::Accepted) {
        load_count_lines();
    }
}

void InventoryCountWidget::edit_count_line(qint64 line_id)
{
    const std::optional<qint64> count_id = count_for_action(nullptr, "count_locked");
    if (!count_id) {
        return;
    }
    try {
        // The line may have gone from the database since the table was loaded. Then no dialog
        // opens.
        if (!tarvo::get_count_line(db_, line_id)) {
            return;
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
        return;
    }
    CountLineDialog dialog(db_, l10n_, *count_id, line_id, this);
    if (run_dialog(dialog) == QDialog::Accepted) {
        load_count_lines();
    }
}

void InventoryCountWidget::delete_count_line(qint64 line_id)
{
    // Only the check matters here, since the line id alone names what is deleted.
    if (!count_for_action(nullptr, "count_locked")) {
        return;
    }
    if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), l10n_.get(QStringLiteral("confirm_delete")))) {
        return;
    }
    try {
        tarvo::delete_count_line(db_, line_id);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(": ")
                             + count_failure_text(error, tarvo::Right::ManageCounts, l10n_));
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("count_line_deleted")));
    load_count_lines();
}

void InventoryCountWidget::calculate_variances()
{
    if (!count_for_action(nullptr)) {
        return;
    }
    // Tested here and not through count_for_action() because a closed count gets an information
    // box instead of a warning.
    if (count_closed_) {
        prompts::information(this, l10n_.get(QStringLiteral("count_info_title")),
                             l10n_.get(QStringLiteral("count_closed_no_recalc")));
        return;
    }
    CountLinesModel* model = lines_->model();
    try {
        // The results are matched to the rows by position: with three lines, results[2] goes into
        // row 2. This needs one result per line passed in, in the same order, and no sorting in
        // between. An exception leaves before the loop, so the cells are either all rewritten or
        // all left alone.
        const std::vector<tarvo::LineVariance> results = tarvo::recalc_count_lines(db_, lines_->counted_lines());
        for (int row = 0; row < model->rowCount(); ++row) {
            model->set_variance_cells(row, results[static_cast<std::size_t>(row)]);
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_error_calculating"))
                             .arg(tarvo::refusal_text(error, tarvo::Right::TypeCounts, l10n_)));
        return;
    }
    refresh_details_if_shown();
    prompts::information(this, l10n_.get(QStringLiteral("success")),
                         l10n_.get(QStringLiteral("count_variances_calculated")));
}

void InventoryCountWidget::refresh_all_system_qty()
{
    const std::optional<qint64> count_id = count_for_action("count_select_count", "count_locked");
    if (!count_id) {
        return;
    }
    // The selected line, or every line when none is selected.
    const std::vector<qint64> line_ids = lines_->selected_line_ids();
    int changed = 0;
    try {
        // Stores the values in the boxes first, including one still being typed, because
        // load_count_lines() below replaces the table with what the database holds.
        tarvo::recalc_count_lines(db_, lines_->counted_lines());
        changed = tarvo::refresh_count_lines(db_, *count_id, line_ids);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_error_refreshing"))
                             .arg(count_failure_text(error, tarvo::Right::ManageCounts, l10n_)));
        return;
    }
    // Reloads before the message, so the table behind the box already shows the refreshed
    // quantities.
    load_count_lines();
    prompts::information(this, l10n_.get(QStringLiteral("info")),
                         changed == 0 ? l10n_.get(QStringLiteral("count_system_up_to_date"))
                                      : l10n_.get(QStringLiteral("count_system_refreshed")).arg(changed));
}

// Serves a moved selection, typing in a box and every reload alike, because it takes both the row
// and its values fresh from the table. Without a selection the row is -1.
void InventoryCountWidget::on_count_line_selected()
{
    details_->show_row(*lines_->model(), lines_->selected_row());
}

// Used after values or texts changed while the selection stayed, when a pane that shows no line
// has nothing to bring up to date.
void InventoryCountWidget::refresh_details_if_shown()
{
    if (details_->showing_line()) {
        on_count_line_selected();
    }
}

// ---------------------------------------------------------------------------------------------
// Correction, closing, unlocking, deleting, export

void InventoryCountWidget::create_correction()
{
    // Passes the values as the boxes show them, so typing not yet stored is part of the
    // correction. What changed comes back through the signals connected in init_ui().
    if (const std::optional<qint64> count_id = count_for_action("count_select_count", "count_locked_correction")) {
        closing_->correct(*count_id, lines_->counted_lines());
    }
}

void InventoryCountWidget::close_count()
{
    // Hands over the box values like create_correction(), but refuses a closed count with a
    // message of its own.
    if (const std::optional<qint64> count_id = count_for_action("count_select_count", "count_already_closed")) {
        closing_->close(*count_id, lines_->counted_lines());
    }
}

void InventoryCountWidget::unlock_count()
{
    // Passes no key for closed counts, since those are the ones this action is for.
    const std::optional<qint64> count_id = count_for_action("count_select_count");
    if (!count_id) {
        return;
    }
    try {
        // Asks the database instead of using the closed flag, which is only as fresh as the last
        // load. A count reopened elsewhere in the meantime is reported as open, and one that was
        // deleted as not found.
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *count_id);
        if (!header) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("count_not_found")));
            return;
        }
        if (header->status != tarvo::COUNT_CLOSED) {
            prompts::information(this, l10n_.get(QStringLiteral("count_info_title")),
                                 l10n_.get(QStringLiteral("count_already_open")));
            return;
        }
        if (!prompts::question(this, l10n_.get(QStringLiteral("unlock_count")),
                               l10n_.get(QStringLiteral("count_unlock_question")))) {
            return;
        }
        tarvo::reopen_count(db_, header->id);
        prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("count_unlocked")));
        // Reads the list and the header again, which is what clears the closed flag and unlocks
        // the table.
        load_counts();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_unlocking"))
                              .arg(tarvo::refusal_text(error, tarvo::Right::ManageCounts, l10n_)));
    }
}

void InventoryCountWidget::delete_count()
{
    const std::optional<qint64> count_id = count_for_action("count_select_for_delete");
    if (!count_id) {
        return;
    }
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, *count_id);
        if (!header) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("count_not_found")));
            return;
        }
        // Names the document and its status as just read, so the user confirms the count as it
        // stands in the database. Open and closed counts can both be deleted.
        QString question =
            l10n_.get(QStringLiteral("confirm_delete")) + QStringLiteral(":\n\n")
            + l10n_.get(QStringLiteral("document_no")) + QStringLiteral(": ") + header->doc_no + QLatin1Char('\n')
            + l10n_.get(QStringLiteral("status")) + QStringLiteral(": ")
            + l10n_.get(header->status == tarvo::COUNT_OPEN ? QStringLiteral("open") : QStringLiteral("closed"))
            + QStringLiteral("\n\n") + l10n_.get(QStringLiteral("count_will_delete")) + QStringLiteral("\n• ")
            + l10n_.get(QStringLiteral("inventory_count")) + QStringLiteral("\n• ")
            + l10n_.get(QStringLiteral("count_all_lines"));
        QStringList documents;
        // Collects the numbers of the documents that corrected stock for this count. Without any,
        // the question leaves out both the list and the note on reversal.
        for (const tarvo::CountDocument& document : tarvo::count_correction_documents(db_, header->id)) {
            documents << document.doc_no;
        }
        if (!documents.isEmpty()) {
            // Deleting the count takes its corrections back: the user must know the stock moves.
            question += QStringLiteral("\n• ")
                        + l10n_.get(QStringLiteral("count_correction_docs")).arg(documents.join(QStringLiteral(", ")))
                        + QStringLiteral("\n\n") + l10n_.get(QStringLiteral("count_corrections_reversed"));
        }
        question += QStringLiteral("\n\n") + l10n_.get(QStringLiteral("reset_irreversible"));
        if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), question, false)) {
            return;
        }
        tarvo::delete_count(db_, header->id);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("count_deleted")).arg(header->doc_no));
        // The id no longer exists, so it is dropped before load_counts() sets the current count
        // anew from the chooser.
        current_count_id_.reset();
        load_counts();
        // Sent after each successful deletion, whether or not the count had corrections to take
        // back.
        emit stock_changed();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(": ")
                              + count_failure_text(error, tarvo::Right::ManageCounts, l10n_));
    }
}

// A closed count may be exported as well, so only the key for a missing count is given. The
// table's model goes along with the id.
void InventoryCountWidget::export_to_excel()
{
    if (const std::optional<qint64> count_id = count_for_action("count_select_for_export")) {
        export_count_to_excel(db_, l10n_, *count_id, *lines_->model(), this);
    }
}
