/*
 * Runs the polling of one quote feed on its own QThread. run creates a MarketPoller on the
 * thread's stack, starts its first poll through a zero timer and runs the event loop until Stop
 * quits it. From then on, the poller's single-shot timer, one FeedFetch at a time and its callback
 * answered form the cycle of poll, merge and hand-over. Through the friend declaration the poller
 * shares two atomics with the GUI side: m_handOverPending, set at each hand-over and cleared by
 * HandOverTaken, and the counter m_polls. TRTMarketThread and TITMarketThread supply only the
 * feed's address and the merge into their own lists under the feed's lock.
 */
#include "TBaseMarketThread.h"

#include "TITMarketThread.h"
#include "TRTMarketThread.h"
#include "bank/core/FeedFetch.h"
#include "model/QuoteContext.h"
#include "model/SharedInstances.h"
#include "model/TBranchBankController.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <optional>

// The thread's side of the polling; lives on the quote thread.
class MarketPoller : public QObject
{
public:
    // The timer is single-shot and is restarted only when a poll has ended, so two polls of one
    // thread never overlap.
    explicit MarketPoller(TBaseMarketThread &thread) : m_thread(thread)
    {
        m_next.setSingleShot(true);
        connect(&m_next, &QTimer::timeout, this, &MarketPoller::poll);
    }

    ~MarketPoller() override
    {
        // The poller is destroyed when run leaves its event loop, so a request still in flight at
        // a stop is aborted here.
        if (m_fetch)
            m_fetch->Abort();
    }

    void poll()
    {
        if (m_thread.isInterruptionRequested())
            return;
        // While the GUI thread has not taken the last hand-over, the poll is only rescheduled: no
        // request is made and the health is left alone.
        if (m_thread.m_handOverPending.load()) {
            scheduleNext();
            return;
        }
        FeedHealth &health = HealthOf(m_thread.Feed());
        health.SetInterval(m_thread.IntervalMs());
        // The controller is kept in m_controller until answered, which compares it with the
        // current one to drop answers for a replaced controller.
        m_controller = CurrentBranchController();
        const QString url = m_controller ? m_thread.FeedUrl(*m_controller).trimmed() : QString();
        health.SetActive(!url.isEmpty(), FeedHealth::NowMs());
        if (url.isEmpty()) {
            m_controller.reset();
            scheduleNext();
            return;
        }
        m_settings = FeedSettings::Current();
        const QNetworkProxy proxy = FeedFetch::ProxyFor(*m_settings.settings);
        // Until the settings give this proxy other details, no request is made, and an empty
        // hand-over still reaches the GUI thread.
        if (m_refusedProxy && sameCredentials(*m_refusedProxy, proxy)) {
            // Waiting for other credentials: fail quietly.
            handOver(false, {});
            scheduleNext();
            return;
        }
        // Clearing the refusal means a later refusal of the new details raises
        // proxyCredentialsNeeded again.
        m_refusedProxy.reset();
        m_manager.setProxy(proxy);
        m_fetch = FeedFetch::Start(m_manager, url, TBaseMarketThread::FetchTimeoutMs,
                                   [this](const FeedFetch::Result &r) { answered(r); }, m_settings.tls);
    }

    void scheduleNext() { m_next.start(m_thread.IntervalMs()); }

private:
    // A refused proxy counts as changed only when its type, host, port, user or password differs.
    static bool sameCredentials(const QNetworkProxy &a, const QNetworkProxy &b)
    {
        return a.type() == b.type() && a.hostName() == b.hostName() && a.port() == b.port() && a.user() == b.user()
            && a.password() == b.password();
    }

