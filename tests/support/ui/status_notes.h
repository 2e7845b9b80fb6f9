#pragma once
// Records the notes the program shows in the status bar.
// Install one per test: StatusNotes notes;  (it uninstalls itself when destroyed)

#include "ui/widgets/status_note.h"

#include <QStringList>

class StatusNotes {
public:
    StatusNotes()
    {
        status_note::set_handler([this](const QString& text) { seen << text; });
    }
    ~StatusNotes() { status_note::set_handler(nullptr); }
    StatusNotes(const StatusNotes&) = delete;
    StatusNotes& operator=(const StatusNotes&) = delete;

    QString last() const { return seen.isEmpty() ? QString() : seen.last(); }
    QStringList seen;
};
