/*
 * Turns a Beijing wall-clock value, counted in days from 1899-12-30, into one UTC moment and then
 * into each city's local date, time and session flag. At(beijingDays) runs BeijingToUtc once and
 * At(city, utc) for every city in the order of Cities, with ZoneOf supplying each city's zone.
 */
#include "WorldClock.h"

#include "model/TServerClock.h"

#include <cmath>

namespace WorldClock {

namespace {

constexpr qint64 kMsPerDay = 86400000;
const QDate kEpoch(1899, 12, 30);

} // namespace

const QList<City> &Cities()
{
    // The session hours are each market's usual local dealing hours.
    static const QList<City> cities = {
        {QStringLiteral("北京"), QByteArrayLiteral("Asia/Shanghai"), 8 * 3600, QTime(9, 0), QTime(17, 0)},
        {QStringLiteral("悉尼"), QByteArrayLiteral("Australia/Sydney"), 10 * 3600, QTime(8, 0), QTime(17, 0)},
        {QStringLiteral("东京"), QByteArrayLiteral("Asia/Tokyo"), 9 * 3600, QTime(9, 0), QTime(17, 0)},
        {QStringLiteral("法兰克福"), QByteArrayLiteral("Europe/Berlin"), 1 * 3600, QTime(8, 0), QTime(17, 0)},
        {QStringLiteral("伦敦"), QByteArrayLiteral("Europe/London"), 0, QTime(8, 0), QTime(17, 0)},
        {QStringLiteral("纽约"), QByteArrayLiteral("America/New_York"), -5 * 3600, QTime(8, 0), QTime(17, 0)},
        {QStringLiteral("洛杉矶"), QByteArrayLiteral("America/Los_Angeles"), -8 * 3600, QTime(8, 0), QTime(17, 0)},
        {QStringLiteral("惠灵顿"), QByteArrayLiteral("Pacific/Auckland"), 12 * 3600, QTime(8, 0), QTime(17, 0)},
    };
    return cities;
}

QTimeZone ZoneOf(const City &city)
{
    if (QTimeZone::isTimeZoneIdAvailable(city.zoneId)) {
        QTimeZone zone(city.zoneId);
        if (zone.isValid())
            return zone;
    }
    // A fixed offset has no daylight saving, so this fallback gives standard time all year.
    return QTimeZone(city.standardOffset);
}

QDateTime BeijingToUtc(double beijingDays)
{
    // Non-finite values and ones beyond three million days give an invalid QDateTime, which At
    // turns into empty texts.
    if (!std::isfinite(beijingDays) || std::fabs(beijingDays) > 3.0e6)
        return QDateTime();
    // floor rounds down for negatives too: -0.25 becomes day -1 with fraction 0.75, that is 18:00.
    const double whole = std::floor(beijingDays);
    qint64 ms = qint64(std::llround((beijingDays - whole) * double(kMsPerDay)));
    qint64 day = qint64(whole);
    // Rounding a fraction just below 1 can give a full day of milliseconds, which is carried into
    // the next day.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    const QDateTime beijing(kEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)),
                            TServerClock::BeijingZone());
    return beijing.toUTC();
}

bool SessionOpen(const City &city, const QDateTime &local)
{
    const int weekday = local.date().dayOfWeek();
    // dayOfWeek gives 6 and 7 for Saturday and Sunday, taken from the city's local date.
    if (weekday > 5)
        return false;
    const QTime t = local.time();
    return t >= city.sessionOpen && t < city.sessionClose;
}

CityTime At(const City &city, const QDateTime &utc)
{
    CityTime out;
    out.name = city.name;
    // An invalid moment leaves only the name set, with empty texts and the session closed.
    if (!utc.isValid())
        return out;
    out.local = utc.toTimeZone(ZoneOf(city));
    out.dateText = out.local.date().toString(QStringLiteral("yy-MM-dd"));
    out.timeText = out.local.time().toString(QStringLiteral("HH:mm:ss"));
    out.sessionOpen = SessionOpen(city, out.local);
    return out;
}

QList<CityTime> At(double beijingDays)
{
    const QDateTime utc = BeijingToUtc(beijingDays);
    QList<CityTime> out;
    for (const City &city : Cities())
        out << At(city, utc);
    return out;
}

} // namespace WorldClock
