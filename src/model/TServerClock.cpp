#include "TServerClock.h"

#include "SharedInstances.h"
#include "TSettings.h"

#include <cmath>

#include "platform/core/Formats.h"

#include <QDateTime>

namespace {

constexpr double kMsPerDay = 86400000.0;

} // namespace

TServerClock::TServerClock() : TServerClock(ElapsedSource())
{
}

TServerClock::TServerClock(ElapsedSource source) : m_source(std::move(source))
{
    m_timer.start();
    Set(BeijingNow());
}

TServerClock::TServerClock(const TServerClock &other)
{
    QMutexLocker lock(&other.m_lock);
    m_source = other.m_source;
    m_timer = other.m_timer;
    m_anchor = other.m_anchor;
    m_anchorMs = other.m_anchorMs;
}

TServerClock &TServerClock::operator=(const TServerClock &other)
{
    if (this == &other)
        return *this;
    // Read the other under its lock, then write this under its own: never
    // both locks at once.
    ElapsedSource source;
    QElapsedTimer timer;
    double anchor = 0;
    qint64 anchorMs = 0;
    {
        QMutexLocker lock(&other.m_lock);
        source = other.m_source;
        timer = other.m_timer;
        anchor = other.m_anchor;
        anchorMs = other.m_anchorMs;
    }
    QMutexLocker lock(&m_lock);
    m_source = std::move(source);
    m_timer = timer;
    m_anchor = anchor;
    m_anchorMs = anchorMs;
    return *this;
}

qint64 TServerClock::elapsedMs() const
{
    return m_source ? m_source() : m_timer.elapsed();
}

double TServerClock::Now() const
{
    QMutexLocker lock(&m_lock);
    return m_anchor + double(elapsedMs() - m_anchorMs) / kMsPerDay;
}

void TServerClock::Set(double days)
{
    QMutexLocker lock(&m_lock);
    m_anchor = days;
    m_anchorMs = elapsedMs();
}

QTimeZone TServerClock::BeijingZone(const QByteArray &zoneId)
{
    QTimeZone zone(zoneId);
    return zone.isValid() ? zone : QTimeZone(kUtcOffsetSeconds);
}

double TServerClock::BeijingNow()
{
    return Formats::toDays(QDateTime::currentDateTimeUtc().toTimeZone(BeijingZone()));
}

double ProgramNow()
{
    return Settings ? Settings->ServerTime.Now() : TServerClock::BeijingNow();
}

double ProgramToday()
{
    return std::floor(ProgramNow());
}
