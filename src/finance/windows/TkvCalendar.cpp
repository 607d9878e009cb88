/*
 * Draws and drives a month grid widget: a header row of weekday names above WeekRows rows of day
 * cells, whose index-to-date mapping comes from CalendarLayout. m_layout holds the displayed date.
 * m_calendarDate is the date last set or clicked, m_selected is the highlighted cell, and m_items
 * holds one schedule item per cell with a note id and text lines. SetCalendarDate moves the date
 * for the setters, keys and month steps; on a month change it clears the schedules and emits
 * OnMonthChange, and it always emits OnChange. A mouse press selects a cell and the release acts
 * on it. paintEvent draws the header and then each cell.
 */
#include "TkvCalendar.h"
#include "platform/core/Formats.h"
#include "model/TServerClock.h"

#include "finance/core/LunarCalendar.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Width in pixels of the grid line between neighbouring cells.
constexpr int kGridLine = 1;
// Vertical step in pixels between schedule lines in a cell.
constexpr int kLineSpacing = 14;
constexpr int kNoteTextChars = 80;
const QColor kWeekendText(0xBF, 0x00, 0x00);
const QColor kSolarTermText(0x00, 0x80, 0x00);

} // namespace

// The layout starts at today by the program clock.
TkvCalendar::TkvCalendar(QWidget *parent) : QWidget(parent), m_layout(Formats::dateOf(ProgramNow()))
{
    setObjectName(QStringLiteral("kvCalendar1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(280, 200);
    m_calendarDate = m_layout.Displayed();
    m_selected = m_layout.DisplayedCell();
}

void TkvCalendar::SetCalendarDate(const QDate &date)
{
    // An invalid date changes nothing and emits nothing.
    if (!date.isValid())
        return;
    const QDate shown = m_layout.Displayed();
    // Compared with the month shown before the change: going from 31 January to 1 February counts
    // as a month change.
    const bool monthChanged = date.year() != shown.year() || date.month() != shown.month();
    m_calendarDate = date;
    m_layout.SetDisplayed(date);
    m_selected = m_layout.DisplayedCell();
    update();
    if (monthChanged) {
        // The schedule lines belong to the old month's cells, so they are cleared before listeners
        // reload them on OnMonthChange.
        ClearSchedules();
        emit OnMonthChange();
    }
    // Emitted even when the date did not change.
    emit OnChange();
}

void TkvCalendar::SetYear(int value)
{
    // WithPart gives no value when it rejects the change, and then nothing happens.
    if (const auto d = CalendarLayout::WithPart(m_layout.Displayed(), CalendarLayout::Part::Year, value))
        SetCalendarDate(*d);
}

void TkvCalendar::SetMonth(int value)
{
    if (const auto d = CalendarLayout::WithPart(m_layout.Displayed(), CalendarLayout::Part::Month, value))
        SetCalendarDate(*d);
}

void TkvCalendar::SetDay(int value)
{
    if (const auto d = CalendarLayout::WithPart(m_layout.Displayed(), CalendarLayout::Part::Day, value))
        SetCalendarDate(*d);
}

void TkvCalendar::SetUseCurrentDate(bool value)
{
    m_useCurrentDate = value;
    // Turning the flag off only stores it. Turning it on jumps to Today.
    if (value)
        SetCalendarDate(Today);
}

void TkvCalendar::SetStartOfWeek(int weekday)
{
    m_layout.SetStartOfWeek(weekday);
    // The cells shift with the first weekday, so the selection goes back to the displayed date's
    // cell.
    m_selected = m_layout.DisplayedCell();
    update();
}

void TkvCalendar::PrevMonth()
{
    SetCalendarDate(CalendarLayout::PrevMonth(m_calendarDate, m_layout.Displayed()));
}

void TkvCalendar::NextMonth()
{
    SetCalendarDate(CalendarLayout::NextMonth(m_calendarDate, m_layout.Displayed()));
}

void TkvCalendar::ClearSchedules()
{
    for (TScheduleItem &item : m_items) {
        item.Lines.clear();
        // An id of -1 marks no note; notes count only with ids of 1 or more.
        item.NoteID = -1;
    }
    update();
}

void TkvCalendar::SetNoteID(int cell, int value)
{
    // Out-of-range cells are ignored.
    if (cell < 0 || cell >= Count())
        return;
    m_items[size_t(cell)].NoteID = value;
    update();
}

void TkvCalendar::AddScheduleLine(int cell, const QString &text, int color)
{
    if (cell < 0 || cell >= Count())
        return;
    m_items[size_t(cell)].Lines.push_back({text, color});
    update();
}

// --- geometry ------------------------------------------------------------------------------

int TkvCalendar::columnWidth() const
{
    // The grid lines between the columns are subtracted before dividing. The result is at least 1.
    return qMax(1, (width() - 6 * kGridLine) / CalendarLayout::kColumns);
}

int TkvCalendar::rowHeight() const
{
    // One extra row is the weekday header. With 6 week rows and a height of 207, this gives (207 -
    // 6) / 7 = 28.
    const int rows = m_layout.WeekRows() + 1;
    return qMax(1, (height() - (rows - 1) * kGridLine) / rows);
}

QRect TkvCalendar::CellRect(int cell) const
{
    if (cell < 0 || cell >= Count())
        return QRect();
    // The + 1 skips the header row, so cell 0 sits in row 1, column 0.
    const int column = cell % CalendarLayout::kColumns, row = cell / CalendarLayout::kColumns + 1;
    return QRect(column * (columnWidth() + kGridLine), row * (rowHeight() + kGridLine), columnWidth(), rowHeight());
}

bool TkvCalendar::glyphFits() const
{
    // The mark needs at least 4 spare pixels each way within a cell.
    return !NoteGlyph.isNull() && NoteGlyph.width() + 4 < columnWidth() && NoteGlyph.height() + 4 < rowHeight();
}

QRect TkvCalendar::GlyphRect(int cell) const
{
    const QRect r = CellRect(cell);
    // Empty when the cell is out of range or the mark does not fit, so no point is inside it.
    if (r.isNull() || !glyphFits())
        return QRect();
    const int bottom = r.y() + r.height();
    return QRect(r.x() + 5, bottom - NoteGlyph.height() - 4, NoteGlyph.width(), NoteGlyph.height());
}

int TkvCalendar::CellAt(const QPoint &pos) const
{
    // Needed because integer division truncates toward zero: x = -5 would otherwise land in column
    // 0.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int column = pos.x() / (columnWidth() + kGridLine);
    const int row = pos.y() / (rowHeight() + kGridLine);
    // The header row, rows past the last week and pixels right of the last column give -1.
    if (row < 1 || row > m_layout.WeekRows() || column >= CalendarLayout::kColumns)
        return -1;
    return (row - 1) * CalendarLayout::kColumns + column;
}

// --- mouse and keys ----------------------------------------------------------------------------

void TkvCalendar::mousePressEvent(QMouseEvent *event)
{
    const int cell = CellAt(event->position().toPoint());
    // A press selects even before the release. Read-only calendars never change the selection.
    if (cell >= 0 && !m_readOnly) {
        m_selected = cell;
        update();
    }
    // The right button acts at once; other buttons wait for the release.
    if (event->button() == Qt::RightButton) {
        click(event->position().toPoint());
        return;
    }
    m_mouseDown = true;
}

void TkvCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    click(event->position().toPoint());
}

void TkvCalendar::click(const QPoint &pos)
{
    const int cell = CellAt(pos);
    // Acts only when the release is over the cell the press selected. Pressing on one cell and
    // releasing on another does nothing.
    if (cell < 0 || m_readOnly || cell != m_selected)
        return;
    const QDate date = m_layout.Date(cell);
    m_calendarDate = date;
    // A day of a neighbouring month is selected without turning the page.
    if (m_layout.InDisplayedMonth(cell))
        m_layout.SetDisplayed(date);
    update();
    const TScheduleItem &item = m_items[size_t(cell)];
    // OnShowNote needs a note id of 1 or more and a point inside the drawn mark.
    if (item.NoteID >= 1 && GlyphRect(cell).contains(pos))
        emit OnShowNote(item.NoteID);
    // Unlike SetCalendarDate, a click never emits OnMonthChange.
    emit OnChange();
}

void TkvCalendar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int cell = CellAt(pos);
    // True only while the pointer is over the drawn mark of a cell that has a note.
    m_showIconHint = cell >= 0 && m_items[size_t(cell)].NoteID >= 1 && GlyphRect(cell).contains(pos);
}

