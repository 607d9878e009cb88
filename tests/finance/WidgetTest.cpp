// The finance windows offscreen over a temporary database and a fake
// session bank: the month grid's clicks and month steps, the calendar page's
// notes (also after a re-login as another user), the diary dialog when
// saving or deleting fails and when the day changes with unsaved text, the
// profit window's download, refresh, pie and CSV.

#include "TestWorld.h"
#include "finance/core/ProfitModels.h"
#include "finance/core/TMyDB.h"
#include "finance/windows/TCalendarFm.h"
#include "finance/windows/TEditDiaryFm.h"
#include "finance/windows/TProfitFm.h"
#include "finance/windows/TkvCalendar.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

// Writes a QDate as its ISO date text, so dates can be streamed into test output as readable text.
inline std::ostream &operator<<(std::ostream &os, const QDate &d)
{
    return os << d.toString(Qt::ISODate).toStdString();
}

// The fake bank's statements: lines the test sets, or a later page that
// fails the way the bank session reports it.
class StatementBank : public FakeSessionBank
{
public:
    // One statement row as a test sets it: the day, the signed amount of the movement and the
    // balance after it, all in whole units that are turned into Fixed4 values.
    struct Line {
        QDate date;
        int amount;
        int balance;
    };
    std::vector<Line> lines;
    // When set, the statement comes back empty and marked incomplete, with the warning the bank
    // session shows. The failing-download test counts that warning as one of its two boxes.
    bool laterPageFails = false;

    // Records the call first, so a test can tell whether the bank was asked at all. The base
    // fake's failure hook runs next, before any detail is written. Every detail copies the queried
    // account's currency code and save type, so each one belongs to that sub-account.
    void LoadStatement(TInCom &q) override
    {
        calls << QStringLiteral("LoadStatement");
        maybeFail();
        if (laterPageFails) {
            // Details already in the statement are dropped, so an incomplete page leaves nothing
            // partial behind.
            q.Details.Clear();
            q.Incomplete = true;
            Msg::warning(QStringLiteral("通讯故障，请稍后再试"));
            return;
        }
        for (const Line &l : lines) {
            auto *d = q.Details.Emplace();
            d->CurrencyCode = q.Account->Currency->Code;
            d->SaveType = q.Account->SaveType;
            // Dates and amounts go through the same conversions the client uses: days for the date
            // and Fixed4 for the amounts.
            d->ChangeDate = Formats::toDays(l.date);
            d->ChangeAmount = Fixed4::fromInt(l.amount);
            d->Balance = Fixed4::fromInt(l.balance);
            d->Memo = QStringLiteral("外汇买卖");
        }
    }
};

// Installs the fake bank, loads its sub-accounts for the card, opens a database file in the
// program directory and makes it current. Server time is pinned to 15 March 2024, 10:00, which
// sets the calendar's starting day and the profit window's default end date.
class FinanceWindowTest : public TestWorld
{
protected:
    FinanceWindowTest()
    {
        Msg::setApplicationTitle(QStringLiteral("Ostrel 个人外汇买卖"));
        SessionBank::Install(&statements);
        // Four sub-accounts. The sub-account tab test expects only three of them in its list.
        statements.subs = {{"01", "0", 100, 100}, {"14", "1", 500, 500}, {"14", "0", 300, 300}, {"27", "1", 9, 9}};
        statements.LoadSubAccounts(card());
        db.Open(programDir() + QStringLiteral("Forex.db"));
        TMyDB::SetCurrent(&db);
        // Every date expectation below that depends on "today" rests on this value.
        Settings->ServerTime.Set(Formats::toDays(QDateTime(QDate(2024, 3, 15), QTime(10, 0))));
    }
    // Clears both hooks because the tests' lambdas capture locals by reference, and a later test
    // must not call them. Unattended mode and the title are restored, and the bank is uninstalled
    // last.
    ~FinanceWindowTest() override
    {
        TMyDB::SetCurrent(nullptr);
        TCalendarFm::DiaryDialog = nullptr;
        TProfitFm::ChooseCsvFile = nullptr;
        Msg::setPresenter({});
        // Back to unattended answers. The failed-delete test relies on them answering Yes.
        qputenv("OSTREL_UNATTENDED", "1");
        Msg::setApplicationTitle(QString());
        SessionBank::Install(nullptr);
    }
    // Questions are answered by `presenter` (no longer unattended).
    void answerWith(Msg::Presenter presenter)
    {
        // With unattended mode off, questions go to the presenter and its button is used as the
        // reply.
        qputenv("OSTREL_UNATTENDED", "0");
        Msg::setPresenter(std::move(presenter));
    }
    bool raw(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(db.ConnectionName()));
        return q.exec(sql);
    }

    StatementBank statements;
    TMyDB db;
};

