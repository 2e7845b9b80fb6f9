// The shared constants, the text table in five languages and the lookups of Localization.

#include "core/base/app_paths.h"
#include "core/base/config.h"
#include "core/base/localization.h"
#include "core/base/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvo::Localization;

namespace {

// Every key of the table, in table order.
const QStringList ALL_KEYS{"app_title",
                           "dashboard",
                           "items",
                           "warehouses",
                           "locations",
                           "entry",
                           "exit",
                           "transfer",
                           "inventory_count",
                           "reports",
                           "labels",
                           "settings",
                           "system_settings",
                           "stock",
                           "documents",
                           "master_data",
                           "search",
                           "code",
                           "name",
                           "type",
                           "quantity",
                           "unit",
                           "price",
                           "currency",
                           "warehouse",
                           "location",
                           "lot",
                           "date",
                           "save",
                           "cancel",
                           "delete",
                           "edit",
                           "new",
                           "all",
                           "refresh",
                           "export",
                           "import",
                           "actions",
                           "details",
                           "close",
                           "open",
                           "view",
                           "print",
                           "preview",
                           "total_value",
                           "dead_stock",
                           "below_min",
                           "aging",
                           "days",
                           "artikala",
                           "stock_by_location",
                           "last_transactions",
                           "realtime_overview",
                           "item_type_mat",
                           "item_type_os",
                           "item_type_fg",
                           "item_type_tool",
                           "item_type_pp",
                           "item_type_tr",
                           "doc_type_entry",
                           "doc_type_exit",
                           "doc_type_transfer",
                           "doc_type_correction",
                           "doc_type_count",
                           "currency_usd",
                           "currency_eur",
                           "currency_gbp",
                           "currency_jpy",
                           "currency_cny",
                           "currency_aud",
                           "currency_cad",
                           "currency_chf",
                           "currency_inr",
                           "currency_brl",
                           "currency_rsd",
                           "blind_count",
                           "non_blind_count",
                           "system_qty",
                           "counted_qty",
                           "variance",
                           "new_count",
                           "close_count",
                           "unlock_count",
                           "delete_count",
                           "calculate",
                           "create_correction",
                           "add_line",
                           "edit_line",
                           "delete_line",
                           "error",
                           "success",
                           "confirm",
                           "warning",
                           "info",
                           "error_loading",
                           "error_saving",
                           "error_deleting",
                           "saved_successfully",
                           "deleted_successfully",
                           "confirm_delete",
                           "confirm_delete_all",
                           "no_selection",
                           "select_item",
                           "select_date",
                           "language",
                           "reset_database",
                           "delete_all_data",
                           "confirm_reset",
                           "reset_warning",
                           "reset_note",
                           "reset_irreversible",
                           "reset_backup_note",
                           "reset_success",
                           "reset_success_info",
                           "filter",
                           "clear",
                           "all_warehouses",
                           "all_types",
                           "all_ages",
                           "pallet",
                           "bulk",
                           "age_0_30",
                           "age_31_90",
                           "age_91_180",
                           "age_181_365",
                           "age_365_plus",
                           "item",
                           "value",
                           "last_movement",
                           "document",
                           "document_no",
                           "document_info",
                           "document_lines",
                           "reason",
                           "note",
                           "all_related_items_and_stock_will_be_deleted",
                           "all_related_locations_and_stock_will_be_deleted",
                           "all_related_stock_will_be_deleted",
                           "error_printing",
                           "created_by",
                           "status",
                           "closed",
                           "label_pallet",
                           "label_box",
                           "label_bin",
                           "label_type",
                           "label_data",
                           "without_location",
                           "new_item",
                           "edit_item",
                           "new_warehouse",
                           "edit_warehouse",
                           "new_location",
                           "edit_location",
                           "new_entry",
                           "new_exit",
                           "new_transfer",
                           "auto_backup_rule",
                           "last_auto_backup",
                           "no_auto_backup",
                           "auto_backup_created",
                           "auto_backup_failed",
                           "delete_document_question",
                           "welcome_title",
                           "welcome_text",
                           "welcome_warehouse",
                           "welcome_items",
                           "welcome_entry",
                           "load_demo_data",
                           "demo_loaded",
                           "about",
                           "version",
                           "database_file",
                           "backup_folder",
                           "discard_lines_question"};

// Reads the keys in the order the table stores them and keeps repeats, so the tests below can
// compare both order and number. The keys are plain ASCII, so fromLatin1 is enough here, while the
// texts beside them need fromUtf8.
QStringList keys_of(const tarvo::TextTable& table)
{
    QStringList keys;
    for (const auto& entry : table) {
        keys << QString::fromLatin1(entry.first);
    }
    return keys;
}

// One character between U+4E00 and U+9FFF, the main block of Chinese ideographs, is enough: "TARVO
// IMS - 库存管理系统" gives true at 库 in spite of the Latin words before it. Text without such a
// character, the empty string included, gives false.
bool has_cjk(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

// Looks for one character between U+0400 and U+04FF. The Serbian letters of the Latin script lie
// below that range, for example č at U+010D and š at U+0161, so "Sačuvaj" gives false.
bool has_cyrillic(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) {
            return true;
        }
    }
    return false;
}

