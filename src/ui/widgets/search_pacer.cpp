/*
 * Reloads a list as its search field changes, at once or through a restartable timer, depending on
 * the duration last given to read_took. With the default limit of 50, a 20 ms read lets the next
 * keystroke reload directly, while 80 ms makes it wait.
 */
#include "ui/widgets/search_pacer.h"

#include <QLineEdit>
#include <QTimer>

SearchPacer::SearchPacer(QLineEdit* field, std::function<void()> reload, QObject* parent)
    : QObject(parent), reload_(std::move(reload))
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(PAUSE_MS);
    connect(timer_, &QTimer::timeout, this, [this] { reload_(); });
    connect(field, &QLineEdit::textChanged, this, &SearchPacer::typed);
}

void SearchPacer::read_took(qint64 ms)
{
    last_read_ms_ = ms;
}

void SearchPacer::cancel()
{
    timer_->stop();
}

void SearchPacer::typed()
{
    // A read already waiting means the typing goes on: wait on.
    if (last_read_ms_ < quick_read_ms_ && !timer_->isActive()) {
        reload_();
    } else {
        timer_->start();
    }
}
