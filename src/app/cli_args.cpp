/*
 * Splits command-line words into options and positional arguments, throwing CliUsageError for
 * whatever does not fit. take_database_option is meant to run first and removes --db from the
 * words; CliArgs::parse then checks the rest against the options of one command. Both stop looking
 * for options at a bare "--".
 */
#include "cli_args.h"

namespace {

const CliOption* find_option(const std::vector<CliOption>& options, const QString& name)
{
    for (const CliOption& option : options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

CliArgs CliArgs::parse(const QStringList& words, const std::vector<CliOption>& options)
{
    CliArgs args;
    bool options_ended = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (options_ended || !word.startsWith(QLatin1String("--"))) {
            args.positional_ << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            options_ended = true;
            continue;
        }
        // The name ends at the first equals sign, so "--a=b=c" gives option a the value "b=c", and
        // "--a=" gives it an empty one.
        QString name = word.mid(2);
        QString inline_value;
        const int equals = name.indexOf(QLatin1Char('='));
        const bool has_inline_value = equals >= 0;
        if (has_inline_value) {
            inline_value = name.mid(equals + 1);
            name = name.left(equals);
        }
        if (name == QLatin1String("help") && !has_inline_value) {
            args.help_ = true;
            continue;
        }
        const CliOption* option = find_option(options, name);
        if (option == nullptr) {
            throw CliUsageError(QStringLiteral("unknown option --%1").arg(name));
        }
        if (!option->repeatable && args.values_.contains(name)) {
            throw CliUsageError(QStringLiteral("--%1 may be given only once").arg(name));
        }
        if (!option->takes_value) {
            if (has_inline_value) {
                throw CliUsageError(QStringLiteral("--%1 takes no value").arg(name));
            }
            // A flag is stored with a null string: its name counts as given, and value() returns
            // that string, not the fallback.
            args.values_[name] << QString();
            continue;
        }
        if (has_inline_value) {
            args.values_[name] << inline_value;
        } else if (i + 1 < words.size()) {
            // The next word is taken as it is, even if it begins with two dashes.
            args.values_[name] << words.at(++i);
        } else {
            throw CliUsageError(QStringLiteral("--%1 needs a value").arg(name));
        }
    }
    return args;
}

QString CliArgs::value(const QString& name, const QString& fallback) const
{
    // For a repeated option this is the first value given.
    const QStringList given = values_.value(name);
    return given.isEmpty() ? fallback : given.constFirst();
}

void CliArgs::expect_positional(int min, int max) const
{
    if (positional_.size() < min) {
        throw CliUsageError(QStringLiteral("missing argument"));
    }
    if (positional_.size() > max) {
        throw CliUsageError(QStringLiteral("unexpected argument \"%1\"").arg(positional_.at(max)));
    }
}

QString take_database_option(QStringList& words)
{
    QString path;
    for (int i = 0; i < words.size();) {
        const QString& word = words.at(i);
        if (word == QLatin1String("--")) {
            // The "--" stays in words, because parse needs it too.
            break;
        }
        if (word == QLatin1String("--db")) {
            if (i + 1 >= words.size() || words.at(i + 1).isEmpty()) {
                throw CliUsageError(QStringLiteral("--db needs a path"));
            }
            // A later --db replaces an earlier one. The index stays put after the removal, since
            // the following word has moved into its place.
            path = words.at(i + 1);
            words.erase(words.begin() + i, words.begin() + i + 2);
        } else if (word.startsWith(QLatin1String("--db="))) {
            path = word.mid(5);
            if (path.isEmpty()) {
                throw CliUsageError(QStringLiteral("--db needs a path"));
            }
            words.removeAt(i);
        } else {
            ++i;
        }
    }
    return path;
}
