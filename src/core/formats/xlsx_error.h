#pragma once
// A workbook that cannot be read or written; message() says why in the words the user is shown.

#include "core/base/error.h"

#include <QStringList>

namespace tarvo {

class XlsxError : public Error {
public:
    using Error::Error;
    // A refusal whose words the text table holds under `key` (with %1… filled from `args`), so
    // that it is read in the user's language; the English message stands where no table is.
    XlsxError(const QString& message, const char* key, QStringList args = {})
        : Error(message), key_(QLatin1String(key)), args_(std::move(args))
    {
    }
    QString words_in(const Localization& l10n) const override;

private:
    QString key_;
    QStringList args_;
};

}  // namespace tarvo
