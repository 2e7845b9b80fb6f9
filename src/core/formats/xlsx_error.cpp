/*
 * Picks the words of a refusal for one language: the translated text with its arguments filled in,
 * or the English message otherwise.
 */
#include "core/formats/xlsx_error.h"

#include "core/base/localization.h"

namespace tarvo {

QString XlsxError::words_in(const Localization& l10n) const
{
    if (key_.isEmpty()) {
        return message();
    }
    QString words = l10n.get(key_);
    // A lookup that gives the key back counts as no translation.
    if (words.isEmpty() || words == key_) {
        return message();
    }
    for (const QString& arg : args_) {
        words = words.arg(arg);
    }
    return words;
}

}  // namespace tarvo
