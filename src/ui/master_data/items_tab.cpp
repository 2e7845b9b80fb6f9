#include "ui/master_data/items_tab.h"

#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/master_data.h"
#include "ui/master_data/item_dialog.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/record_list_model.h"

#include <QCursor>
#include <QMenu>
#include <QTableView>

namespace {

QStringList item_headers(const tarvo::Localization& l10n)
{
    return {l10n.get(QStringLiteral("code")), l10n.get(QStringLiteral("name")),   l10n.get(QStringLiteral("type")),
            l10n.get(QStringLiteral("unit")), l10n.get(QStringLiteral("pallet")), l10n.get(QStringLiteral("bulk")),
            QStringLiteral("Barcode"),        l10n.get(QStringLiteral("actions"))};
}

QString yes_no(bool flag)
{
    return flag ? QStringLiteral("Da") : QStringLiteral("Ne");
}

}  // namespace

ItemsTab::ItemsTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : MasterDataTab(db, l10n, QStringLiteral("Artikli"),
                    {QStringLiteral("Šifra"), QStringLiteral("Naziv"), QStringLiteral("Tip"), QStringLiteral("JM"),
                     QStringLiteral("Paletna"), QStringLiteral("Rasuta"), QStringLiteral("Barcode"),
                     QStringLiteral("Akcije")},
                    parent)
{
    add_header_button(QStringLiteral("Novi artikal"), [this] { add_new_item(); });
    add_table_buttons(QStringLiteral("items"), QStringLiteral("Obriši sve artikle"), [this] { load_items(); });
    add_header_button(QStringLiteral("🔄 Osveži podatke"), [this] { load_items(); });
    set_delete_action([this](qint64 id) { delete_item(id); });
    set_row_buttons({{QStringLiteral("Akcije"), QString(), false}}, 0,
                    [this](qint64 id, int) { show_item_actions(id); });
    connect(table(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            edit_item(model()->id_at(index.row()));
        }
    });
    load_items();
}

void ItemsTab::load_items()
{
    try {
        std::vector<RecordListModel::Record> records;
        for (const tarvo::ItemRecord& item : tarvo::list_items(db_)) {
            records.push_back({*item.id,
                               {item.code, item.name, l10n_.get_item_type(item.type), item.uom, yes_no(item.pallet),
                                yes_no(item.bulk), item.barcode}});
        }
        show_records(std::move(records));
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, QStringLiteral("Greška"),
                         QStringLiteral("Greška pri učitavanju artikala: ") + error.message());
    }
}

void ItemsTab::add_new_item()
{
    ItemDialog dialog(window(), db_, std::nullopt, &l10n_);
    if (run_dialog(dialog) == QDialog::Accepted) {
        load_items();
        emit stock_changed();
    }
}

void ItemsTab::edit_item(qint64 item_id)
{
    ItemDialog dialog(window(), db_, item_id, &l10n_);
    if (run_dialog(dialog) == QDialog::Accepted) {
        load_items();
        emit stock_changed();
    }
}

void ItemsTab::delete_item(qint64 item_id)
{
    // The question names the item and defaults to No: Enter must not delete.
    std::optional<tarvo::ItemRecord> item;
    try {
        item = tarvo::load_item(db_, item_id);
    } catch (const tarvo::DatabaseError&) {
        // The question then asks without the name; the deletion reports any failure.
    }
    if (!prompts::question(this, QStringLiteral("Potvrda brisanja"),
                           QStringLiteral("Da li ste sigurni da želite da obrišete ovaj artikal?"), false,
                           item ? item->code + QStringLiteral(" - ") + item->name : QString())) {
        return;
    }
    try {
        tarvo::delete_item(db_, item_id);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, QStringLiteral("Greška"), QStringLiteral("Greška pri brisanju: ") + error.message());
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")),
                         l10n_.get(QStringLiteral("item")) + QStringLiteral(" je ")
                             + l10n_.get(QStringLiteral("deleted_successfully")) + QLatin1Char('!'));
    load_items();
    emit stock_changed();
}

void ItemsTab::show_item_actions(qint64 item_id)
{
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("Uredi"));
    QAction* remove = menu.addAction(QStringLiteral("Obriši"));
    QAction* chosen = menu_runner_ ? menu_runner_(menu) : menu.exec(QCursor::pos());
    if (chosen == edit) {
        edit_item(item_id);
    } else if (chosen == remove) {
        delete_item(item_id);
    }
}

void ItemsTab::retranslate_ui()
{
    model()->set_headers(item_headers(l10n_));
}
