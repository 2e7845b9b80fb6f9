#pragma once
// The server's SQLSTATE codes read as the program's kinds of failure.

#include "core/base/error.h"

#include <QString>

namespace tarvo {

ErrorKind pg_error_kind(const QString& sqlstate);

}  // namespace tarvo
