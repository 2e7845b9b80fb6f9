/*
 * Turns Qt's binary layout state into Base64 text settings and back. Both directions build the key
 * from the widget's object name, so renaming a widget orphans its stored layout and two widgets
 * with one name share an entry. A database error ends the pass at that point, and widgets already
 * handled keep what was saved or applied.
 */
#include "ui/widgets/view_state.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/db/settings.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QWidget>

namespace view_state {

QString window_key()
{
    return QStringLiteral("ui_window_geometry");
}

QString splitter_key(const QString& object_name)
{
    return QStringLiteral("ui_splitter_") + object_name;
}

QString columns_key(const QString& object_name)
{
    return QStringLiteral("ui_columns_") + object_name;
}

namespace {

void store(tarvo::Database& db, const QString& key, const QByteArray& value)
{
    // Base64 is plain ASCII, so the binary state survives the trip through a QString, and Latin-1
    // is enough to read it back.
    tarvo::set_setting(db, key, QString::fromLatin1(value.toBase64()));
}

QByteArray stored(tarvo::Database& db, const QString& key)
{
    const std::optional<QString> value = tarvo::get_setting(db, key);
    // A missing key gives an empty array, which restore() treats as nothing saved.
    return value ? QByteArray::fromBase64(value->toLatin1()) : QByteArray();
}

}  // namespace

void save(tarvo::Database& db, QWidget* window)
{
    try {
        const tarvo::BookkeepingWrites bookkeeping(db);
        store(db, window_key(), window->saveGeometry());
        // The search covers nested children too. Unnamed widgets are skipped because they would
        // all share the bare prefix as their key.
        for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
            if (!splitter->objectName().isEmpty()) {
                store(db, splitter_key(splitter->objectName()), splitter->saveState());
            }
        }
        for (QTableView* table : window->findChildren<QTableView*>()) {
            if (!table->objectName().isEmpty()) {
                store(db, columns_key(table->objectName()), table->horizontalHeader()->saveState());
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error saving window layout: ") + error.message());
    }
}

bool restore(tarvo::Database& db, QWidget* window)
{
    bool restored = false;
    try {
        const QByteArray geometry = stored(db, window_key());
        // Set before the splitters and tables are read, so a database error further down still
        // returns true for a window already placed.
        restored = !geometry.isEmpty() && window->restoreGeometry(geometry);
        for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
            if (!splitter->objectName().isEmpty()) {
                const QByteArray state = stored(db, splitter_key(splitter->objectName()));
                if (!state.isEmpty()) {
                    splitter->restoreState(state);
                }
            }
        }
        for (QTableView* table : window->findChildren<QTableView*>()) {
            if (!table->objectName().isEmpty()) {
                const QByteArray state = stored(db, columns_key(table->objectName()));
                if (!state.isEmpty() && table->horizontalHeader()->restoreState(state)) {
                    // The view then keeps these widths instead of fitting its own.
                    table->setProperty("restored", true);
                }
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error restoring window layout: ") + error.message());
    }
    return restored;
}

}  // namespace view_state
