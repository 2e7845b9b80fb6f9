// In every language but Serbian, no caption, header, button, tooltip, placeholder, window title
// or message that the window and its forms show is left in Serbian (or English, in the other
// languages) or shows a raw text key.

#include "core/base/localization.h"
#include "core/base/translations.h"
#include "core/exchange/excel_import_export.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "core/audit/change_log.h"
#include "core/db/database.h"
#include "core/history/stock_card.h"
#include "ui/documents/documents_view.h"
#include "ui/history/change_log_dialog.h"
#include "ui/history/change_log_model.h"
#include "ui/history/stock_card_dialog.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/shell/main_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Judges the texts shown in one language.
class TextChecker {
public:
    explicit TextChecker(const QString& language) : language_(language)
    {
        // Serbian texts that this language says otherwise: seeing one means a text was missed.
        const auto& languages = tarvo::TRANSLATIONS();
        // English ones too, where the language is not English: a name or title taken from a
        // fixed English list instead of the table.
        const tarvo::TextTable& serbian = *languages[0].texts;
        const tarvo::TextTable& english = *languages[1].texts;
        for (const auto& entry : languages) {
            if (QLatin1String(entry.code) != language) {
                continue;
            }
            for (std::size_t row = 0; row < serbian.size(); ++row) {
                const QString own = normalized(QString::fromUtf8((*entry.texts)[row].second));
                for (const tarvo::TextTable* other : {&serbian, &english}) {
                    const QString text = normalized(QString::fromUtf8((*other)[row].second));
                    if (text.size() >= 3 && text != own && (other == &serbian || language != QLatin1String("en"))) {
                        foreign_.insert(text);
                    }
                }
            }
        }
    }

    void check(const QString& where, const QString& text)
    {
        static const QRegularExpression raw_key(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)+$"));
        static const QRegularExpression serbian_letters(QStringLiteral("[šđčćžŠĐČĆŽ]"));
        const QString plain = normalized(text);
        if (plain.isEmpty()) {
            return;
        }
        // "RSD - Serbian Dinar", "A-1 - Bolt · W1 · no lot": each part is judged apart.
        static const QRegularExpression joints(QStringLiteral(" - | · |: "));
        bool foreign = foreign_.contains(plain);
        for (const QString& part : plain.split(joints)) {
            foreign = foreign || foreign_.contains(normalized(part));
        }
        // Codes as the data stores them ("EXIT", "OPEN", "all data") are shown by their names.
        static const QRegularExpression stored_code(
            QStringLiteral("\\b(ENTRY|EXIT|TRANSFER|CORRECTION|COUNT|OPEN|CLOSED)\\b|^all data$"));
        if (raw_key.match(plain).hasMatch() || serbian_letters.match(text).hasMatch() || foreign
            || stored_code.match(plain).hasMatch()) {
            problems_ << where + QStringLiteral(": \"") + text + QLatin1Char('"');
        }
    }

    // Every text of the widget and its children.
    void check_widget(const QString& where, QWidget* root)
    {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : widgets) {
            const QString name = where + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
            check(name + QStringLiteral(" tooltip"), w->toolTip());
            if (w->isWindow()) {
                check(name + QStringLiteral(" title"), w->windowTitle());
            }
            if (auto* label = qobject_cast<QLabel*>(w)) {
                check(name, label->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                check(name, button->text());
            } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
                check(name, box->title());
            } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
                check(name + QStringLiteral(" placeholder"), line->placeholderText());
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i) {
                    // The spreadsheet dialog offers the tables by their own names, as the
                    // workbooks name their sheets.
                    if (!tarvo::excel_tables().contains(combo->itemText(i))) {
                        check(name + QStringLiteral(" entry"), combo->itemText(i));
                    }
                }
            } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    check(name + QStringLiteral(" tab"), tabs->tabText(i));
                }
            } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
                check(name, status->currentMessage());
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                if (view->model() != nullptr) {
                    for (int c = 0; c < view->model()->columnCount(); ++c) {
                        check(name + QStringLiteral(" header"),
                              view->model()->headerData(c, Qt::Horizontal).toString());
                    }
                }
            }
        }
    }

    void check_prompts(const ScriptedPrompts& prompts)
    {
        for (const prompts::Request& request : prompts.seen) {
            check(QStringLiteral("message title"), request.title);
            check(QStringLiteral("message"), request.text);
        }
    }

    const QStringList& problems() const { return problems_; }

private:
    // Without emoji and other marks around the words, and without closing punctuation.
    static QString normalized(QString text)
    {
        text = text.trimmed();
        while (!text.isEmpty() && !text.front().isLetterOrNumber()) {
            text.remove(0, 1);
        }
        while (!text.isEmpty() && !text.back().isLetterOrNumber()) {
            text.chop(1);
        }
        return text;
    }

    QString language_;
    QSet<QString> foreign_;  // texts of Serbian or English that this language says otherwise
    QStringList problems_;
};

