/*
 * Computes the month grid from only the displayed date and the week's first weekday. layOut
 * derives the column of the month's 1st whenever either input changes, and every cell query then
 * works from the day number cell + 1 − that column, so cells before the 1st get numbers of 0 or
 * less and cells after the month's end numbers beyond its length. The static helpers step or edit
 * a date without any layout.
 */
#include "CalendarLayout.h"

namespace {

// QDate counts Monday = 1 … Sunday = 7; the calendar Sunday = 0.
int weekdayOf(const QDate &d)
{
    return d.dayOfWeek() % 7;
}

QDate dayOrLast(int year, int month, int day)
{
    const QDate first(year, month, 1);
    // Clamps to the month's last day: day 31 in a 30-day month gives the 30th, and day 30 in
    // February of a non-leap year gives the 28th.
    return QDate(year, month, qMin(day, first.daysInMonth()));
}

} // namespace

CalendarLayout::CalendarLayout(const QDate &displayed, int startOfWeek)
    : m_displayed(displayed.isValid() ? displayed : QDate::currentDate()), m_startOfWeek(((startOfWeek % 7) + 7) % 7)
{
    layOut();
}

void CalendarLayout::SetDisplayed(const QDate &date)
{
    if (!date.isValid())
        return;
    m_displayed = date;
    layOut();
}

void CalendarLayout::SetStartOfWeek(int weekday)
{
    m_startOfWeek = ((weekday % 7) + 7) % 7;
    layOut();
}

void CalendarLayout::layOut()
{
    const QDate first(m_displayed.year(), m_displayed.month(), 1);
    // A month whose 1st is a Wednesday (3), with weeks starting on Monday (1), puts the 1st in
    // column 2.
    m_firstColumn = (weekdayOf(first) - m_startOfWeek + 7) % 7;
}

int CalendarLayout::WeekRows() const
{
    // Six rows only when the month overflows 35 cells: a 31-day month starting in column 5 needs
    // 36 cells.
    return m_firstColumn + m_displayed.daysInMonth() > 35 ? 6 : 5;
}

int CalendarLayout::Number(int cell) const
{
    return cell + Offset();
}

QString CalendarLayout::Text(int cell) const
{
    if (cell < 0 || cell >= Count())
        return QString();
    const int k = Number(cell);
    const int days = m_displayed.daysInMonth();
    // Days past the end: in a 30-day month, number 31 shows +1.
    if (k > days)
        return QStringLiteral("+%1").arg(k % days);
    if (k <= 0) {
        const QDate previous = QDate(m_displayed.year(), m_displayed.month(), 1).addDays(-1);
        // Days before the 1st count back from the previous month's length: with a 31-day previous
        // month, number 0 shows -31 and number -1 shows -30.
        return QStringLiteral("-%1").arg(k + previous.daysInMonth());
    }
    return QString::number(k);
}

QDate CalendarLayout::Date(int cell) const
{
    if (cell < 0 || cell >= Count())
        return QDate();
    // The day count from the 1st gives the date in the neighbouring months
    // as well.
    return QDate(m_displayed.year(), m_displayed.month(), 1).addDays(Number(cell) - 1);
}

int CalendarLayout::CellOf(const QDate &date) const
{
    if (!date.isValid())
        return -1;
    const QDate first(m_displayed.year(), m_displayed.month(), 1);
    // The inverse of Date: days from the 1st minus Offset plus 1, which is days plus the first
    // column; dates outside the shown cells give -1.
    const qint64 cell = first.daysTo(date) - Offset() + 1;
    return cell >= 0 && cell < Count() ? int(cell) : -1;
}

bool CalendarLayout::InDisplayedMonth(int cell) const
{
    const int k = Number(cell);
    return cell >= 0 && cell < Count() && k >= 1 && k <= m_displayed.daysInMonth();
}

QDate CalendarLayout::PrevMonth(const QDate &selected, const QDate &displayed)
{
    // The day before the displayed month's 1st lies in the month before, which also steps January
    // back into December of the previous year.
    const QDate before = QDate(displayed.year(), displayed.month(), 1).addDays(-1);
    return dayOrLast(before.year(), before.month(), selected.day());
}

QDate CalendarLayout::NextMonth(const QDate &selected, const QDate &displayed)
{
    // The day after the displayed month's last day lies in the next month, which also steps
    // December into January of the next year.
    const QDate after = QDate(displayed.year(), displayed.month(), displayed.daysInMonth()).addDays(1);
    return dayOrLast(after.year(), after.month(), selected.day());
}

std::optional<QDate> CalendarLayout::WithPart(const QDate &displayed, Part part, int value)
{
    if (value < 1 || !displayed.isValid())
        return std::nullopt;
    switch (part) {
    case Part::Year:
        // The value already shown gives none, so an unchanged edit reports nothing; year and month
        // changes clamp the day, so day 31 with month 4 gives the 30th.
        if (value > 9999 || value == displayed.year())
            return std::nullopt;
        return dayOrLast(value, displayed.month(), displayed.day());
    case Part::Month:
        if (value > 12 || value == displayed.month())
            return std::nullopt;
        return dayOrLast(displayed.year(), value, displayed.day());
    case Part::Day:
        // A day beyond the month's end is refused here rather than clamped.
        if (value > displayed.daysInMonth() || value == displayed.day())
            return std::nullopt;
        return QDate(displayed.year(), displayed.month(), value);
    }
    return std::nullopt;
}
