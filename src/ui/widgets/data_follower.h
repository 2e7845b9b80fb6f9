#pragma once
// Keeps a view in step with the data: it reloads the view when a commit touches a subject the
// view shows. A view inside a window reloads at once after this program's own commits, shown or
// not, so that whatever the user did shows in every view when the call that did it returns (a
// bulk operation holds the announcements and makes one at its end); another program's commits
// reload a hidden view when it is shown. A view that stands alone as its own window reloads
// once the event loop turns, a burst of changes once, and while hidden only when it is shown.

#include "core/db/data_changes.h"

#include <QObject>
#include <functional>
#include <initializer_list>

class QWidget;

class DataFollower : public QObject {
    Q_OBJECT
public:
    // reload is given the change (or the union of the changes) that made it due.
    using Reload = std::function<void(const tarvo::DataChange& change)>;

    DataFollower(tarvo::DataChanges& changes, std::initializer_list<tarvo::DataSubject> subjects, QWidget* view,
                 Reload reload);

    // True while a change waits for its reload.
    bool stale() const { return !pending_.empty(); }
    // Reloads now when a change waits: a view calls it after its own action, so that what it did
    // shows when the action returns also where the reload would wait for the event loop.
    void flush();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_changed(const tarvo::DataChange& change);
    void gather(const tarvo::DataChange& change);
    void reload_pending();

    unsigned subjects_ = 0;
    QWidget* view_;
    Reload reload_;
    tarvo::DataChange pending_;
    bool scheduled_ = false;
};
