#pragma once
// The GUI thread's side of the quote feeds: starts the one-off loads and the
// two quote threads, takes their hand-overs, and tells the windows.
//
// For the windows (all signals arrive on the GUI thread):
//  - bankQuotesHandedOver / intlQuotesHandedOver: a poll of the feed ended.
//    The lists are merged already and currency codes the feed brought that
//    the table did not know have their "未知货币" entries. Redraw here,
//    taking the list's feed lock while walking it (or use
//    TakeMarketSnapshot, QuoteSnapshot.h); the feed's busy flag is lowered
//    after the listeners return.
//  - staleChanged(feed, stale): the feed's prices became stale (no good
//    merge for three of its intervals) or fresh again; HealthOf(feed) gives
//    StaleText() ("行情已中断 HH:mm:ss") and LastGoodMerge().
//  - proxyCredentialsNeeded: the proxy wants credentials; emitted once. Ask
//    the customer, put them in Settings (ProxyUser, ProxyPassword) and call
//    RefreshSettings(); until then the polls fail quietly.
//
// Stop() (and the destructor) stop and join both threads; no signal of a
// poll comes after it returns.

#include "MarketFeeds.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class TBaseMarketThread;

class MarketFeedHub : public QObject
{
    Q_OBJECT
public:
    explicit MarketFeedHub(QObject *parent = nullptr);
    ~MarketFeedHub() override;

    // Publishes the settings copy, runs the one-off loads of the bank and
    // international lists (no waiting), calls `loaded` when both have
    // ended, then starts the two threads. Nothing when already started.
    void Start(std::function<void()> loaded = {});
    // Starts the two threads at once, without the one-off loads.
    void StartThreads();
    // Stops and joins both threads, each within
    // BackgroundThreads::kJoinTimeoutMs; false when one did not end in time
    // (it is left to end on its own and is never destroyed while running).
    bool Stop();
    bool IsRunning() const { return m_running; }

    // Copies Settings again for the threads (proxy, index visibility).
    // Hand-overs do this too; call it when a change must count at once,
    // such as new proxy credentials.
    void RefreshSettings();

    bool IsStale(QuoteFeed feed) const;

    // The threads, for tests and diagnostics (nullptr when not running).
    TBaseMarketThread *Thread(QuoteFeed feed) const;

signals:
    void bankQuotesHandedOver(bool merged);
    void intlQuotesHandedOver(bool merged);
    void staleChanged(QuoteFeed feed, bool stale);
    void proxyCredentialsNeeded();

private:
    void startThread(std::unique_ptr<TBaseMarketThread> &slot, std::unique_ptr<TBaseMarketThread> thread);
    void takeHandOver(QuoteFeed feed, quint64 run, bool merged, const QStringList &unknownCodes);
    void credentialsNeeded(quint64 run);
    void checkHealth();
    bool stopThread(std::unique_ptr<TBaseMarketThread> &slot);

    bool m_running = false;
    // Counts the starts and stops of the threads: a hand-over posted by a
    // thread of an earlier run (still queued when it was stopped) is
    // recognised and dropped.
    quint64 m_run = 0;
    bool m_threadsStarted = false;
    bool m_credentialsAsked = false;
    QString m_credentials; // what the last copy held, to see them change
    bool m_stale[2] = {false, false};
    std::unique_ptr<TBaseMarketThread> m_bank;
    std::unique_ptr<TBaseMarketThread> m_intl;
    QTimer m_healthTimer;
    // Ends the one-off loads' callbacks when the hub stops or goes.
    std::unique_ptr<QObject> m_loads;
};
