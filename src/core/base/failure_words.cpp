#include "core/base/failure_words.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

// The kinds that come from the file and the machine, not from the data.
const char* words_key(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Busy:
        return "failure_busy";
    case ErrorKind::Full:
        return "failure_disk_full";
    case ErrorKind::ReadOnly:
        return "failure_read_only";
    case ErrorKind::NotFound:
        return "failure_cannot_open";
    case ErrorKind::Permission:
        return "failure_permission";
    case ErrorKind::Io:
        return "failure_io";
    case ErrorKind::Unreachable:
        return "failure_unreachable";
    default:
        return nullptr;
    }
}

}  // namespace

QString failure_words(ErrorKind kind, const QString& message, const Localization& l10n)
{
    if (const char* key = words_key(kind)) {
        return l10n.get(QLatin1String(key));
    }
    // The posting's refusal of a line without enough stock, said in the window's language.
    static const QRegularExpression shortage(
        QStringLiteral("^Nedovoljno zaliha za artikal u redu (\\d+)\\. Dostupno: ([-0-9.]+), Traženo: ([-0-9.]+)$"));
    const QRegularExpressionMatch match = shortage.match(message);
    if (match.hasMatch()) {
        return l10n.get(QStringLiteral("doc_insufficient_stock"))
            .arg(match.captured(1), match.captured(2), match.captured(3));
    }
    return message;
}

QString failure_words(const Error& error, const Localization& l10n)
{
    return failure_words(error.kind(), error.words_in(l10n), l10n);
}

}  // namespace tarvo
