#pragma once
// The few pieces of SQL that no one form serves on every engine. Everything else is written once,
// in the forms both SQLite and PostgreSQL understand (COALESCE, ON CONFLICT, IS NOT DISTINCT
// FROM, NULLS FIRST, …).

#include <QString>

namespace tarvo {

class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    // "sqlite", "postgresql"
    virtual QString name() const = 0;
    // A date text (either stored form) as a number of days that orders and subtracts as moments.
    virtual QString moment(const QString& expression) const = 0;
    // The present moment, in the same measure as moment().
    virtual QString now_moment() const = 0;
    // The present time as the program stores it: UTC, "YYYY-MM-DD HH:MM:SS".
    virtual QString now_text() const = 0;
};

}  // namespace tarvo