// --- the month grid ---------------------------------------------------------------------------

TEST_F(FinanceWindowTest, ClicksSelectDaysAndANeighbouringMonthsDayKeepsThePage)
{
    TkvCalendar cal;
    cal.resize(700, 480);
    cal.Today = QDate(2024, 3, 15);
    cal.SetCalendarDate(QDate(2024, 3, 15)); // March 2024: six rows, ends with "+6"
    cal.show();
    int changes = 0, monthChanges = 0;
    QObject::connect(&cal, &TkvCalendar::OnChange, [&] { ++changes; });
    QObject::connect(&cal, &TkvCalendar::OnMonthChange, [&] { ++monthChanges; });

    // The last cell shows a day of the next month. Clicking it selects 6 April, the page stays on
    // March, and it counts as one change but no month change.
    const int last = cal.Count() - 1;
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(last).center());
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 4, 6));
    EXPECT_EQ(cal.DisplayedDate().month(), 3);
    EXPECT_EQ(cal.SelectedCell(), last);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(monthChanges, 0);

    // A right click selects and clicks at once.
    const int tenth = cal.Layout().CellOf(QDate(2024, 3, 10));
    // The press alone must already select, so the check comes before the release.
    QTest::mousePress(&cal, Qt::RightButton, {}, cal.CellRect(tenth).center());
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 10));
    EXPECT_EQ(cal.DisplayedDate(), QDate(2024, 3, 10));
    QTest::mouseRelease(&cal, Qt::RightButton, {}, cal.CellRect(tenth).center());

    // The header row is never selected; a read-only grid selects nothing.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 10));
    cal.SetReadOnly(true);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(0).center());
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 10));
    cal.SetReadOnly(false);

    // Stepping months: 31 March back to 29 February, notes cleared.
    cal.SetCalendarDate(QDate(2024, 3, 31));
    // A note id and a line are put on cell 3 so the month step can be seen clearing them (id back
    // to -1, no lines).
    cal.SetNoteID(3, 4);
    cal.AddScheduleLine(3, QStringLiteral("x"), 0);
    monthChanges = 0;
    cal.PrevMonth();
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 2, 29));
    EXPECT_EQ(monthChanges, 1);
    EXPECT_EQ(cal.Schedule(3).NoteID, -1);
    EXPECT_TRUE(cal.Schedule(3).Lines.empty());
    // The day 29 is kept when the month is set, which gives 29 December.
    cal.SetMonth(12);
    EXPECT_EQ(cal.CalendarDate(), QDate(2024, 12, 29));
    // Day 31 stepped forward crosses the year into 31 January 2025.
    cal.SetDay(31);
    cal.NextMonth();
    EXPECT_EQ(cal.CalendarDate(), QDate(2025, 1, 31));
    cal.SetYear(0); // ignored
    EXPECT_EQ(cal.Year(), 2025);
    // A cell beyond the days shown is ignored.
    cal.SetCalendarDate(QDate(2015, 2, 10)); // 35 cells
    // Cell 40 is beyond the 35 cells shown, so its note id stays -1.
    cal.SetNoteID(40, 2);
    EXPECT_EQ(cal.Schedule(40).NoteID, -1);
}