// Each call makes its own Localization, so no language switch carries over from one check to the
// next. A key that is not found comes back as its own name, which then shows up in the failure
// message in place of the text.
QString text_in(const QString& language, const QString& key)
{
    return Localization(language).get(key);
}

}  // namespace

// Serbian, the first language, is the measure for the others: its keys are checked against
// ALL_KEYS and for repeats, then each language must have the same keys in the same order. A new
// key therefore has to be added to all five languages at the same place.
TEST(TextTable, LanguagesHoldTheKeysInTableOrder)
{
    const auto& languages = tarvo::TRANSLATIONS();
    // This stops the test on a wrong count, because the loop below uses one index for both
    // languages and the five entries of codes.
    ASSERT_EQ(languages.size(), 5u);
    const char* const codes[] = {"sr", "en", "es", "de", "zh"};
    const QStringList serbian_keys = keys_of(*languages[0].texts);
    // The keys of the shared rows come first, in their order; every key is there once.
    EXPECT_EQ(serbian_keys.mid(0, ALL_KEYS.size()), ALL_KEYS);
    // A set drops repeats, so its size equals that of the list only when no key occurs twice.
    EXPECT_EQ(QSet<QString>(serbian_keys.begin(), serbian_keys.end()).size(), serbian_keys.size());

    // Matches a percent sign and one digit, the marks that QString::arg replaces, such as %1 and
    // %2.
    const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (std::size_t i = 0; i < languages.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_STREQ(languages[i].code, codes[i]);
        // Every language holds every key: no user ever sees a raw key.
        EXPECT_EQ(keys_of(*languages[i].texts), serbian_keys);
        // One row number serves both tables: with equal key lists, row n holds the same key in
        // Serbian and in this language, so their texts can be compared directly.
        for (std::size_t row = 0; row < languages[i].texts->size(); ++row) {
            const auto& entry = (*languages[i].texts)[row];
            const QString text = QString::fromUtf8(entry.second);
            // The text is trimmed first, so one made only of blanks counts as empty too.
            EXPECT_FALSE(text.trimmed().isEmpty()) << entry.first;
            // The program fills in the same values in every language.
            QStringList serbian_marks, marks;
            for (auto it = placeholder.globalMatch(QString::fromUtf8((*languages[0].texts)[row].second));
                 it.hasNext();) {
                serbian_marks << it.next().captured();
            }
            for (auto it = placeholder.globalMatch(text); it.hasNext();) {
                marks << it.next().captured();
            }
            // Word order differs between languages, so the marks are compared without regard to
            // their place: "%2 ... %1" matches "%1 ... %2". They stay lists and not sets, so a
            // mark used twice in one language must be used twice in the other.
            serbian_marks.sort();
            marks.sort();
            EXPECT_EQ(marks, serbian_marks) << entry.first;
        }
    }
}

