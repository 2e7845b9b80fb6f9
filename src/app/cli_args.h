#pragma once
// Command-line words of one command: its options (--name VALUE, --name=VALUE, or a bare flag)
// and its positional arguments. Anything the command does not know is a usage error.

#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// A malformed command line: the caller prints the message and the usage text, and exits 2.
class CliUsageError : public std::runtime_error {
public:
    explicit CliUsageError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct CliOption {
    QString name;  // without the leading dashes
    bool takes_value = true;
    bool repeatable = false;
};

class CliArgs {
public:
    // Splits the words; throws CliUsageError for an unknown option, a missing value or a
    // repeated option that may appear only once. "--help" is always known; after "--" every
    // word is positional.
    static CliArgs parse(const QStringList& words, const std::vector<CliOption>& options);

    bool help() const { return help_; }
    bool has(const QString& name) const { return values_.contains(name); }
    // The value of a single option, or the fallback when it was not given.
    QString value(const QString& name, const QString& fallback = QString()) const;
    // Every value of a repeatable option, in the order given.
    QStringList values(const QString& name) const { return values_.value(name); }
    const QStringList& positional() const { return positional_; }

    // Throws CliUsageError unless the number of positional arguments is within the bounds.
    void expect_positional(int min, int max) const;

private:
    bool help_ = false;
    QMap<QString, QStringList> values_;
    QStringList positional_;
};

// Removes "--db PATH" / "--db=PATH" from anywhere in the words and returns the path (empty
// when not given). Throws CliUsageError when the path is missing.
QString take_database_option(QStringList& words);
