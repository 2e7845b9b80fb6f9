#pragma once
// A trigger that makes the database refuse a write, in the form of the engine the test runs on:
// how tests make a step fail half-way through a transaction.

#include "core/db/database.h"

#include <QString>

// Refuses `event` ("INSERT", "UPDATE" or "DELETE") on `table` with `message` before the row is
// written, for the rows `when` holds for (a condition over NEW or OLD; empty: every row).
void add_refusing_trigger(tarvo::Database& db, const QString& name, const QString& event, const QString& table,
                          const QString& message, const QString& when = QString());
