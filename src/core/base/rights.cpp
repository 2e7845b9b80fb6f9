#include "core/base/rights.h"

#include "core/base/failure_words.h"
#include "core/storage/storage_error.h"

namespace tarvo {

namespace {

const char* refusal_key(Right right)
{
    switch (right) {
    case Right::Read:
        return "refused_read";
    case Right::Post:
        return "refused_post";
    case Right::DeleteDocuments:
        return "refused_delete_documents";
    case Right::TypeCounts:
        return "refused_type_counts";
    case Right::ManageCounts:
        return "refused_manage_counts";
    case Right::MasterData:
        return "refused_master_data";
    case Right::Administer:
        return "refused_administer";
    }
    return "refused_read";
}

}  // namespace

QString refusal_words(Right right, const Localization& l10n)
{
    return l10n.get(QLatin1String(refusal_key(right)));
}

bool refuses_right(const Error& error)
{
    // Only the database refuses a right; a workbook or PDF the system will not let us read or
    // write is a matter of the file, worded as such.
    return error.kind() == ErrorKind::Permission && dynamic_cast<const DatabaseError*>(&error) != nullptr;
}

QString refusal_text(const Error& error, Right right, const Localization& l10n)
{
    if (refuses_right(error)) {
        return refusal_words(right, l10n);
    }
    return failure_words(error, l10n);
}

QString refusal_text(ErrorKind kind, const QString& message, Right right, const Localization& l10n)
{
    if (kind == ErrorKind::Permission) {
        return refusal_words(right, l10n);
    }
    return failure_words(kind, message, l10n);
}

}  // namespace tarvo
