#pragma once
// What the storage reports when it fails, by kind: the window and the command line choose their
// words by the kind, never by the engine's own message text, which only the storage reads.

#include "core/base/error.h"

#include <QString>

namespace tarvo {

enum class ErrorKind {
    RuleRefused,  // the program itself refused (a stock rule, a number taken, bad input)
    Unique,       // a value that must be unique is already there
    ForeignKey,   // a row that others refer to, or a reference to nothing
    Check,        // a CHECK or NOT NULL constraint
    Busy,         // another connection holds the lock and did not let go in time
    Full,         // the disk or the database is full
    ReadOnly,     // the file or the server refuses writing
    Corrupt,      // the file is damaged or is not a database
    Permission,   // the operating system or the server denies access
    NotFound,     // the file or the database cannot be opened or does not exist
    Io,           // reading or writing the disk failed
    Interrupted,  // the work was cancelled before it ended
    Engine,       // anything else the engine reports (a malformed statement, for one)
};

class DatabaseError : public Error {
public:
    // A refusal of the program's own; its message is already worded for the user.
    explicit DatabaseError(const QString& message, ErrorKind kind = ErrorKind::RuleRefused, QString engine_code = {})
        : Error(message), kind_(kind), engine_code_(std::move(engine_code))
    {
    }

    ErrorKind kind() const { return kind_; }
    // The engine's own code for the failure (SQLite's extended result code as a number, a
    // server's SQLSTATE); empty for the program's own refusals.
    const QString& engine_code() const { return engine_code_; }
    // A constraint of the schema refused the write.
    bool is_constraint() const
    {
        return kind_ == ErrorKind::Unique || kind_ == ErrorKind::ForeignKey || kind_ == ErrorKind::Check;
    }

private:
    ErrorKind kind_;
    QString engine_code_;
};

}  // namespace tarvo
