/*
 * Turns the words of a command line into one command's run and an exit status. The --db option is
 * taken out first, wherever it stands before a "--"; then the leading words select a command from
 * one shared list, and what remains is parsed against that command's own options. Help is answered
 * before the command runs. Usage errors go to standard error with the narrowest usage text that
 * fits: the command's, its group's or the general one.
 */
#include "cli_app.h"

#include "cli_command.h"
#include "core/base/config.h"
#include "core/base/console.h"
#include "core/db/database.h"

#include <cstdio>

namespace {

const QString PROGRAM = QStringLiteral("tarvo-ims-cli");

// Flushes after each text, so that results and messages keep their order when both streams end in
// the same place.
void write_to(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Built once on first use and not changed afterwards, so the pointers that find_command and
// group_commands hand out stay valid. The order of the groups is also the order of the help text
// and of the search.
const std::vector<CliCommand>& all_commands()
{
    static const std::vector<CliCommand> commands = [] {
        std::vector<CliCommand> list;
        for (auto group : {maintenance_commands, exchange_commands, posting_commands, document_commands,
                           printing_commands, report_commands, history_commands, count_commands, server_commands}) {
            for (CliCommand& command : group()) {
                list.push_back(std::move(command));
            }
        }
        return list;
    }();
    return commands;
}

QString general_usage()
{
    QString text = QStringLiteral("Usage: %1 [--db PATH] COMMAND [ARGUMENTS]\n\nCommands:\n").arg(PROGRAM);
    for (const CliCommand& command : all_commands()) {
        text += QStringLiteral("  %1  %2\n").arg(command.name.leftJustified(16), command.summary);
    }
    text += QStringLiteral("\n--db PATH    the database file, or a server database postgresql://USER@HOST/DATABASE\n"
                           "             (default: %1 beside the executable)\n"
                           "Run \"%2 COMMAND --help\" for the arguments of a command.\n"
                           "Exit status: 0 done, 1 the operation failed, 2 usage error.")
                .arg(tarvo::DB_NAME, PROGRAM);
    return text;
}

QString command_usage(const CliCommand& command)
{
    return QStringLiteral("Usage: %1 [--db PATH] %2 %3").arg(PROGRAM, command.name, command.synopsis).trimmed();
}

int usage_error(const QString& message, const QString& usage)
{
    print_err(QStringLiteral("%1: %2").arg(PROGRAM, message));
    print_err(usage);
    return 2;
}

// The commands of a group such as "count" or "post": those whose name is the word and one more.
std::vector<const CliCommand*> group_commands(const QString& word)
{
    std::vector<const CliCommand*> group;
    for (const CliCommand& command : all_commands()) {
        if (command.name.startsWith(word + QLatin1Char(' '))) {
            group.push_back(&command);
        }
    }
    return group;
}

// The group must not be empty, as its word is read from the first command's name.
QString group_usage(const std::vector<const CliCommand*>& group)
{
    const QString word = group.front()->name.section(QLatin1Char(' '), 0, 0);
    QString text = QStringLiteral("Usage: %1 [--db PATH] %2 SUBCOMMAND [ARGUMENTS]\n\n").arg(PROGRAM, word);
    for (const CliCommand* command : group) {
        text += QStringLiteral("  %1 [--db PATH] %2 %3\n").arg(PROGRAM, command->name, command->synopsis);
    }
    text += QStringLiteral("\nSubcommands:\n");
    for (const CliCommand* command : group) {
        text += QStringLiteral("  %1  %2\n").arg(command->name.leftJustified(16), command->summary);
    }
    text += QStringLiteral("\nRun \"%1 %2 SUBCOMMAND --help\" for the arguments of one of them.").arg(PROGRAM, word);
    return text;
}

// The command named by the first one or two words; the words it consumed are removed.
const CliCommand* find_command(QStringList& words)
{
    // The first match in list order wins, and words are removed only on a match. A name of two
    // words needs both of them, so the first word alone finds nothing here and is left to the
    // group handling in run_cli.
    for (const CliCommand& command : all_commands()) {
        const QStringList name = command.name.split(QLatin1Char(' '));
        if (words.size() >= name.size() && words.mid(0, name.size()) == name) {
            words.erase(words.begin(), words.begin() + name.size());
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

// When the error is a refused right, the text is built from the right the command declares instead
// of the error's own message.
QString failure_message(const tarvo::Error& error, tarvo::Right right)
{
    return tarvo::refuses_right(error) ? tarvo::refusal_words(right) : error.message();
}

void print_out(const QString& text)
{
    write_to(stdout, text);
}

void print_err(const QString& text)
{
    write_to(stderr, text);
}

int run_cli(QStringList words)
{
    // Standard output is for results other programs read; the core's diagnostic lines go with
    // the messages.
    tarvo::set_console_sink(print_err);
    // Stays empty when no --db is given, which later selects the default path.
    QString db_path;
    try {
        db_path = take_database_option(words);
    } catch (const CliUsageError& error) {
        return usage_error(error.message(), general_usage());
    }
    if (words.isEmpty()) {
        return usage_error(QStringLiteral("no command given"), general_usage());
    }
    if (words.constFirst() == QLatin1String("--help") || words.constFirst() == QLatin1String("help")) {
        print_out(general_usage());
        return 0;
    }
    // Kept for the messages below, since a successful find_command removes it from words.
    const QString first_word = words.constFirst();
    const CliCommand* command = find_command(words);
    if (command == nullptr) {
        const std::vector<const CliCommand*> group = group_commands(first_word);
        if (!group.empty()) {
            // The failed search left words as they were, so index 1 is still the second word;
            // value() gives an empty string if there is none.
            const QString second = words.value(1);
            if (second == QLatin1String("--help") || second == QLatin1String("-h") || second == QLatin1String("help")) {
                print_out(group_usage(group));
                return 0;
            }
            const QString message = second.isEmpty()
                                        ? QStringLiteral("\"%1\" needs a subcommand").arg(first_word)
                                        : QStringLiteral("unknown command \"%1 %2\"").arg(first_word, second);
            return usage_error(message, group_usage(group));
        }
        return usage_error(QStringLiteral("unknown command \"%1\"").arg(first_word), general_usage());
    }

    CliContext context;
    context.db_path = db_path.isEmpty() ? tarvo::DB_PATH() : db_path;
    try {
        context.args = CliArgs::parse(words, command->options);
    } catch (const CliUsageError& error) {
        return usage_error(error.message(), command_usage(*command));
    }
    // Checked after parsing, so an unknown option is reported even beside --help, but before the
    // run, so help works without the command's required arguments.
    if (context.args.help()) {
        QString text = command_usage(*command);
        if (!command->details.isEmpty()) {
            text += QStringLiteral("\n\n") + command->details;
        }
        print_out(text);
        return 0;
    }
    try {
        // The command's own result becomes the exit status. A usage error thrown during the run,
        // for instance by expect_positional, still ends with status 2 and the usage line.
        return command->run(context);
    } catch (const CliUsageError& error) {
        return usage_error(error.message(), command_usage(*command));
    } catch (const tarvo::Error& error) {
        // Failed operations of the command and of the core alike: the message, exit 1.
        print_err(failure_message(error, command->right));
        return 1;
    }
}
