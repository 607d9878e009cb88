#pragma once
// The world clock's arithmetic: Beijing time (China's wall clock, UTC+8 all
// year) converted to the wall clocks of the seven financial centres through
// the time-zone database, so each centre's daylight saving is applied on
// the dates it is in force. Nothing here reads the computer's own zone.
//
// Each centre also tells whether its foreign-exchange session is open: on
// working days (Monday to Friday, local date) between its local opening and
// closing time.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimeZone>

namespace WorldClock {

struct City {
    QString name;        // the caption shown above the city's date and time
    QByteArray zoneId;   // IANA zone
    int standardOffset;  // seconds east of UTC, used when the zone data is missing
    QTime sessionOpen;   // local opening time of the foreign-exchange session
    QTime sessionClose;  // local closing time (exclusive)
};

// Beijing first, then Sydney, Tokyo, Frankfurt, London, New York, Los
// Angeles, Wellington: the dialog's two rows of four, left to right.
const QList<City> &Cities();

struct CityTime {
    QString name;
    QDateTime local;     // wall-clock date and time in the city's zone
    QString dateText;    // "yy-MM-dd"
    QString timeText;    // "HH:mm:ss"
    bool sessionOpen = false;
};

// The city's zone from the database, or its standard offset without it.
QTimeZone ZoneOf(const City &city);

// The moment that the Beijing wall-clock value `beijingDays` (days since
// 1899-12-30, time as fraction) stands for, in UTC. Read field by field, so
// the computer's zone never shifts or rejects a value.
QDateTime BeijingToUtc(double beijingDays);

CityTime At(const City &city, const QDateTime &utc);
// All eight cities at the Beijing time `beijingDays`.
QList<CityTime> At(double beijingDays);

// True when `local` falls on a working day inside [open, close).
bool SessionOpen(const City &city, const QDateTime &local);

} // namespace WorldClock
