#pragma once
// The words a user reads for a failure SQLite reports in its own terms: a busy file, a full disk,
// a read-only file or folder, missing permission. Each says what happened and what to do, in
// the user's language; any other message (the program's own refusals) passes unchanged.

#include "core/base/localization.h"

#include <QString>

namespace tarvo {

QString failure_words(const QString& message, const Localization& l10n = serbian_localization());

}  // namespace tarvo
