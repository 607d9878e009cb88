// The Beijing clock: it starts at Beijing time on a computer set to another
// zone (this program runs with TZ=Europe/London), keeps China's offset
// without the zone data, counts the time that passed between two readings
// however long they are apart, and follows the server's time once set.

#include "model/TServerClock.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/ProgramDir.h"
#include "QtPrinters.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMs = kSecond / 1000.0;

// UTC now + 8 hours, as a day count.
double utcPlusEight()
{
    return Formats::toDays(QDateTime::currentDateTimeUtc().addSecs(8 * 3600));
}

// A monotonic source the test moves by hand.
struct FakeElapsed {
    std::atomic<qint64> ms{0};
    TServerClock::ElapsedSource source()
    {
        return [this] { return ms.load(); };
    }
};

TEST(ServerClock, StartsAtBeijingTimeOnAComputerInLondon)
{
    // Without the London zone in force the test would prove nothing.
    ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), TServerClock::kUtcOffsetSeconds);

    QTemporaryDir dir;
    setProgramDir(dir.path());
    const TSettings settings;
    const TServerClock clock;
    const double expected = utcPlusEight();
    EXPECT_NEAR(settings.ServerTime.Now(), expected, kSecond);
    EXPECT_NEAR(clock.Now(), expected, kSecond);
    EXPECT_NEAR(TServerClock::BeijingNow(), expected, kSecond);
    // The computer's own clock is hours away.
    EXPECT_GT(std::fabs(Formats::now() - expected), 0.5 / 24);
}

TEST(ServerClock, ChinaIsEightHoursAheadOfUtcAllYearWithOrWithoutZoneData)
{
    struct Case {
        QDateTime utc;
        const char *beijing;
    } cases[] = {
        {QDateTime({2007, 8, 20}, {4, 0}, Qt::UTC), "2007-08-20 12:00:00"},   // London on summer time
        {QDateTime({2007, 12, 31}, {16, 30}, Qt::UTC), "2008-01-01 00:30:00"}, // across the new year
        {QDateTime({2024, 3, 31}, {0, 59, 59}, Qt::UTC), "2024-03-31 08:59:59"},
    };
    // A zone the system does not know stands for missing zone data.
    for (const QByteArray &zoneId : {TServerClock::kZoneId, QByteArrayLiteral("Nowhere/No_Such_Zone")}) {
        const QTimeZone zone = TServerClock::BeijingZone(zoneId);
        ASSERT_TRUE(zone.isValid()) << zoneId.constData();
        for (const Case &c : cases)
            EXPECT_EQ(Formats::formatDateTime(Formats::toDays(c.utc.toTimeZone(zone))), QLatin1String(c.beijing))
                << zoneId.constData() << " " << c.beijing;
    }
}

TEST(ServerClock, ReadingGivesTheAnchorPlusTheTimeSinceItWasSet)
{
    FakeElapsed elapsed;
    elapsed.ms = 777;
    TServerClock clock(elapsed.source());
    const double anchor = Formats::toDays(QDateTime({2007, 8, 20}, {23, 59, 58}));
    clock.Set(anchor);

    // Elapsed milliseconds since the anchor, read in this order with no
    // reading in between: a blocked thread that reads again after 90 s sees
    // 90 s more, not one tick's worth.
    struct Case {
        qint64 sinceSet;
        const char *shown;
    } cases[] = {
        {0, "2007-08-20 23:59:58"},
        {0, "2007-08-20 23:59:58"}, // reading does not advance it
        {999, "2007-08-20 23:59:58"},
        {1000, "2007-08-20 23:59:59"},
        {90000, "2007-08-21 00:01:28"},
        {86400000, "2007-08-21 23:59:58"},
    };
    for (const Case &c : cases) {
        elapsed.ms = 777 + c.sinceSet;
        const double now = clock.Now();
        EXPECT_NEAR(now, anchor + c.sinceSet * kMs, kMs) << c.sinceSet;
        EXPECT_EQ(Formats::formatDateTime(now), QLatin1String(c.shown)) << c.sinceSet;
    }
}

