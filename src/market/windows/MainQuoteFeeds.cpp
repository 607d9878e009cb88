/*
 * Ties the main window's account changes and the feed hub's signals to the window refreshes.
 * AccountApplied starts the hub, or restarts it when the branch differs from the one remembered in
 * m_branch. Each hand-over refreshes the affected pages and stores how long that took in m_lastUs
 * before emitting windowsRefreshed. A bank feed's stale change greys prices in the displayed
 * quotes, the quote panel and every trade page. Shutdown runs at aboutToQuit and again from the
 * destructor; each run is one Stop of the hub.
 */
#include "MainQuoteFeeds.h"

#include "shell/core/DisplayedQuotes.h"

#include "TCustomZhiShuFm.h"
#include "TUserMarketFm.h"
#include "model/TBranchBankController.h"
#include "platform/core/MessageBoxes.h"
#include "shell/windows/CustomQuotePanel.h"
#include "shell/windows/IndicesStrip.h"
#include "shell/windows/TAccountFm.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TTradePage.h"
#include "shell/windows/TradeArea.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// The current branch's code, or an empty string when no branch controller is current;
// AccountApplied compares it with m_branch.
QString branchCode()
{
    const auto c = CurrentBranchController();
    return c ? c->BranchCode() : QString();
}

} // namespace

MainQuoteFeeds::MainQuoteFeeds(TMainfm *window) : QObject(window), m_window(window)
{
    connect(window, &TMainfm::accountApplied, this, &MainQuoteFeeds::AccountApplied);
    connect(&m_hub, &MarketFeedHub::bankQuotesHandedOver, this, &MainQuoteFeeds::bankHandedOver);
    connect(&m_hub, &MarketFeedHub::intlQuotesHandedOver, this, &MainQuoteFeeds::intlHandedOver);
    connect(&m_hub, &MarketFeedHub::staleChanged, this, &MainQuoteFeeds::staleChanged);
    connect(&m_hub, &MarketFeedHub::proxyCredentialsNeeded, this, &MainQuoteFeeds::proxyCredentialsNeeded);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MainQuoteFeeds::Shutdown);
}

MainQuoteFeeds::~MainQuoteFeeds()
{
    Shutdown();
}

void MainQuoteFeeds::AccountApplied()
{
    const QString branch = branchCode();
    // Same branch and already running: only the settings are copied again and the running feeds
    // are kept.
    if (m_hub.IsRunning() && branch == m_branch) {
        m_hub.RefreshSettings();
        return;
    }
    // Otherwise stop, clear the stale marks of both feeds so nothing stays grey from the old
    // connection, remember the branch and start. Example: running on branch "A" and an account of
    // "B" is applied: Stop, Bank and Intl unstale, m_branch = "B", Start.
    m_hub.Stop();
    staleChanged(QuoteFeed::Bank, false);
    staleChanged(QuoteFeed::Intl, false);
    m_branch = branch;
    m_hub.Start();
}

bool MainQuoteFeeds::Shutdown()
{
    return m_hub.Stop();
}

void MainQuoteFeeds::bankHandedOver()
{
    // m_window is a QPointer, so it is null once the window is destroyed and a late hand-over does
    // nothing.
    if (!m_window)
        return;
    QElapsedTimer t;
    t.start();
    TMainfm *w = m_window;
    w->RefreshCustomQuotes();
    if (auto *account = qobject_cast<TAccountFm *>(w->Page(TMainfm::PageId::Account)))
        account->QuotesChanged();
    for (TTradePage *page : w->Trade->TradePages()) {
        try {
            page->UpdateReference();
        } catch (...) {
            // One page's failure leaves the others refreshed.
        }
    }
    // Nanoseconds to microseconds: 2,500,000 ns gives 2500.
    m_lastUs = t.nsecsElapsed() / 1000;
    emit windowsRefreshed(QuoteFeed::Bank);
}

void MainQuoteFeeds::intlHandedOver()
{
    if (!m_window)
        return;
    QElapsedTimer t;
    t.start();
    m_window->Strip->RefreshPicture();
    m_lastUs = t.nsecsElapsed() / 1000;
    emit windowsRefreshed(QuoteFeed::Intl);
}

void MainQuoteFeeds::staleChanged(QuoteFeed feed, bool stale)
{
    // Only the bank feed's staleness greys prices; an Intl change stops here.
    if (!m_window || feed != QuoteFeed::Bank)
        return;
    // Clearing the mark passes an empty text.
    const QString text = stale ? HealthOf(feed).StaleText() : QString();
    DisplayedQuotes::SetStale(stale, text);
    m_window->Quotes->SetStale(stale, text);
    for (TTradePage *page : m_window->Trade->TradePages())
        page->SetQuotesStale(stale, text);
}

void MainQuoteFeeds::proxyCredentialsNeeded()
{
    Msg::information(QStringLiteral("行情服务器经过的代理服务器要求用户名和密码，行情暂时无法更新。"));
}

namespace MarketWindows {

MainQuoteFeeds *InstallQuoteFeeds(TMainfm *window)
{
    // A negative Choose result makes the hook report false.
    TMainfm::Ext().chooseCustomQuotes = [](QWidget *parent) { return TUserMarketFm::Choose(parent) >= 0; };
    TMainfm::Ext().chooseIndices = [](QWidget *parent) { return TCustomZhiShuFm::Choose(parent) >= 0; };
    return new MainQuoteFeeds(window);
}

} // namespace MarketWindows