TEST_F(FinanceWindowTest, TheNoteMarkAnswersItsClicksAndTheMouseOverIt)
{
    TkvCalendar cal;
    cal.resize(700, 480);
    // A 12×12 mark fits inside a cell of this 700-pixel-wide grid.
    QPixmap glyph(12, 12);
    glyph.fill(Qt::blue);
    cal.NoteGlyph = glyph;
    cal.SetCalendarDate(QDate(2024, 3, 15));
    cal.show();
    const int cell = cal.Layout().CellOf(QDate(2024, 3, 20));
    cal.SetNoteID(cell, 7);
    QList<int> shown;
    QObject::connect(&cal, &TkvCalendar::OnShowNote, [&](int id) { shown << id; });
    const QRect mark = cal.GlyphRect(cell);
    ASSERT_FALSE(mark.isNull());
    // Hovering over the mark turns the icon hint on.
    QTest::mouseMove(&cal, mark.center());
    EXPECT_TRUE(cal.ShowIconHint());
    // A click on the mark emits OnShowNote with the cell's note id, 7.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, mark.center());
    EXPECT_EQ(shown, QList<int>{7});
    // This point lies in the same cell but outside the mark. There is no hint, and the click below
    // emits nothing more.
    QTest::mouseMove(&cal, cal.CellRect(cell).topRight() + QPoint(-3, 3));
    EXPECT_FALSE(cal.ShowIconHint());
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(cell).topRight() + QPoint(-3, 3));
    EXPECT_EQ(shown.size(), 1);
    // A mark too big for the cell is not drawn and not clickable.
    cal.NoteGlyph = QPixmap(300, 300);
    EXPECT_TRUE(cal.GlyphRect(cell).isNull());
}

// --- the calendar page ------------------------------------------------------------------------

TEST_F(FinanceWindowTest, CalendarPageShowsTheUsersNotesAndFollowsARelogin)
{
    // Two notes for the first user, one of them in April, and one note for a second user. Each
    // user's page must show only that user's notes.
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("U1001"), QDate(2024, 3, 1), QStringLiteral("第一天")));
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("U1001"), QDate(2024, 4, 2), QStringLiteral("下月初")));
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("U2002"), QDate(2024, 3, 8), QStringLiteral("李娜的")));
    TCalendarFm page;
    page.resize(800, 600);
    page.show();
    TkvCalendar *cal = page.kvCalendar1;
    EXPECT_EQ(cal->CalendarDate(), QDate(2024, 3, 15)); // the server's date
    EXPECT_EQ(page.RzDTPicker->date(), QDate(2024, 3, 15));
    // Returns a cell's note text only when the cell has a note id of at least 1 and exactly four
    // schedule lines, taking the third line. Any other cell gives an empty string.
    auto noteOf = [&](const QDate &d) -> QString {
        const int i = cal->Layout().CellOf(d);
        const TScheduleItem &item = cal->Schedule(i);
        return item.NoteID >= 1 && item.Lines.size() == 4 ? item.Lines[2].text : QString();
    };
    EXPECT_EQ(noteOf(QDate(2024, 3, 1)), QStringLiteral("第一天"));
    EXPECT_EQ(noteOf(QDate(2024, 4, 2)), QStringLiteral("下月初")); // a "+2" cell
    // Another user's note is not shown.
    EXPECT_TRUE(noteOf(QDate(2024, 3, 8)).isEmpty());

    // The picker moves the calendar and the notes follow the month.
    page.RzDTPicker->setDate(QDate(2024, 4, 20));
    EXPECT_EQ(cal->CalendarDate(), QDate(2024, 4, 20));
    EXPECT_EQ(noteOf(QDate(2024, 4, 2)), QStringLiteral("下月初"));
    // The previous-month button moves the picker too: 20 April becomes 20 March, and March's note
    // is loaded again.
    page.sbPrevMonth->click();
    EXPECT_EQ(page.RzDTPicker->date(), QDate(2024, 3, 20));
    EXPECT_EQ(noteOf(QDate(2024, 3, 1)), QStringLiteral("第一天"));

    // Another customer logs in: the page shows their notes when it shows.
    CurrentUser->UserId = QStringLiteral("U2002");
    page.ActivatePage(0);
    EXPECT_EQ(noteOf(QDate(2024, 3, 8)), QStringLiteral("李娜的"));
    EXPECT_TRUE(noteOf(QDate(2024, 3, 1)).isEmpty());
}

