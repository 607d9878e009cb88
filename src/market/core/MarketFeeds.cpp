/*
 * Holds the state the quote threads share across the process. There is one busy flag and one
 * FeedHealth per feed, each reached through its QuoteFeed selector. There is also the published
 * settings copy, which the GUI thread replaces whole under a mutex and any thread reads as a
 * shared pointer.
 */
#include "MarketFeeds.h"

#include "model/TSettings.h"

#include <QMutex>
#include <QMutexLocker>
#include <chrono>

std::atomic<bool> BankMarketBusy{false};
std::atomic<bool> IntlMarketBusy{false};

std::atomic<bool> &BusyFlagOf(QuoteFeed feed)
{
    return feed == QuoteFeed::Bank ? BankMarketBusy : IntlMarketBusy;
}

FeedHealth::FeedHealth(int intervalMs) : m_intervalMs(intervalMs) {}

void FeedHealth::SetInterval(int intervalMs)
{
    m_intervalMs.store(intervalMs);
}

void FeedHealth::SetActive(bool active, qint64 nowMs)
{
    // exchange returns the previous state, so only a switch from idle to active restarts the
    // count; repeated activations keep the original start.
    const bool was = m_active.exchange(active);
    if (active && !was)
        m_activeSinceMs.store(nowMs);
}

void FeedHealth::StampGoodMerge(qint64 nowMs, const QDateTime &wallTime)
{
    m_lastGoodEpochMs.store(wallTime.toMSecsSinceEpoch());
    m_lastGoodMs.store(nowMs);
}

bool FeedHealth::IsStale(qint64 nowMs) const
{
    if (!m_active.load())
        return false;
    // Before the first good merge m_lastGoodMs is -1, so the activation time wins. Example with
    // interval 2000: the feed became active at 10000 and has had no merge. At 16001 the gap of
    // 6001 exceeds 3 × 2000, so the feed is stale.
    const qint64 since = std::max(m_activeSinceMs.load(), m_lastGoodMs.load());
    return nowMs - since > qint64(kStaleIntervals) * m_intervalMs.load();
}

QDateTime FeedHealth::LastGoodMerge() const
{
    const qint64 at = m_lastGoodEpochMs.load();
    return at < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(at);
}

QString FeedHealth::StaleText() const
{
    const QDateTime at = LastGoodMerge();
    const QString text = QStringLiteral("行情已中断");
    return at.isValid() ? text + QLatin1Char(' ') + at.toString(QStringLiteral("HH:mm:ss")) : text;
}

void FeedHealth::Reset()
{
    m_active.store(false);
    m_activeSinceMs.store(0);
    m_lastGoodMs.store(-1);
    m_lastGoodEpochMs.store(-1);
}

qint64 FeedHealth::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FeedHealth &BankFeedHealth()
{
    static FeedHealth health(2000);
    return health;
}

FeedHealth &IntlFeedHealth()
{
    static FeedHealth health(1000);
    return health;
}

FeedHealth &HealthOf(QuoteFeed feed)
{
    return feed == QuoteFeed::Bank ? BankFeedHealth() : IntlFeedHealth();
}

namespace FeedSettings {
namespace {
QMutex g_lock;
FeedSettingsCopy &published()
{
    static FeedSettingsCopy copy{std::make_shared<const TSettings>(), QSslConfiguration::defaultConfiguration()};
    return copy;
}
} // namespace

void Publish(const TSettings &settings, const QSslConfiguration &tls)
{
    // The copy is made before locking, so the lock only covers the swap of the pointer and the TLS
    // settings.
    auto copy = std::make_shared<const TSettings>(settings);
    QMutexLocker l(&g_lock);
    published() = {std::move(copy), tls};
}

FeedSettingsCopy Current()
{
    QMutexLocker l(&g_lock);
    return published();
}

} // namespace FeedSettings
