/*
 * Stands in for the user: while the object lives it is the installed prompts handler, which
 * records each request and answers from queues the test fills. Message boxes and file dialogs
 * share one record, so their order relative to each other is kept.
 */
#include "scripted_prompts.h"

#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts()
{
    prompts::set_handler(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    prompts::set_handler(nullptr);
}

bool ScriptedPrompts::ask(QWidget*, const prompts::Request& request)
{
    seen.push_back(request);
    // The answer is taken after this call, so the callback can still queue one; a question asked
    // inside it uses up the front answer first.
    if (on_ask) {
        on_ask(request);
    }
    if (request.kind != prompts::Kind::Question) {
        return true;
    }
    if (answers.empty()) {
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QString ScriptedPrompts::choose_file(QWidget*, const prompts::Request& request)
{
    seen.push_back(request);
    if (files.empty()) {
        return QString();
    }
    QString path = files.front();
    files.pop_front();
    return path;
}

const prompts::Request& ScriptedPrompts::last() const
{
    // The result refers into the record, so a request recorded later may invalidate it.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        if (it->kind != prompts::Kind::SaveFile && it->kind != prompts::Kind::OpenFile) {
            return *it;
        }
    }
    // Static, because a reference to it is returned.
    static const prompts::Request none{
        prompts::Kind::Information, QString(), QString(), QString(), true, QString(), QString()};
    ADD_FAILURE() << "no message box was shown";
    return none;
}

QStringList ScriptedPrompts::texts() const
{
    QStringList result;
    for (const auto& r : seen) {
        result << r.title + QStringLiteral(": ") + r.text;
    }
    return result;
}

std::size_t ScriptedPrompts::count(prompts::Kind kind) const
{
    std::size_t n = 0;
    for (const auto& r : seen) {
        n += r.kind == kind ? 1 : 0;
    }
    return n;
}
