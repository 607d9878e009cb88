#pragma once
// The program's Beijing clock. It keeps an anchor — the last known server
// time, or until the server answers the current UTC time in China's time
// zone — and a monotonic timer started when the anchor was set; reading it
// gives anchor + elapsed. So it never depends on the computer's time zone,
// a change of the computer's clock does not move it, and a stalled GUI
// thread does not make it lose time.
//
// Any thread may read or set it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QTimeZone>
#include <functional>

class TServerClock
{
public:
    // China's zone; used as a fixed UTC+8 when the system lacks the zone
    // data (China has no daylight saving).
    static inline const QByteArray kZoneId = QByteArrayLiteral("Asia/Shanghai");
    static constexpr int kUtcOffsetSeconds = 8 * 3600;

    // Milliseconds of a monotonic clock; only differences between two
    // readings are used.
    using ElapsedSource = std::function<qint64()>;

    // Anchored at BeijingNow() on a real monotonic timer.
    TServerClock();
    // Anchored at BeijingNow(); elapsed time is read from `source`.
    explicit TServerClock(ElapsedSource source);
    // A copy reads the same time as the original at the moment of copying
    // and runs on from there (the settings copies handed to worker threads
    // carry one).
    TServerClock(const TServerClock &other);
    TServerClock &operator=(const TServerClock &other);

    // The current Beijing time (days since 1899-12-30).
    double Now() const;
    // Anchors the clock at `days`, from this moment on.
    void Set(double days);

    // The zone named `zoneId`, or UTC+8 when the system does not know it.
    static QTimeZone BeijingZone(const QByteArray &zoneId = kZoneId);
    // UTC now as a Beijing date-time (days), whatever the computer's zone.
    static double BeijingNow();

private:
    qint64 elapsedMs() const;

    mutable QMutex m_lock;
    ElapsedSource m_source;
    QElapsedTimer m_timer;
    double m_anchor = 0;
    qint64 m_anchorMs = 0;
};

// The program's clock: Settings->ServerTime once the settings exist, else
// Beijing time from UTC. Dates sent to the bank and times compared with the
// bank's are read from it, never from the computer's own clock.
double ProgramNow();
// Its day (the fraction cut off).
double ProgramToday();
