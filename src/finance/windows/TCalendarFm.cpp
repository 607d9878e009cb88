/*
 * Builds the calendar page and shows the current user's diary notes in a TkvCalendar grid. A title
 * bar sits on top, then a toolbar with the diary button, month stepping, a date picker and a
 * hidden reminder checkbox. The picker and the calendar follow each other's date, and each blocks
 * the other's signals while it is updated so that neither echoes the change back. Notes come from
 * TMyDB::Current() for the dates the grid shows. They are reloaded when the month, the user or the
 * page is reset, and after a diary dialog saves.
 */
#include "TCalendarFm.h"
#include "model/TServerClock.h"

#include "TEditDiaryFm.h"
#include "TkvCalendar.h"
#include "finance/core/TMyDB.h"
#include "model/SharedInstances.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Today comes from the program's clock, not the machine's, both at start-up and on each page
// activation.
QDate serverDate()
{
    return Formats::dateOf(ProgramNow());
}

// An empty id means no one is logged in; LoadNotes then shows an empty grid.
QString currentUserId()
{
    return CurrentUser ? CurrentUser->UserId : QString();
}

} // namespace

TCalendarFm::TCalendarFm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TCalendarFm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RzPanel3 = new QWidget(this);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    RzPanel3->setFixedHeight(22);
    RzPanel3->setAutoFillBackground(true);
    auto *title = new QHBoxLayout(RzPanel3);
    title->setContentsMargins(6, 0, 6, 0);
    LabTitle = new QLabel(QStringLiteral("财务日历"), RzPanel3);
    LabTitle->setStyleSheet(QStringLiteral("color:blue;font-weight:bold;"));
    title->addWidget(LabTitle);
    title->addStretch(1);
    layout->addWidget(RzPanel3);

    auto *tools = new QWidget(this);
    tools->setFixedHeight(25);
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(4, 0, 4, 0);
    auto button = [tools, row](const char *name, const QString &text) {
        auto *b = new QToolButton(tools);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    sbNote = button("sbNote", QStringLiteral("日记"));
    sbPrevMonth = button("sbPrevMonth", QStringLiteral("< 上一月"));
    RzDTPicker = new QDateEdit(tools);
    RzDTPicker->setObjectName(QStringLiteral("RzDTPicker"));
    RzDTPicker->setDisplayFormat(QString::fromLatin1(Formats::kDateFormat));
    RzDTPicker->setCalendarPopup(true);
    RzDTPicker->setMinimumDate(QDate(1000, 1, 1));
    row->addWidget(RzDTPicker);
    sbNextMonth = button("sbNextMonth", QStringLiteral("下一月 >"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("提醒"), tools);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    // Hidden, yet it still shows and writes Settings->CalendarRemind, which counts as on when
    // there are no settings.
    RzCheckBox1->setVisible(false);
    row->addWidget(RzCheckBox1);
    row->addStretch(1);
    layout->addWidget(tools);

    kvCalendar1 = new TkvCalendar(this);
    layout->addWidget(kvCalendar1, 1);

    // The grid is moved to today before LoadNotes, so the first query covers the current month's
    // cells.
    const QDate today = serverDate();
    kvCalendar1->Today = today;
    kvCalendar1->SetCalendarDate(today);
    RzDTPicker->setDate(today);
    RzCheckBox1->setChecked(Settings ? Settings->CalendarRemind : true);

    connect(RzCheckBox1, &QCheckBox::clicked, this, [](bool on) {
        if (Settings)
            Settings->CalendarRemind = on;
    });
    connect(RzDTPicker, &QDateEdit::dateChanged, this, &TCalendarFm::pickerChanged);
    connect(kvCalendar1, &TkvCalendar::OnChange, this, &TCalendarFm::calendarChanged);
    // A new month shows a different range of cells, so the notes are queried again.
    connect(kvCalendar1, &TkvCalendar::OnMonthChange, this, &TCalendarFm::LoadNotes);
    connect(kvCalendar1, &TkvCalendar::OnDblClick, this, &TCalendarFm::openDiary);
    connect(sbNote, &QToolButton::clicked, this, &TCalendarFm::openDiary);
    connect(sbPrevMonth, &QToolButton::clicked, kvCalendar1, &TkvCalendar::PrevMonth);
    connect(sbNextMonth, &QToolButton::clicked, kvCalendar1, &TkvCalendar::NextMonth);

    ApplyColors();
    LoadNotes();
}

void TCalendarFm::ApplyColors()
{
    QPalette pal = RzPanel3->palette();
    pal.setColor(QPalette::Window, QColor(0xE1, 0xE1, 0xE1));
    RzPanel3->setPalette(pal);
}

void TCalendarFm::ActivatePage(int)
{
    // Today is refreshed on each activation, so a page left open past midnight marks the new day.
    // Notes reload only when another user is logged in.
    kvCalendar1->Today = serverDate();
    if (m_loadedUser != currentUserId())
        LoadNotes();
}

void TCalendarFm::FocusFirstControl(int)
{
    kvCalendar1->setFocus();
}

void TCalendarFm::ResetPage()
{
    LoadNotes();
}

// Keeps the longest prefix whose GBK encoding fits kNoteBytes and stops at the first character
// that would not fit. For example, with a limit of 5, "ab中文" takes 1+1+2 bytes for "ab中", and 文
// would make 6, so "ab中" is returned.
QString TCalendarFm::CutNote(const QString &text)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair travels as one character.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int size = int(Gbk::encode(ch).size());
        if (bytes + size > kNoteBytes)
            break;
        bytes += size;
        out += ch;
        // Steps past the low surrogate already taken with its pair.
        i += n - 1;
    }
    return out;
}