TEST_F(FinanceWindowTest, TheDiaryOpensForTheSelectedDayAndReloadsAfterOk)
{
    TCalendarFm page;
    page.resize(800, 600);
    page.show();
    QList<QDate> opened;
    bool answer = false;
    // Stands in for the diary dialog. It records the day asked for and, when answering true,
    // writes a note as a saved dialog would.
    TCalendarFm::DiaryDialog = [&](QWidget *, const QDate &d) {
        opened << d;
        if (answer)
            db.SaveDiary(CurrentUser->UserId, d, QStringLiteral("刚写的"));
        return answer;
    };
    TkvCalendar *cal = page.kvCalendar1;
    const int cell = cal->Layout().CellOf(QDate(2024, 4, 1));
    // The single click selects the day without opening anything, and the double click opens the
    // dialog once.
    QTest::mouseClick(cal, Qt::LeftButton, {}, cal->CellRect(cell).center());
    QTest::mouseDClick(cal, Qt::LeftButton, {}, cal->CellRect(cell).center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QDate(2024, 4, 1)); // the next month's day, the page still on March
    // A dialog answered false leaves the cell unreloaded, still without a note.
    EXPECT_EQ(cal->Schedule(cell).NoteID, -1);
    answer = true;
    // The note button opens the dialog for the selected day. A true answer reloads, and the cell
    // then carries the new note as its third line.
    page.sbNote->click();
    EXPECT_GE(cal->Schedule(cell).NoteID, 1);
    EXPECT_EQ(cal->Schedule(cell).Lines[2].text, QStringLiteral("刚写的"));
}

TEST(CalendarNoteText, CutAtByteLimitWithoutHalfACharacter)
{
    struct Case {
        QString text;
        int expectedChars;
    };
    // The limit is 1024 bytes, counting an ASCII letter as one byte and this CJK character as two.
    // For example, 'a' plus 511 CJK characters makes 1 + 1022 = 1023 bytes, and one more character
    // would need bytes 1024 and 1025.
    const Case cases[] = {
        {QString(1024, QLatin1Char('a')), 1024},
        {QString(1025, QLatin1Char('a')), 1024},
        {QString(600, QChar(0x4E2D)), 512},                        // two bytes each
        {QLatin1Char('a') + QString(600, QChar(0x4E2D)), 1 + 511}, // the 513th would split at byte 1024
        {QStringLiteral("短"), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCalendarFm::CutNote(c.text).size(), c.expectedChars) << c.text.size();
}

// --- the diary dialog ----------------------------------------------------------------------------

TEST_F(FinanceWindowTest, DiarySavesAndDeletes)
{
    const QDate d(2024, 3, 5);
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("U1001"), d, QStringLiteral("旧")));
    {
        TEditDiaryFm dlg(&db, QStringLiteral("U1001"), d);
        EXPECT_EQ(dlg.RzMemo->toPlainText(), QStringLiteral("旧"));
        // Quotes and a backslash must come back from the database unchanged.
        dlg.RzMemo->setPlainText(QStringLiteral("新\"的\"\\内容"));
        dlg.RzBtnSave->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(db.ReadDiary(QStringLiteral("U1001"), d), QStringLiteral("新\"的\"\\内容"));

    // The presenter replies with whatever `reply` holds at the moment of the question.
    Msg::Button reply = Msg::No;
    answerWith([&](const Msg::Request &) { return reply; });
    {
        TEditDiaryFm dlg(&db, QStringLiteral("U1001"), d);
        // With No, the dialog stays open and the note stays in the database.
        dlg.RzBtnDeleteNote->click(); // "No": stays
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_FALSE(db.ReadDiary(QStringLiteral("U1001"), d).isEmpty());
        reply = Msg::Yes;
        dlg.RzBtnDeleteNote->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(db.ListDiaries(QStringLiteral("U1001"), d, d).empty());
    // Recorded boxes carry their caption before the text.
    EXPECT_TRUE(boxes.contains(QStringLiteral("日记: 您是否确定要删除该日记？")));

    TEditDiaryFm dlg(&db, QStringLiteral("U1001"), d);
    // Ten characters more than the limit are typed, and the memo keeps exactly kMaxNoteLength of
    // them.
    dlg.RzMemo->setPlainText(QString(TMyDB::kMaxNoteLength + 10, QChar(0x6C47)));
    EXPECT_EQ(dlg.RzMemo->toPlainText().size(), TMyDB::kMaxNoteLength);
}

TEST_F(FinanceWindowTest, AFailedSaveOrDeleteKeepsTheDialogTheTextAndTheOldNote)
{
    const QDate d(2024, 3, 6);
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("U1001"), d, QStringLiteral("旧的")));
    ASSERT_TRUE(raw(QStringLiteral("PRAGMA query_only = ON")));
    TEditDiaryFm dlg(&db, QStringLiteral("U1001"), d);
    dlg.RzMemo->setPlainText(QStringLiteral("写了很久的内容"));
    // Cleared so that only the save failure's box is counted.
    boxes.clear();
    dlg.RzBtnSave->click();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(dlg.RzMemo->toPlainText(), QStringLiteral("写了很久的内容"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("日记: 日记没有保存"))) << boxes[0].toStdString();
    dlg.RzBtnDeleteNote->click(); // answered Yes unattended
    EXPECT_EQ(dlg.result(), 0);
    // Writes are allowed again before checking that the old note survived both attempts.
    ASSERT_TRUE(raw(QStringLiteral("PRAGMA query_only = OFF")));
    EXPECT_EQ(db.ReadDiary(QStringLiteral("U1001"), d), QStringLiteral("旧的"));
}

