#pragma once
// Moves a database's content from one storage to another row by row, through the storage
// interface only: a file into a server, a server into a file (a backup that opens on any
// desktop). Every row keeps its id, so what refers to it still does.

#include <QStringList>
#include <functional>

namespace tarvo {

class StorageConnection;

// Rows written so far and rows in all.
using RowProgress = std::function<void(qint64 done, qint64 total)>;
// Asked between chunks; true stops the copy.
using CopyCancelled = std::function<bool()>;

// The tables a copy moves, in the order it writes them: the tables both sides have (not the
// engines' own), each after the tables it refers to, the tables nothing refers to last.
QStringList copy_order(StorageConnection& from, StorageConnection& to);

// Copies every table of copy_order, with the columns both sides have, from one consistent state
// of `from` (its own read transaction, or the caller's) into `to`, in one write transaction on
// `to` (its own, or a savepoint inside the caller's); then new rows of `to` get ids past the
// copied ones. Refused (ErrorKind::RuleRefused) when one of those tables of `to` holds rows.
// Cancelled (ErrorKind::Interrupted) or failed, `to` is as it was. Throws DatabaseError.
void copy_content(StorageConnection& from, StorageConnection& to, const RowProgress& progress = {},
                  const CopyCancelled& cancelled = {});

// The same into a target that may hold data: its tables are emptied (children first) and the
// content copied in the same write transaction, so `to` ends as its old or the new content.
void replace_content(StorageConnection& from, StorageConnection& to, const RowProgress& progress = {},
                     const CopyCancelled& cancelled = {});

}  // namespace tarvo
