/*
 * Carries out the whole-table operations behind the window's delete, reset and sample data
 * commands. The two deletions ask first and stop at the first refusal, while the sample data is
 * loaded without a question. Change events are held only while the core function runs, in a scope
 * that closes before any message box opens. Failures end here as a prompt over the owner widget,
 * worded for the Administer right, except for records in use, which have a text of their own.
 */
#include "ui/shell/bulk_changes.h"

#include "core/base/error.h"
#include "core/base/rights.h"
#include "core/base/localization.h"
#include "core/db/bulk_delete.h"
#include "core/db/data_changes.h"
#include "core/db/database.h"
#include "core/db/record_usage.h"
#include "core/demo/demo_data.h"
#include "ui/widgets/prompts.h"

#include <QStringList>
#include <QWidget>

namespace {

// The texts of emptying a master table: the question and the note when done.
struct DeleteAllTexts {
    // Matched against the name the caller passes.
    const char* table;
    // Localization keys rather than texts: they are looked up when a prompt opens, so it follows
    // the current language.
    const char* question_key;
    const char* done_key;
};
// Doubles as the list of tables that may be emptied one at a time: delete_all_data refuses a name
// without a row here, so a new table needs its row and both keys.
const DeleteAllTexts DELETE_ALL_TEXTS[] = {
    {"items", "shell_delete_all_items_question", "shell_all_items_deleted"},
    {"warehouses", "shell_delete_all_warehouses_question", "shell_all_warehouses_deleted"},
    {"locations", "shell_delete_all_locations_question", "shell_all_locations_deleted"},
};

// Returns a pointer into the static array, so it stays valid and nobody frees it. "items" gives
// the first row, "documents" gives nullptr.
const DeleteAllTexts* delete_all_texts(const QString& table)
{
    for (const DeleteAllTexts& texts : DELETE_ALL_TEXTS) {
        if (table == QLatin1String(texts.table)) {
            return &texts;
        }
    }
    return nullptr;
}

}  // namespace

BulkChanges::BulkChanges(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* owner)
    : QObject(owner), db_(db), l10n_(l10n), owner_(owner)
{
}

void BulkChanges::delete_all_data(const QString& table)
{
    const DeleteAllTexts* texts = delete_all_texts(table);
    if (texts == nullptr) {
        return;
    }
    if (!prompts::question(owner_, l10n_.get(QStringLiteral("shell_confirm_delete_title")),
                           l10n_.get(QLatin1String(texts->question_key)), false)) {
        return;
    }
    try {
        {
            // The inner block ends the hold before the success note, so the views need not wait
            // behind an open message box to reload.
            const tarvo::HeldChanges held(db_.change_events());
            tarvo::delete_all_rows(db_, table);
        }
        prompts::information(owner_, l10n_.get(QStringLiteral("success")), l10n_.get(QLatin1String(texts->done_key)));
    } catch (const tarvo::RecordInUseError& refusal) {
        // A refusal over records still in use comes before the general handler, because its text
        // is built from the kind and usage the exception carries.
        prompts::warning(owner_, l10n_.get(QStringLiteral("md_delete_refused")),
                         tarvo::record_in_use_text(l10n_, refusal.kind(), true, refusal.usage()));
    } catch (const tarvo::Error& error) {
        prompts::critical(owner_, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error_deleting")) + QStringLiteral(":\n")
                              + tarvo::refusal_text(error, tarvo::Right::Administer, l10n_));
    }
}

void BulkChanges::reset_all_data()
{
    const QString title = QStringLiteral("⚠️ ") + l10n_.get(QStringLiteral("confirm"));
    const QString first =
        QStringList{l10n_.get(QStringLiteral("confirm_reset")), l10n_.get(QStringLiteral("reset_warning")),
                    l10n_.get(QStringLiteral("reset_note")), l10n_.get(QStringLiteral("reset_irreversible")),
                    l10n_.get(QStringLiteral("reset_backup_note"))}
            .join(QStringLiteral("\n\n"));
    if (!prompts::question(owner_, title, first, false)) {
        return;
    }
    // The second question repeats only the request and the irreversible warning, the first and
    // fourth paragraphs of the first one.
    const QString second = l10n_.get(QStringLiteral("confirm_reset")) + QStringLiteral("\n\n")
                           + l10n_.get(QStringLiteral("reset_irreversible"));
    if (!prompts::question(owner_, title, second, false)) {
        return;
    }
    try {
        {
            const tarvo::HeldChanges held(db_.change_events());
            tarvo::reset_all_rows(db_);
        }
        prompts::information(owner_, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("shell_reset_done")));
    } catch (const tarvo::Error& error) {
        prompts::critical(owner_, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("shell_error_deleting_data"))
                              .arg(tarvo::refusal_text(error, tarvo::Right::Administer, l10n_)));
    }
}

bool BulkChanges::load_demo_data()
{
    try {
        // Declared inside the try block, so on an exception the hold is gone before the handler
        // opens its message box.
        const tarvo::HeldChanges held(db_.change_events());
        tarvo::load_demo_data(db_);
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(owner_, l10n_.get(QStringLiteral("error")),
                          tarvo::refusal_text(error, tarvo::Right::Administer, l10n_));
        return false;
    }
    return true;
}
