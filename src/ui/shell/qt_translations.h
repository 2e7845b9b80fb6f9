#pragma once
// Qt's own texts (Yes, No, Cancel, the file dialogs) in the program's language: Qt's
// translation files where the system has them (qttranslations5-l10n), and the standard
// buttons in Serbian, for which Qt ships none.

#include <QString>

// Installs the translations of Qt's texts for a language code of the program ("sr", "en", "es",
// "de", "zh"), replacing the previous ones. Needs the application object. Returns false when no
// translation of Qt's dialogs was found for that language (the buttons are still translated).
bool apply_qt_language(const QString& language_code);
