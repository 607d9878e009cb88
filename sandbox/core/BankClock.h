#pragma once

#include <QDateTime>
#include <chrono>

// The bank's clock: a date-time that runs with the wall clock from the moment
// it was set, or stands still when frozen. Tests set and advance it; the
// demo lets it run from the real time. The bank keeps Beijing time, whatever
// the zone of the machine it runs on.
class BankClock
{
public:
    BankClock();

    // The current Beijing time (UTC+8 all year).
    static QDateTime beijingNow();

    QDateTime now() const;
    bool isFrozen() const { return m_frozen; }
    void set(const QDateTime &time, bool frozen);
    void advance(qint64 milliseconds);

private:
    QDateTime m_base;
    std::chrono::steady_clock::time_point m_setAt;
    bool m_frozen = false;
};
