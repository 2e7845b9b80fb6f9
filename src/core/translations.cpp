/*
 * Holds the texts of the interface by key and hands them out per language code, through one list
 * that lives as long as the program.
 */
#include "core/translations.h"

// Temporary minimal table; the full table of every key in five languages replaces it.
namespace tarvo {

namespace {
const TextTable SR{
    {"app_title", "TARVO IMS - Sistem za upravljanje zalihama"},
    {"stock", "Zalihe"},
    {"documents", "Dokumenti"},
    {"inventory_count", "Popis"},
    {"reports", "Izveštaji"},
    {"master_data", "Šifrarnici"},
    {"settings", "Podešavanja"},
    {"search", "Pretraga"},
    {"language", "Jezik"},
};
const TextTable EN{
    {"app_title", "TARVO IMS - Inventory Management System"},
    {"stock", "Stock"},
    {"documents", "Documents"},
    {"inventory_count", "Inventory Count"},
    {"reports", "Reports"},
    {"master_data", "Master Data"},
    {"settings", "Settings"},
    {"search", "Search"},
    {"language", "Language"},
};
}  // namespace

const std::vector<LanguageTexts>& TRANSLATIONS()
{
    // Built on the first call. The entries point at the tables above instead of copying them, and
    // es, de and zh share the English one.
    static const std::vector<LanguageTexts> table{{"sr", &SR}, {"en", &EN}, {"es", &EN}, {"de", &EN}, {"zh", &EN}};
    return table;
}

}  // namespace tarvo