TEST_F(FinanceWindowTest, ChangingTheDayWithUnsavedTextAsksFirst)
{
    const QDate first(2024, 3, 7), second(2024, 3, 8);
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("U1001"), second, QStringLiteral("第二天的")));
    Msg::Button reply = Msg::Cancel;
    int asked = 0;
    // Only boxes with the question icon are counted as asks.
    answerWith([&](const Msg::Request &r) {
        if (r.icon == Msg::Icon::Question)
            ++asked;
        return reply;
    });
    TEditDiaryFm dlg(&db, QStringLiteral("U1001"), first);
    dlg.RzMemo->setPlainText(QStringLiteral("未保存"));

    dlg.RzDTEDate->setDate(second); // Cancel: back to the first day, text kept
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg.RzDTEDate->date(), first);
    EXPECT_EQ(dlg.RzMemo->toPlainText(), QStringLiteral("未保存"));

    reply = Msg::Yes; // saved for the first day, then the second day's note
    dlg.RzDTEDate->setDate(second);
    EXPECT_EQ(db.ReadDiary(QStringLiteral("U1001"), first), QStringLiteral("未保存"));
    EXPECT_EQ(dlg.RzMemo->toPlainText(), QStringLiteral("第二天的"));

    dlg.RzDTEDate->setDate(first); // nothing typed: no question
    EXPECT_EQ(asked, 2);
    dlg.RzMemo->setPlainText(QStringLiteral("丢掉"));
    // No discards the typed text. The second day's note is loaded, and the first day keeps what
    // was saved before.
    reply = Msg::No;
    dlg.RzDTEDate->setDate(second);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(dlg.RzMemo->toPlainText(), QStringLiteral("第二天的"));
    EXPECT_EQ(db.ReadDiary(QStringLiteral("U1001"), first), QStringLiteral("未保存"));
}

// --- the profit window ------------------------------------------------------------------------------

class ProfitWindowTest : public FinanceWindowTest
{
protected:
    // The window is created after the base fixture has installed the bank and the database. Being
    // a derived-class member, it is deleted before the base destructor clears the current
    // database.
    ProfitWindowTest()
    {
        page = new TProfitFm;
        page->resize(1000, 600);
        page->show();
    }
    ~ProfitWindowTest() override { delete page; }

    // Chooses the sub-account shown as `text` and downloads 1 … 31 March.
    bool download(const QString &text)
    {
        // Tab 2 is the sub-account tab.
        page->Tabs->setCurrentIndex(2);
        const int i = page->cbOrder->findText(text);
        // A missing entry fails the test here. Index -1 would then clear the choice.
        EXPECT_GE(i, 0) << text.toStdString();
        page->cbOrder->setCurrentIndex(i);
        page->EdtBeginDate->setDate(QDate(2024, 3, 1));
        page->EdtEndDate->setDate(QDate(2024, 3, 31));
        return page->DownloadSubAccountDetails();
    }
    void refresh(const char *target, QDate start = QDate(2024, 3, 1), QDate end = QDate(2024, 3, 31))
    {
        page->Tabs->setCurrentIndex(0);
        page->edtBegin->setDate(start);
        page->edtend->setDate(end);
        // The target currency is chosen by the item's data, not by its text.
        page->CbCurrType->setCurrentIndex(page->CbCurrType->findData(QLatin1String(target)));
        page->BtnRefresh->click();
    }
    QString cell(int row, int column) const
    {
        // The display text of a Profit cell, which is what the checks compare.
        return page->Profit->data(page->Profit->index(row, column)).toString();
    }

    TProfitFm *page = nullptr;
};

