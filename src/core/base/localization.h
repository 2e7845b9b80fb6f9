#pragma once

#include <QHash>
#include <QString>

namespace tarvo {

// Answers text lookups in the current language. One object is shared by the whole window;
// switching the language changes it in place.
class Localization {
public:
    explicit Localization(const QString& language = QStringLiteral("sr"));

    // The text of a key in the current language; else the default when non-empty; else the key.
    QString get(const QString& key, const QString& default_text = QString()) const;
    QString tr(const QString& key, const QString& default_text = QString()) const { return get(key, default_text); }

    // A code the table does not know changes nothing.
    void set_language(const QString& code);
    const QString& language() const { return language_; }

    QString get_item_type(const QString& code) const;
    QString get_doc_type(const QString& code) const;
    QString get_currency_name(const QString& code) const;

    // True when the table has a language of that code.
    static bool has_language(const QString& code);

private:
    using TextMap = QHash<QString, QString>;
    static const TextMap* texts_for(const QString& code);

    QString language_;
    const TextMap* texts_ = nullptr;
};

// The plural form a number takes in the language, as the suffix of its keys ("_one", "_few",
// "_many"): Serbian has three (1 dokument, 2 dokumenta, 5 dokumenata; 21 like 1, 12 like 5); the
// others' texts need only one and many.
const char* plural_suffix(const QString& language, qint64 n);

// The text of the key noun + plural_suffix, for n.
QString counted_form(const Localization& l10n, const char* noun, qint64 n);

// The Serbian texts for what is built without the window's localization (tests, tools). One
// object for the whole program, so nothing built on it can outlive it. Never switched.
Localization& serbian_localization();

}  // namespace tarvo
