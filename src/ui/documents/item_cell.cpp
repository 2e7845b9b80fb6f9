/*
 * An editable combo box that resolves typed text, a scanned code or a completion to one of the
 * entries offered to a form line. set_choices fills the list and keeps the search text and lot of
 * each entry in item roles. Text is resolved on Enter through on_return, or on leaving the field
 * through settle; both fall back on take_text, which tries the database first, then a unique
 * partial match, and otherwise refuses. The current index is the choice, while the edit text may
 * differ from it during typing.
 */
#include "ui/documents/item_cell.h"

#include "core/base/console.h"
#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "ui/widgets/status_note.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QKeyEvent>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTimer>

namespace {

// Matches on the search text (code, name, lot and barcode) but writes the entry as shown.
class ShownTextCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    // The base class would return the completion role's data, here the search text, and so write
    // the barcode into the field.
    QString pathFromIndex(const QModelIndex& index) const override { return index.data(Qt::DisplayRole).toString(); }
};

}  // namespace

ItemCell::ItemCell(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent)
    : QComboBox(parent), db_(db), l10n_(l10n)
{
    setEditable(true);
    // Otherwise Enter would add the typed text as a new entry that has no item id behind it.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    // The completer shares the combo's own model, so a refill in set_choices reaches it without
    // further work.
    auto* completer = new ShownTextCompleter(model(), this);
    completer->setCompletionRole(SEARCH_ROLE);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    // Seen before the completer's own handling, which would keep Tab for itself.
    completer->popup()->installEventFilter(this);
    setCurrentIndex(-1);
    lineEdit()->setPlaceholderText(l10n_.get(QStringLiteral("kb_item_placeholder")));
    connect(lineEdit(), &QLineEdit::returnPressed, this, &ItemCell::on_return);
    // Left by a click elsewhere: what stays shown is what is chosen.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Enter also finishes editing, right after returnPressed, so return_pending_ keeps the
        // text from being resolved twice. Text that already matches the chosen entry needs no
        // work.
        if (!return_pending_ && !hasFocus() && (currentIndex() < 0 || currentText() != itemText(currentIndex()))) {
            settle();
        }
    });
    // Enter (or a click) on an offered entry reaches the completer, not the field.
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this, [this] {
        // Waits for the next turn of the event loop, when the combo box has handled the same
        // activation and set its index.
        QTimer::singleShot(0, this, [this] {
            if (currentIndex() >= 0) {
                setEditText(itemText(currentIndex()));
                emit taken();
            }
        });
    });
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ItemCell::choice_changed);
}

// Replaces the entries but tries to keep the chosen item and lot. Signals are blocked meanwhile,
// so listeners do not see the passing states of the refill.
void ItemCell::set_choices(const std::vector<ItemChoice>& choices)
{
    const std::optional<qint64> chosen = item_id();
    const QString chosen_lot = lot();
    if (has_open_completion()) {
        completer()->popup()->hide();
    }
    const bool blocked = blockSignals(true);
    clear();
    const QString available = l10n_.get(QStringLiteral("doc_available"));
    for (const ItemChoice& choice : choices) {
        QString text = choice.code + QStringLiteral(" - ") + choice.name;
        if (!choice.lot.isEmpty()) {
            text += QStringLiteral(" · ") + l10n_.get(QStringLiteral("doc_lot")) + QLatin1Char(' ') + choice.lot;
        }
        if (choice.available) {
            text += QStringLiteral(" (") + available + QStringLiteral(": ") + tarvo::format_quantity(*choice.available)
                    + QLatin1Char(')');
        }
        addItem(text, choice.item_id);
        const int row = count() - 1;
        // For code A1, name Bolt and barcode 123, without lot or availability, the field shows "A1
        // - Bolt" and the search text is "A1 - Bolt 123".
        setItemData(row, text + QLatin1Char(' ') + choice.barcode, SEARCH_ROLE);
        setItemData(row, choice.lot, LOT_ROLE);
        // Besides being the tooltip, this is what item_text() returns: code and name without lot
        // or availability.
        setItemData(row, choice.code + QStringLiteral(" - ") + choice.name, Qt::ToolTipRole);
    }
    // Adding the first entry to an empty combo box selects it, which would choose an item nobody
    // picked.
    setCurrentIndex(-1);
    blockSignals(blocked);
    // A choice found again announces itself through the index change in choose(). One that is gone
    // was cleared while signals were blocked, so it is announced here.
    if (chosen && !choose(*chosen, chosen_lot)) {
        emit choice_changed();
    }
}

QString ItemCell::item_text() const
{
    return currentIndex() < 0 ? QString() : itemData(currentIndex(), Qt::ToolTipRole).toString();
}

std::optional<qint64> ItemCell::item_id() const
{
    if (currentIndex() < 0) {
        return std::nullopt;
    }
    return itemData(currentIndex()).toLongLong();
}

QString ItemCell::lot() const
{
    return currentIndex() < 0 ? QString() : itemData(currentIndex(), LOT_ROLE).toString();
}

