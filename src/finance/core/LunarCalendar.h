#pragma once
// Lunar dates and solar terms for the calendar cells, for the years 1901 to
// 2050. The lunar month and day come from ICU's Chinese calendar, reckoned
// in China's time (UTC+8). The 24 solar terms are the days on which the
// sun's apparent ecliptic longitude reaches a multiple of 15°, found from
// the solar theory in the .cpp (ICU keeps its solar computations private).
// Its instants agree with a full planetary theory to within a few minutes
// over the range, so only a term that falls within minutes of midnight can
// land on the neighbouring day.
//
// Any thread; each thread keeps its own ICU calendar.

#include <QDate>
#include <QString>
#include <optional>

namespace LunarCalendar {

inline constexpr int kFirstYear = 1901;
inline constexpr int kLastYear = 2050;

struct LunarDate {
    int month = 0;     // 1 … 12
    bool leap = false; // a leap (intercalary) month
    int day = 0;       // 1 … 30
};

bool InRange(const QDate &date);
// The lunar date of a day; none outside the range or when ICU fails.
std::optional<LunarDate> Lunar(const QDate &date);
// "正月" … "冬月", "腊月"; a leap month with "闰" in front.
QString MonthName(int month, bool leap);
// "初一" … "初十", "十一" … "二十", "廿一" … "廿九", "三十".
QString DayName(int day);

// The solar term that falls on the day ("立春" …), or an empty text.
QString SolarTerm(const QDate &date);
// The day of term `index` in `year` (0 = 小寒, 1 = 大寒, 2 = 立春 … 23 =
// 冬至, in calendar order); invalid outside the range.
QDate SolarTermDate(int year, int index);
QString SolarTermName(int index);

// The text of a calendar cell: the solar term of the day; else, on the
// first day of a lunar month, the month's name; else the lunar day's name.
// Empty outside the range.
struct CellText {
    QString text;
    bool solarTerm = false;
};
CellText TextFor(const QDate &date);

} // namespace LunarCalendar
