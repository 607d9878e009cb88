#pragma once
// The one way the client blocks a caller without freezing the window: a
// nested event loop that keeps painting, timers and network work running
// until the wait is finished or its time limit has passed.
//
// While a wait runs on the GUI thread, user input — mouse buttons, keys,
// shortcuts, wheel, context menus, touch, tablet, drag and drop, and the
// window system closing a window — is discarded by an application-wide
// event filter before it reaches any window, widget or object. It is not
// delivered later either: a double click on a money button during a bank
// transaction must never turn into a second transaction after it; input
// still queued when the wait ends is taken in and discarded before the wait
// returns. The filter is installed by the first wait and removed by the
// last, so waits nest. A modal loop opened on top of a wait (a message box
// raised by a timer's work) gets its input, so it can be answered; a wait
// inside that loop blocks input again.
//
// A wait on any other thread runs a plain event loop of that thread and
// leaves input alone.
//
// A BlockingWait is used on the thread that created it; finish and
// restartLimit are called there too, or reached by connecting a signal to
// them (the wait is then the connection's context, so the connection ends
// with it):
//
//   BlockingWait wait;
//   QObject::connect(&request, &Request::finished, &wait, &BlockingWait::finish);
//   request.start();
//   const bool answered = wait.run(limitMs);

#include <QEventLoop>
#include <QObject>
#include <QTimer>

class BlockingWait : public QObject
{
public:
    BlockingWait();
    ~BlockingWait() override;
    BlockingWait(const BlockingWait &) = delete;
    BlockingWait &operator=(const BlockingWait &) = delete;

    // Ends the wait. Called before run, run returns at once.
    void finish();
    bool isFinished() const { return m_finished; }

    // Counts the time limit anew from now (a limit on the time without
    // progress rather than on the whole wait). Nothing before run.
    void restartLimit();

    // Blocks until finish is called or `limitMs` has passed (a negative
    // limit: no limit). True when finished; false on the time limit, or when
    // the application quits meanwhile.
    bool run(int limitMs);

    // Blocks for `ms` milliseconds with the event loop running; returns at
    // once for 0 or less.
    static void sleep(int ms);

    // True while a wait runs on the GUI thread and no other loop has been
    // opened on top of it: user input is being discarded.
    static bool InputBlocked();

private:
    QEventLoop m_loop;
    QTimer m_limit;
    int m_limitMs = -1;
    bool m_finished = false;
    bool m_running = false;
};