// An entry with the same lot wins; failing that, the item's first entry is taken. With lots L1 and
// L2 in rows 0 and 1, asking for L2 gives row 1 and asking for L9 gives row 0. An item that is not
// listed returns false and leaves the cell as it was.
bool ItemCell::choose(qint64 item_id, const QString& lot)
{
    int found = -1;
    for (int row = 0; row < count(); ++row) {
        if (itemData(row).toLongLong() != item_id) {
            continue;
        }
        if (itemData(row, LOT_ROLE).toString() == lot.trimmed()) {
            found = row;
            break;
        }
        if (found < 0) {
            found = row;
        }
    }
    if (found < 0) {
        return false;
    }
    setCurrentIndex(found);
    setEditText(itemText(found));
    // Refilled lists may have offered completions again; the choice is made.
    if (has_open_completion()) {
        completer()->popup()->hide();
    }
    return true;
}

bool ItemCell::has_open_completion() const
{
    return completer() != nullptr && completer()->popup() != nullptr && completer()->popup()->isVisible();
}

void ItemCell::on_return()
{
    // The completer finishes its own choice after this signal; look once it has.
    const QString typed = currentText();
    index_at_return_ = currentIndex();
    return_pending_ = true;
    QTimer::singleShot(0, this, [this, typed] {
        return_pending_ = false;
        // The choice counts as made if the index moved since Enter or the text equals the current
        // entry. If entry 2 was chosen and a barcode is typed over it, the index is still 2 but
        // the text differs, so the typed text is looked up.
        if (currentIndex() >= 0 && (currentIndex() != index_at_return_ || currentText() == itemText(currentIndex()))) {
            emit taken();
            return;
        }
        if (take_text(typed)) {
            emit taken();
        }
    });
}

// Returns whether the cell ends up with the typed text resolved to a choice. Blank text drops the
// choice and returns false.
bool ItemCell::settle()
{
    const QString typed = currentText();
    if (currentIndex() >= 0 && typed == itemText(currentIndex())) {
        return true;
    }
    if (typed.trimmed().isEmpty()) {
        setCurrentIndex(-1);
        return false;
    }
    return take_text(typed);
}

// A database match is final: if it cannot be taken, the partial search below is not tried. Blank
// text returns false without a beep or a note.
bool ItemCell::take_text(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return false;
    }
    std::optional<tarvo::ScanMatch> match;
    try {
        match = tarvo::resolve_scan(db_, text);
    } catch (const tarvo::DatabaseError& error) {
        // The cell's own entries still match what was typed, as below.
        tarvo::console_line(QStringLiteral("Error looking up a scanned code: ") + error.message());
        match.reset();
    }
    if (match) {
        // A handler also takes over telling the user why a match was turned down; the beep and
        // note below are only for cells without one.
        const bool taken = scan_handler_ ? scan_handler_(this, *match) : choose(match->item_id, match->lot);
        if (!taken) {
            if (!scan_handler_) {
                QApplication::beep();
                status_note::show(this, l10n_.get(QStringLiteral("kb_not_offered")).arg(text));
            }
            // The cell keeps its entry.
            setEditText(currentIndex() < 0 ? QString() : itemText(currentIndex()));
        }
        return taken;
    }
    // Part of a code or name that only one entry holds.
    int only = -1;
    for (int row = 0; row < count(); ++row) {
        if (itemData(row, SEARCH_ROLE).toString().contains(text, Qt::CaseInsensitive)) {
            if (only >= 0) {
                only = -2;
                break;
            }
            only = row;
        }
    }
    if (only >= 0) {
        setCurrentIndex(only);
        setEditText(itemText(only));
        return true;
    }
    refuse(text);
    return false;
}

bool ItemCell::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && completer() != nullptr && watched == completer()->popup()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            QAbstractItemView* popup = completer()->popup();
            const QModelIndex highlighted = popup->currentIndex();
            popup->hide();
            if (highlighted.isValid()) {
                if (auto* proxy = qobject_cast<QAbstractProxyModel*>(completer()->completionModel())) {
                    // The popup lists only the matches, so its row 0 may be row 7 of the combo
                    // box; the index has to be mapped back first.
                    const int row = proxy->mapToSource(highlighted).row();
                    if (row >= 0) {
                        setCurrentIndex(row);
                        setEditText(itemText(row));
                    }
                }
            }
            // Sent even when nothing was highlighted; true means backwards. The key stops here, so
            // moving the focus is up to whoever receives the signal.
            emit tabbed(key->key() == Qt::Key_Backtab);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void ItemCell::refuse(const QString& typed)
{
    QApplication::beep();
    try {
        // An item this line cannot take (not held at the place) is not an unknown code.
        const bool known = tarvo::any_item_matches(db_, typed);
        status_note::show(
            this, l10n_.get(known ? QStringLiteral("kb_not_offered") : QStringLiteral("kb_unknown_code")).arg(typed));
    } catch (const tarvo::DatabaseError& error) {
        // Whether the code is known could not be read: said instead of a guess.
        status_note::show_load_failure(this, l10n_, error);
    }
    setEditText(currentIndex() < 0 ? QString() : itemText(currentIndex()));
    // Selected so that the next scan or typing replaces the text instead of adding to it.
    lineEdit()->selectAll();
}
