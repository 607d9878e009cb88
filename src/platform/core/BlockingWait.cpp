#include "BlockingWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <vector>

namespace {

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// What the customer does to the windows. Programmatic closes (not
// spontaneous) are the program's own business and pass.
bool isUserInput(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return e->spontaneous();
    default:
        return false;
    }
}

// The event-loop levels of the waits running on the GUI thread, innermost
// last. Touched on the GUI thread only.
std::vector<int> g_waitLevels;

bool inputBlockedNow()
{
    // A loop above the innermost wait's own (a modal box opened by work the
    // wait let run) gets its input; the wait under it still cannot end
    // before that loop does.
    return !g_waitLevels.empty() && QThread::currentThread()->loopLevel() <= g_waitLevels.back();
}

class InputFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (!isUserInput(e) || !inputBlockedNow())
            return false;
        // A refused drop and a refused close tell the window system so; any
        // other input counts as handled, so that nothing is made of it
        // (no context menu from an unhandled key, no mouse-to-touch).
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            e->ignore();
            break;
        default:
            e->accept();
            break;
        }
        return true;
    }
};

QPointer<InputFilter> g_filter;

// Discards user input while it lives, on the GUI thread only.
class InputBlock
{
public:
    InputBlock() : m_active(onGuiThread())
    {
        if (!m_active)
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (g_waitLevels.empty()) {
            if (!g_filter)
                g_filter = new InputFilter(app);
            app->installEventFilter(g_filter);
        }
        // The level the wait's own loop will run at.
        g_waitLevels.push_back(QThread::currentThread()->loopLevel() + 1);
    }
    // Called when the wait's loop has returned. Input that came in up to
    // that moment and is still queued belongs to the wait: when this wait
    // is the one still holding input back, it is taken in (and discarded)
    // now instead of reaching the windows afterwards.
    void end()
    {
        if (!m_active || m_ended)
            return;
        m_ended = true;
        const int level = QThread::currentThread()->loopLevel();
        const size_t n = g_waitLevels.size();
        if (n == 1 || level > g_waitLevels[n - 2]) {
            // A modal loop opened by what runs now still gets its input.
            g_waitLevels.back() = level;
            QCoreApplication::processEvents();
        }
        release();
    }
    ~InputBlock()
    {
        if (m_active && !m_ended)
            release();
    }
    InputBlock(const InputBlock &) = delete;
    InputBlock &operator=(const InputBlock &) = delete;

private:
    void release()
    {
        g_waitLevels.pop_back();
        if (g_waitLevels.empty() && g_filter && QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(g_filter);
    }

    bool m_active;
    bool m_ended = false;
};

} // namespace

BlockingWait::BlockingWait()
{
    m_limit.setSingleShot(true);
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, &m_loop, [this] { m_loop.quit(); });
}

BlockingWait::~BlockingWait() = default;

void BlockingWait::finish()
{
    m_finished = true;
    if (m_running)
        m_loop.quit();
}

void BlockingWait::restartLimit()
{
    if (m_running && m_limitMs >= 0)
        m_limit.start(m_limitMs);
}

bool BlockingWait::run(int limitMs)
{
    if (m_finished)
        return true;
    if (m_running)
        return false; // one run at a time
    m_limitMs = limitMs;
    if (limitMs >= 0)
        m_limit.start(limitMs);
    {
        QScopedValueRollback<bool> running(m_running, true);
        InputBlock block;
        m_loop.exec();
        m_limit.stop();
        block.end();
    }
    m_limit.stop();
    return m_finished;
}

void BlockingWait::sleep(int ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        // No application, no event loop to keep running.
        QThread::msleep(ulong(ms));
        return;
    }
    BlockingWait wait;
    wait.run(ms);
}

bool BlockingWait::InputBlocked()
{
    return onGuiThread() && inputBlockedNow();
}
