#pragma once
// What the two quote threads share with the rest of the client besides the
// quote lists: the busy flags, the health of each feed (when it last merged
// good quotes, and whether its prices are stale), and the copy of the
// settings the threads read.

#include <QDateTime>
#include <QSslConfiguration>
#include <QString>
#include <atomic>
#include <memory>

class TSettings;

enum class QuoteFeed { Bank, Intl };

// Up from the start of a merge into the feed's lists to the end of its
// hand-over on the GUI thread; the market window does not reorder, sort or
// read rows of a table while its flag is up.
extern std::atomic<bool> BankMarketBusy;
extern std::atomic<bool> IntlMarketBusy;
std::atomic<bool> &BusyFlagOf(QuoteFeed feed);

// The health of one feed. The feed's thread stamps every good merge (an
// answer that gave at least one quote); the prices count as stale when the
// feed polls an address and has had no good merge for kStaleIntervals of its
// intervals (counted from the last good merge, or from when it began to
// poll). The first good merge ends it. Read from any thread.
class FeedHealth
{
public:
    static constexpr int kStaleIntervals = 3;

    explicit FeedHealth(int intervalMs = 1000);

    void SetInterval(int intervalMs);
    int Interval() const { return m_intervalMs.load(); }
    // The feed polls an address from now (true), or has none / stopped
    // (false): an idle feed is never stale. Staying active keeps the start.
    void SetActive(bool active, qint64 nowMs);
    bool IsActive() const { return m_active.load(); }
    void StampGoodMerge(qint64 nowMs, const QDateTime &wallTime = QDateTime::currentDateTime());
    bool IsStale(qint64 nowMs = NowMs()) const;
    // The local time of the last good merge; invalid before the first.
    QDateTime LastGoodMerge() const;
    // "行情已中断 HH:mm:ss" with the time of the last good merge;
    // "行情已中断" alone when there was none.
    QString StaleText() const;
    // Forgets everything (not active, no good merge).
    void Reset();

    // A monotonic clock in milliseconds, the one the feeds stamp with.
    static qint64 NowMs();

private:
    std::atomic<int> m_intervalMs;
    std::atomic<bool> m_active{false};
    std::atomic<qint64> m_activeSinceMs{0};
    std::atomic<qint64> m_lastGoodMs{-1};
    std::atomic<qint64> m_lastGoodEpochMs{-1};
};

FeedHealth &BankFeedHealth();
FeedHealth &IntlFeedHealth();
FeedHealth &HealthOf(QuoteFeed feed);

// The settings the quote threads read: a copy the GUI thread (the only
// writer of Settings) makes and publishes under a lock, so a thread never
// reads a field while the GUI thread rewrites it. The feed addresses are not
// taken from here but from the branch controller of each poll.
struct FeedSettingsCopy {
    std::shared_ptr<const TSettings> settings; // never null
    QSslConfiguration tls;                     // for https feeds
};

namespace FeedSettings {
// GUI thread.
void Publish(const TSettings &settings, const QSslConfiguration &tls);
// Any thread: the copy last published (default settings before that).
FeedSettingsCopy Current();
} // namespace FeedSettings