    void answered(const FeedFetch::Result &r)
    {
        m_fetch = nullptr;
        // Moving the controller out clears m_controller on every path this answer takes.
        const auto controller = std::move(m_controller);
        if (m_thread.isInterruptionRequested())
            return;
        if (r.proxyAuthRequired) {
            m_refusedProxy = m_manager.proxy();
            emit m_thread.proxyCredentialsNeeded();
            handOver(false, {});
            scheduleNext();
            return;
        }
        bool merged = false;
        QStringList unknown;
        if (r.ok && controller && CurrentBranchController() == controller) {
            BusyFlagOf(m_thread.Feed()).store(true);
            QuoteContext context = QuoteContext::ForQuoteThread();
            // An exception from the merge is swallowed. Whether the poll counts as merged then
            // rests only on the records the context parsed before it.
            try {
                m_thread.Merge(*controller, r.text, *m_settings.settings, context);
            } catch (...) {
            }
            merged = context.ParsedRecords() > 0;
            unknown = context.UnknownCodes();
            if (merged)
                HealthOf(m_thread.Feed()).StampGoodMerge(FeedHealth::NowMs());
        }
        handOver(merged, unknown);
        scheduleNext();
    }

    void handOver(bool merged, const QStringList &unknown)
    {
        // m_polls counts every poll that reaches here, even after a stop was asked for; the signal
        // alone is suppressed then.
        ++m_thread.m_polls;
        if (m_thread.isInterruptionRequested())
            return;
        // The flag is set before the signal, so the GUI's HandOverTaken sent in reply cannot be
        // overwritten by a later store of true.
        m_thread.m_handOverPending.store(true);
        emit m_thread.polled(merged, unknown);
    }

    TBaseMarketThread &m_thread;
    QNetworkAccessManager m_manager;
    QTimer m_next;
    QPointer<FeedFetch> m_fetch;
    std::shared_ptr<TBranchBankController> m_controller;
    FeedSettingsCopy m_settings;
    std::optional<QNetworkProxy> m_refusedProxy;
};

TBaseMarketThread::TBaseMarketThread(QuoteFeed feed, QObject *parent) : QThread(parent), m_feed(feed) {}

TBaseMarketThread::~TBaseMarketThread()
{
    // Never destroy a running thread.
    Stop();
    wait();
}

void TBaseMarketThread::Stop()
{
    // Interruption is asked for first, so poll, answered and handOver already see it if events
    // still run before the loop quits.
    requestInterruption();
    quit();
}

void TBaseMarketThread::run()
{
    if (isInterruptionRequested())
        return;
    {
        MarketPoller poller(*this);
        // The zero timer defers the first poll until exec is running the loop that the timer and
        // the fetch depend on.
        QTimer::singleShot(0, &poller, [&poller] { poller.poll(); });
        exec();
    }
    // Leaving the block has already destroyed the poller, aborting any fetch, before the feed is
    // marked inactive.
    HealthOf(m_feed).SetActive(false, FeedHealth::NowMs());
}

TRTMarketThread::TRTMarketThread(QObject *parent) : TBaseMarketThread(QuoteFeed::Bank, parent) {}

QString TRTMarketThread::FeedUrl(const TBranchBankController &controller) const
{
    return controller.BankQuoteUrl;
}

void TRTMarketThread::Merge(const TBranchBankController &controller, const QString &text, const TSettings &,
                            QuoteContext &context)
{
    if (!BankMarketList)
        return;
    QMutexLocker l(BankFeedLock);
    controller.MergeBankQuotes(*BankMarketList, text, context);
}

TITMarketThread::TITMarketThread(QObject *parent) : TBaseMarketThread(QuoteFeed::Intl, parent) {}

QString TITMarketThread::FeedUrl(const TBranchBankController &controller) const
{
    return controller.IntlQuoteUrl;
}

void TITMarketThread::Merge(const TBranchBankController &controller, const QString &text, const TSettings &settings,
                            QuoteContext &context)
{
    if (!IntlMarketList || !IndexMarketList)
        return;
    // Both lists are merged under IntlFeedLock, the lock TakeMarketSnapshot holds while it copies
    // them.
    QMutexLocker l(IntlFeedLock);
    controller.MergeInterQuotes(*IntlMarketList, text, *IndexMarketList, settings, context);
}