TEST_F(ProfitWindowTest, TheSubAccountTabNamesCashAndRemittance)
{
    page->Tabs->setCurrentIndex(2);
    // The tools panel is hidden on the sub-account tab and shown on tab 0. The print button shows
    // only on tab 0.
    EXPECT_FALSE(page->PnlTools->isVisible());
    QStringList items;
    for (int i = 0; i < page->cbOrder->count(); ++i)
        items << page->cbOrder->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("美元 活期储蓄 汇"), QStringLiteral("美元 活期储蓄 钞"),
                                  QStringLiteral("日元 活期储蓄 汇")}));
    EXPECT_EQ(page->EdtBeginDate->date(), QDate(2024, 3, 1));
    // Begin defaults to the first of the server's month, and end to the server date itself.
    EXPECT_EQ(page->EdtEndDate->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(page->btnQuery->isEnabled());
    EXPECT_FALSE(page->RzBitBtn2->isEnabled()); // no print window yet
    page->Tabs->setCurrentIndex(0);
    EXPECT_TRUE(page->PnlTools->isVisible());
    EXPECT_TRUE(page->BtnPrint->isVisible());
    page->Tabs->setCurrentIndex(1);
    EXPECT_FALSE(page->BtnPrint->isVisible());
}

TEST_F(ProfitWindowTest, DownloadingOneUsdSubAccountLeavesTheOtherAndTheEndHoldingSumsBoth)
{
    statements.lines = {{QDate(2024, 3, 2), 500, 500}, {QDate(2024, 3, 9), -100, 400}};
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 汇")));
    statements.lines = {{QDate(2024, 3, 3), 300, 300}};
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 钞")));
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 钞"))); // again: still one copy
    // Two movements from the first sub-account and one from the second. The repeated download
    // replaced its own copy rather than adding one.
    EXPECT_EQ(page->Movements->movementCount(), 3);
    EXPECT_EQ(page->Movements->data(page->Movements->index(0, MovementModel::ColCurrtype)).toString(),
              QStringLiteral("美元"));

    refresh("14");
    ASSERT_EQ(page->Profit->rowCount(), 3);
    EXPECT_EQ(cell(0, ProfitModel::clEndSum), QStringLiteral("700.00")); // 400 + 300
    // Incoming 500 + 300 = 800, and outgoing is the single 100.
    EXPECT_EQ(cell(0, ProfitModel::clIncom), QStringLiteral("800.00"));
    EXPECT_EQ(cell(0, ProfitModel::clOutcom), QStringLiteral("100.00"));
    EXPECT_EQ(cell(0, ProfitModel::clBeginSum), QStringLiteral("0.00"));
    EXPECT_EQ(cell(1, ProfitModel::clEndSum), QStringLiteral("700.00"));
    EXPECT_EQ(cell(2, ProfitModel::clBeginSum), QStringLiteral("3"));
    EXPECT_TRUE(page->LabNote->text().isEmpty());
    EXPECT_EQ(page->SliceLabels(), QStringList{QStringLiteral("美元(美元:700.00)")});
}

TEST_F(ProfitWindowTest, AFailingDownloadChangesNothingAndSaysSo)
{
    statements.lines = {{QDate(2024, 3, 2), 500, 500}};
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 汇")));
    boxes.clear();

    // The statement comes back incomplete, so the download returns false and leaves the one stored
    // movement alone.
    statements.laterPageFails = true;
    EXPECT_FALSE(download(QStringLiteral("美元 活期储蓄 汇")));
    EXPECT_EQ(db.ListMovements(card().AccountNo).size(), 1u);
    EXPECT_EQ(boxes.size(), 2); // the bank session's warning and why nothing changed
    statements.laterPageFails = false;

    // The next bank call fails with this text, and the single box must show its message part.
    statements.failNext = true;
    statements.failText = QStringLiteral("信息提示\r未找到记录");
    boxes.clear();
    EXPECT_FALSE(download(QStringLiteral("美元 活期储蓄 汇")));
    EXPECT_EQ(db.ListMovements(card().AccountNo).size(), 1u);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("未找到记录")));

    // Start after end: refused before the bank is asked.
    const int calls = int(statements.calls.size());
    page->EdtBeginDate->setDate(QDate(2024, 3, 20));
    page->EdtEndDate->setDate(QDate(2024, 3, 10));
    EXPECT_FALSE(page->DownloadSubAccountDetails());
    // The call count is unchanged, so the bank was never asked.
    EXPECT_EQ(int(statements.calls.size()), calls);
}

