/*
 * Turns each prompt into a Request and passes it to the current Handler, which either shows a Qt
 * dialog or answers by itself. The public functions go through show for message boxes and through
 * file for file dialogs, and both ask handler() anew on each call. A handler set with set_handler
 * therefore takes effect from the next prompt on.
 */
#include "ui/widgets/prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace prompts {

namespace {

// Not owned: an installed handler must outlive its use here, or be removed with
// set_handler(nullptr) before it is destroyed.
Handler* g_handler = nullptr;

class DialogHandler final : public Handler {
public:
    bool ask(QWidget* parent, const Request& r) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(r.title);
        box.setText(r.text);
        if (!r.informative.isEmpty()) {
            box.setInformativeText(r.informative);
        }
        switch (r.kind) {
        case Kind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Kind::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Kind::Question:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(r.default_yes ? QMessageBox::Yes : QMessageBox::No);
            // Questions return here with their own buttons and never reach the OK button below.
            // Closing the box with Escape gives No, so only a pressed Yes yields true.
            return box.exec() == QMessageBox::Yes;
        default:
            box.setIcon(QMessageBox::Information);
            break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return true;
    }

    QString choose_file(QWidget* parent, const Request& r) override
    {
        // Both dialogs block until the user is done and give an empty string on cancel.
        return r.kind == Kind::SaveFile ? QFileDialog::getSaveFileName(parent, r.title, r.directory, r.filter)
                                        : QFileDialog::getOpenFileName(parent, r.title, r.directory, r.filter);
    }
};

// The real dialogs stand in whenever no handler is installed, so callers always get a usable
// reference.
Handler& handler()
{
    static DialogHandler real;
    return g_handler != nullptr ? *g_handler : real;
}

bool show(QWidget* parent, Kind kind, const QString& title, const QString& text, const QString& informative,
          bool default_yes = true)
{
    // The values follow the field order of Request, so a field added or moved there must be
    // matched here and in file(). The two empty strings are the directory and filter, which
    // message boxes do not use.
    Request r{kind, title, text, informative, default_yes, QString(), QString()};
    return handler().ask(parent, r);
}

QString file(QWidget* parent, Kind kind, const QString& caption, const QString& path, const QString& filter)
{
    Request r{kind, caption, QString(), QString(), true, path, filter};
    return handler().choose_file(parent, r);
}

}  // namespace

void set_handler(Handler* h)
{
    g_handler = h;
}

void warning(QWidget* parent, const QString& title, const QString& text, const QString& informative)
{
    show(parent, Kind::Warning, title, text, informative);
}

void critical(QWidget* parent, const QString& title, const QString& text, const QString& informative)
{
    show(parent, Kind::Critical, title, text, informative);
}

void information(QWidget* parent, const QString& title, const QString& text, const QString& informative)
{
    show(parent, Kind::Information, title, text, informative);
}

bool question(QWidget* parent, const QString& title, const QString& text, bool default_yes, const QString& informative)
{
    return show(parent, Kind::Question, title, text, informative, default_yes);
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
    return file(parent, Kind::SaveFile, caption, path, filter);
}

QString open_file_name(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
    return file(parent, Kind::OpenFile, caption, path, filter);
}

}  // namespace prompts
