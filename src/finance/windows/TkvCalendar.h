#pragma once
// The month grid of the financial calendar: a header row of weekday names
// and 5 or 6 week rows of day cells, each with its day number, its lunar
// text or solar term, schedule lines and a note mark. Days of the
// neighbouring months fill the first and last rows ("-30", "+1").

#include "finance/core/CalendarLayout.h"

#include <QColor>
#include <QDate>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

struct TScheduleItem {
    struct Line {
        QString text;
        int color = 0; // RGB; negative: drawn struck out in its absolute colour
    };
    std::vector<Line> Lines;
    int NoteID = -1; // 1 or more: the cell has a note
};

class TkvCalendar : public QWidget
{
    Q_OBJECT
public:
    explicit TkvCalendar(QWidget *parent = nullptr);

    // The selected date; setting it moves the display to its month.
    QDate CalendarDate() const { return m_calendarDate; }
    void SetCalendarDate(const QDate &date);
    // The displayed date (a day of the month shown).
    QDate DisplayedDate() const { return m_layout.Displayed(); }
    int Year() const { return m_layout.Displayed().year(); }
    int Month() const { return m_layout.Displayed().month(); }
    int Day() const { return m_layout.Displayed().day(); }
    // Values below 1, beyond the month or the year, or already set, are
    // ignored.
    void SetYear(int value);
    void SetMonth(int value);
    void SetDay(int value);
    bool UseCurrentDate() const { return m_useCurrentDate; }
    void SetUseCurrentDate(bool value);
    int StartOfWeek() const { return m_layout.StartOfWeek(); }
    void SetStartOfWeek(int weekday);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    QPixmap NoteGlyph;
    // 35 or 42 day cells.
    int Count() const { return m_layout.Count(); }
    bool ShowIconHint() const { return m_showIconHint; }
    const CalendarLayout &Layout() const { return m_layout; }

    QColor HeaderColor{0x9C, 0x92, 0x7B};
    QColor CellColor{0xFF, 0xFB, 0xF7};
    QColor CellColor2{0xF7, 0xEB, 0xD6};
    QColor HighlightColor{Qt::white};
    QColor TodayColor{0xDE, 0xEB, 0xEF};
    QColor LineColor{0xAD, 0x96, 0x63};
    // Today as the calendar sees it (the server's date; tests fix it).
    QDate Today = QDate::currentDate();

    void PrevMonth();
    void NextMonth();
    // Empties every cell's lines and sets its NoteID to −1.
    void ClearSchedules();
    // Cell indexes outside the current day cells are ignored.
    void SetNoteID(int cell, int value);
    void AddScheduleLine(int cell, const QString &text, int color);
    const TScheduleItem &Schedule(int cell) const { return m_items.at(size_t(qBound(0, cell, 41))); }
    QDate CellDate(int cell) const { return m_layout.Date(cell); }
    int SelectedCell() const { return m_selected; }
    // The rectangle of a day cell, and of the note mark inside it.
    QRect CellRect(int cell) const;
    QRect GlyphRect(int cell) const;
    // The day cell under a point, or −1 (the header row, outside).
    int CellAt(const QPoint &pos) const;

signals:
    void OnChange();
    void OnMonthChange();
    void OnDblClick();
    void OnShowNote(int noteId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int columnWidth() const;
    int rowHeight() const;
    bool glyphFits() const;
    void click(const QPoint &pos);
    void paintHeader(QPainter &p, int column, const QRect &r);
    void paintCell(QPainter &p, int cell, const QRect &r);

    CalendarLayout m_layout;
    QDate m_calendarDate;
    bool m_useCurrentDate = true;
    bool m_readOnly = false;
    bool m_showIconHint = false;
    bool m_mouseDown = false;
    int m_selected = 0;
    std::array<TScheduleItem, CalendarLayout::kMaxCells> m_items;
};
