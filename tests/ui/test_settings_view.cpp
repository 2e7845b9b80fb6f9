// The settings view: the system currency, its captions, and its language choice.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "core/printing/document_pdf.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_view.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Drives the settings view with index changes and clicks, and checks both what it shows and what
// reaches the settings table of a temporary database. Some tests build the view alone with their
// own localization, others take it from a whole main window, where the language choice is shared
// with the top bar. The language at the start is Serbian, so the expected texts are Serbian until
// a test switches. Message boxes land in a ScriptedPrompts object that has to exist before the
// click that raises them. The helper collects label, group box and button texts so that two
// language states compare as whole lists.
QStringList captions(QWidget* view)
{
    QStringList texts;
    for (QLabel* label : view->findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (QGroupBox* group : view->findChildren<QGroupBox*>()) {
        texts << group->title();
    }
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        texts << button->text();
    }
    // Sorted, two snapshots of the same view compare by their texts alone and not by the order in
    // which the children are found.
    texts.sort();
    return texts;
}

}  // namespace

// The currency names follow the window's language, also after a switch; the choice stays.
TEST(SettingsView, CurrencyNamesFollowTheLanguage)
{
    TempDatabase t;
    // Written before the view is built, because the view picks up the stored currency at its
    // construction.
    tarvo::set_setting(t.db(), tarvo::SETTING_SYSTEM_CURRENCY, "EUR");
    tarvo::Localization l10n(QStringLiteral("sr"));
    SettingsView view(t.db(), l10n);
    // The last row goes back to the starting language, so a return to Serbian is checked as well
    // as the switches away from it.
    const struct {
        const char* language;
        const char* first;
        const char* chosen;
    } cases[] = {
        {"en", "USD - US Dollar", "EUR - Euro"},
        {"de", "USD - US-Dollar", "EUR - Euro"},
        {"es", "USD - Dólar Estadounidense", "EUR - Euro"},
        {"zh", "USD - 美元", "EUR - 欧元"},
        {"sr", "USD - Američki dolar", "EUR - Evro"},
    };
    for (const auto& c : cases) {
        l10n.set_language(QString::fromLatin1(c.language));
        // No main window is here to pass the switch on, so the view has to be told to rebuild its
        // texts after the localization has changed.
        view.retranslate_ui();
        EXPECT_EQ(view.currency_combo()->itemText(0), QString::fromUtf8(c.first)) << c.language;
        EXPECT_EQ(view.currency_combo()->currentText(), QString::fromUtf8(c.chosen)) << c.language;
        // The entry's data is the bare code, the same in each language; lookups with findData
        // depend on that.
        EXPECT_EQ(view.currency_combo()->currentData().toString(), "EUR");
    }
}

// Each case gets its own database, so no row is left over from the case before. The shown entry
// and the answered code are checked apart because they can differ: with "XYZ" stored the list
// stays at USD while get_system_currency still answers XYZ.
TEST(SettingsView, StoredCurrencyAtStart)
{
    struct Case {
        const char* stored;  // nullptr: no row
        const char* shown;
        const char* answered;
    };
    const Case cases[] = {
        {nullptr, "RSD - Srpski dinar", "RSD"},
        {"EUR", "EUR - Evro", "EUR"},
        {"XYZ", "USD - Američki dolar", "XYZ"},  // not in the list: the first entry stays
        {"", "RSD - Srpski dinar", "RSD"},
    };
    for (const Case& c : cases) {
        TempDatabase t;
        // The null case writes nothing, so the view starts on a settings table without a currency
        // row and falls back to RSD.
        if (c.stored != nullptr) {
            tarvo::set_setting(t.db(), tarvo::SETTING_SYSTEM_CURRENCY, c.stored);
        }
        ScriptedPrompts prompts;
        tarvo::Localization l10n(QStringLiteral("sr"));
        SettingsView settings(t.db(), l10n);
        SettingsView* view = &settings;
        // Eleven also in the "XYZ" case: an unknown stored code is not added to the list. USD is
        // first, although RSD is the default, so the default has to be selected by its code.
        EXPECT_EQ(view->currency_combo()->count(), 11);
        EXPECT_EQ(view->currency_combo()->itemText(0), "USD - Američki dolar");
        EXPECT_EQ(view->currency_combo()->currentText(), c.shown) << (c.stored ? c.stored : "none");
        EXPECT_EQ(view->get_system_currency(), c.answered);
    }
}

// Choosing a currency changes only the widget. The save button writes the setting, reports the
// result in a box and emits system_currency_saved, the signal only when the write succeeded.
TEST(SettingsView, CurrencyIsStoredOnlyWhenSaved)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    tarvo::Localization l10n(QStringLiteral("sr"));
    SettingsView settings(t.db(), l10n);
    SettingsView* view = &settings;
    QSignalSpy saved(view, &SettingsView::system_currency_saved);

    view->currency_combo()->setCurrentIndex(view->currency_combo()->findData("GBP"));
    EXPECT_FALSE(tarvo::get_setting(t.db(), tarvo::SETTING_SYSTEM_CURRENCY).has_value());
    EXPECT_TRUE(prompts.seen.empty());

    // Replaces the unsaved GBP, so a single save stores just the last choice.
    view->currency_combo()->setCurrentIndex(view->currency_combo()->findData("EUR"));
    view->save_button()->click();
    EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_SYSTEM_CURRENCY).value_or(""), "EUR");
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Podešavanja su sačuvana!");
    EXPECT_EQ(view->get_system_currency(), "EUR");
    EXPECT_EQ(saved.size(), 1);

    // The store refuses: the stored value stays, the reason is shown.
    t.db().execute_query(
        "CREATE TRIGGER no_settings BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'read-only settings'); END");
    // The key already has a row by now, so this part counts on set_setting going through an INSERT
    // even for an existing key; a plain UPDATE would not fire the trigger.
    view->currency_combo()->setCurrentIndex(view->currency_combo()->findData("CHF"));
    view->save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    // The text after the colon is the one given to RAISE, so the database's own reason reaches the
    // user.
    EXPECT_EQ(prompts.last().text, "Greška pri čuvanju podešavanja: read-only settings");
    // The combo was moved to CHF, yet the getter answers EUR: it follows the stored value, not the
    // unsaved choice.
    EXPECT_EQ(view->get_system_currency(), "EUR");
    EXPECT_EQ(saved.size(), 1);
}

