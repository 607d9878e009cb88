/*
 * Runs the bank and the international quote feeds. Start loads both feeds' initial quotes, and
 * when both loads have ended StartThreads launches one polling thread per feed. Threads hand
 * quotes over through queued calls taken on the GUI thread: the hub emits its signal, clears the
 * busy flag, then tells the thread. m_run is a run number raised by StartThreads and Stop, so
 * queued calls from an earlier run are ignored. A timer emits staleChanged only when a feed's
 * staleness flips.
 */
#include "MarketFeedHub.h"

#include "TITMarketThread.h"
#include "TRTMarketThread.h"
#include "bank/core/BankNetwork.h"
#include "bank/core/TGetData.h"
#include "model/BackgroundThreads.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"

#include <QDeadlineTimer>

namespace {

int slotOf(QuoteFeed feed)
{
    // Any feed other than Bank maps to slot 1.
    return feed == QuoteFeed::Bank ? 0 : 1;
}

} // namespace

MarketFeedHub::MarketFeedHub(QObject *parent) : QObject(parent)
{
    connect(&m_healthTimer, &QTimer::timeout, this, &MarketFeedHub::checkHealth);
}

MarketFeedHub::~MarketFeedHub()
{
    Stop();
}

void MarketFeedHub::RefreshSettings()
{
    if (!Settings)
        return;
    const TSettings &s = *Settings;
    FeedSettings::Publish(s, BankNetwork::SslConfiguration());
    // QChar(1) separates the fields so adjacent values cannot run together. A change in any one
    // field, such as only the password, makes a new key, so the credentials may be asked for
    // again.
    const QString credentials = s.ProxyHost + QChar(1) + QString::number(s.ProxyPort) + QChar(1) + s.ProxyUser
        + QChar(1) + s.ProxyPassword;
    if (credentials != m_credentials) {
        m_credentials = credentials;
        m_credentialsAsked = false;
    }
}

void MarketFeedHub::Start(std::function<void()> loaded)
{
    if (m_running)
        return;
    m_running = true;
    RefreshSettings();
    m_loads = std::make_unique<QObject>();
    // Both load callbacks share this counter, which starts at 2. The first one to end brings it to
    // 1 and returns. The second brings it to 0, calls loaded and starts the threads.
    auto pending = std::make_shared<int>(2);
    auto oneEnded = [this, pending, loaded = std::move(loaded)](QuoteFeed feed, bool merged) {
        if (merged)
            HealthOf(feed).StampGoodMerge(FeedHealth::NowMs());
        if (--*pending > 0)
            return;
        if (loaded)
            loaded();
        // If Stop ran while loading, m_running is false and no threads start.
        if (m_running)
            StartThreads();
    };
    // Without the lists or settings nothing is loaded, but loaded is still called and the threads
    // start anyway.
    if (!BankMarketList || !IntlMarketList || !IndexMarketList || !Settings) {
        if (loaded)
            loaded();
        StartThreads();
        return;
    }
    const TSettings copy = *Settings;
    TGetData::LoadBankQuotes(*BankMarketList, copy, m_loads.get(),
                             [oneEnded](bool merged) { oneEnded(QuoteFeed::Bank, merged); });
    TGetData::LoadInterQuotes(*IntlMarketList, *IndexMarketList, copy, m_loads.get(),
                              [oneEnded](bool merged) { oneEnded(QuoteFeed::Intl, merged); });
}

void MarketFeedHub::StartThreads()
{
    // A second call does nothing until Stop clears the flag.
    if (m_threadsStarted)
        return;
    m_running = true;
    m_threadsStarted = true;
    // A new run number makes queued calls from earlier threads fail the run check in takeHandOver
    // and credentialsNeeded.
    ++m_run;
    RefreshSettings();
    BankMarketBusy.store(false);
    IntlMarketBusy.store(false);
    startThread(m_bank, std::make_unique<TRTMarketThread>());
    startThread(m_intl, std::make_unique<TITMarketThread>());
    // Health is checked at the shorter of the two poll intervals, but never more often than every
    // 20 ms.
    m_healthTimer.start(std::max(20, std::min(TRTMarketThread::PollIntervalMs, TITMarketThread::PollIntervalMs)));
}

