/*
 * Gives the default wording of an Error, the same in every language, and sorts errno values into
 * kinds.
 */
#include "core/base/error.h"

#include <cerrno>

namespace tarvo {

QString Error::words_in(const Localization& /*l10n*/) const
{
    return message_;
}

ErrorKind system_error_kind(int error_number)
{
    switch (error_number) {
    case EACCES:
    case EPERM:
        return ErrorKind::Permission;
    case EROFS:
        return ErrorKind::ReadOnly;
    case ENOSPC:
    // A quota or file size limit counts as Full too.
    case EDQUOT:
    case EFBIG:
        return ErrorKind::Full;
    case ENOENT:
    case ENOTDIR:
        return ErrorKind::NotFound;
    default:
        return ErrorKind::Io;
    }
}

}  // namespace tarvo
