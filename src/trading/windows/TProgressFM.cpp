/*
 * Shows a small borderless busy window and blocks the customer's input while it is up. ShowBusy
 * first snapshots the visible top-level windows into an application-wide event filter that
 * swallows their input events, then disables the registered main window, then shows and centres
 * the window. HideBusy and CloseBusy go through enableMain, which removes the filter and
 * re-enables the main window only if ShowBusy disabled it. The window, the main window and that
 * flag live in file-level globals shared by all the static methods.
 */
#include "TProgressFM.h"

#include "pictor/windows/TGifAnim.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>

#include <vector>

namespace {

// Null until the first ShowBusy, and null again after CloseBusy deletes the window.
QPointer<TProgressFM> g_window;
QPointer<QWidget> g_mainWindow;
// Set only when ShowBusy itself disabled the main window, so a main window that was already
// disabled stays disabled after enableMain.
bool g_mainDisabledByUs = false;

// Drops the customer's input to the windows that were open when the busy
// window came up.
class InputBlocker : public QObject
{
public:
    // Takes a fresh snapshot on each call, so a second ShowBusy also blocks windows opened since
    // the first one. The filter is installed at most once.
    void Block()
    {
        m_windows.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != g_window)
                m_windows.emplace_back(w);
        if (!m_installed) {
            qApp->installEventFilter(this);
            m_installed = true;
        }
    }
    void Unblock()
    {
        if (m_installed) {
            qApp->removeEventFilter(this);
            m_installed = false;
        }
        m_windows.clear();
    }
    bool Blocking() const { return m_installed; }

protected:
    // Returning true swallows the event. Non-input events, and input to any window outside the
    // snapshot, pass on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isInput(event->type()))
            return false;
        // A shortcut goes to its action, not to a window: none runs while
        // the customer's input is blocked.
        if (!watched->isWidgetType())
            return event->type() == QEvent::Shortcut;
        // window() maps a child widget to its top-level window, so a click on a button inside a
        // blocked window matches the snapshot entry.
        QWidget *top = static_cast<QWidget *>(watched)->window();
        for (const auto &w : m_windows)
            if (w == top)
                return true;
        return false;
    }

private:
    static bool isInput(QEvent::Type t)
    {
        switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

    // QPointer entries turn null when their window is destroyed, and a null entry never equals a
    // live top-level window.
    std::vector<QPointer<QWidget>> m_windows;
    bool m_installed = false;
};

InputBlocker &blocker()
{
    static InputBlocker *b = new InputBlocker; // lives as long as the process
    return *b;
}

void enableMain()
{
    blocker().Unblock();
    if (g_mainWindow && g_mainDisabledByUs)
        g_mainWindow->setEnabled(true);
    g_mainDisabledByUs = false;
}

} // namespace

// Tool together with WA_ShowWithoutActivating lets the window appear without taking focus from the
// window under it.
TProgressFM::TProgressFM() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("TProgressFM"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The animated strip: the length of the wait is not known.
    Image1 = TGifAnim::CreateBusyStrip(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(255, 20);
    l->addWidget(Image1);
    setFixedSize(255, 20);
}

void TProgressFM::ShowBusy()
{
    // Input first: nothing the customer queued may run once events flow.
    blocker().Block();
    // Only an enabled main window is disabled and flagged, so a repeated ShowBusy does not
    // overwrite the flag.
    if (g_mainWindow && g_mainWindow->isEnabled()) {
        g_mainWindow->setEnabled(false);
        g_mainDisabledByUs = true;
    }
    if (!g_window)
        g_window = new TProgressFM;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // Centres on the whole primary screen: on a 1920x1080 screen at (0,0), (1920-255)/2 = 832
        // and (1080-20)/2 = 530.
        g_window->move(r.x() + (r.width() - g_window->width()) / 2, r.y() + (r.height() - g_window->height()) / 2);
    }
    g_window->show();
    g_window->raise();
    // repaint paints the strip at once. processEvents then delivers the queued events, and the
    // filter drops those bound for the snapshot windows.
    g_window->repaint();
    QCoreApplication::processEvents();
}

void TProgressFM::HideBusy()
{
    // The window is only hidden, so the next ShowBusy reuses it.
    if (g_window)
        g_window->hide();
    enableMain();
}

void TProgressFM::CloseBusy()
{
    // Deleting through the QPointer makes g_window null, so the next ShowBusy creates a new
    // window. If there is no window, this deletes a null pointer, which does nothing.
    delete g_window.data();
    enableMain();
}

void TProgressFM::SetMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

TProgressFM *TProgressFM::Instance()
{
    return g_window;
}

bool TProgressFM::InputBlocked()
{
    return blocker().Blocking();
}

void TProgressBusyIndicator::InstallDefault()
{
    // A function-local static, so every call installs the same single object.
    static TProgressBusyIndicator indicator;
    BusyIndicator::Install(&indicator);
}