void TkvCalendar::mouseDoubleClickEvent(QMouseEvent *)
{
    // Cleared so that the release after a double-click does not run click again.
    m_mouseDown = false;
    emit OnDblClick();
}

void TkvCalendar::keyPressEvent(QKeyEvent *event)
{
    // A read-only calendar passes every key on to QWidget.
    if (m_readOnly)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    // The arrow keys go through SetCalendarDate, so crossing a month edge clears schedules and
    // emits OnMonthChange.
    case Qt::Key_Left: SetCalendarDate(m_calendarDate.addDays(-1)); break;
    case Qt::Key_Right: SetCalendarDate(m_calendarDate.addDays(1)); break;
    case Qt::Key_Up: SetCalendarDate(m_calendarDate.addDays(-7)); break;
    case Qt::Key_Down: SetCalendarDate(m_calendarDate.addDays(7)); break;
    case Qt::Key_PageUp: PrevMonth(); break;
    case Qt::Key_PageDown: NextMonth(); break;
    case Qt::Key_Return:
    // Enter acts like a double-click.
    case Qt::Key_Enter: emit OnDblClick(); break;
    default: QWidget::keyPressEvent(event);
    }
}

void TkvCalendar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repainted because the displayed day's frame depends on whether the widget has focus.
    update();
}

