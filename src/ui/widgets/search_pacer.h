#pragma once
// When the keystrokes of a search field reload its list: at once while the list reads quickly,
// so that each keystroke reaches the screen without a wait; after the typing pauses once a read
// took longer, so that a quick typist does not wait for a read after every letter. The reload
// reads the field when it runs, so the last keystroke always counts.

#include <QObject>
#include <functional>

class QLineEdit;
class QTimer;

class SearchPacer : public QObject {
    Q_OBJECT
public:
    // How long the typing must pause before a slow list reads.
    static constexpr int PAUSE_MS = 150;
    // A read quicker than this runs at every keystroke (a third of the pause: a few quick reads
    // in a row still cost less than one pause).
    static constexpr int QUICK_READ_MS = 50;

    SearchPacer(QLineEdit* field, std::function<void()> reload, QObject* parent);

    // The field's text changed (also when it was set with its signals blocked): reads now, or
    // once the typing pauses.
    void typed();
    // The list was read again (for the search or any other reason) in this many milliseconds.
    void read_took(qint64 ms);
    // Forgets a waiting search (the list is being read for another reason).
    void cancel();

    QTimer* timer() const { return timer_; }
    // Reads from this many milliseconds on count as slow (0: every keystroke waits for a pause).
    void set_quick_read_ms(int ms) { quick_read_ms_ = ms; }

private:
    std::function<void()> reload_;
    QTimer* timer_ = nullptr;
    qint64 last_read_ms_ = 0;
    int quick_read_ms_ = QUICK_READ_MS;
};