// Checks the script of whole tables rather than single words. The positions 0 for Serbian and 4
// for Chinese follow the order sr, en, es, de, zh, so a language put in between would need new
// indexes here.
TEST(TextTable, ScriptsOfSerbianAndChinese)
{
    const auto& languages = tarvo::TRANSLATIONS();
    for (const auto& entry : *languages[0].texts) {
        EXPECT_FALSE(has_cyrillic(QString::fromUtf8(entry.second))) << entry.first;
    }
    // Latin letters are allowed beside the ideographs, as in names and abbreviations, but a
    // Chinese text with no ideograph at all, such as one left in English, fails.
    for (const auto& entry : *languages[4].texts) {
        EXPECT_TRUE(has_cjk(QString::fromUtf8(entry.second))) << entry.first << ": " << entry.second;
    }
    // The other four languages are not Serbian copies in disguise.
    EXPECT_EQ(text_in("sr", "save"), "Sačuvaj");
    EXPECT_EQ(text_in("en", "save"), "Save");
    EXPECT_EQ(text_in("es", "save"), "Guardar");
    EXPECT_EQ(text_in("de", "save"), "Speichern");
    // Comparing a QString with a plain literal decodes the literal as UTF-8, so the Chinese
    // characters can stand here as they are.
    EXPECT_EQ(text_in("zh", "save"), "保存");
}

// Pins the exact wording, so a changed text in the table needs the same change here. Equal words
// across languages are expected in some rows: "Material" is right for English, Spanish and German,
// and "Transfer" for Serbian, English and German.
TEST(TextTable, NavigationTypeAndStatusTextsInFiveLanguages)
{
    struct Case {
        const char* key;
        const char* sr;
        const char* en;
        const char* es;
        const char* de;
        const char* zh;
    };
    // The order of the texts in a row is that of the fields: key, then sr, en, es, de, zh. Since
    // all are plain strings, two swapped columns would still compile and only show as failed
    // comparisons.
    const Case cases[] = {
        {"app_title", "TARVO IMS - Sistem za upravljanje zalihama", "TARVO IMS - Inventory Management System",
         "TARVO IMS - Sistema de Gestión de Inventario", "TARVO IMS - Lagerverwaltungssystem",
         "TARVO IMS - 库存管理系统"},
        {"stock", "Zalihe", "Stock", "Inventario", "Bestand", "库存"},
        {"documents", "Dokumenti", "Documents", "Documentos", "Dokumente", "文档"},
        {"inventory_count", "Popis", "Inventory Count", "Recuento", "Inventur", "盘点"},
        {"reports", "Izveštaji", "Reports", "Informes", "Berichte", "报告"},
        {"master_data", "Šifrarnici", "Master Data", "Datos Maestros", "Stammdaten", "主数据"},
        {"settings", "Podešavanja", "Settings", "Configuración", "Einstellungen", "设置"},
        {"search", "Pretraga", "Search", "Buscar", "Suche", "搜索"},
        {"language", "Jezik", "Language", "Idioma", "Sprache", "语言"},
        {"item_type_mat", "Materijal", "Material", "Material", "Material", "材料"},
        {"item_type_os", "Osnovno sredstvo", "Fixed Asset", "Activo Fijo", "Anlagevermögen", "固定资产"},
        {"item_type_fg", "Gotov proizvod", "Finished Product", "Producto Terminado", "Fertigerzeugnis", "成品"},
        {"item_type_tool", "Alat i sitan inventar", "Tool and Small Inventory", "Herramienta e Inventario Pequeño",
         "Werkzeug und Kleininventar", "工具和小型库存"},
        {"item_type_pp", "Poluproizvod", "Semi-finished Product", "Producto Semi-Terminado", "Halbfertigerzeugnis",
         "半成品"},
        {"item_type_tr", "Trgovačka roba", "Trade Goods", "Mercancía", "Handelsware", "贸易商品"},
        {"doc_type_entry", "Ulaz", "Entry", "Entrada", "Eingang", "入库"},
        {"doc_type_exit", "Izlaz", "Exit", "Salida", "Ausgang", "出库"},
        {"doc_type_transfer", "Transfer", "Transfer", "Transferencia", "Transfer", "转移"},
        {"doc_type_correction", "Korekcija", "Correction", "Corrección", "Korrektur", "更正"},
        {"doc_type_count", "Popisna korekcija", "Count Correction", "Corrección de Inventario", "Inventurkorrektur",
         "盘点更正"},
        {"open", "Otvoren", "Open", "Abierto", "Offen", "打开"},
        {"closed", "Zatvoren", "Closed", "Cerrado", "Geschlossen", "关闭"},
    };
    for (const Case& c : cases) {
        // A failed EXPECT lets the loop go on, so one run reports all wrong texts, and the trace
        // adds the key of the row to each message.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(text_in("sr", c.key), QString::fromUtf8(c.sr));
        EXPECT_EQ(text_in("en", c.key), QString::fromUtf8(c.en));
        EXPECT_EQ(text_in("es", c.key), QString::fromUtf8(c.es));
        EXPECT_EQ(text_in("de", c.key), QString::fromUtf8(c.de));
        EXPECT_EQ(text_in("zh", c.key), QString::fromUtf8(c.zh));
    }
}

