/*
 * Turns keys and stored codes into words of the chosen language. The static tables are converted
 * once into one hash per language; a Localization holds just a language code and a pointer to one
 * of these hashes, so switching swaps the pointer and copies no texts. Item types, document types
 * and currencies build a key from their code and end in get(), whose fallback shows a missing text
 * as its code or key. Plural forms choose a suffix first and then take the same path.
 */
#include "core/base/localization.h"

#include "core/base/config.h"
#include "core/base/translations.h"

#include <map>

namespace tarvo {

namespace {

// Built once from the static tables; never changed afterwards.
const std::map<QString, QHash<QString, QString>>& all_texts()
{
    static const std::map<QString, QHash<QString, QString>> maps = [] {
        std::map<QString, QHash<QString, QString>> result;
        for (const LanguageTexts& language : TRANSLATIONS()) {
            QHash<QString, QString>& map = result[QString::fromLatin1(language.code)];
            for (const auto& entry : *language.texts) {
                map.insert(QString::fromLatin1(entry.first), QString::fromUtf8(entry.second));
            }
        }
        return result;
    }();
    return maps;
}

// Codes map to keys made of a prefix and the code in lower case (TOOL -> item_type_tool).
QString mapped_lookup(const Localization& l10n, const QString& code, const char* const* codes, std::size_t count,
                      const QString& key_prefix)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The match is exact, so TOOL gets the prefix while tool would be looked up as a key
        // without it.
        if (code == QLatin1String(codes[i])) {
            return l10n.get(key_prefix + code.toLower(), code);
        }
    }
    // An unknown code is looked up as a key of its own and shows unchanged when missing.
    return l10n.get(code, code);
}

}  // namespace

const Localization::TextMap* Localization::texts_for(const QString& code)
{
    const auto& maps = all_texts();
    const auto found = maps.find(code);
    // The maps do not change once built, so the pointer stays valid and can be kept in texts_.
    return found == maps.end() ? nullptr : &found->second;
}

bool Localization::has_language(const QString& code)
{
    return texts_for(code) != nullptr;
}

Localization::Localization(const QString& language) : language_(language), texts_(texts_for(language))
{
    // An unknown language shows the English texts, but language() still answers the code asked
    // for, and counted_form() picks its plural by that code.
    if (texts_ == nullptr) {
        texts_ = texts_for(QStringLiteral("en"));
    }
}

QString Localization::get(const QString& key, const QString& default_text) const
{
    if (texts_ != nullptr) {
        const auto found = texts_->constFind(key);
        if (found != texts_->constEnd()) {
            return found.value();
        }
    }
    return default_text.isEmpty() ? key : default_text;
}

void Localization::set_language(const QString& code)
{
    const TextMap* texts = texts_for(code);
    if (texts == nullptr) {
        return;
    }
    // Code and texts change together, after the check, so plural forms and words stay in one
    // language.
    language_ = code;
    texts_ = texts;
}

QString Localization::get_item_type(const QString& code) const
{
    static const char* const codes[] = {"MAT", "OS", "FG", "TOOL", "PP", "TR"};
    return mapped_lookup(*this, code, codes, std::size(codes), QStringLiteral("item_type_"));
}

QString Localization::get_doc_type(const QString& code) const
{
    static const char* const codes[] = {"ENTRY", "EXIT", "TRANSFER", "CORRECTION", "COUNT"};
    return mapped_lookup(*this, code, codes, std::size(codes), QStringLiteral("doc_type_"));
}

QString Localization::get_currency_name(const QString& code) const
{
    // A currency outside this list is looked up by its bare code, even if a currency_ text exists
    // for it.
    for (const CodeName& currency : CURRENCIES) {
        if (code == QLatin1String(currency.code)) {
            return get(QStringLiteral("currency_") + code.toLower(), code);
        }
    }
    return get(code, code);
}

const char* plural_suffix(const QString& language, qint64 n)
{
    if (language == QLatin1String("sr")) {
        const qint64 last = n % 10;
        const qint64 last_two = n % 100;
        if (last == 1 && last_two != 11) {
            return "_one";
        }
        // 22 and 104 take _few; 12, 13, 14 and 112 also end in 2 to 4 but fall through to _many.
        if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) {
            return "_few";
        }
        return "_many";
    }
    return n == 1 ? "_one" : "_many";
}

QString counted_form(const Localization& l10n, const char* noun, qint64 n)
{
    // No default is passed, so a missing form shows as its key, suffix included.
    return l10n.get(QString::fromLatin1(noun) + QLatin1String(plural_suffix(l10n.language(), n)));
}

Localization& serbian_localization()
{
    static Localization serbian(QStringLiteral("sr"));
    return serbian;
}

}  // namespace tarvo