void TCalendarFm::LoadNotes()
{
    // The grid is cleared first, so without a database or a user it stays empty. The user is
    // recorded even when empty, so ActivatePage can compare against it.
    kvCalendar1->ClearSchedules();
    m_loadedUser = currentUserId();
    TMyDB *db = TMyDB::Current();
    if (!db || m_loadedUser.isEmpty())
        return;
    const int last = kvCalendar1->Count() - 1;
    // The range runs from the first to the last cell, so days of the neighbouring months shown in
    // the grid get their notes too.
    const auto notes = db->ListDiaries(m_loadedUser, kvCalendar1->CellDate(0), kvCalendar1->CellDate(last));
    for (const TBDiaryNote &note : notes)
        for (int i = 0; i <= last; ++i)
            if (kvCalendar1->CellDate(i) == note.DiaryDate) {
                // Every cell with a note, the first one too, counts as
                // having one: its mark number starts at 1.
                kvCalendar1->SetNoteID(i, i + 1);
                // Each noted cell gets four lines, and only the third holds the shortened note
                // text.
                kvCalendar1->AddScheduleLine(i, QString(), 0);
                kvCalendar1->AddScheduleLine(i, QString(), 0);
                kvCalendar1->AddScheduleLine(i, CutNote(note.Content), 0);
                kvCalendar1->AddScheduleLine(i, QString(), 0);
            }
}

bool TCalendarFm::ShowDiaryDialog(const QDate &date)
{
    // A DiaryDialog function, when set, is called in place of TEditDiaryFm's dialog.
    const bool ok = DiaryDialog ? DiaryDialog(this, date) : TEditDiaryFm::ShowDiaryDialog(this, date);
    // Only a confirmed dialog reloads the notes and repaints the grid.
    if (ok) {
        LoadNotes();
        kvCalendar1->update();
    }
    return ok;
}

void TCalendarFm::openDiary()
{
    ShowDiaryDialog(kvCalendar1->CalendarDate());
}

void TCalendarFm::pickerChanged(const QDate &date)
{
    // Blocked so that SetCalendarDate does not send OnChange back to the picker; its month-change
    // signal is lost as well.
    const QSignalBlocker b(kvCalendar1);
    const QDate before = kvCalendar1->DisplayedDate();
    kvCalendar1->SetCalendarDate(date);
    // The calendar's month-change notice was held back with its other
    // notices: the notes of the new month are loaded here.
    if (before.year() != date.year() || before.month() != date.month())
        LoadNotes();
}

void TCalendarFm::calendarChanged()
{
    // Blocked so that setDate does not run pickerChanged, which would set the calendar's date
    // again.
    const QSignalBlocker b(RzDTPicker);
    RzDTPicker->setDate(kvCalendar1->CalendarDate());
}