void TkvCalendar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// --- painting ------------------------------------------------------------------------------------

void TkvCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The whole widget is filled first, including the space right of and below the grid.
    p.fillRect(rect(), CellColor);
    const int cw = columnWidth(), rh = rowHeight();
    for (int c = 0; c < CalendarLayout::kColumns; ++c)
        paintHeader(p, c, QRect(c * (cw + kGridLine), 0, cw, rh));
    for (int i = 0; i < Count(); ++i)
        paintCell(p, i, CellRect(i));
}

void TkvCalendar::paintHeader(QPainter &p, int column, const QRect &r)
{
    p.fillRect(r.adjusted(-1, -1, 1, 1), HeaderColor);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::WindowText));
    // Qt counts Monday = 1 … Sunday = 7.
    const int weekday = m_layout.WeekdayOfColumn(column);
    // A weekday of 0 is passed to QLocale as 7.
    p.drawText(r, Qt::AlignCenter, QLocale::system().dayName(weekday == 0 ? 7 : weekday, QLocale::ShortFormat));
    p.setPen(LineColor);
    // The outer left and right edges are drawn only on the first and last columns.
    if (column == CalendarLayout::kColumns - 1)
        p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom());
    if (column == 0)
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
}

void TkvCalendar::paintCell(QPainter &p, int cell, const QRect &r)
{
    const QDate date = m_layout.Date(cell);
    const bool inMonth = m_layout.InDisplayedMonth(cell);
    // Today is marked only while its own month is displayed, not when it appears as a
    // neighbouring-month cell.
    const bool today = date == Today && m_layout.Displayed().year() == Today.year() &&
                       m_layout.Displayed().month() == Today.month();
    const bool selected = cell == m_selected;
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();

    // 1. Background, the selected cell's inner part in the highlight.
    const QColor background = today ? TodayColor : (inMonth ? CellColor : CellColor2);
    p.fillRect(r, background);
    // The highlight is inset 2 pixels at the top left and 4 at the bottom right, leaving a border
    // of the cell colour.
    p.fillRect(QRect(QPoint(left + 2, top + 2), QPoint(right - 4, bottom - 4)), selected ? HighlightColor : background);

    // 2. Weekend days in red.
    const QColor text = CalendarLayout::IsWeekend(m_layout.WeekdayOfColumn(cell % CalendarLayout::kColumns))
                            ? kWeekendText
                            : QColor(Qt::black);

    // 3. The day number, bold, top right.
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(text);
    const QString number = QString::number(date.day());
    const QFontMetrics boldMetrics(bold);
    // Right-aligned 4 pixels from the edge, with the baseline one ascent below top + 2.
    p.drawText(right - boldMetrics.horizontalAdvance(number) - 4, top + 2 + boldMetrics.ascent(), number);

    // 4. The lunar text or solar term, top left.
    QFont regular = font();
    regular.setBold(false);
    p.setFont(regular);
    const QFontMetrics metrics(regular);
    const LunarCalendar::CellText lunar = LunarCalendar::TextFor(date);
    if (!lunar.text.isEmpty()) {
        p.setPen(lunar.solarTerm ? kSolarTermText : text);
        p.drawText(left + 2, top + 2 + metrics.ascent(), lunar.text);
    }

    // 5. Schedule lines; line 0 of a cell with a note goes beside the mark.
    const TScheduleItem &item = m_items[size_t(cell)];
    const bool hasNote = item.NoteID >= 1;
    // Uses the mark's height whenever one is set, even for cells without a note.
    const int glyphTop = bottom - (NoteGlyph.isNull() ? 0 : NoteGlyph.height()) - 4;
    for (size_t i = hasNote ? 1 : 0; i < item.Lines.size(); ++i) {
        const int y = hasNote ? top + kLineSpacing * int(i) : top + kLineSpacing + kLineSpacing * int(i);
        if (y + metrics.height() >= glyphTop)
            break;
        const TScheduleItem::Line &line = item.Lines[i];
        QFont f = regular;
        // A negative colour means struck-out text in the colour's absolute value: -0xFF0000 draws
        // red, struck out.
        f.setStrikeOut(line.color < 0);
        p.setFont(f);
        p.setPen(QColor::fromRgb(QRgb(std::abs(line.color))));
        p.drawText(QRect(left + 4, y, r.width() - 8, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                   metrics.elidedText(line.text.simplified(), Qt::ElideRight, r.width() - 8));
    }
    p.setFont(regular);

    // 6. The note mark with the beginning of line 0.
    if (hasNote && glyphFits()) {
        p.drawPixmap(left + 5, bottom - NoteGlyph.height() - 4, NoteGlyph);
        if (!item.Lines.empty()) {
            p.setPen(Qt::black);
            p.drawText(left + NoteGlyph.width() + 7, bottom - NoteGlyph.height() + metrics.ascent(),
                       item.Lines.front().text.trimmed().left(kNoteTextChars));
        }
    }

    // 7. Borders; today's cell framed in red.
    p.setPen(LineColor);
    p.setBrush(Qt::NoBrush);
    // Starts one pixel up and left, so the border overlaps the grid line shared with the
    // neighbouring cell.
    p.drawRect(QRect(QPoint(left - 1, top - 1), QPoint(right, bottom)));
    if (today) {
        p.setPen(QColor(0xFF, 0, 0));
        p.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    if (cell % CalendarLayout::kColumns == 0) {
        p.setPen(LineColor);
        p.drawLine(left, top, left, bottom);
    }
    // The selected cell, and the displayed day while the focus is elsewhere,
    // get a black frame with thick right and bottom edges.
    if (selected || (!hasFocus() && cell == m_layout.DisplayedCell())) {
        p.setPen(Qt::black);
        p.drawRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)));
        // The right and bottom edges are 3 pixels thick.
        p.fillRect(QRect(right - 4, top + 1, 3, r.height() - 2), Qt::black);
        p.fillRect(QRect(left + 1, bottom - 4, r.width() - 2, 3), Qt::black);
    }
}
