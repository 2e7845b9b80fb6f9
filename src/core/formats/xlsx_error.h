#pragma once
// A workbook that cannot be read or written; message() says why in the words the user is shown.

#include "core/base/error.h"

namespace tarvo {

class XlsxError : public Error {
public:
    using Error::Error;
};

}  // namespace tarvo
