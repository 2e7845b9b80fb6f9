/*
 * Turns change announcements into reloads of one view. A relevant change is merged into pending_,
 * which waits there until an immediate reload, the queued timer, a show event or flush() hands it
 * to the callback. All these routes end in reload_pending(), so a change already delivered by one
 * is no longer stale for the next.
 */
#include "ui/widgets/data_follower.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

DataFollower::DataFollower(tarvo::DataChanges& changes, std::initializer_list<tarvo::DataSubject> subjects,
                           QWidget* view, Reload reload)
    : QObject(view), view_(view), reload_(std::move(reload))
{
    for (tarvo::DataSubject subject : subjects) {
        subjects_ |= static_cast<unsigned>(subject);
    }
    connect(&changes, &tarvo::DataChanges::changed, this, &DataFollower::on_changed);
    view_->installEventFilter(this);
}

void DataFollower::gather(const tarvo::DataChange& change)
{
    pending_.subjects |= change.subjects;
    pending_.tables.unite(change.tables);
    pending_.elsewhere = pending_.elsewhere || change.elsewhere;
}

void DataFollower::on_changed(const tarvo::DataChange& change)
{
    bool relevant = false;
    // Tests the subjects bit by bit; the shift drops the last bit out of the unsigned value, which
    // gives 0 and ends the loop.
    for (unsigned bit = 1; bit != 0 && !relevant; bit <<= 1) {
        relevant = (subjects_ & bit) != 0 && change.touches(static_cast<tarvo::DataSubject>(bit));
    }
    if (!relevant) {
        return;
    }
    gather(change);
    if (!view_->isWindow()) {
        // What another program did shows in a hidden view when the view is shown: a window on a
        // busy shared file would otherwise read every view again at every look.
        if (!change.elsewhere || view_->isVisible()) {
            reload_pending();
        }
        return;
    }
    if (!scheduled_) {
        // Further changes before the timer fires only add to pending_, so three commits in a row
        // cause one reload.
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            // Asked again here because flush() or a show event may have reloaded in the meantime,
            // or the window may have been hidden.
            if (stale() && view_->isVisible()) {
                reload_pending();
            }
        });
    }
}

void DataFollower::flush()
{
    if (stale()) {
        reload_pending();
    }
}

void DataFollower::reload_pending()
{
    // Copied and cleared before the callback runs, so that a change announced during the reload is
    // kept as a new pending one and not wiped afterwards.
    const tarvo::DataChange change = pending_;
    pending_ = tarvo::DataChange();
    reload_(change);
}

bool DataFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Show && stale()) {
        reload_pending();
    }
    return QObject::eventFilter(watched, event);
}
