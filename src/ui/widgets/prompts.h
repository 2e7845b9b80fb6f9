#pragma once
// Every message box and file dialog of the program goes through here. The running program
// shows the real QMessageBox / QFileDialog; tests install a handler that records what was asked
// and answers from a script.

#include <QString>

class QWidget;

namespace prompts {

enum class Kind { Warning, Critical, Information, Question, SaveFile, OpenFile };

struct Request {
    Kind kind;
    QString title;
    QString text;
    QString informative;      // informative text under the main text, when any
    bool default_yes = true;  // questions: which button is the default
    QString directory;        // file dialogs: proposed path
    QString filter;           // file dialogs: name filter
};

class Handler {
public:
    virtual ~Handler() = default;
    // Message boxes: the return value is ignored except for questions (true = Yes).
    virtual bool ask(QWidget* parent, const Request& request) = 0;
    // File dialogs: the chosen path, or an empty text when cancelled.
    virtual QString choose_file(QWidget* parent, const Request& request) = 0;
};

// Installs a handler (nullptr restores the real dialogs). The caller keeps ownership.
void set_handler(Handler* handler);

void warning(QWidget* parent, const QString& title, const QString& text, const QString& informative = QString());
void critical(QWidget* parent, const QString& title, const QString& text, const QString& informative = QString());
void information(QWidget* parent, const QString& title, const QString& text, const QString& informative = QString());
// Yes/No question; true only for Yes. default_yes chooses the default button.
bool question(QWidget* parent, const QString& title, const QString& text, bool default_yes = true,
              const QString& informative = QString());

QString save_file_name(QWidget* parent, const QString& caption, const QString& path, const QString& filter);
QString open_file_name(QWidget* parent, const QString& caption, const QString& path, const QString& filter);

}  // namespace prompts
