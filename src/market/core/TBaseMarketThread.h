#pragma once
// A quote-polling thread: polls its feed at the address of the current
// branch controller, merges each good answer into the shared quote lists
// under the feed's lock and posts a hand-over to the GUI thread; it never
// waits for the GUI thread. The thread runs an event loop of its own, so a
// stop (interruption plus quit, see Stop) ends it at once, also in the
// middle of a request; nothing is handed over after a stop was asked for.
//
// Per poll:
//  1. Skipped while the previous hand-over has not been taken yet (a busy
//     GUI thread is never flooded), and while a proxy that asked for
//     credentials has not been given new ones (the poll fails quietly).
//  2. The controller is taken once; its address for this feed, trimmed. A
//     blank address: no request, no hand-over.
//  3. A GET with the proxy of the published settings copy, given up after
//     FetchTimeoutMs. Only a whole 2xx text answer is used.
//  4. If the controller is still the current one, the busy flag goes up and
//     the text is merged under the feed's lock with a context that only
//     looks currencies up; a merge that gave a quote stamps the feed's
//     health. An answer for a controller that was replaced meanwhile (the
//     account moved to another branch) is dropped.
//  5. The hand-over is posted (merged or not, with the unknown currency
//     codes); then the next poll follows after the interval.

#include "MarketFeeds.h"

#include <QStringList>
#include <QThread>
#include <atomic>

class QuoteContext;
class TBranchBankController;
class TSettings;

class TBaseMarketThread : public QThread
{
    Q_OBJECT
public:
    // A request that has not finished by then is given up.
    static inline int FetchTimeoutMs = 10000;

    ~TBaseMarketThread() override;

    QuoteFeed Feed() const { return m_feed; }
    virtual int IntervalMs() const = 0;
    // Asks the thread to stop: no hand-over afterwards, the request in
    // flight is aborted and the thread ends. Any thread.
    void Stop();
    // The GUI thread took the last hand-over: polling goes on.
    void HandOverTaken() { m_handOverPending.store(false); }
    // Polls that ended (with or without an answer) since the start.
    int PollCount() const { return m_polls.load(); }

signals:
    // Posted after every poll that had an address. `unknownCodes`: currency
    // codes of the answer the currency table did not have.
    void polled(bool merged, const QStringList &unknownCodes);
    // The proxy asked for credentials that the settings copy does not have
    // (or refused the ones it has). Posted once until the copy's
    // credentials change.
    void proxyCredentialsNeeded();

protected:
    TBaseMarketThread(QuoteFeed feed, QObject *parent);
    void run() override;

    // The feed's address at this controller.
    virtual QString FeedUrl(const TBranchBankController &controller) const = 0;
    // Merges the text into the feed's lists, holding the feed's lock.
    virtual void Merge(const TBranchBankController &controller, const QString &text, const TSettings &settings,
                       QuoteContext &context) = 0;

private:
    friend class MarketPoller;
    const QuoteFeed m_feed;
    std::atomic<bool> m_handOverPending{false};
    std::atomic<int> m_polls{0};
};
