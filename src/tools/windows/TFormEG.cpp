/*
 * Shows a calculator page in a frameless window and decides each main-frame navigation in command
 * through PageCommands::Classify: pages inside PagesDir load, EXIT, MINI and X..Y.. close,
 * minimise or move the window, and web addresses go to the system browser. After each load
 * fitToPage sizes the window to the page, and every resize re-centres it. Pages opened by script
 * land in a throwaway ExternalPage.
 */
#include "TFormEG.h"

#include "platform/core/ProgramDir.h"
#include "tools/core/PageCommands.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

void openExternally(const QUrl &url)
{
    // OpenExternal, when set, takes the place of the desktop browser.
    if (TFormEG::OpenExternal)
        TFormEG::OpenExternal(url);
    else
        QDesktopServices::openUrl(url);
}

// A page that a script opened in a new window: its first address goes to
// the system browser when it is a web address, then it goes away.
class ExternalPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            openExternally(url);
        // Deletes itself after its first navigation request, which it refuses, so nothing ever
        // loads in it.
        deleteLater();
        return false;
    }
};

} // namespace

// The view's page: every navigation is inspected before it happens.
class CalculatorPage : public QWebEnginePage
{
public:
    CalculatorPage(TFormEG *window, QObject *parent) : QWebEnginePage(parent), m_window(window) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return url.isLocalFile() || url.scheme() == QLatin1String("about");
        bool accept = false;
        // With the window gone, accept stays false and every main-frame navigation is refused.
        if (m_window)
            m_window->command(url, &accept);
        return accept;
    }
    // Each window.open gets a new ExternalPage owned by this page.
    QWebEnginePage *createWindow(WebWindowType) override { return new ExternalPage(this); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        // Script errors stay out of the customer's way; they show in the
        // program's standard error for whoever runs it from a terminal.
        if (level == ErrorMessageLevel)
            qWarning("calculator page %s:%d: %s", qPrintable(source), line, qPrintable(message));
    }

private:
    QPointer<TFormEG> m_window;
};

TFormEG::TFormEG(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFormEG"));
    // Closing destroys the window, which is how windows from OpenCalculatorPage go away.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("外汇理财计算器"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WBCaculator = new QWebEngineView(this);
    WBCaculator->setObjectName(QStringLiteral("WBCaculator"));
    WBCaculator->setContextMenuPolicy(Qt::NoContextMenu);
    auto *page = new CalculatorPage(this, WBCaculator);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Local pages may read local files but not remote addresses; script windows are allowed so
    // that window.open reaches createWindow.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    WBCaculator->setPage(page);
    layout->addWidget(WBCaculator);
    resize(269, 168);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(page, &QWebEnginePage::loadFinished, this, &TFormEG::fitToPage);
}

TFormEG::~TFormEG() = default;

QString TFormEG::PagesDir()
{
    return QDir::cleanPath(programFile(QStringLiteral("FinanceCalculator\\html")));
}

void TFormEG::OpenPage(const QString &relativePath)
{
    const QString file = programFile(relativePath);
    if (QFileInfo(file).isFile()) {
        WBCaculator->load(QUrl::fromLocalFile(file));
        return;
    }
    const QString notice = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head>"
        "<body style=\"margin:0;font:12px sans-serif;background:#FFFBF0\">"
        "<div style=\"width:260px;padding:24px 4px;text-align:center\">暂无数据：计算器页面不存在"
        "<p><a href=\"EXIT\">关闭</a></p></div></body></html>");
    // Set before setHtml so that command accepts the next main-frame navigation when its scheme is
    // data. The notice's link "EXIT" resolves against the base address inside PagesDir, so its
    // last part is "EXIT" and it closes the window.
    m_noticePending = true;
    WBCaculator->setHtml(notice, QUrl::fromLocalFile(PagesDir() + QStringLiteral("/missing.htm")));
}

void TFormEG::command(const QUrl &url, bool *accept)
{
    *accept = false;
    // The notice of a missing page is set as HTML, not navigated to.
    const bool notice = m_noticePending && url.scheme() == QLatin1String("data");
    // Cleared on every navigation, so only the first one after setHtml can use it.
    m_noticePending = false;
    if (notice) {
        *accept = true;
        return;
    }
    const PageCommands::Command cmd = PageCommands::Classify(url, PagesDir());
    switch (cmd.kind) {
    case PageCommands::Kind::Exit:
        // Queued, so the window closes or minimises only after this handler has returned to the
        // page.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        break;
    case PageCommands::Kind::Minimise:
        QMetaObject::invokeMethod(this, &QWidget::showMinimized, Qt::QueuedConnection);
        break;
    case PageCommands::Kind::Move:
        // None of the commands accepts the navigation: the page stays as it is while the window
        // moves.
        move(pos() + QPoint(cmd.dx, cmd.dy));
        break;
    case PageCommands::Kind::External:
        openExternally(url);
        break;
    case PageCommands::Kind::Navigate:
        *accept = true;
        break;
    case PageCommands::Kind::Refused:
        break;
    }
}

void TFormEG::fitToPage(bool ok)
{
    QPointer<TFormEG> self(this);
    // The result arrives later; self guards against the window having been destroyed by then.
    WBCaculator->page()->runJavaScript(
        QStringLiteral("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]"),
        [self, ok](const QVariant &v) {
            if (!self)
                return;
            const QVariantList size = v.toList();
            if (size.size() == 2) {
                const int w = size[0].toInt(), h = size[1].toInt();
                // Sizes from 1 to 3999 are taken; anything else keeps the current size, and
                // pageReady is emitted either way.
                if (w > 0 && h > 0 && w < 4000 && h < 4000)
                    self->resize(w, h);
            }
            emit self->pageReady(ok);
        });
}

void TFormEG::centre()
{
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Centres on the whole screen: a 1920 by 1080 screen at the origin and a 269 by 168 window
    // give (826, 456).
    move(area.left() + qRound((area.width() - width()) / 2.0), area.top() + qRound((area.height() - height()) / 2.0));
}

void TFormEG::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize, fitToPage's included, re-centres, so a window moved by the page returns to the
    // centre when it is resized again.
    centre();
}

void TFormEG::closeEvent(QCloseEvent *event)
{
    WBCaculator->setVisible(false);
    QWidget::closeEvent(event);
}

TFormEG *OpenCalculatorPage(const QString &relativePath)
{
    // Created without a parent, so it is a top-level window of its own.
    auto *window = new TFormEG;
    window->OpenPage(relativePath);
    window->show();
    return window;
}
