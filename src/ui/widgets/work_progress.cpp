/*
 * Drives a QProgressDialog entirely from the caller's update() calls: the constructor prepares it
 * hidden and starts the clock, and each update sets the bar, then checks whether to show it.
 */
#include "ui/widgets/work_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>
#include <limits>

namespace {
// Work shorter than this never shows the dialog.
constexpr qint64 SHOW_AFTER_MS = 400;
// A fixed scale keeps qint64 totals within the dialog's int range: 300 of 1200 gives 250.
constexpr int STEPS = 1000;
}  // namespace

WorkProgress::WorkProgress(QWidget* parent, const QString& label) : dialog_(std::make_unique<QProgressDialog>(parent))
{
    dialog_->setWindowTitle(label);
    dialog_->setLabelText(label);
    dialog_->setCancelButton(nullptr);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Shown by update() below, not by the dialog's own timer.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setRange(0, STEPS);
    dialog_->hide();
    clock_.start();
}

WorkProgress::~WorkProgress()
{
    dialog_->hide();
}

void WorkProgress::update(qint64 done, qint64 total)
{
    if (total > 0) {
        dialog_->setRange(0, STEPS);
        dialog_->setValue(static_cast<int>(std::min<qint64>(STEPS, done * STEPS / total)));
    } else {
        dialog_->setRange(0, 0);
    }
    if (!dialog_->isVisible() && clock_.elapsed() >= SHOW_AFTER_MS) {
        dialog_->show();
    }
    // Timers and queued slots can run in here, before the caller's work continues.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