// Works like the five-language table above, for longer messages and for words whose Serbian and
// English do not match one to one. The other three languages are not compared word for word here.
TEST(TextTable, MessageAndCountTextsInSerbianAndEnglish)
{
    struct Case {
        const char* key;
        const char* sr;
        const char* en;
    };
    // Some keys look like doubles but are not: English has "Pallet" for both pallet and
    // label_pallet, while Serbian needs "Paletna" for one and "Paleta" for the other, so the two
    // keys cannot be merged.
    const Case cases[] = {
        {"currency_usd", "Američki dolar", "US Dollar"},
        {"currency_chf", "Švajcarski franak", "Swiss Franc"},
        {"currency_rsd", "Srpski dinar", "Serbian Dinar"},
        {"blind_count", "Slepi popis", "Blind Count"},
        {"non_blind_count", "Vidljiv popis", "Non-Blind Count"},
        {"counted_qty", "Zatečena količina", "Counted Quantity"},
        {"age_365_plus", "365+ dana", "365+ days"},
        {"all", "sve", "all"},
        {"without_location", "-- Bez lokacije --", "-- Without Location --"},
        {"pallet", "Paletna", "Pallet"},
        {"label_pallet", "Paleta", "Pallet"},
        {"label_bin", "Bin", "Bin"},
        {"refresh", "Osveži podatke", "Refresh Data"},
        {"import", "Uvezi iz Excel-a", "Import from Excel"},
        {"dead_stock", "Mrtve zalihe", "Dead Stock"},
        {"last_movement", "Poslednji ulaz", "Last Movement"},
        {"info", "Informacija", "Information"},
        {"error_loading", "Greška pri učitavanju", "Error loading"},
        {"saved_successfully", "Uspešno sačuvano", "Saved successfully"},
        {"confirm_delete", "Da li ste sigurni da želite da obrišete?", "Are you sure you want to delete?"},
        {"select_item", "Izaberite stavku", "Please select an item"},
        {"confirm_reset", "Da li ste SIGURNI da želite da obrišete SVE podatke iz aplikacije?",
         "Are you SURE you want to delete ALL data from the application?"},
        {"reset_warning",
         "Ovo će obrisati: sve artikle, sva skladišta, sve lokacije, sve dokumente, sve popise i sve zalihe.",
         "This will delete: all items, all warehouses, all locations, all documents, all counts and all stock."},
        {"reset_irreversible", "OVA AKCIJA SE NE MOŽE PONIŠTITI!", "THIS ACTION CANNOT BE UNDONE!"},
        {"reset_backup_note", "Preporučuje se kreiranje backup-a pre brisanja.",
         "It is recommended to create a backup before deletion."},
        {"reset_success_info", "Aplikacija je resetovana na početno stanje. Možete početi sa unosom novih podataka.",
         "Application has been reset to initial state. You can start entering new data."},
        // Texts other screens build from keys ("Novi ulaz", "Zatvori popis", "Broj dokumenta je obavezan!").
        {"new_entry", "Novi ulaz", "New Entry"},
        {"new_count", "Novi popis", "New Count"},
        {"close_count", "Zatvori popis", "Close Count"},
        {"document_no", "Broj dokumenta", "Document No."},
        {"new_item", "Novi artikal", "New Item"},
        {"edit_item", "Izmena artikla", "Edit Item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(text_in("sr", c.key), QString::fromUtf8(c.sr));
        EXPECT_EQ(text_in("en", c.key), QString::fromUtf8(c.en));
    }
    // Once Serbian-only, now in every language.
    EXPECT_EQ(text_in("en", "all_related_locations_and_stock_will_be_deleted"),
              "All related locations and stock will also be deleted");
    // The key for stock alone has its own sentence, apart from the key for locations and stock, so
    // each keeps its own wording.
    EXPECT_EQ(text_in("sr", "all_related_stock_will_be_deleted"),
              QString::fromUtf8("Sve povezane zalihe će takođe biti obrisane"));
    EXPECT_EQ(text_in("sr", "error_printing"), QString::fromUtf8("Greška pri štampi"));
    // The reset note is one line.
    for (const char* language : {"sr", "en", "es", "de", "zh"}) {
        EXPECT_FALSE(text_in(language, "reset_note").contains('\n')) << language;
    }
}

// Shows the order of a lookup: the text of the current language first, then the given default, and
// last the key itself. A caller thus gets something to display even for a key that does not exist.
TEST(Localization, LookupAndFallbacks)
{
    Localization l10n;
    // Without an argument the object starts in Serbian, which the texts expected below depend on.
    EXPECT_EQ(l10n.language(), "sr");
    EXPECT_EQ(l10n.get("stock"), "Zalihe");
    // tr and get answer alike, both here and below where a default is given.
    EXPECT_EQ(l10n.tr("stock"), "Zalihe");
    EXPECT_EQ(l10n.get("open"), "Otvoren");

    // A key that no language holds: its own name, else a non-empty default.
    EXPECT_EQ(l10n.get("no_such_key"), "no_such_key");
    EXPECT_EQ(l10n.get("no_such_key", "Zamena"), "Zamena");
    EXPECT_EQ(l10n.get("no_such_key", ""), "no_such_key");
    EXPECT_EQ(l10n.tr("no_such_key", "Zamena"), "Zamena");
    // A key that exists wins over the default.
    EXPECT_EQ(l10n.get("stock", "Zamena"), "Zalihe");

    // Every key has its text in every language.
    EXPECT_EQ(l10n.get("error_printing"), QString::fromUtf8("Greška pri štampi"));
    // The same object is used on, so the switch must take effect at the very next lookup, with no
    // text kept from the Serbian one.
    l10n.set_language("en");
    EXPECT_EQ(l10n.get("error_printing"), "Error printing");
    EXPECT_EQ(l10n.get("all_related_stock_will_be_deleted"), "All related stock will also be deleted");
}

// One object goes through a valid switch, four refused ones and another valid switch, so each step
// starts from the state the step before it left.
TEST(Localization, SwitchingLanguages)
{
    Localization l10n("sr");
    l10n.set_language("de");
    EXPECT_EQ(l10n.language(), "de");
    EXPECT_EQ(l10n.get("stock"), "Bestand");

    // An unknown code keeps the current language and its texts.
    for (const char* code : {"xx", "", "SR", "fr"}) {
        // The language is still "de" from above. "SR" is refused although "sr" is known, so codes
        // are case-sensitive, and the empty code does not bring back the Serbian default.
        l10n.set_language(code);
        EXPECT_EQ(l10n.language(), "de") << code;
        EXPECT_EQ(l10n.get("stock"), "Bestand") << code;
    }

    // After the refused codes a known one is still accepted, so a refusal leaves the object fully
    // usable.
    l10n.set_language("sr");
    EXPECT_EQ(l10n.get("stock"), "Zalihe");
}

// The constructor treats an unknown code differently from set_language, which ignores it: here the
// code is kept and reported back, while the texts come from English.
TEST(Localization, UnknownLanguageAtConstructionAnswersInEnglish)
{
    Localization l10n("xx");
    EXPECT_EQ(l10n.language(), "xx");
    EXPECT_EQ(l10n.get("stock"), "Stock");
    // The English fallback also reaches the names of types, since "TOOL" leads to the same text as
    // the key item_type_tool.
    EXPECT_EQ(l10n.get_item_type("TOOL"), "Tool and Small Inventory");
    // Because language() gives back even an unknown code, it does not tell whether the language
    // exists; has_language does, and it needs no object.
    EXPECT_FALSE(Localization::has_language("xx"));
    EXPECT_TRUE(Localization::has_language("zh"));
}

// Follows a stored code such as "TOOL" to the name a user reads, then ties the code lists of the
// configuration to the text table, so that neither can change alone.
TEST(Localization, TypeAndCurrencyNames)
{
    // Three objects with different languages live side by side, so a language belongs to its
    // object and the checks below can mix them freely.
    Localization sr("sr");
    Localization en("en");
    Localization zh("zh");

    EXPECT_EQ(sr.get_item_type("TOOL"), "Alat i sitan inventar");
    EXPECT_EQ(en.get_item_type("PP"), "Semi-finished Product");
    EXPECT_EQ(sr.get_doc_type("COUNT"), "Popisna korekcija");
    EXPECT_EQ(en.get_doc_type("TRANSFER"), "Transfer");
    EXPECT_EQ(zh.get_doc_type("EXIT"), "出库");
    EXPECT_EQ(en.get_currency_name("RSD"), "Serbian Dinar");
    EXPECT_EQ(sr.get_currency_name("EUR"), "Evro");
    EXPECT_EQ(zh.get_currency_name("USD"), "美元");

    // Codes outside the maps come back unchanged (the comparison is case-sensitive) ...
    for (const char* code : {"XYZ", "tool", "", "OPEN"}) {
        // "tool" differs from the code "TOOL" only in case, and "OPEN" likewise from the key open,
        // yet neither is matched. The empty code gives an empty name. Each of the three methods
        // must behave in this way.
        EXPECT_EQ(sr.get_item_type(code), code);
        EXPECT_EQ(sr.get_doc_type(code), code);
        EXPECT_EQ(sr.get_currency_name(code), code);
    }
    // ... unless the code happens to be a key of its own.
    EXPECT_EQ(sr.get_item_type("stock"), "Zalihe");
    // "currency_eur" is not a currency code, but it is a key of the table, so it gives the text of
    // that key, just as "stock" does through get_item_type above.
    EXPECT_EQ(en.get_currency_name("currency_eur"), "Euro");

    // The configured Serbian names are the Serbian texts of the table.
    for (const tarvo::CodeName& type : tarvo::ITEM_TYPES) {
        // The names in ITEM_TYPES and DOC_TYPES are Serbian, so renaming a type means changing
        // both the configuration and the Serbian text. A type added to the configuration alone
        // fails here too, because its code would come back in place of a name.
        EXPECT_EQ(sr.get_item_type(type.code), QString::fromUtf8(type.name)) << type.code;
    }
    for (const tarvo::CodeName& type : tarvo::DOC_TYPES) {
        EXPECT_EQ(sr.get_doc_type(type.code), QString::fromUtf8(type.name)) << type.code;
    }
    // Every currency has a name in every language.
    for (const tarvo::CodeName& language : tarvo::LANGUAGES) {
        const Localization l10n(language.code);
        for (const tarvo::CodeName& currency : tarvo::CURRENCIES) {
            // A code with no name comes back as itself, so any answer other than the code means
            // that a name was found. This covers 11 currencies in each configured language,
            // without listing the names.
            EXPECT_NE(l10n.get_currency_name(currency.code), currency.code) << language.code << " " << currency.code;
        }
    }
    for (const tarvo::CodeName& currency : tarvo::CURRENCIES) {
        // Unlike the types above, the currencies carry English names in the configuration, so they
        // are compared with the English texts.
        EXPECT_EQ(en.get_currency_name(currency.code), QString::fromUtf8(currency.name)) << currency.code;
    }
}

// Pins values that other code and stored data rely on. The lists are compared in order as well as
// in content, so a new entry or a changed order must be repeated here.
TEST(Config, ConstantsAndCodeTables)
{
    EXPECT_EQ(tarvo::APP_NAME, "TARVO IMS");
    // This has to be raised together with APP_VERSION, or the test fails.
    EXPECT_EQ(tarvo::APP_VERSION, "1.0.12");
    EXPECT_EQ(tarvo::DB_NAME, "tarvo_ims.db");
    EXPECT_EQ(tarvo::DEAD_STOCK_THRESHOLD, 180);

    // Joining code and name, as in "sr=Srpski", lets one comparison check the codes, the names and
    // their order. The names are decoded as UTF-8 because of "Español" and "中文".
    QStringList languages;
    for (const tarvo::CodeName& language : tarvo::LANGUAGES) {
        languages << QString::fromLatin1(language.code) + "=" + QString::fromUtf8(language.name);
    }
    EXPECT_EQ(languages, QStringList({"sr=Srpski", "en=English", "es=Español", "de=Deutsch", "zh=中文"}));

    // The check must come before front() and back(), which may not be called on an empty list.
    ASSERT_EQ(tarvo::CURRENCIES.size(), 11u);
    EXPECT_STREQ(tarvo::CURRENCIES.front().code, "USD");
    EXPECT_STREQ(tarvo::CURRENCIES.front().name, "US Dollar");
    EXPECT_STREQ(tarvo::CURRENCIES.back().code, "RSD");
    EXPECT_STREQ(tarvo::CURRENCIES.back().name, "Serbian Dinar");
    // The list has 11 entries, so 11 different codes in the set mean that none is repeated.
    QSet<QString> codes;
    for (const tarvo::CodeName& currency : tarvo::CURRENCIES) {
        codes.insert(QString::fromLatin1(currency.code));
    }
    EXPECT_EQ(codes.size(), 11);

    QStringList item_types;
    for (const tarvo::CodeName& type : tarvo::ITEM_TYPES) {
        item_types << type.code;
    }
    EXPECT_EQ(item_types, QStringList({"MAT", "OS", "FG", "TOOL", "PP", "TR"}));
    QStringList doc_types;
    for (const tarvo::CodeName& type : tarvo::DOC_TYPES) {
        doc_types << type.code;
    }
    EXPECT_EQ(doc_types, QStringList({"ENTRY", "EXIT", "TRANSFER", "CORRECTION", "COUNT"}));

    // Stops the test before indexes 3 and 4 are read if there are fewer buckets.
    ASSERT_EQ(tarvo::AGING_BUCKETS.size(), 5u);
    // The fourth bucket ends at 365, where the fifth begins, so no gap lies between them, and the
    // fifth is open upwards. Changing one of the two bounds means changing the other.
    EXPECT_EQ(tarvo::AGING_BUCKETS[3].to, 365);
    EXPECT_EQ(tarvo::AGING_BUCKETS[4].from, 365);
    EXPECT_EQ(tarvo::AGING_BUCKETS[4].to, tarvo::NO_UPPER_BOUND);
}

// Moves the process to another folder before asking for the paths, so an answer built from the
// working directory would differ from the folder of the executable.
TEST(Config, DatabaseLiesBesideTheExecutableWhateverTheWorkingDirectory)
{
    // On Linux /proc/self/exe is a link to the running program, which gives its folder without
    // using the functions under test.
    const QString exe_dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    ASSERT_FALSE(exe_dir.isEmpty());

    // The working directory belongs to the whole process, not to this test, so it is remembered
    // here to be put back for the tests that follow.
    const QString start_dir = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString app_dir = tarvo::get_app_dir();
    const QString db_path = tarvo::DB_PATH();
    // The directory is restored before the results are compared and before elsewhere goes out of
    // scope, because QTemporaryDir then deletes that folder.
    QDir::setCurrent(start_dir);

    // Canonical paths have their symbolic links resolved, so two spellings of the same folder
    // compare as equal.
    EXPECT_EQ(QFileInfo(app_dir).canonicalFilePath(), QFileInfo(exe_dir).canonicalFilePath());
    EXPECT_EQ(db_path, QDir(app_dir).filePath("tarvo_ims.db"));
    EXPECT_NE(QFileInfo(app_dir).canonicalFilePath(), QFileInfo(elsewhere.path()).canonicalFilePath());
}

// Tries default_db_path with three kinds of program folder and the same data folder: one that can
// be written, one that cannot, and one that can but belongs to an installation. Only the first
// keeps the database beside the program.
TEST(Config, DatabaseGoesToTheUserDataFolderWhenTheProgramsFolderIsNotItsOwn)
{
    QTemporaryDir root;
    // Neither data nor the folder in it is created here, so the read-only case below can show that
    // default_db_path makes the whole path itself.
    const QString data = root.filePath("data/tarvo-ims");

    // A build folder: the file beside the executable, as always.
    const QString build = root.filePath("build");
    // The folder must really exist, since the answer depends on whether it can be written. It has
    // no share/applications beside it, which sets it apart from the installed case.
    ASSERT_TRUE(QDir().mkpath(build));
    EXPECT_EQ(tarvo::default_db_path(build, data), build + "/tarvo_ims.db");

    // A folder nobody may write (an installation under /opt): the user's data folder, made.
    const QString read_only = root.filePath("opt/bin");
    ASSERT_TRUE(QDir().mkpath(read_only));
    // The owner keeps the right to read and enter the folder but not to write, and no one else is
    // given it.
    ASSERT_TRUE(QFile::setPermissions(read_only, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther));
    EXPECT_EQ(tarvo::default_db_path(read_only, data), data + "/tarvo_ims.db");
    // Nothing in the test made this folder, so it comes from the call above; a database could not
    // be created in a folder that is missing.
    EXPECT_TRUE(QFileInfo(data).isDir());
    QFile::setPermissions(read_only, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // An installed program (its desktop entry beside bin) even in a folder that can be written.
    const QString prefix = root.filePath("prefix");
    // bin and share/applications are siblings under prefix, so the entry is found by going up one
    // level from the program's folder and then down.
    ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
    ASSERT_TRUE(QDir().mkpath(prefix + "/share/applications"));
    // Opening the file for writing creates it, and nothing is written into it: its presence under
    // this name is enough, whatever it contains.
    QFile entry(prefix + "/share/applications/rs.tarvo.ims.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    // prefix/bin can be written just like build, so only the desktop entry explains the different
    // answer. The data folder already exists from the case before, which must not matter.
    EXPECT_EQ(tarvo::default_db_path(prefix + "/bin", data), data + "/tarvo_ims.db");
}

// A counted word takes the number's plural form: Serbian's three, the others' one and many.
TEST(Localization, CountedWordsTakeTheNumbersForm)
{
    // In Serbian the last digit decides: 1 gives artikal, 2 to 4 give artikla and the rest
    // artikala, except that 11 to 14 also take artikala. So 21 gives artikal but 11 artikala, and
    // 22 gives artikla but 12 artikala. In English only 1 is singular, so 0 gives "items".
    const struct {
        const char* language;
        qint64 n;
        const char* word;
    } cases[] = {
        {"sr", 1, "artikal"},   {"sr", 2, "artikla"},   {"sr", 4, "artikla"},  {"sr", 5, "artikala"},
        {"sr", 11, "artikala"}, {"sr", 12, "artikala"}, {"sr", 21, "artikal"}, {"sr", 22, "artikla"},
        {"sr", 0, "artikala"},  {"en", 1, "item"},      {"en", 2, "items"},    {"en", 0, "items"},
        {"es", 1, "artículo"},  {"es", 3, "artículos"},
    };
    for (const auto& c : cases) {
        const tarvo::Localization l10n(QString::fromLatin1(c.language));
        // The expected values hold the word alone, so the number is not part of what counted_form
        // returns. The language comes from the object passed in, and "stock_items" names the word
        // to be counted.
        EXPECT_EQ(tarvo::counted_form(l10n, "stock_items", c.n), QString::fromUtf8(c.word)) << c.language << " " << c.n;
    }
}