TEST(SettingsView, BackupAndResetButtonsAskUpward)
{
    TempDatabase t;
    // One row to be counted at the end, as proof that a click on reset removes nothing by itself.
    t.add_item("A");
    ScriptedPrompts prompts;
    tarvo::Localization l10n(QStringLiteral("sr"));
    SettingsView view(t.db(), l10n);
    QSignalSpy backup(&view, &SettingsView::backup_dialog_requested);
    QSignalSpy reset(&view, &SettingsView::reset_requested);

    view.backup_button()->click();
    EXPECT_EQ(backup.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    view.reset_button()->click();
    EXPECT_EQ(reset.size(), 1);
    // Counted again after the second click, so a reset button that also asked for a backup would
    // be noticed.
    EXPECT_EQ(backup.size(), 1);
    // The questions and the reset itself belong to whoever listens; the view deletes nothing.
    EXPECT_TRUE(prompts.seen.empty());
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM items").front().integer("n"), 1);
}

TEST(SettingsView, CaptionsFollowTheLanguageAndAMirroredLanguageChoice)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    SettingsView* view = window.settings_view();
    const QStringList serbian = captions(view);
    EXPECT_TRUE(serbian.contains("💾 Sačuvaj podešavanja"));
    EXPECT_TRUE(serbian.contains("⚙️ Sistemska podešavanja"));
    EXPECT_TRUE(serbian.contains("Jezik:"));
    EXPECT_TRUE(serbian.contains("Valuta:"));
    EXPECT_TRUE(serbian.contains("🗑️ Obriši sve podatke (Reset)"));
    EXPECT_TRUE(serbian.contains("Upozorenje: Ova akcija će obrisati SVE podatke iz aplikacije!\n"
                                 "Preporučuje se kreiranje backup-a pre brisanja."));

    // Choosing English here is choosing it in the top bar; the captions follow, and come back.
    view->language_combo()->setCurrentIndex(1);
    EXPECT_EQ(window.language_combo()->currentIndex(), 1);
    EXPECT_EQ(window.current_language(), "en");
    const QStringList english = captions(view);
    // The same number of texts in both languages: a switch rewrites captions and neither adds nor
    // drops any.
    EXPECT_EQ(english.size(), serbian.size());
    EXPECT_TRUE(english.contains("Language:")) << english.join(" | ").toStdString();
    EXPECT_FALSE(english.contains("Jezik:"));
    view->language_combo()->setCurrentIndex(0);
    // Comparing the whole list catches a single caption that stayed English.
    EXPECT_EQ(captions(view), serbian);

    // And the other way round.
    window.language_combo()->setCurrentIndex(3);
    EXPECT_EQ(view->language_combo()->currentText(), "Deutsch");
    // Asks the window's localization directly, so the language itself has changed and not just the
    // two combo boxes.
    EXPECT_EQ(window.localization().get("stock"), "Bestand");
}

// The company and the PDF choice are stored with the other settings, shown again on the next
// start, and the delivery note prints the company.
TEST(SettingsView, CompanyAndPdfChoiceAreStoredAndPrinted)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    {
        // This window lives in an inner scope and is gone before the next one opens, so the second
        // can get the values only from the file.
        MainWindow window(t.path());
        SettingsView* view = window.settings_view();
        EXPECT_TRUE(view->company_name_edit()->text().isEmpty());
        EXPECT_FALSE(view->open_pdf_check()->isChecked());
        EXPECT_EQ(view->open_pdf_check()->text(), "Otvori PDF posle čuvanja");
        // The blanks around the name are deliberate: the stored value is expected without them.
        view->company_name_edit()->setText("  Tarvo d.o.o. ");
        view->company_address_edit()->setText("Bulevar oslobođenja 12, Novi Sad");
        view->company_pib_edit()->setText("101234567");
        view->open_pdf_check()->setChecked(true);
        view->save_button()->click();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    }
    EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_COMPANY_NAME).value_or(""), "Tarvo d.o.o.");
    EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_COMPANY_PIB).value_or(""), "101234567");
    EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_OPEN_PDF_AFTER_SAVING).value_or(""), "1");

    MainWindow again(t.path());
    EXPECT_EQ(again.settings_view()->company_address_edit()->text(), "Bulevar oslobođenja 12, Novi Sad");
    EXPECT_TRUE(again.settings_view()->open_pdf_check()->isChecked());

    // The insert returns the new document's id, which is the one whose print data is read; the
    // document needs no lines for the company fields to be filled.
    const auto data = tarvo::read_document_pdf_data(
        t.db(), t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('EXIT', 'IZ-1', "
                                      "'2024-03-05T00:00:00')"));
    // Stops the test here when nothing was read, since the lines below dereference the optional.
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->company_name, "Tarvo d.o.o.");
    EXPECT_EQ(data->company_address, "Bulevar oslobođenja 12, Novi Sad");
    EXPECT_EQ(data->company_pib, "101234567");
}
