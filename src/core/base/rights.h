#pragma once
// What a user of a server database may be refused, and the words of each refusal. The server
// holds the rights (its roles); the program only words what the server refused, in the user's
// language, naming the action instead of the statement the engine turned down.

#include "core/base/localization.h"
#include "core/base/error.h"

#include <QString>

namespace tarvo {

enum class Right {
    Read,             // see the data at all
    Post,             // entries, exits and transfers
    DeleteDocuments,  // deleting a posted document
    TypeCounts,       // typing counted quantities into an open count
    ManageCounts,     // creating, closing, unlocking and deleting counts
    MasterData,       // items, warehouses, locations, partners, and their imports
    Administer,       // restore, bulk delete, reset, users
};

// Whether the failure is a database's refusal of a right to this user (not a file's).
bool refuses_right(const Error& error);

// "Nemate pravo da brišete dokumente", in the language of `l10n`.
QString refusal_words(Right right, const Localization& l10n = serbian_localization());

// The words for a failed action that needs `right`: a database's refusal of the right
// (ErrorKind::Permission) reads as refusal_words(right); every other failure, a file the system
// refuses included, as failure_words() says it.
QString refusal_text(const Error& error, Right right, const Localization& l10n = serbian_localization());
// The same for a database failure handed on as its kind and message (a result, not an exception).
QString refusal_text(ErrorKind kind, const QString& message, Right right,
                     const Localization& l10n = serbian_localization());

}  // namespace tarvo
