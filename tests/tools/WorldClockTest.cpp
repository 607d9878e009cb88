// The world clock on a computer in New York (this program sets TZ to
// America/New_York before any zone is looked up): every city is derived from
// Beijing time through the zone database, with daylight saving on the
// dates it is in force, and the computer's own zone changes nothing.

#include "tools/core/WorldClock.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

double beijing(const char *text)
{
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QStringList shown(double days)
{
    QStringList out;
    for (const WorldClock::CityTime &c : WorldClock::At(days))
        out << c.name + u' ' + c.dateText + u' ' + c.timeText;
    return out;
}

TEST(WorldClock, ComputerZoneIsNotChinas)
{
    ASSERT_NE(QDateTime::currentDateTime().timeZone().id(), QByteArray("Asia/Shanghai"));
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
}

TEST(WorldClock, CitiesFollowTheirDaylightSaving)
{
    struct Case {
        const char *beijing;
        QStringList cities;
    } cases[] = {
        {"2007-08-20 03:00:00",
         {"北京 07-08-20 03:00:00", "悉尼 07-08-20 05:00:00", "东京 07-08-20 04:00:00", "法兰克福 07-08-19 21:00:00",
          "伦敦 07-08-19 20:00:00", "纽约 07-08-19 15:00:00", "洛杉矶 07-08-19 12:00:00", "惠灵顿 07-08-20 07:00:00"}},
        {"2007-12-31 20:00:00",
         {"北京 07-12-31 20:00:00", "悉尼 07-12-31 23:00:00", "东京 07-12-31 21:00:00", "法兰克福 07-12-31 13:00:00",
          "伦敦 07-12-31 12:00:00", "纽约 07-12-31 07:00:00", "洛杉矶 07-12-31 04:00:00", "惠灵顿 08-01-01 01:00:00"}},
        // A Beijing time that does not exist on the computer's own clock
        // (New York's spring-forward hour) is still read as it is.
        {"2007-03-11 02:30:00",
         {"北京 07-03-11 02:30:00", "悉尼 07-03-11 05:30:00", "东京 07-03-11 03:30:00", "法兰克福 07-03-10 19:30:00",
          "伦敦 07-03-10 18:30:00", "纽约 07-03-10 13:30:00", "洛杉矶 07-03-10 10:30:00", "惠灵顿 07-03-11 07:30:00"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(beijing(c.beijing)), c.cities) << c.beijing;
}

TEST(WorldClock, ChangesOfDaylightSavingTakeEffectOnTheSecond)
{
    struct Case {
        const char *beijing;
        int city; // position in the dialog
        const char *time;
    } cases[] = {
        {"2007-03-11 14:59:59", 5, "07-03-11 01:59:59"}, // New York, standard time
        {"2007-03-11 15:00:00", 5, "07-03-11 03:00:00"}, // summer time from 2:00
        {"2007-10-28 08:59:59", 4, "07-10-28 01:59:59"}, // London, summer time
        {"2007-10-28 09:00:00", 4, "07-10-28 01:00:00"}, // back to GMT
        {"2008-04-05 23:59:59", 1, "08-04-06 02:59:59"}, // Sydney, summer time
        {"2008-04-06 00:00:00", 1, "08-04-06 02:00:00"},
        {"2007-09-29 21:59:59", 7, "07-09-30 01:59:59"}, // Wellington, standard time
        {"2007-09-29 22:00:00", 7, "07-09-30 03:00:00"},
    };
    for (const Case &c : cases) {
        const WorldClock::CityTime t = WorldClock::At(beijing(c.beijing)).at(c.city);
        EXPECT_EQ((t.dateText + u' ' + t.timeText).toStdString(), c.time) << c.beijing;
    }
}

TEST(WorldClock, SessionsOpenOnLocalWorkingHoursOnly)
{
    struct Case {
        const char *beijing;
        const char *open; // one character per city, in dialog order
    } cases[] = {
        {"2007-08-20 16:00:00", "10011000"}, // Monday afternoon in Beijing: Europe opens, Tokyo has closed
        {"2007-08-20 03:00:00", "00000000"}, // Sunday in the west, night in the east
        {"2007-08-20 09:00:00", "11100001"}, // and Wellington at 13:00
        {"2007-08-25 04:00:00", "00000110"}, // Friday afternoon in America, Saturday in Asia
        {"2007-08-25 16:00:00", "00000000"}, // Saturday everywhere
        {"2007-08-21 06:00:00", "01000011"}, // Sydney opens at 08:00 local (AEST); Monday afternoon in Los Angeles
    };
    for (const Case &c : cases) {
        QString flags;
        for (const WorldClock::CityTime &t : WorldClock::At(beijing(c.beijing)))
            flags += t.sessionOpen ? u'1' : u'0';
        EXPECT_EQ(flags.toStdString(), c.open) << c.beijing;
    }
}

TEST(WorldClock, ImpossibleValuesShowNothing)
{
    for (double bad : {std::nan(""), 1e300}) {
        const auto cities = WorldClock::At(bad);
        ASSERT_EQ(cities.size(), 8);
        EXPECT_TRUE(cities.first().timeText.isEmpty());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The computer is in New York, set before any time zone is looked up.
    qputenv("TZ", "America/New_York");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
