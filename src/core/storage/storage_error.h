#pragma once
// What the storage reports when it fails: its kind (core/base/error.h) and the engine's own code.
// The window and the command line choose their words by the kind, never by the engine's message
// text, which only the storage reads.

#include "core/base/error.h"

#include <QString>

namespace tarvo {

class DatabaseError : public Error {
public:
    // A refusal of the program's own; its message is already worded for the user.
    explicit DatabaseError(const QString& message, ErrorKind kind = ErrorKind::RuleRefused, QString engine_code = {})
        : Error(message, kind), engine_code_(std::move(engine_code))
    {
    }

    // The engine's own code for the failure (SQLite's extended result code as a number, a
    // server's SQLSTATE); empty for the program's own refusals.
    const QString& engine_code() const { return engine_code_; }
    // A constraint of the schema refused the write.
    bool is_constraint() const
    {
        return kind() == ErrorKind::Unique || kind() == ErrorKind::ForeignKey || kind() == ErrorKind::Check;
    }

private:
    QString engine_code_;
};

}  // namespace tarvo