TEST(ServerClock, SettingTheServerTimeMovesIt)
{
    FakeElapsed elapsed;
    TServerClock clock(elapsed.source());
    const double start = clock.Now();
    EXPECT_NEAR(start, utcPlusEight(), kSecond);

    // The server is ahead: the clock jumps there and runs on from the
    // moment it was set, not from start-up.
    elapsed.ms = 10000;
    const double server = start + 3600 * kSecond;
    clock.Set(server);
    EXPECT_DOUBLE_EQ(clock.Now(), server);
    elapsed.ms = 12500;
    EXPECT_NEAR(clock.Now(), server + 2.5 * kSecond, kMs);

    // The server is behind: the clock goes back.
    const double earlier = start - 7 * kSecond;
    clock.Set(earlier);
    EXPECT_DOUBLE_EQ(clock.Now(), earlier);
}

TEST(ServerClock, ACopyRunsOnFromTheOriginalsTimeAndStaysApart)
{
    // Settings copies handed to worker threads carry the clock.
    FakeElapsed elapsed;
    TServerClock clock(elapsed.source());
    const double server = clock.Now() + 3600 * kSecond;
    elapsed.ms = 1000;
    clock.Set(server);
    elapsed.ms = 3000;

    TServerClock copy(clock);
    EXPECT_DOUBLE_EQ(copy.Now(), clock.Now());
    elapsed.ms = 4000;
    EXPECT_NEAR(copy.Now(), server + 3 * kSecond, kMs);

    // Setting one leaves the other alone, in both directions.
    copy.Set(server);
    EXPECT_NEAR(clock.Now(), server + 3 * kSecond, kMs);
    TServerClock assigned(elapsed.source());
    assigned = clock;
    EXPECT_DOUBLE_EQ(assigned.Now(), clock.Now());
    clock.Set(server - 60 * kSecond);
    EXPECT_NEAR(assigned.Now(), server + 3 * kSecond, kMs);
}

TEST(ServerClock, RealTimerRunsForwardFromTheAnchor)
{
    TServerClock clock;
    const double anchor = Formats::toDays(QDateTime({2007, 8, 20}, {12, 0}));
    clock.Set(anchor);
    double previous = anchor;
    for (int i = 0; i < 1000; ++i) {
        const double now = clock.Now();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_LT(previous, anchor + kSecond);
}

TEST(ServerClock, AWorkerReadsWhileAnotherThreadSetsIt)
{
    // Anchor i is set when the source shows i × 1000 ms. A reader may see
    // anchor i with 0 ms elapsed, or with 1000 ms when the source has moved
    // on and the next anchor is not set yet; an anchor read with another
    // anchor's start would be 1000 ms short.
    std::atomic<qint64> ms{0};
    std::atomic<int> dawdle{0};
    thread_local bool isReader = false;
    // The reader dawdles after reading the source, so that a setting that
    // lands in the middle of a reading would show.
    TServerClock clock([&] {
        const qint64 value = ms.load();
        for (int i = 0; isReader && i < 200; ++i)
            dawdle.fetch_add(1, std::memory_order_relaxed);
        return value;
    });
    constexpr int kAnchors = 20000;
    constexpr double kBase = 40000;
    clock.Set(kBase);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    QThread *reader = QThread::create([&] {
        isReader = true;
        started = true;
        while (!done.load()) {
            const double offsetMs = (clock.Now() - kBase) / kMs;
            const double msIntoAnchor = offsetMs - std::round(offsetMs / 86400000.0) * 86400000.0;
            if (std::fabs(msIntoAnchor) > 0.5 && std::fabs(msIntoAnchor - 1000) > 0.5)
                ++bad;
        }
    });
    reader->start();
    while (!started.load())
        QThread::yieldCurrentThread();
    for (int i = 1; i <= kAnchors; ++i) {
        ms = qint64(i) * 1000;
        clock.Set(kBase + i);
    }
    done = true;
    ASSERT_TRUE(reader->wait(5000));
    delete reader;
    EXPECT_EQ(bad.load(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    // The computer is in London, set before any time zone is looked up.
    qputenv("TZ", "Europe/London");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