// A warehouse with a location, two items (one on a document, one in stock) and a count: every
// view has rows and every form something to offer. Names carry no language.
void fill(TempDatabase& t)
{
    const qint64 wh = t.add_warehouse("W1", "Main");
    const qint64 loc = t.add_location(wh, "A-1");
    const qint64 used = t.add_item("ITEM-1", "Bolt M8");
    t.add_item("ITEM-2", "Nut M8", "TOOL");
    t.add_layer(used, wh, loc, QStringLiteral("LOT1"), 10, 2.5);
    const qint64 doc = t.db().execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2026-01-05T08:00:00', ?)",
        {wh});
    t.db().execute_query("INSERT INTO doc_lines (doc_id, item_id, loc_to, qty, unit_price) VALUES (?, ?, ?, 10, 2.5)",
                         {doc, used, loc});
    t.db().execute_query("INSERT INTO inventory_counts (doc_no, wh_id, status, date_start) VALUES ('POP-1', ?, 'OPEN', "
                         "'2026-01-06T08:00:00')",
                         {wh});
}

}  // namespace

TEST(EveryTextTranslated, ViewsFormsAndMessagesInEachLanguage)
{
    for (const char* language : {"en", "es", "de", "zh"}) {
        SCOPED_TRACE(language);
        TempDatabase t;
        fill(t);
        ScriptedPrompts prompts;
        MainWindow window(t.path());
        window.resize(1280, 800);
        window.language_combo()->setCurrentIndex(window.language_combo()->findData(QString::fromLatin1(language)));
        ASSERT_EQ(window.current_language(), language);
        TextChecker checker(QString::fromLatin1(language));

        // Every view as the user sees it after choosing it.
        window.show();
        for (const auto& view : MainWindow::view_indices()) {
            window.show_view(view.first);
            QCoreApplication::processEvents();
            checker.check_widget(view.first, &window);
        }

        // The forms the window opens, looked at instead of shown.
        const auto look = [&](QDialog& dialog) {
            checker.check_widget(dialog.metaObject()->className(), &dialog);
            return int(QDialog::Rejected);
        };
        window.set_dialog_runner(look);
        window.documents_view()->set_dialog_runner(look);
        window.open_entry_dialog();
        window.open_exit_dialog();
        window.open_transfer_dialog();
        window.open_about_dialog();
        window.open_backup_dialog();
        window.open_excel_dialog(QStringLiteral("items"));

        // The stock card of stock without a location or lot, and the change log with its rows.
        tarvo::StockCardFilter card_filter;
        card_filter.item_id = t.db().execute_query("SELECT id FROM items WHERE code = 'ITEM-1'").front().integer("id");
        card_filter.any_location = false;
        card_filter.lot = QString();
        StockCardDialog card(t.db(), window.localization(), card_filter);
        checker.check_widget(QStringLiteral("stock card"), &card);
        tarvo::append_change(t.db(), {tarvo::change_kind::POSTING,
                                      QStringLiteral("ENTRY UL-1"),
                                      QStringLiteral("UL-1"),
                                      {QStringLiteral("ITEM-1")},
                                      QJsonObject{}});
        tarvo::append_change(t.db(),
                             {tarvo::change_kind::RESET, QStringLiteral("all data"), QString(), {}, QJsonObject{}});
        ChangeLogDialog log(t.db(), window.localization());
        checker.check_widget(QStringLiteral("change log"), &log);
        for (int row = 0; row < log.model()->rowCount(); ++row) {
            checker.check(QStringLiteral("change log row"),
                          log.model()->index(row, ChangeLogModel::What).data().toString());
        }

        // Forms and messages of the master data: a new item saved empty, a used item deleted.
        ItemsTab* items = window.master_data_view()->items_tab();
        items->set_dialog_runner([&](QDialog& dialog) {
            checker.check_widget(QStringLiteral("item form"), &dialog);
            return int(QDialog::Rejected);
        });
        const tarvo::Localization l10n{QString::fromLatin1(language)};
        ASSERT_NE(items->header_button(l10n.get("new_item")), nullptr);
        items->header_button(l10n.get("new_item"))->click();
        items->table()->selectRow(0);  // ITEM-1, on a document
        prompts.answers = {true};
        items->delete_selected();
        ASSERT_FALSE(prompts.seen.empty());
        EXPECT_EQ(prompts.last().text, l10n.get("md_item_in_use").arg(l10n.get("md_documents_in_one").arg(1)));
        checker.check_prompts(prompts);

        EXPECT_TRUE(checker.problems().isEmpty()) << checker.problems().join(QLatin1Char('\n')).toStdString();
    }
}

// An empty database opens on the welcome panel: its steps follow the language too.
TEST(EveryTextTranslated, WelcomePanel)
{
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        TempDatabase t;
        ScriptedPrompts prompts;
        MainWindow window(t.path());
        window.language_combo()->setCurrentIndex(window.language_combo()->findData(QString::fromLatin1(language)));
        window.show();
        QCoreApplication::processEvents();
        TextChecker checker(QString::fromLatin1(language));
        checker.check_widget(QStringLiteral("empty window"), &window);
        checker.check_prompts(prompts);
        EXPECT_TRUE(checker.problems().isEmpty()) << checker.problems().join(QLatin1Char('\n')).toStdString();
    }
}
