#pragma once
// The words a user reads for a failure of the file, the server or the machine: a busy database,
// a full disk, a read-only file or folder, missing permission. Each says what happened and what
// to do, in the user's language; the program's own refusals pass as they are worded.

#include "core/base/localization.h"
#include "core/storage/storage_error.h"

#include <QString>

namespace tarvo {

QString failure_words(const Error& error, const Localization& l10n = serbian_localization());
// The same for a failure handed on as its kind and message (a result instead of an exception).
QString failure_words(ErrorKind kind, const QString& message, const Localization& l10n = serbian_localization());

}  // namespace tarvo
