/*
 * A Beijing-time base is stored together with the steady-clock instant it was set. now() adds the
 * monotonic time elapsed since then unless the clock is frozen. set() resets both values, and
 * advance() rebases on the current reading.
 */
#include "BankClock.h"

#include <QTimeZone>

BankClock::BankClock() : m_base(beijingNow()), m_setAt(std::chrono::steady_clock::now()) {}

QDateTime BankClock::beijingNow()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(8 * 3600));
}

QDateTime BankClock::now() const
{
    if (m_frozen)
        return m_base;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_setAt);
    return m_base.addMSecs(elapsed.count());
}

void BankClock::set(const QDateTime &time, bool frozen)
{
    m_base = time;
    m_setAt = std::chrono::steady_clock::now();
    m_frozen = frozen;
}

void BankClock::advance(qint64 milliseconds)
{
    set(now().addMSecs(milliseconds), m_frozen);
}
