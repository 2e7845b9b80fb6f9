/*
 * Runs the form that adds a line to a count or edits an existing one. The item, location and lot
 * together name a place in the count, and a change to any of them looks up the book quantity for
 * that place again and, for a new line, whether the count already has it. The lists are filled
 * first, then the signals are connected, then a stored line is loaded over the defaults. Saving
 * hands the fields to save_count_line, and its outcome decides whether the dialog closes as
 * accepted or stays open with a message.
 */
#include "ui/counts/count_line_dialog.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/base/formatting.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/pick_lists.h"
#include "core/base/rights.h"
#include "ui/counts/count_failure_text.h"
#include "ui/widgets/form_enter.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Reads the id kept as the entry's data. An empty combo and the "without location" entry both
// carry an invalid QVariant, so both give nullopt.
std::optional<qint64> chosen_id(const QComboBox* combo)
{
    const QVariant data = combo->currentData();
    return data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
}

}  // namespace

// An empty line_id means a new line, a set one an edit; this picks the texts here and the branches
// in the other methods. The database and the localization are held by reference, so both must
// outlive the dialog.
CountLineDialog::CountLineDialog(tarvo::Database& db, const tarvo::Localization& l10n, qint64 count_id,
                                 std::optional<qint64> line_id, QWidget* parent)
    : QDialog(parent), db_(db), count_id_(count_id), line_id_(line_id), l10n_(l10n)
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    setWindowTitle(line_id_ ? text("count_edit_line") : text("add_line"));
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    item_combo_ = new QComboBox(this);
    form->addRow(text("item") + QLatin1Char(':'), item_combo_);
    location_combo_ = new QComboBox(this);
    form->addRow(text("location") + QLatin1Char(':'), location_combo_);
    lot_edit_ = new QLineEdit(this);
    lot_edit_->setPlaceholderText(text("count_lot_optional"));
    form->addRow(text("count_lot") + QLatin1Char(':'), lot_edit_);
    system_qty_label_ = new QLabel(QStringLiteral("0.00"), this);
    form->addRow(text("system_qty") + QLatin1Char(':'), system_qty_label_);
    // The limits, 0 to 999999, match those of the editor in the lines table, so a quantity typed
    // in one fits the other.
    counted_spin_ = new DecimalSpinBox(0, 999999, this);
    counted_spin_->setSingleStep(1);
    form->addRow(text("counted_qty") + QLatin1Char(':'), counted_spin_);
    layout->addLayout(form);
    merge_note_ = new QLabel(text("count_merge_note"), this);
    merge_note_->setObjectName(QStringLiteral("merge_note"));
    merge_note_->setWordWrap(true);
    merge_note_->setStyleSheet(QStringLiteral("color: #e67e22;"));
    // Hidden until update_system_qty finds that the place is already in the count.
    merge_note_->hide();
    layout->addWidget(merge_note_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_button_ = new QPushButton(line_id_ ? text("save") : text("count_add"), this);
    auto* cancel = new QPushButton(text("cancel"), this);
    buttons->addWidget(save_button_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, &CountLineDialog::add_line);
    make_main_button(this, save_button_);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Both lists are filled before the signals below are connected, because the first entry added
    // to an empty combo changes its current index and would start a lookup on a half-built form.
    load_items();
    load_locations();
    connect(item_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CountLineDialog::update_system_qty);
    connect(location_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CountLineDialog::update_system_qty);
    connect(lot_edit_, &QLineEdit::textChanged, this, &CountLineDialog::update_system_qty);
    // Needs the filled item list, since the stored item is selected by searching the combo for its
    // id.
    if (line_id_) {
        load_line();
    }
    // A new line has had no signal yet, so its first quantity and merge note come from this call.
    update_system_qty();
}

