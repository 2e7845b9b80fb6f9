/*
 * Takes a server's URI apart and puts it together again without its password, and derives from it
 * a name fit for a file. split_uri cuts the text without decoding it, so the parts that are kept
 * go back exactly as they were written. Only names that are compared or returned are
 * percent-decoded.
 */
#include "core/storage/server_location.h"

#include "core/storage/storage_connection.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace tarvo {

namespace {

// A libpq URI: scheme://[user[:password]@][hosts][/database][?name=value&…]
struct UriParts {
    QString scheme;  // up to and with "://"
    QString user_info;
    QString hosts;
    QString path;   // with its leading '/'
    QString query;  // without its '?'
};

// The text must contain "://". After the scheme, u:p@h1,h2/d?k=v gives user_info "u:p", hosts
// "h1,h2", path "/d" and query "k=v".
UriParts split_uri(const QString& uri)
{
    UriParts parts;
    const int start = uri.indexOf(QLatin1String("://")) + 3;
    parts.scheme = uri.left(start);
    int end = start;
    while (end < uri.size() && uri.at(end) != QLatin1Char('/') && uri.at(end) != QLatin1Char('?')) {
        ++end;
    }
    const QString authority = uri.mid(start, end - start);
    // The last '@' divides, so a password with a bare '@' in it stays whole in user_info and does
    // not spill into hosts. Without an '@' the index is -1 and hosts takes everything.
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    parts.user_info = at >= 0 ? authority.left(at) : QString();
    parts.hosts = authority.mid(at + 1);
    const int question = uri.indexOf(QLatin1Char('?'), end);
    parts.path = question >= 0 ? uri.mid(end, question - end) : uri.mid(end);
    parts.query = question >= 0 ? uri.mid(question + 1) : QString();
    return parts;
}

// Decoding comes before any comparison, so a name written p%61ssword is still recognised as
// password.
QString parameter_name(const QString& pair)
{
    return QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8()).trimmed();
}

}  // namespace

QString location_without_password(const QString& location)
{
    if (!is_server_location(location)) {
        return location;
    }
    const UriParts parts = split_uri(location);
    QString uri = parts.scheme;
    if (!parts.user_info.isEmpty()) {
        // Everything from the first colon on is dropped: "u:p" becomes "u@".
        uri += parts.user_info.section(QLatin1Char(':'), 0, 0) + QLatin1Char('@');
    }
    uri += parts.hosts + parts.path;
    QStringList kept;
    for (const QString& pair : parts.query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (parameter_name(pair) != QLatin1String("password")) {
            kept << pair;
        }
    }
    if (!kept.isEmpty()) {
        uri += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    }
    return uri;
}

bool location_has_password(const QString& location)
{
    // Comparing with the stripped form keeps the two functions in agreement on where a password
    // may stand; a file path comes back unchanged and gives false.
    return location_without_password(location) != location;
}

QString server_database_name(const QString& location)
{
    const UriParts parts = split_uri(location);
    QString name = QUrl::fromPercentEncoding(parts.path.mid(1).toUtf8());
    if (name.isEmpty()) {
        // With no name in the path, the dbname parameter serves; if it is repeated, the last one
        // wins.
        for (const QString& pair : parts.query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            if (parameter_name(pair) == QLatin1String("dbname")) {
                name = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8());
            }
        }
    }
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    name.replace(unsafe, QStringLiteral("_"));
    // The replacement above turns "my db" into "my_db". A name with a leading dot, such as "..",
    // would be hidden or mean a directory, so it gives way to "server".
    return name.isEmpty() || name.startsWith(QLatin1Char('.')) ? QStringLiteral("server") : name;
}

QString shown_location(const QString& location)
{
    return is_server_location(location) ? location_without_password(location) : QDir::toNativeSeparators(location);
}

}  // namespace tarvo
