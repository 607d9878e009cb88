#include "LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace LunarCalendar {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr int64_t kUnixEpochJulianDay = 2440588; // 1970-01-01
constexpr double kMsPerDay = 86400000.0;
// China's time, UTC+8, for every year of the range (as ICU reckons it).
constexpr double kChinaOffsetDays = 8.0 / 24.0;

// Calendar order, starting with the first term of January.
const char *const kTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

icu::Calendar *chineseCalendar()
{
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT+08:00")), icu::Locale("zh@calendar=chinese"),
            status));
        if (U_FAILURE(status))
            c.reset();
        return c;
    }();
    return calendar.get();
}

// --- the sun's apparent longitude ----------------------------------------------------

double normalized(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Terrestrial time minus universal time, in seconds, for a decimal year
// (polynomial fits to the observed values, 1900–2050).
double deltaT(double year)
{
    if (year < 1920) {
        const double t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        const double t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        const double t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year < 1986) {
        const double t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year < 2005) {
        const double t = year - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
               0.00002373599 * std::pow(t, 5);
    }
    const double t = year - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
}

// The sun's apparent geocentric longitude in degrees at a Julian ephemeris
// day: the mean elements of the Earth's orbit with the equation of the
// centre, the main perturbations by the Moon, Venus and Jupiter, nutation in
// longitude and aberration.
double apparentSolarLongitude(double jde)
{
    const double T = (jde - 2451545.0) / 36525.0;
    const double L0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
    const double M = (357.52911 + 35999.05029 * T - 0.0001537 * T * T) * kDegree;
    const double C = (1.914602 - 0.004817 * T - 0.000014 * T * T) * std::sin(M) +
                     (0.019993 - 0.000101 * T) * std::sin(2 * M) + 0.000289 * std::sin(3 * M);
    double longitude = L0 + C;
    // Perturbations (degrees) by Venus (A, B), Jupiter (C), the Moon through
    // the Earth–Moon barycentre (D) and a long-period inequality (E); their
    // arguments are counted in Julian centuries from 1900 January 0.5.
    const double T0 = (jde - 2415020.0) / 36525.0;
    const double A = (153.23 + 22518.7541 * T0) * kDegree;
    const double B = (216.57 + 45037.5082 * T0) * kDegree;
    const double Cj = (312.69 + 32964.3577 * T0) * kDegree;
    const double D = (350.74 + 445267.1142 * T0 - 0.00144 * T0 * T0) * kDegree;
    const double E = (231.19 + 20.20 * T0) * kDegree;
    longitude += 0.00134 * std::cos(A) + 0.00154 * std::cos(B) + 0.00200 * std::cos(Cj) + 0.00179 * std::sin(D) +
                 0.00178 * std::sin(E);
    // Nutation in longitude and aberration.
    const double omega = (125.04452 - 1934.136261 * T) * kDegree;
    const double Ls = (280.4665 + 36000.7698 * T) * kDegree;
    const double Lm = (218.3165 + 481267.8813 * T) * kDegree;
    const double nutation = (-17.20 * std::sin(omega) - 1.32 * std::sin(2 * Ls) - 0.23 * std::sin(2 * Lm) +
                             0.21 * std::sin(2 * omega)) / 3600.0;
    const double aberration = -20.4898 / 3600.0;
    return normalized(longitude + nutation + aberration);
}

// The Julian day (universal time) at which the apparent longitude reaches
// `target` degrees, starting from an estimate within a few days.
double instantOfLongitude(double target, double estimateJd)
{
    double jde = estimateJd;
    for (int i = 0; i < 20; ++i) {
        double diff = target - apparentSolarLongitude(jde);
        diff = std::fmod(diff + 540.0, 360.0) - 180.0; // into −180 … 180
        // The sun moves about 360° in 365.2422 days.
        const double step = diff * 365.2422 / 360.0;
        jde += step;
        if (std::fabs(step) < 1e-7)
            break;
    }
    const double year = 2000.0 + (jde - 2451545.0) / 365.25;
    return jde - deltaT(year) / 86400.0;
}

// The 24 term days of a year, computed once per year.
const std::array<QDate, 24> &termsOf(int year)
{
    static std::mutex lock;
    static std::map<int, std::array<QDate, 24>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(year);
    if (it != cache.end())
        return it->second;
    std::array<QDate, 24> days;
    for (int i = 0; i < 24; ++i) {
        // 小寒 is at 285°; each term 15° further. Terms come about on the
        // 6th and 21st of each month.
        const double target = normalized(285.0 + 15.0 * i);
        const QDate guess(year, i / 2 + 1, i % 2 ? 20 : 5);
        const double jd = instantOfLongitude(target, double(guess.toJulianDay()));
        // A Julian day starts at noon; China's calendar day at its midnight.
        const double local = jd + 0.5 + kChinaOffsetDays;
        days[size_t(i)] = QDate::fromJulianDay(qint64(std::floor(local)));
    }
    return cache.emplace(year, days).first->second;
}

} // namespace

bool InRange(const QDate &date)
{
    return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
}

std::optional<LunarDate> Lunar(const QDate &date)
{
    if (!InRange(date))
        return std::nullopt;
    icu::Calendar *c = chineseCalendar();
    if (!c)
        return std::nullopt;
    // Noon in China on that day.
    const double ms = double(date.toJulianDay() - kUnixEpochJulianDay) * kMsPerDay + 4.0 * 3600000.0;
    UErrorCode status = U_ZERO_ERROR;
    c->setTime(ms, status);
    LunarDate out;
    out.month = c->get(UCAL_MONTH, status) + 1;
    out.leap = c->get(UCAL_IS_LEAP_MONTH, status) != 0;
    out.day = c->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

QString MonthName(int month, bool leap)
{
    static const char *const names[12] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                          "七月", "八月", "九月", "十月", "冬月", "腊月"};
    if (month < 1 || month > 12)
        return QString();
    return (leap ? QStringLiteral("闰") : QString()) + QString::fromUtf8(names[month - 1]);
}

QString DayName(int day)
{
    static const char *const digits[10] = {"十", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (day < 1 || day > 30)
        return QString();
    if (day <= 10)
        return QStringLiteral("初") + QString::fromUtf8(digits[day % 10]);
    if (day < 20)
        return QStringLiteral("十") + QString::fromUtf8(digits[day % 10]);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + QString::fromUtf8(digits[day % 10]);
    return QStringLiteral("三十");
}

QString SolarTermName(int index)
{
    return index >= 0 && index < 24 ? QString::fromUtf8(kTermNames[index]) : QString();
}

QDate SolarTermDate(int year, int index)
{
    if (year < kFirstYear || year > kLastYear || index < 0 || index >= 24)
        return QDate();
    return termsOf(year)[size_t(index)];
}

QString SolarTerm(const QDate &date)
{
    if (!InRange(date))
        return QString();
    // Two terms fall in each month.
    const int first = (date.month() - 1) * 2;
    const auto &days = termsOf(date.year());
    for (int i = first; i < first + 2; ++i)
        if (days[size_t(i)] == date)
            return SolarTermName(i);
    return QString();
}

CellText TextFor(const QDate &date)
{
    CellText out;
    if (!InRange(date))
        return out;
    out.text = SolarTerm(date);
    if (!out.text.isEmpty()) {
        out.solarTerm = true;
        return out;
    }
    const auto lunar = Lunar(date);
    if (!lunar)
        return out;
    out.text = lunar->day == 1 ? MonthName(lunar->month, lunar->leap) : DayName(lunar->day);
    return out;
}

} // namespace LunarCalendar
