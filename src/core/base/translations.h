#pragma once
// The user-interface texts by language and key. Every language holds every key, in the same order.

#include <utility>
#include <vector>

namespace tarvo {

using TextTable = std::vector<std::pair<const char*, const char*>>;  // key, UTF-8 text; in table order

struct LanguageTexts {
    const char* code;
    const TextTable* texts;
};

// In the order of LANGUAGES: sr, en, es, de, zh.
const std::vector<LanguageTexts>& TRANSLATIONS();

}  // namespace tarvo