void MarketFeedHub::startThread(std::unique_ptr<TBaseMarketThread> &slot, std::unique_ptr<TBaseMarketThread> thread)
{
    TBaseMarketThread *t = thread.get();
    // The queued calls name the feed and the run, never the thread object:
    // one may still be queued when the thread is long gone.
    const QuoteFeed feed = t->Feed();
    const quint64 run = m_run;
    connect(t, &TBaseMarketThread::polled, this,
            [this, feed, run](bool merged, const QStringList &unknown) { takeHandOver(feed, run, merged, unknown); },
            Qt::QueuedConnection);
    connect(t, &TBaseMarketThread::proxyCredentialsNeeded, this, [this, run] { credentialsNeeded(run); },
            Qt::QueuedConnection);
    HealthOf(t->Feed()).SetInterval(t->IntervalMs());
    slot = std::move(thread);
    // The thread is registered with its stop call before it starts.
    BackgroundThreads::add(t, [t] { t->Stop(); });
    t->start();
}

void MarketFeedHub::takeHandOver(QuoteFeed feed, quint64 run, bool merged, const QStringList &unknownCodes)
{
    TBaseMarketThread *thread = Thread(feed);
    // Drops hand-overs that arrive after Stop, from an earlier run, or for a feed with no thread.
    if (!m_running || run != m_run || !thread)
        return;
    // The GUI thread is the one that adds to the currency table.
    if (CurrencyList)
        for (const QString &code : unknownCodes)
            CurrencyList->FindByCode(code);
    RefreshSettings();
    try {
        if (feed == QuoteFeed::Bank)
            emit bankQuotesHandedOver(merged);
        else
            emit intlQuotesHandedOver(merged);
    } catch (...) {
        // A listener's failure must not stop the feed.
    }
    // The busy flag is cleared and the thread told only after the listeners have run, even when
    // one of them threw.
    BusyFlagOf(feed).store(false);
    thread->HandOverTaken();
    checkHealth();
}

void MarketFeedHub::credentialsNeeded(quint64 run)
{
    // The prompt is emitted once per credentials value; RefreshSettings rearms it when the value
    // changes.
    if (!m_running || run != m_run || m_credentialsAsked)
        return;
    m_credentialsAsked = true;
    emit proxyCredentialsNeeded();
}

void MarketFeedHub::checkHealth()
{
    if (!m_running)
        return;
    const qint64 now = FeedHealth::NowMs();
    for (QuoteFeed feed : {QuoteFeed::Bank, QuoteFeed::Intl}) {
        // Only a change emits, so a feed that is stale on two checks in a row is reported once.
        const bool stale = HealthOf(feed).IsStale(now);
        bool &was = m_stale[slotOf(feed)];
        if (stale != was) {
            was = stale;
            emit staleChanged(feed, stale);
        }
    }
}

bool MarketFeedHub::IsStale(QuoteFeed feed) const
{
    return m_stale[slotOf(feed)];
}

TBaseMarketThread *MarketFeedHub::Thread(QuoteFeed feed) const
{
    return feed == QuoteFeed::Bank ? m_bank.get() : m_intl.get();
}

bool MarketFeedHub::stopThread(std::unique_ptr<TBaseMarketThread> &slot)
{
    if (!slot)
        return true;
    // Disconnecting first keeps this thread's later signals from reaching the hub.
    slot->disconnect(this);
    slot->Stop();
    if (slot->wait(QDeadlineTimer(BackgroundThreads::kJoinTimeoutMs))) {
        slot.reset();
        return true;
    }
    // Still running: let it go when it ends, never before.
    TBaseMarketThread *t = slot.release();
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    return false;
}

bool MarketFeedHub::Stop()
{
    // The busy flags and staleness are reset only when the hub was running.
    const bool wasRunning = m_running;
    m_running = false;
    m_threadsStarted = false;
    ++m_run;
    m_loads.reset();
    m_healthTimer.stop();
    bool joined = true;
    // Both are asked first, then joined: the two waits overlap.
    if (m_bank)
        m_bank->Stop();
    if (m_intl)
        m_intl->Stop();
    // stopThread comes before &&, so the second thread is still joined when the first wait timed
    // out.
    joined = stopThread(m_bank) && joined;
    joined = stopThread(m_intl) && joined;
    if (wasRunning) {
        BankMarketBusy.store(false);
        IntlMarketBusy.store(false);
        for (bool &s : m_stale)
            s = false;
    }
    return joined;
}
