#pragma once
// SQLite's plan for a statement, one step per line, for tests that check which index serves a read.

#include <QString>

namespace tarvo {
class Database;
}

QString plan_of(tarvo::Database& db, const QString& sql);
