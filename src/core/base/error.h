#pragma once
// The root of the program's own failures: the database, spreadsheets and PDFs all throw kinds of
// Error, so the window and the command line catch this one type where they report a failure.
// Each carries its kind, so that the words a user reads are chosen by what happened, never by
// the text a library or an engine gave.

#include <QString>
#include <stdexcept>

namespace tarvo {

class Localization;

enum class ErrorKind {
    RuleRefused,  // the program itself refused (a stock rule, a number taken, bad input)
    Unique,       // a value that must be unique is already there
    ForeignKey,   // a row that others refer to, or a reference to nothing
    Check,        // a CHECK or NOT NULL constraint, or a trigger's refusal
    Busy,         // another connection holds the lock and did not let go in time
    Full,         // the disk or the database is full
    ReadOnly,     // the file, its folder or the server refuses writing
    Corrupt,      // the file is damaged or is not a database
    Permission,   // the operating system or the server denies access
    NotFound,     // the file or the database cannot be opened or does not exist
    Io,           // reading or writing the disk failed
    Unreachable,  // the database server cannot be reached, or the connection to it broke
    Interrupted,  // the work was cancelled before it ended
    Engine,       // anything else the engine reports (a malformed statement, for one)
};

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, ErrorKind kind = ErrorKind::RuleRefused)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind)
    {
    }
    // What went wrong, in the words shown to the user.
    const QString& message() const { return message_; }
    ErrorKind kind() const { return kind_; }
    // The same words in the user's language, where the failure knows them; else message().
    virtual QString words_in(const Localization& l10n) const;

private:
    QString message_;
    ErrorKind kind_;
};

// The kind of a failed call of the operating system, from its errno.
ErrorKind system_error_kind(int error_number);

}  // namespace tarvo
