#pragma once
// The content of a database as text, table by table and row by row in key order, read through
// the storage interface: two databases hold the same data when their dumps are equal, whatever
// their engines or the bytes of their files.

#include <QString>
#include <QStringList>

namespace tarvo {
class StorageConnection;
}

// "table: n rows" and one line per row, for the given tables (every program table when empty).
QString content_dump(tarvo::StorageConnection& connection, const QStringList& tables = {});
// The rows of one table, each as its values joined by '|', in key order.
QStringList table_rows(tarvo::StorageConnection& connection, const QString& table);
