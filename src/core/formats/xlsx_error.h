#pragma once
// A workbook that cannot be read or written. It is a DatabaseError so that every boundary that
// reports the failures of the core reports these as well, with the same message() text.

#include "core/db/database.h"

namespace tarvo {

class XlsxError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

}  // namespace tarvo
