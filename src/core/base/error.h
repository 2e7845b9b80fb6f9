#pragma once
// The root of the program's own failures: the database, spreadsheets and PDFs all throw kinds of
// Error, so the window and the command line catch this one type where they report a failure.

#include <QString>
#include <stdexcept>

namespace tarvo {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    // What went wrong, in the words shown to the user.
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace tarvo
