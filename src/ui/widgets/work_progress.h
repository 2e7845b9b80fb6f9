#pragma once
// A modal progress dialog for long work done on the user-interface thread. Each update lets
// the window repaint (user input waits), and the dialog appears only when the work lasts.

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& label);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // done of total units; a total of 0 shows a moving bar.
    void update(qint64 done, qint64 total);

private:
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer clock_;
};
