#pragma once
// One command of tarvo-ims-cli: its name, its usage, its options and what it runs. Commands
// report a failed operation by throwing CliFailure (exit 1) and a malformed command line by
// throwing CliUsageError (exit 2).

#include "cli_args.h"
#include "core/base/error.h"
#include "core/base/rights.h"

#include <QString>
#include <vector>

namespace tarvo {
class Database;
}

// An operation that failed; the message is what the window's box would say.
class CliFailure : public tarvo::Error {
public:
    using tarvo::Error::Error;
};

struct CliContext {
    QString db_path;
    CliArgs args;
};

struct CliCommand {
    QString name;      // one or two words: "check", "post entry"
    QString synopsis;  // the arguments after the name
    QString summary;   // one line for the list of commands
    QString details;   // shown by --help under the synopsis; may be empty
    std::vector<CliOption> options;
    int (*run)(const CliContext& context) = nullptr;  // returns the exit status
    // What the command does that a server may refuse its user; such a refusal is printed in
    // these words instead of the server's.
    tarvo::Right right = tarvo::Right::Read;
};

// A failure's message as the command prints it; a right the server refused its user reads as
// that right's refusal instead of the server's words.
QString failure_message(const tarvo::Error& error, tarvo::Right right);

// Lines on standard output and standard error, UTF-8, each ended by a line break.
void print_out(const QString& text);
void print_err(const QString& text);

// Command groups, each defined beside its commands.
std::vector<CliCommand> maintenance_commands();
std::vector<CliCommand> posting_commands();
std::vector<CliCommand> document_commands();
std::vector<CliCommand> printing_commands();
std::vector<CliCommand> exchange_commands();
std::vector<CliCommand> report_commands();
std::vector<CliCommand> count_commands();
std::vector<CliCommand> history_commands();
std::vector<CliCommand> server_commands();
