#pragma once
// What a change-log entry touched, in the reader's language.

#include "core/audit/change_log.h"
#include "core/base/localization.h"

#include <QString>

namespace tarvo {

// The stored subject starts with a code (a document type, COUNT for a count, a table) or says
// "all data"; the code becomes its name, the number after it stays.
QString change_subject(const ChangeLogEntry& entry, const Localization& l10n);

}  // namespace tarvo
