// Switching the language while running, and the stored language at start.

#include "core/settings.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents_view.h"
#include "ui/main_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QStringList navigation_texts(const MainWindow& window)
{
    QStringList texts;
    for (const auto& entry : MainWindow::view_indices()) {
        texts << window.navigation_button(entry.first)->text();
    }
    return texts;
}

const QStringList SERBIAN_NAVIGATION = {"📦 Zalihe", "📄 Dokumenti", "📋 Popis", "📊 Izveštaji", "📚 Šifrarnici", "⚙️ Podešavanja"};
const QStringList ENGLISH_NAVIGATION = {"📦 Stock", "📄 Documents", "📋 Inventory Count", "📊 Reports", "📚 Master Data", "⚙️ Settings"};

}  // namespace

TEST(LanguageSwitching, StoredLanguageAtStart)
{
    struct Case {
        const char* stored;  // nullptr: no row
        const char* language;
        const char* stock_button;
    };
    const Case cases[] = {
        {nullptr, "sr", "📦 Zalihe"},
        {"de", "de", "📦 Bestand"},
        {"xx", "sr", "📦 Zalihe"},
        {"sr", "sr", "📦 Zalihe"},
    };
    for (const Case& c : cases) {
        TempDatabase t;
        if (c.stored != nullptr) {
            tarvo::set_setting(t.db(), tarvo::SETTING_LANGUAGE, c.stored);
        }
        ScriptedPrompts prompts;
        MainWindow window(t.path());
        EXPECT_EQ(window.current_language(), c.language);
        EXPECT_EQ(window.language_combo()->currentData().toString(), c.language);
        EXPECT_EQ(window.navigation_button("stock")->text(), c.stock_button);
    }
}

TEST(LanguageSwitching, EnglishRelabelsAndSurvivesARestart)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    {
        MainWindow window(t.path());
        EXPECT_EQ(navigation_texts(window), SERBIAN_NAVIGATION);
        window.language_combo()->setCurrentIndex(1);
        EXPECT_EQ(window.current_language(), "en");
        EXPECT_EQ(window.localization().language(), "en");
        EXPECT_EQ(navigation_texts(window), ENGLISH_NAVIGATION);
        EXPECT_EQ(window.documents_view()->title_label()->text(), "📄 Documents");
        EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_LANGUAGE).value_or(""), "en");
    }
    {
        MainWindow window(t.path());
        EXPECT_EQ(window.current_language(), "en");
        EXPECT_EQ(window.language_combo()->currentText(), "English");
        EXPECT_EQ(navigation_texts(window), ENGLISH_NAVIGATION);
        // Back to Serbian restores the texts, and is kept as well.
        EXPECT_EQ(window.documents_view()->title_label()->text(), "📄 Documents");
        window.language_combo()->setCurrentIndex(0);
        EXPECT_EQ(navigation_texts(window), SERBIAN_NAVIGATION);
        EXPECT_EQ(window.documents_view()->title_label()->text(), "📄 Dokumenti");
    }
    EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_LANGUAGE).value_or(""), "sr");
    EXPECT_TRUE(prompts.seen.empty());
}
