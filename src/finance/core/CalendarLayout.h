#pragma once
// The month grid of the financial calendar without a window: which day each
// of the 35 or 42 cells shows, the texts "+n"/"-n" of the neighbouring
// months' days, the dates of the cells, and the month steps.
//
// Cells are counted in row order after the header row: cell i lies in
// column i mod 7 and week row i div 7 + 1. Weekdays count 0 = Sunday …
// 6 = Saturday.

#include <QDate>
#include <QString>
#include <optional>

class CalendarLayout
{
public:
    static constexpr int kColumns = 7;
    static constexpr int kMaxCells = 42;

    explicit CalendarLayout(const QDate &displayed = QDate::currentDate(), int startOfWeek = 0);

    // The displayed date (a day of the month shown).
    QDate Displayed() const { return m_displayed; }
    void SetDisplayed(const QDate &date);
    int StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(int weekday);

    // Column of the 1st of the month.
    int FirstColumn() const { return m_firstColumn; }
    // The number the first cell would show counted from the 1st (1 − column).
    int Offset() const { return 1 - m_firstColumn; }
    // 5 or 6.
    int WeekRows() const;
    // 35 or 42.
    int Count() const { return WeekRows() * kColumns; }
    // The cell of the displayed date's day.
    int DisplayedCell() const { return m_displayed.day() - 1 + m_firstColumn; }

    // The day number k counted from the 1st of the displayed month (≤ 0 for
    // the previous month, beyond the month's length for the next).
    int Number(int cell) const;
    // "k", "+k" for a day of the next month, "-k" for the previous month's.
    QString Text(int cell) const;
    // The day the cell shows; invalid outside the cells.
    QDate Date(int cell) const;
    // The cell showing the date, or −1.
    int CellOf(const QDate &date) const;
    bool InDisplayedMonth(int cell) const;
    // The weekday shown in a column.
    int WeekdayOfColumn(int column) const { return (column + m_startOfWeek) % kColumns; }
    static bool IsWeekend(int weekday) { return weekday == 0 || weekday == 6; }

    // The selected date one month back or forward: day d of the selected
    // date in the month before (after) the displayed one, or that month's
    // last day when it has no day d.
    static QDate PrevMonth(const QDate &selected, const QDate &displayed);
    static QDate NextMonth(const QDate &selected, const QDate &displayed);

    enum class Part { Year, Month, Day };
    // The displayed date with one part replaced; none when the value is
    // below 1, a month above 12, a day beyond the month's end, a year beyond
    // 9999, or the value that is already set.
    static std::optional<QDate> WithPart(const QDate &displayed, Part part, int value);

private:
    void layOut();

    QDate m_displayed;
    int m_startOfWeek = 0;
    int m_firstColumn = 0;
};
