#pragma once
// Records every message box and file dialog and answers them from queues.
// Install one per test: ScriptedPrompts prompts;  (it uninstalls itself when destroyed)

#include "ui/widgets/prompts.h"

#include <QStringList>
#include <deque>
#include <vector>

class ScriptedPrompts final : public prompts::Handler {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    bool ask(QWidget* parent, const prompts::Request& request) override;
    QString choose_file(QWidget* parent, const prompts::Request& request) override;

    // Answers for the next questions (true = Yes); an empty queue answers No.
    std::deque<bool> answers;
    // Paths for the next file dialogs; an empty queue cancels.
    std::deque<QString> files;
    // Called for each message box after it was recorded (for example to drive a nested dialog).
    std::function<void(const prompts::Request&)> on_ask;

    std::vector<prompts::Request> seen;

    // The last message box (not file dialog); fails the test when there was none.
    const prompts::Request& last() const;
    // Texts of all message boxes so far, for readable failure output.
    QStringList texts() const;
    std::size_t count(prompts::Kind kind) const;
};
