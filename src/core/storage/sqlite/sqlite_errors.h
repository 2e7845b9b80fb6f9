#pragma once
// SQLite's result codes as the program's kinds of failure.

#include "core/storage/storage_error.h"

namespace tarvo {

ErrorKind sqlite_error_kind(int extended_code);
// A failure with SQLite's message (or, when empty, the code's own text), kind and code.
DatabaseError sqlite_error(int extended_code, const QString& message = QString());

}  // namespace tarvo
