#include "TServerClock.h"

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