void CountLineDialog::load_items()
{
    item_combo_->clear();
    try {
        for (const tarvo::ItemPick& item : tarvo::list_item_picks(db_)) {
            // The text is built as "code - name"; add_line cuts the code back out at the " - ", so
            // the two must change together.
            item_combo_->addItem(item.code + QStringLiteral(" - ") + item.name, item.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // Drops the entries added before the failure. With no item left to choose, add_line stops
        // at its item check instead of saving from a partial list.
        item_combo_->clear();
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

// Offers the locations of the warehouse named in the count's header. If the count is not found,
// the combo stays as it was. A database error goes to the console rather than to a message box.
void CountLineDialog::load_locations()
{
    try {
        const std::optional<tarvo::CountHeader> count = tarvo::get_count(db_, count_id_);
        if (!count) {
            return;
        }
        // Clearing and refilling moves the current index. When load_line calls this, the signals
        // are already connected, and without the blocker the refill would run lookups for passing
        // selections.
        const QSignalBlocker blocker(location_combo_);
        location_combo_->clear();
        // Comes first and so becomes the default; its invalid data is what chosen_id turns into
        // "no location".
        location_combo_->addItem(l10n_.get(QStringLiteral("without_location")), QVariant());
        for (const tarvo::LocationRecord& location : tarvo::list_warehouse_locations(db_, count->wh_id)) {
            location_combo_->addItem(
                tarvo::count_location_text(location.code, location.zone, location.row, location.level, location.bin),
                *location.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading locations: ") + error.message());
    }
}

// Works out the quantity label and the merge note from the current fields. With no item chosen, or
// no count found, the label shows a zero quantity and the note is hidden.
void CountLineDialog::update_system_qty()
{
    const std::optional<qint64> item_id = chosen_id(item_combo_);
    double quantity = 0;
    bool blind = false;
    bool in_count = false;
    try {
        const std::optional<tarvo::CountHeader> count = item_id ? tarvo::get_count(db_, count_id_) : std::nullopt;
        if (count) {
            const QString lot = lot_edit_->text().trimmed();
            // The quantity the line would be compared with: the count's own corrections aside.
            quantity = tarvo::count_system_quantity(db_, count_id_, *item_id, chosen_id(location_combo_), lot);
            // The figure is masked only while the blind count is open; in any other status it is
            // shown.
            blind = count->mode_blind && count->status == tarvo::COUNT_OPEN;
            // Asked only for a new line, as an edited line already holds a place of its own.
            in_count = !line_id_
                       && tarvo::count_line_at(db_, count_id_, *item_id, chosen_id(location_combo_), lot).has_value();
        }
    } catch (const tarvo::DatabaseError& error) {
        // Unknown is not zero: the label stays empty while the status bar says why.
        status_note::show_load_failure(this, l10n_, error);
        system_qty_label_->clear();
        merge_note_->setVisible(false);
        return;
    }
    system_qty_label_->setText(blind ? QStringLiteral("***") : tarvo::format_quantity(quantity));
    merge_note_->setVisible(in_count);
}

void CountLineDialog::load_line()
{
    if (!line_id_) {
        return;
    }
    try {
        const std::optional<tarvo::CountLineRecord> line = tarvo::get_count_line(db_, *line_id_);
        if (!line) {
            return;
        }
        const int item_index = item_combo_->findData(line->item_id);
        if (item_index >= 0) {
            item_combo_->setCurrentIndex(item_index);
        }
        // Refills the combo without signals and leaves it on "without location", which is the
        // right choice for a line that has no loc_id.
        load_locations();
        if (line->loc_id) {
            const int loc_index = location_combo_->findData(*line->loc_id);
            if (loc_index >= 0) {
                location_combo_->setCurrentIndex(loc_index);
            }
        }
        counted_spin_->setValue(line->counted_qty.value_or(0.0));
        if (!tarvo::is_sql_null(line->lot) && !line->lot.toString().isEmpty()) {
            lot_edit_->setText(line->lot.toString());
        }
        // The refill of the locations sent no signal, so the label is worked out once more from
        // the final fields.
        update_system_qty();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

// Closes the dialog only when the line was saved or merged. A missing item, a database error, a
// missing count or a taken place returns early and keeps what was typed.
void CountLineDialog::add_line()
{
    const std::optional<qint64> item_id = chosen_id(item_combo_);
    if (!item_id) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("count_select_item_first")));
        return;
    }
    const double counted = counted_spin_->value();
    tarvo::CountLineSave saved;
    try {
        // The lot is trimmed just as in update_system_qty, so the place saved is the one whose
        // quantity was on show.
        saved = tarvo::save_count_line(
            db_, {count_id_, line_id_, *item_id, chosen_id(location_combo_), lot_edit_->text().trimmed(), counted});
    } catch (const tarvo::DatabaseError& error) {
        // A counter types the quantities of listed places and of places the count lacked.
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error")) + QStringLiteral(": ")
                              + count_failure_text(error, tarvo::Right::TypeCounts, l10n_));
        return;
    }
    switch (saved.outcome) {
    case tarvo::CountLineSave::Outcome::CountMissing:
        return;  // the count is gone; nothing to store it in
    case tarvo::CountLineSave::Outcome::PlaceTaken:
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_place_taken"))
                             .arg(item_combo_->currentText().section(QStringLiteral(" - "), 0, 0)));
        return;
    case tarvo::CountLineSave::Outcome::Merged:
        status_note::show(this, l10n_.get(QStringLiteral("count_merged")));
        break;
    case tarvo::CountLineSave::Outcome::Saved:
        status_note::show(
            this, l10n_.get(line_id_ ? QStringLiteral("count_line_updated") : QStringLiteral("count_line_added")));
        break;
    }
    accept();
}
