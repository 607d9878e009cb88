// Lunar texts of known dates: Spring Festivals across the range, leap
// months, solar terms (立春 among them), the ends of the range and the
// names of days and months.

#include "FinanceTestSupport.h"
#include "finance/core/LunarCalendar.h"

namespace {

using namespace LunarCalendar;

TEST(Lunar, SpringFestivals)
{
    // Each date is lunar New Year's Day; together they span both ends of the range and several
    // decades between.
    const QDate days[] = {QDate(1901, 2, 19), QDate(1949, 1, 29), QDate(2000, 2, 5), QDate(2008, 2, 7),
                          QDate(2020, 1, 25), QDate(2023, 1, 22), QDate(2024, 2, 10), QDate(2025, 1, 29),
                          QDate(2050, 1, 23)};
    for (const QDate &d : days) {
        const auto l = Lunar(d);
        ASSERT_TRUE(l.has_value()) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l->month, 1) << d.toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(l->leap);
        EXPECT_EQ(l->day, 1) << d.toString(Qt::ISODate).toStdString();
        // The eve is the last day of 腊月.
        const auto eve = Lunar(d.addDays(-1));
        ASSERT_TRUE(eve.has_value());
        EXPECT_EQ(eve->month, 12);
        EXPECT_GE(eve->day, 29);
        // A solar term on New Year's Day would take the cell text, so the month name is checked
        // only on other days.
        if (!SolarTerm(d).isEmpty())
            continue;
        EXPECT_EQ(TextFor(d).text, QStringLiteral("正月"));
    }
}

TEST(Lunar, LeapMonths)
{
    struct Case {
        QDate first; // the leap month's first day
        int month;
        const char *name;
    };
    // The dates are leap-month first days; the eleventh month is named 冬月, so its leap month is
    // 闰冬月.
    const Case cases[] = {
        {QDate(1984, 11, 23), 10, "闰十月"}, {QDate(2017, 7, 23), 6, "闰六月"},
        {QDate(2020, 5, 23), 4, "闰四月"},   {QDate(2023, 3, 22), 2, "闰二月"},
        {QDate(2025, 7, 25), 6, "闰六月"},   {QDate(2033, 12, 22), 11, "闰冬月"},
    };
    for (const Case &c : cases) {
        const auto l = Lunar(c.first);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->month, c.month) << c.name;
        EXPECT_TRUE(l->leap) << c.name;
        EXPECT_EQ(l->day, 1) << c.name;
        EXPECT_EQ(MonthName(l->month, l->leap), QString::fromUtf8(c.name));
        // The day before ends the ordinary month of the same number.
        const auto before = Lunar(c.first.addDays(-1));
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(before->month, c.month) << c.name;
        EXPECT_FALSE(before->leap) << c.name;
    }
}

TEST(Lunar, SolarTerms)
{
    struct Case {
        QDate date;
        const char *term;
    };
    const Case cases[] = {
        {QDate(1901, 1, 6), "小寒"},   {QDate(1901, 2, 4), "立春"},  {QDate(1980, 2, 5), "立春"},
        {QDate(2023, 12, 22), "冬至"}, {QDate(2024, 2, 4), "立春"},  {QDate(2024, 4, 4), "清明"},
        {QDate(2024, 6, 21), "夏至"},  {QDate(2025, 2, 3), "立春"},  {QDate(2050, 12, 7), "大雪"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SolarTerm(c.date), QString::fromUtf8(c.term)) << c.date.toString(Qt::ISODate).toStdString();
        // A term names only its own day, so the day before and after give no term.
        EXPECT_TRUE(SolarTerm(c.date.addDays(1)).isEmpty());
        EXPECT_TRUE(SolarTerm(c.date.addDays(-1)).isEmpty());
        const CellText cell = TextFor(c.date);
        EXPECT_TRUE(cell.solarTerm);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.term));
    }
    // Every year of the range has its 24 terms in order, two a month.
    for (int year = kFirstYear; year <= kLastYear; ++year)
        for (int i = 0; i < 24; ++i) {
            const QDate d = SolarTermDate(year, i);
            ASSERT_TRUE(d.isValid()) << year << " " << i;
            EXPECT_EQ(d.month(), i / 2 + 1) << year << " " << i;
            EXPECT_EQ(SolarTerm(d), SolarTermName(i));
        }
}

TEST(Lunar, RangeEnds)
{
    const auto first = Lunar(QDate(1901, 1, 1));
    ASSERT_TRUE(first.has_value());
    // 1 January 1901, the first day of the range, is the 11th day of the eleventh lunar month, and
    // its cell shows the day name 十一.
    EXPECT_EQ(first->month, 11);
    EXPECT_EQ(first->day, 11);
    EXPECT_EQ(TextFor(QDate(1901, 1, 1)).text, QStringLiteral("十一"));
    EXPECT_FALSE(TextFor(QDate(2050, 12, 31)).text.isEmpty());
    // The day before the range, the day after it, and an invalid date have no lunar date, no cell
    // text and no term.
    for (const QDate &outside : {QDate(1900, 12, 31), QDate(2051, 1, 1), QDate()}) {
        EXPECT_FALSE(Lunar(outside).has_value());
        EXPECT_TRUE(TextFor(outside).text.isEmpty());
        EXPECT_TRUE(SolarTerm(outside).isEmpty());
    }
    // Terms are refused for years outside the range as well.
    EXPECT_FALSE(SolarTermDate(1900, 2).isValid());
    EXPECT_FALSE(SolarTermDate(2051, 2).isValid());
}

TEST(Lunar, NamesOfDaysAndMonths)
{
    // Days 1–10 take 初, 11–19 take 十, 21–29 take 廿, and 20 and 30 are spelled 二十 and 三十.
    const std::pair<int, const char *> days[] = {{1, "初一"},  {10, "初十"}, {11, "十一"}, {19, "十九"},
                                                 {20, "二十"}, {21, "廿一"}, {23, "廿三"}, {30, "三十"}};
    for (const auto &[n, name] : days)
        EXPECT_EQ(DayName(n), QString::fromUtf8(name)) << n;
    // Day numbers outside 1–30 give an empty name.
    EXPECT_TRUE(DayName(0).isEmpty());
    EXPECT_TRUE(DayName(31).isEmpty());
    EXPECT_EQ(MonthName(1, false), QStringLiteral("正月"));
    EXPECT_EQ(MonthName(11, false), QStringLiteral("冬月"));
    EXPECT_EQ(MonthName(12, false), QStringLiteral("腊月"));
    EXPECT_EQ(MonthName(4, true), QStringLiteral("闰四月"));
    // A day that is neither a term nor a month's first: the lunar day.
    EXPECT_EQ(TextFor(QDate(2024, 3, 19)).text, QStringLiteral("初十"));
    EXPECT_FALSE(TextFor(QDate(2024, 3, 19)).solarTerm);
    // 2024-01-11 is the first day of 腊月.
    EXPECT_EQ(TextFor(QDate(2024, 1, 11)).text, QStringLiteral("腊月"));
}

} // namespace
