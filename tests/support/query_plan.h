#pragma once
// SQLite's plan for a statement, one step per line, for tests that check which index serves a read.

#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo {
class Database;
}

QString plan_of(tarvo::Database& db, const QString& sql);

// The statements (with their values filled in) the program runs on the connection during work.
QStringList statements_run(tarvo::Database& db, const std::function<void()>& work);
