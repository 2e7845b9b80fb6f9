// Settings rows and the system currency.

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/db/integrity_schedule.h"
#include "core/db/settings.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarvo;

TEST(Settings, SystemCurrencyDefaultsToDinar)
{
    TempDatabase t;
    EXPECT_EQ(get_system_currency(t.db()), "RSD");
    // An empty stored value counts as missing; any other stored text is answered as is.
    set_setting(t.db(), SETTING_SYSTEM_CURRENCY, QString(""));
    EXPECT_EQ(get_system_currency(t.db()), "RSD");
    set_setting(t.db(), SETTING_SYSTEM_CURRENCY, "XYZ");
    EXPECT_EQ(get_system_currency(t.db()), "XYZ");
    set_setting(t.db(), SETTING_SYSTEM_CURRENCY, "EUR");
    EXPECT_EQ(get_system_currency(t.db()), "EUR");
}

TEST(Settings, StoredValuesReplaceAndSurviveReopen)
{
    TempDatabase t;
    EXPECT_FALSE(get_setting(t.db(), SETTING_LANGUAGE).has_value());
    set_setting(t.db(), SETTING_LANGUAGE, "de");
    set_setting(t.db(), SETTING_LANGUAGE, "en");
    set_setting(t.db(), SETTING_BACKUP_INTERVAL, "7");
    t.reopen();
    EXPECT_EQ(get_setting(t.db(), SETTING_LANGUAGE).value_or("?"), "en");
    const auto all = get_all_settings(t.db());
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(SETTING_BACKUP_INTERVAL), "7");
    const Rows stamp = t.db().execute_query("SELECT updated_at FROM settings WHERE key = 'language'");
    ASSERT_EQ(stamp.size(), 1u);
    EXPECT_FALSE(stamp.front().is_null("updated_at"));
}

TEST(Settings, UnreadableSettingsFallBackToDinar)
{
    TempDatabase t;
    set_setting(t.db(), SETTING_SYSTEM_CURRENCY, "EUR");
    t.db().execute_query("DROP TABLE settings");
    EXPECT_EQ(get_system_currency(t.db()), "RSD");
    EXPECT_THROW(get_setting(t.db(), SETTING_LANGUAGE), DatabaseError);
}

// What falls back to its default after a failed read says so on the console, with the reason.
TEST(Settings, FallbacksAfterAFailedReadAreNamedOnTheConsole)
{
    TempDatabase t;
    set_setting(t.db(), SETTING_SYSTEM_CURRENCY, "EUR");
    t.db().execute_query("DROP TABLE settings");
    QStringList console;
    set_console_sink([&console](const QString& line) { console << line; });
    EXPECT_EQ(get_system_currency(t.db()), "RSD");
    EXPECT_TRUE(integrity_check_due(t.db(), QDateTime::currentDateTimeUtc()));
    set_console_sink({});
    ASSERT_EQ(console.size(), 2) << console.join('\n').toStdString();
    EXPECT_TRUE(console.at(0).startsWith("Error reading the system currency, RSD is used: "))
        << console.at(0).toStdString();
    EXPECT_TRUE(console.at(0).contains("settings")) << console.at(0).toStdString();
    EXPECT_TRUE(console.at(1).startsWith("Error reading the last integrity check: ")) << console.at(1).toStdString();
}