TEST_F(ProfitWindowTest, RefusedRefreshesLeaveTheTablesAlone)
{
    statements.lines = {{QDate(2024, 3, 2), 500, 500}};
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 汇")));
    refresh("14");
    ASSERT_EQ(page->Profit->rowCount(), 3);
    boxes.clear();
    // Start after end: one box with the title, and the table keeps its three rows.
    refresh("14", QDate(2024, 3, 31), QDate(2024, 3, 1));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Ostrel 个人外汇买卖: 开始日期不能大于结束日期")});
    EXPECT_EQ(page->Profit->rowCount(), 3); // nothing refreshed
    // No target currency chosen gives its own box, even with valid dates.
    page->CbCurrType->setCurrentIndex(-1);
    boxes.clear();
    page->edtBegin->setDate(QDate(2024, 3, 1));
    page->edtend->setDate(QDate(2024, 3, 1));
    page->BtnRefresh->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Ostrel 个人外汇买卖: 请选择换算币种")});
}

TEST_F(ProfitWindowTest, TotalsNameTheCurrenciesWithoutARate)
{
    statements.lines = {{QDate(2024, 3, 2), 500, 500}};
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 汇")));
    statements.lines = {{QDate(2024, 3, 4), 10000, 10000}};
    ASSERT_TRUE(download(QStringLiteral("日元 活期储蓄 汇")));

    refresh("27"); // no quotes at all
    EXPECT_TRUE(page->LabNote->text().contains(QStringLiteral("没有银行报价"))) << page->LabNote->text().toStdString();
    EXPECT_TRUE(page->LabNote->text().contains(QStringLiteral("美元")));
    // Only the currency with a rate gets a pie slice.
    EXPECT_EQ(page->SliceLabels(), QStringList{QStringLiteral("日元(日元:10000.00)")});

    quote("14", "27", 150, 152);
    refresh("27");
    EXPECT_TRUE(page->LabNote->text().isEmpty());
    // 500 × 150 + 10000 = 85000, so the first of the two quoted numbers is used for the
    // conversion.
    EXPECT_EQ(cell(2, ProfitModel::clEndSum), QStringLiteral("85000.00")); // 500 × 150 + 10000
    EXPECT_EQ(page->SliceCount(), 2);

    // A different account after a new login: the window starts afresh.
    auto *other = CurrentUser->Accounts.Emplace(Settings, CurrentUser.get());
    other->AccountNo = QStringLiteral("6222051234567890220");
    CurrentAccount = other;
    page->ActivatePage(1);
    EXPECT_EQ(page->Tabs->currentIndex(), 1);
    EXPECT_EQ(page->Profit->rowCount(), 0);
    EXPECT_EQ(page->SliceCount(), 0);
    EXPECT_EQ(page->cbOrder->count(), 0);
    EXPECT_FALSE(page->btnQuery->isEnabled());
}

TEST_F(ProfitWindowTest, ProfitPerCurrencyExportsToCsv)
{
    statements.lines = {{QDate(2024, 3, 2), 500, 500}};
    ASSERT_TRUE(download(QStringLiteral("美元 活期储蓄 汇")));
    const QString file = programDir() + QStringLiteral("profit.csv");
    // The file chooser is replaced by a fixed path in the program directory.
    TProfitFm::ChooseCsvFile = [&](QWidget *) { return file; };
    EXPECT_FALSE(page->ExportCsv()); // nothing refreshed yet
    refresh("14");
    ASSERT_TRUE(page->ExportCsv());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first three bytes come before the header row and are skipped before comparing.
    const QString text = QString::fromUtf8(f.readAll().mid(3));
    // A header row, CRLF line ends, then one row per currency with two decimals.
    EXPECT_TRUE(text.startsWith(QStringLiteral("No.,币种,期初持有量,收入,支出,期末持有量,账面收益\r\n1,美元,0.00,500.00,0.00,500.00,500.00")))
        << text.toStdString();
}

TEST_F(ProfitWindowTest, UpdatingSubAccountsReportsTheOutcome)
{
    boxes.clear();
    // A successful update ends with the completion box under the application title.
    page->btnRefreshAcct->click();
    EXPECT_EQ(boxes.last(), QStringLiteral("Ostrel 个人外汇买卖: 更新子账户信息完成！"));
    // A bank failure gives the failure caption together with the session's message.
    statements.failNext = true;
    page->btnRefreshAcct->click();
    EXPECT_EQ(boxes.last(), QStringLiteral("交易失败！: 通讯故障，请稍后再试"));
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets need the QApplication before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
