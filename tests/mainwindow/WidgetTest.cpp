// The main window and the account views on screen (offscreen): page
// switching and shortcuts, the commands reaching their windows and
// services, the trade area, the custom quote list, the indices strip and
// the reminder panel, the first show's fetch into the account page,
// refresh failures, busy blocking, the timers, keep-alive and idle exit,
// the exit confirmation and what is saved, the options dialog, the
// statement window, the other accounts.

#include "model/TBranchBankController.h"
#include "model/TIndexInfo.h"
#include "shell/core/MainTimings.h"
#include "shell/core/Startup.h"
#include "shell/core/OtherAccountModel.h"
#include "shell/core/SessionBank.h"
#include "shell/core/StatementModel.h"
#include "shell/core/SubAccountModel.h"
#include "shell/windows/CustomQuotePanel.h"
#include "shell/windows/IndicesStrip.h"
#include "shell/windows/MainCommands.h"
#include "shell/windows/MainTimers.h"
#include "shell/windows/ReminderPanel.h"
#include "shell/windows/TAccountFm.h"
#include "shell/windows/TAcctDetailfm.h"
#include "shell/windows/TFrameAcct.h"
#include "shell/windows/TMainPage.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TNBSettingFm.h"
#include "shell/windows/TOtherAcctlistFm.h"
#include "shell/windows/TcheckcloseFm.h"
#include "shell/windows/TradeArea.h"
#include "TestWorld.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBrowser>
#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <stdexcept>

namespace {

// The longest any condition below is waited for; each wait ends as soon as
// its condition holds.
constexpr int kWaitMs = 3000;

// A stand-in for a page window that other parts build.
class DummyPage : public QWidget, public TMainPage
{
public:
    explicit DummyPage(QString name) : m_name(std::move(name)) {}
    QString PageClassName() const override { return m_name; }
    // Records every activation type; with log set, it also appends "class type", so one list holds
    // the order across pages and hooks.
    void ActivatePage(int type) override
    {
        activations << type;
        if (log)
            *log << QStringLiteral("%1 %2").arg(m_name).arg(type);
    }
    // Each notice is kept as "message:flag".
    void HandleNotification(int message, int flag) override { notes << QStringLiteral("%1:%2").arg(message).arg(flag); }
    QList<int> activations;
    QStringList notes;
    QStringList *log = nullptr; // "class name type" for each activation

private:
    QString m_name;
};

class MainWindowTest : public TestWorld
{
protected:
    // m_timings is the first member built, so the short timings are in force before the window
    // exists.
    MainWindowTest() : m_timings(shortTimings())
    {
        // CNY 7000 of 14000, USD 100 of 200, JPY 12345.6 of 20000; most tests wait for these three
        // rows.
        bank.subs = {{"01", "0", 7000, 14000}, {"14", "1", 100, 200}, {"27", "0", 12345.6, 20000}};
        // Each request through maybeFail sets LastRequestTick to 777, which shows whether a call
        // counted as activity.
        bank.tickOnRequest = 777;
        Settings->ExitSysIdleTime = 600;
        Settings->SaveProfitData = false;
        Settings->SaveIni = true;
        auto &ext = TMainfm::Ext();
        ext.confirmExit = [this](QWidget *) {
            ++confirmations;
            return confirmAnswer;
        };
        ext.terminate = [this] { ++terminations; };
        // Records the user whose local rows would be deleted, without deleting anything.
        ext.deleteLocalRows = [this](const QString &userId) { deleted << userId; };
        // The window's clock reads fakeNow, so tests move time by assigning it.
        ext.tickCount = [this] { return fakeNow; };
        // All hooks are set before the window exists.
        window = new TMainfm;
        page = new TAccountFm(window);
        window->AttachAccountPage(page);
    }
    ~MainWindowTest() override
    {
        // Deleted while the hooks still point at this fixture; the reset afterwards leaves none
        // for the next test.
        delete window;
        TMainfm::Ext() = {};
    }

    static MainTimings::Values shortTimings()
    {
        MainTimings::Values v;
        v.postTimerMs = 15;
        v.secondMs = 10; // refresh intervals of n "seconds" run every n × 10 ms
        return v;
    }

    void showWindow()
    {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY_QUIET(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
    }
    // Records a failure without returning from the caller, unlike QVERIFY.
    void QVERIFY_QUIET(bool ok) { EXPECT_TRUE(ok); }

    // The branch of the shown account: every feed, the chart in the market
    // window.
    std::shared_ptr<TBranchBankController> useBranch()
    {
        auto branch = std::make_shared<TBranchBankController>();
        SetBranchController(branch);
        return branch;
    }
    DummyPage *addPage(TMainfm::PageId id, const QString &className, QStringList *log = nullptr)
    {
        auto *p = new DummyPage(className);
        p->log = log;
        window->RegisterPage(id, p);
        return p;
    }

    int rows() const { return page->Frame->Model->rowCount(); }
    // The per-user ini written on a confirmed close; tests check whether it exists.
    QString userIni() const { return Settings->UserIniPath(LoginName); }

    MainTimings::Override m_timings;
    TMainfm *window = nullptr;
    TAccountFm *page = nullptr;
    bool confirmAnswer = true;
    int confirmations = 0;
    int terminations = 0;
    QStringList deleted;
    uint32_t fakeNow = 1000;
};

TEST_F(MainWindowTest, PagesAndShortcuts)
{
    auto *deals = new DummyPage(QStringLiteral("TDevolveFm"));
    window->RegisterPage(TMainfm::PageId::DealList, deals);
    showWindow();
    // Without an overview page the account page is the first page.
    EXPECT_EQ(window->CurrentPage, page);
    EXPECT_EQ(window->PageNames(), (QStringList{"TAccountFm", "TDevolveFm"}));
    EXPECT_FALSE(window->Commands->mnuColl->isEnabled()) << "the overview does not exist yet";
    EXPECT_FALSE(window->Commands->mnuInfo->isEnabled());

    // F7 shows the deal list, activating it with type 0; F6 returns to the account page.
    QTest::keyClick(window, Qt::Key_F7);
    EXPECT_EQ(window->CurrentPage, deals);
    EXPECT_EQ(deals->activations, QList<int>{0});
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_EQ(window->CurrentPage, deals) << "Home does nothing without the overview";
    QTest::keyClick(window, Qt::Key_F6);
    EXPECT_EQ(window->CurrentPage, page);
    EXPECT_EQ(window->PageHost->currentWidget(), page);
    // The lookup by class name ignores case.
    EXPECT_TRUE(window->ShowPageByName(QStringLiteral("tdevolvefm")));
    EXPECT_EQ(window->CurrentPage, deals);
    EXPECT_FALSE(window->ShowPageByName(QStringLiteral("TCollFm")));

    // Trade commands: F3 the order page, F5 the cancel tab, Insert the area.
    QTest::keyClick(window, Qt::Key_F3);
    // F3 chooses index 1 of Notebook1, F5 the cancel tab, and F2 goes back to TabSheet3 and index
    // 0.
    EXPECT_EQ(window->Trade->Notebook1->currentIndex(), 1);
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_EQ(window->Trade->pgcDoTrans->currentWidget(), window->Trade->TabSheet4);
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_EQ(window->Trade->pgcDoTrans->currentWidget(), window->Trade->TabSheet3);
    EXPECT_EQ(window->Trade->Notebook1->currentIndex(), 0);
    // After Insert the trade area is hidden.
    QTest::keyClick(window, Qt::Key_Insert);
    EXPECT_FALSE(window->Trade->pnlTransArea->isVisible());
    // Without UseCert, Insert and F3 leave the area hidden; UseCert is restored before F4.
    Settings->UseCert = false;
    QTest::keyClick(window, Qt::Key_Insert);
    QTest::keyClick(window, Qt::Key_F3);
    EXPECT_FALSE(window->Trade->pnlTransArea->isVisible()) << "without UseCert the trade commands do nothing";
    Settings->UseCert = true;
    // No branch controller: appended orders are refused with the warning.
    QTest::keyClick(window, Qt::Key_F4);
    EXPECT_EQ(window->Trade->Notebook1->currentIndex(), 0);
    // Either the full caption and text or exactly one message holding the text passes.
    EXPECT_TRUE(boxes.contains(QStringLiteral("Ostrel 个人外汇买卖: 本分行无追加挂单操作！")) ||
                boxes.filter(QStringLiteral("本分行无追加挂单操作！")).size() == 1);
}

TEST_F(MainWindowTest, FirstShowFetchesIntoTheAccountPage)
{
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    // Applying the account rebuilt the quote list from CurrCustom; the
    // quotes of the feed arrive afterwards.
    quote("14", "01", 7.00, 7.10);
    EXPECT_EQ(bank.calls.count(QStringLiteral("LoadSubAccounts")), 1);
    // The number is shown masked, with the full number in the tooltip.
    EXPECT_EQ(page->Frame->LabAcctNo->text(), QStringLiteral("6222020200*****5678"));
    EXPECT_EQ(page->Frame->LabAcctNo->toolTip(), QStringLiteral("6222020200012345678"));
    EXPECT_EQ(page->Frame->LabTotal->text(), QStringLiteral("-")) << "no target chosen";
    // USD as target: CNY is quoted only as USD/CNY and is divided by 7.
    page->Frame->SetTarget(QStringLiteral("14"));
    // A sub-account without a rate keeps the totals at "-": no USD/JPY quote exists yet.
    EXPECT_EQ(page->Frame->LabTotal->text(), QStringLiteral("-")) << "JPY has no rate";
    quote("14", "27", 150, 160);
    page->Frame->UpdateTotals();
    // JPY is quoted as USD/JPY too: divided by its buying price.
    EXPECT_EQ(page->Frame->LabCurr->text(), Formats::formatGrouped(1000 + 100 + 12345.6 / 150, 2));
    EXPECT_EQ(page->Frame->LabTotal->text(), Formats::formatGrouped(2000 + 200 + 20000 / 150.0, 2));
    const QModelIndex yen = page->Frame->Model->index(2, SubAccountModel::ColCashCurr);
    // The JPY cash of 12345.6 is shown rounded to whole units, 12,346.
    EXPECT_EQ(yen.data().toString(), QStringLiteral("12,346"));
}

TEST_F(MainWindowTest, AFailedRefreshKeepsTheRowsAndSaysSo)
{
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    // Only the next call fails, and that call is the fetch started by the button.
    bank.failNext = true;
    page->Frame->BtnQuery->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.contains(QStringLiteral("交易失败！: ") + bank.failText)) << boxes.join('|').toStdString();
    // The fake throws before adding anything, so the three sub-accounts are kept, and the failed
    // request still set LastRequestTick to 777.
    EXPECT_EQ(CurrentAccount->SubAccounts.Count(), 3);
    EXPECT_EQ(rows(), 3);
    // The customer's own query is activity.
    EXPECT_EQ(Settings->LastRequestTick, 777u);
}

TEST_F(MainWindowTest, ABusySessionBlocksButtonsAndTimers)
{
    // Two "seconds" are 20 ms with the short timings.
    Settings->RefreshAcctItvl = 2;
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    bank.busy = true;
    // busy makes Busy() true; Notify reaches the windows, which disable their buttons at once.
    SessionBusy::Notify(true);
    EXPECT_FALSE(page->Frame->BtnQuery->isEnabled());
    EXPECT_FALSE(page->BtnUpdate->isEnabled());
    const int fetches = bank.calls.count(QStringLiteral("LoadSubAccounts"));
    const int ticks = window->Timers->Counts.acctTicks;
    // At least two account ticks pass while busy; none may fetch, each is counted as skipped, and
    // the timer keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.acctTicks >= ticks + 2; }, kWaitMs));
    EXPECT_EQ(bank.calls.count(QStringLiteral("LoadSubAccounts")), fetches);
    EXPECT_GE(window->Timers->Counts.skippedBusy, 2);
    EXPECT_TRUE(window->Timers->TimerAcct->isActive());
    bank.busy = false;
    SessionBusy::Notify(false);
    EXPECT_TRUE(page->Frame->BtnQuery->isEnabled());
    EXPECT_TRUE(page->BtnUpdate->isEnabled());
    // Once busy ends, a later tick fetches again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bank.calls.count(QStringLiteral("LoadSubAccounts")) > fetches; }, kWaitMs));
}

TEST_F(MainWindowTest, AutomaticRefreshesAreNotActivity)
{
    Settings->RefreshAcctItvl = 2;
    Settings->RefreshTransItvl = 3;
    Settings->LastRequestTick = 5;
    showWindow();
    // Reset after show, so only what follows is measured.
    Settings->LastRequestTick = 5;
    // Each of these fetches passed through maybeFail, which sets 777, so the 5 expected below
    // means those requests leave no trace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bank.calls.count(QStringLiteral("LoadSubAccounts")) >= 3; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.transTicks >= 1; }, kWaitMs));
    EXPECT_EQ(Settings->LastRequestTick, 5u);
    EXPECT_TRUE(window->Timers->TimerTrans->isActive());
}

TEST_F(MainWindowTest, ATimerWhoseHandlerRaisesStillRestarts)
{
    Settings->RefreshNewsItvl = 2;
    int raised = 0;
    // Every tick's handler throws, and the timer still has to run on.
    TMainfm::Ext().refreshNews = [&raised] {
        ++raised;
        throw std::runtime_error("news feed down");
    };
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.newsTicks >= 3; }, kWaitMs));
    EXPECT_GE(raised, 3);
    EXPECT_TRUE(window->Timers->TimerNews->isActive());
}

TEST_F(MainWindowTest, KeepAliveThenIdleExitAcrossTheTickWrap)
{
    Settings->ExitSysIdleTime = 600;
    // Both the last request and the clock start 4096 ticks below the 32-bit wrap.
    Settings->LastRequestTick = 0xFFFFF000u;
    fakeNow = 0xFFFFF000u;
    // The first show's fetch then leaves LastRequestTick at its start, so idle time counts from
    // there.
    bank.touchesRequestTick = false;
    showWindow();
    EXPECT_EQ(window->Timers->IdleExitStep, 0);
    // 0xFFFFF000 + 360001 wraps to 355905, yet the unsigned difference from the last request is
    // still 360001.
    fakeNow = 0xFFFFF000u + 360001u; // wrapped past zero
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.keepAlives == 1; }, kWaitMs));
    // The last call recorded is KeepAliveOrders, which never moves LastRequestTick.
    EXPECT_EQ(bank.calls.last(), QStringLiteral("KeepAliveOrders"));
    EXPECT_EQ(terminations, 0);
    // Now 600001 ticks past the last request, again across the wrap.
    fakeNow = 0xFFFFF000u + 600001u;
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, kWaitMs));
    EXPECT_EQ(confirmations, 0) << "the idle exit asks nothing";
    EXPECT_EQ(deleted, QStringList{"U1001"}) << "data the customer did not keep is deleted";
    EXPECT_FALSE(QFileInfo::exists(userIni())) << "nothing else of the close runs";
    // The post timer is stopped after the idle exit.
    EXPECT_FALSE(window->Timers->PostTimer->isActive());
    // The window closes without asking.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(confirmations, 0);
}

TEST_F(MainWindowTest, NeverMeansNever)
{
    // 0 means no idle exit, shown as IdleExitStep -1.
    Settings->ExitSysIdleTime = 0;
    Settings->LastRequestTick = 0;
    showWindow();
    EXPECT_EQ(window->Timers->IdleExitStep, -1);
    // A time far ahead of the last request; three more post ticks must pass without termination.
    fakeNow = 0x7FFFFFFFu;
    const int ticks = window->Timers->Counts.postTicks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.postTicks >= ticks + 3; }, kWaitMs));
    EXPECT_EQ(terminations, 0);
}

TEST_F(MainWindowTest, ExitConfirmationAndWhatIsSaved)
{
    IntList custom;
    // Stored with 0, so 14/01 starts hidden; after SelectPair both pairs are saved with 1.
    custom.append(QStringLiteral("14/01"), 0);
    custom.append(QStringLiteral("12/14"), 1);
    Settings->CurrCustom = custom;
    showWindow();
    // A refused confirmation keeps the window open and neither saves nor deletes anything.
    confirmAnswer = false;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(userIni()));
    EXPECT_TRUE(deleted.isEmpty());

    window->SelectPair(1, 14); // reveals the hidden 14/01
    confirmAnswer = true;
    EXPECT_TRUE(window->close());
    // Two confirmations: the refused close and this one.
    EXPECT_EQ(confirmations, 2);
    ASSERT_TRUE(QFileInfo::exists(userIni()));
    QStringList lines;
    TSettings::ReadIniSection(QStringLiteral("CurrCustom"), userIni(), lines);
    EXPECT_EQ(lines, (QStringList{"14/01=1", "12/14=1"}));
    EXPECT_EQ(deleted, QStringList{"U1001"});
}

TEST_F(MainWindowTest, AnIniThatCannotBeWrittenIsReported)
{
    showWindow();
    // With a folder in the way the write fails, yet the close still succeeds and one message
    // reports it.
    ASSERT_TRUE(QDir().mkpath(userIni())); // a folder where the file should go
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.filter(QStringLiteral("个人设置文件无法写入")).size(), 1) << boxes.join('|').toStdString();
}

TEST_F(MainWindowTest, OptionsDialog)
{
    showWindow();
    // With SaveDealPwd off, confirming the dialog clears both the user's and the session's trade
    // password.
    CurrentUser->TransPassword = QStringLiteral("secret");
    Settings->SaveDealPwd = false;
    Settings->ExitSysIdleTime = 1800;
    TNBSettingFm::Hooks hooks;
    hooks.setIdleExitStep = [this](int step) { window->SetIdleExitStep(step); };
    hooks.setSessionTransPassword = [this](const QString &p) { window->SetSessionTransPassword(p); };
    TNBSettingFm dlg(hooks, window);
    // 1800 seconds is shown as the 30-minute entry.
    EXPECT_EQ(dlg.cbExitOnIdle->currentText(), QStringLiteral("30分钟后"));
    EXPECT_EQ(window->Timers->IdleExitStep, 0) << "the limit stays as it was until the dialog is confirmed";
    EXPECT_FALSE(dlg.edPwd->isVisible());
    // Index 0 means never: after OK the step is -1, ExitSysIdleTime is 0 and the post timer still
    // runs.
    dlg.cbExitOnIdle->setCurrentIndex(0);
    dlg.ckbSaveData->setChecked(true);
    dlg.BtnOk->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(window->Timers->IdleExitStep, -1);
    EXPECT_EQ(Settings->ExitSysIdleTime, 0);
    EXPECT_TRUE(window->Timers->PostTimer->isActive());
    EXPECT_TRUE(CurrentUser->TransPassword.isEmpty());
    EXPECT_TRUE(window->SessionTransPassword().isEmpty());
    EXPECT_TRUE(Settings->SaveProfitData);
    // SaveProfitData is written to the user ini as "1" at once.
    EXPECT_EQ(TSettings::ReadIniString(QStringLiteral("Setting"), QStringLiteral("SaveProfitData"), userIni()),
              QStringLiteral("1"));
}

TEST_F(MainWindowTest, UpdateSubAccountsAndThePieChart)
{
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    bank.calls.clear();
    page->BtnUpdate->click();
    // The update comes first, then the fetch of the sub-accounts.
    EXPECT_EQ(bank.calls, (QStringList{"UpdateSubAccounts", "LoadSubAccounts"}));
    EXPECT_TRUE(boxes.filter(QStringLiteral("更新子账户信息完成！")).size() == 1);
    bank.failNext = true;
    page->BtnUpdate->click();
    EXPECT_TRUE(boxes.contains(QStringLiteral("交易失败！: ") + bank.failText));

    // Calls the conversion hook directly: the GBP line with 5 and 10 gives one slice, and the JPY
    // line with zeros gives none.
    page->Frame->hooks.converted(QStringLiteral("美元"), {{QStringLiteral("12"), 5, 10}, {QStringLiteral("27"), 0, 0}});
    EXPECT_EQ(page->SliceLabels(), QStringList{"美元(英镑折算)"});
    // The next account notice empties the chart.
    window->Router->SendToMain(MsgAccountChanged, 1);
    // Processing events delivers the account notice, which empties the chart.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->SliceCount(), 0);
}

// "更新子账户信息" says it is done only when the update (310700) and the
// fetch of the sub-accounts after it both worked; a failure of either is
// told once, with the caption 交易失败！, and the frame keeps its rows.
TEST_F(MainWindowTest, UpdateSubAccountsIsDoneOnlyWhenBothStepsWork)
{
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    const struct {
        const char *what;
        bool failUpdate, failRefresh;
        QStringList calls;
        bool done;
    } cases[] = {
        {"both work", false, false, {"UpdateSubAccounts", "LoadSubAccounts"}, true},
        {"the update fails", true, false, {"UpdateSubAccounts"}, false},
        {"the refresh fails", false, true, {"UpdateSubAccounts", "LoadSubAccounts"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bank.calls.clear();
        boxes.clear();
        bank.failNext = c.failUpdate;
        // Runs inside LoadSubAccounts before its failure check, so only the fetch after a
        // successful update fails.
        bank.duringFetch = [&] {
            if (c.failRefresh)
                bank.failNext = true;
        };
        page->BtnUpdate->click();
        // Cleared so no later fetch, such as one from a timer, runs this case's hook.
        bank.duringFetch = {};
        EXPECT_EQ(bank.calls, c.calls);
        EXPECT_EQ(boxes.filter(QStringLiteral("更新子账户信息完成！")).size(), c.done ? 1 : 0)
            << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.filter(QStringLiteral("交易失败！: ") + bank.failText).size(), c.done ? 0 : 1)
            << boxes.join(QLatin1Char('\n')).toStdString();
        // Events are processed first, so any queued refresh of the frame has run before rows are
        // counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(rows(), 3);
        // The button is enabled again after every case, failed or not.
        EXPECT_TRUE(page->BtnUpdate->isEnabled());
    }
}

TEST_F(MainWindowTest, StatementWindow)
{
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    // 5000 lines, all of which one Query must put into the model.
    bank.statementLines = 5000;
    TAcctDetailfm dlg(*CurrentAccount->SubAccounts.Item(1), window);
    // Item(1) is the USD sub-account, whose SaveType is the FakeSub default.
    EXPECT_EQ(dlg.LabSubAcct->text(), QStringLiteral("子账户：美元 ") + DemandSaveType());
    EXPECT_FALSE(dlg.BtnPrint->isEnabled()) << "the print window does not exist yet";
    dlg.Query();
    EXPECT_EQ(dlg.Model->rowCount(), 5000);
    EXPECT_TRUE(dlg.isEnabled());
    bank.failNext = true;
    dlg.Query();
    // A failed query empties the grid and reports under the query caption, leaving the dialog
    // enabled.
    EXPECT_EQ(dlg.Model->rowCount(), 0);
    EXPECT_TRUE(boxes.contains(QStringLiteral("查询失败！: ") + bank.failText));
    EXPECT_TRUE(dlg.isEnabled());
}

// "导出" of the statement window: the shown columns in the order shown,
// their display texts, UTF-8 with a byte-order mark; the same bytes from
// the button; a file that cannot be written is told.
TEST_F(MainWindowTest, StatementWindowExportsTheShownGrid)
{
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, kWaitMs));
    bank.statementLines = 3;
    TAcctDetailfm dlg(*CurrentAccount->SubAccounts.Item(1), window);
    dlg.Query();
    ASSERT_EQ(dlg.Model->rowCount(), 3);
    // One column is hidden and ColMark is moved to the front, so the export must follow the view's
    // visible order rather than the model's.
    dlg.Grid->setColumnHidden(StatementModel::ColCunqi, true);
    dlg.Grid->horizontalHeader()->moveSection(StatementModel::ColMark, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.csv"));
    ASSERT_TRUE(dlg.ExportTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-8 byte-order mark.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header and three lines, separated by CRLF.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("摘要,币种代码,发生日期,余额,收入,支出"));
    const QModelIndex second = dlg.Model->index(1, StatementModel::Coldate);
    EXPECT_EQ(lines[2], QStringLiteral("外汇买卖,14,") + second.data().toString()
                            + QStringLiteral(",\"10,001.00\",0.00,2.00"));

    const QString viaButton = dir.filePath(QStringLiteral("button.csv"));
    // A fixed path takes the place of the file dialog, so the button writes without asking.
    dlg.askExportPath = [&](QWidget *) { return viaButton; };
    dlg.BtnExport->click();
    QFile copy(viaButton);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    boxes.clear();
    // A path inside a missing folder fails and is reported once.
    EXPECT_FALSE(dlg.ExportTo(dir.filePath(QStringLiteral("no/such/dir/x.csv"))));
    EXPECT_EQ(boxes.filter(QStringLiteral("导出失败：")).size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, OtherAccounts)
{
    // A second account; row 0 is the card from TestWorld.
    auto *other = CurrentUser->Accounts.Emplace(Settings, CurrentUser.get());
    other->AccountNo = QStringLiteral("0200001234567890");
    other->AccountType = QStringLiteral("03");
    TOtherAcctlistFm dlg;
    ASSERT_EQ(dlg.Model->rowCount(), 2);
    dlg.Grid->selectRow(1);
    dlg.BtnQuery->click();
    // The values come from the fake LoadBalance.
    EXPECT_EQ(dlg.Model->index(1, OtherAccountModel::ColBalance).data().toString(), QStringLiteral("100.00"));
    EXPECT_EQ(dlg.Model->index(1, OtherAccountModel::ColUseBalance).data().toString(), QStringLiteral("0.00"));
    bank.failNext = true;
    dlg.BtnQuery->click();
    EXPECT_TRUE(boxes.contains(QStringLiteral("获取账户余额失败: ") + bank.failText));
    // After the failure the button is usable again.
    EXPECT_TRUE(dlg.BtnQuery->isEnabled());
}

TEST_F(MainWindowTest, CommandsReachTheirWindowsAndServices)
{
    useBranch();
    QStringList calls;
    auto &ext = TMainfm::Ext();
    ext.openCalculatorPage = [&calls](QWidget *, const QString &p) { calls << QStringLiteral("calculator ") + p; };
    ext.showWorldClock = [&calls](QWidget *) { calls << QStringLiteral("world clock"); };
    ext.showNumericCalculator = [&calls](QWidget *) { calls << QStringLiteral("numeric calculator"); };
    ext.checkForUpdate = [&calls](QWidget *) { calls << QStringLiteral("update"); };
    // Page activations go into the same list as the hooks, as "class type".
    addPage(TMainfm::PageId::Market, QStringLiteral("Tmarketfm"), &calls);
    addPage(TMainfm::PageId::News, QStringLiteral("TjhInfoFm"), &calls);
    addPage(TMainfm::PageId::Profit, QStringLiteral("TProfitFm"), &calls);
    addPage(TMainfm::PageId::Calendar, QStringLiteral("TCalendarFm"), &calls);
    showWindow();
    MainCommands *c = window->Commands;
    const struct {
        QKeySequence key;
        QAction *item; // when the command has no shortcut
        QString call;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_R), nullptr, "calculator FinanceCalculator\\html\\InfoForeignSaveRate.htm"},
        {QKeySequence(Qt::CTRL | Qt::Key_S), nullptr, "calculator FinanceCalculator\\html\\CalcForeSaving.htm"},
        {QKeySequence(Qt::CTRL | Qt::Key_E), nullptr, "calculator FinanceCalculator\\html\\CalcExRate.htm"},
        {QKeySequence(Qt::CTRL | Qt::Key_L), nullptr, "calculator FinanceCalculator\\html\\CalcLoan.htm"},
        {QKeySequence(Qt::CTRL | Qt::Key_K), nullptr, "world clock"},
        {QKeySequence(Qt::CTRL | Qt::Key_C), nullptr, "numeric calculator"},
        {QKeySequence(Qt::Key_F8), nullptr, "Tmarketfm 0"}, // the chart in the market window
        {QKeySequence(Qt::Key_F10), nullptr, "Tmarketfm 2"},
        {QKeySequence(Qt::CTRL | Qt::Key_I), nullptr, "Tmarketfm 3"},
        {QKeySequence(Qt::Key_F11), nullptr, "TjhInfoFm 0"},
        {{}, c->mnuProfit, "TProfitFm 0"},
        {{}, c->mnuHold, "TProfitFm 1"},
        {{}, c->mnuCalendar, "TCalendarFm 0"},
        {{}, c->mnuUpgrade, "update"},
    };
    // Each command must make exactly one call; items are triggered, and the rest go to the window
    // as key sequences.
    for (const auto &k : cases) {
        calls.clear();
        if (k.item)
            k.item->trigger();
        else
            QTest::keySequence(window, k.key);
        EXPECT_EQ(calls, QStringList{k.call}) << k.call.toStdString();
    }
    // Tool bar buttons go the same way.
    calls.clear();
    c->tbBankMarket->click();
    c->tbInfo->click();
    // The bank-market button activates the market page with type 1, and the info button activates
    // the news page with 0.
    EXPECT_EQ(calls, (QStringList{"Tmarketfm 1", "TjhInfoFm 0"}));

    // Run from a CD, the profit, calendar and update commands only warn.
    setRunFromCDOverride(1);
    // 1 makes the program count as run from a CD, so all four commands only warn.
    calls.clear();
    for (QAction *a : {c->mnuProfit, c->mnuHold, c->mnuCalendar, c->mnuUpgrade})
        a->trigger();
    EXPECT_TRUE(calls.isEmpty()) << calls.join('|').toStdString();
    EXPECT_EQ(boxes.filter(QStringLiteral("您现在是从光盘运行本软件，使用该功能需从硬盘运行！")).size(), 4);
}

TEST_F(MainWindowTest, TradeTabsCollapseAndANewAccountStartsOnTheInstantTrade)
{
    auto branch = useBranch();
    showWindow();
    TradeArea *trade = window->Trade;
    QToolButton *toggle = window->Quotes->btnToggleTrans;
    toggle->click();
    // Collapsing hides the trade tabs and changes the tooltip.
    EXPECT_TRUE(trade->TransCollapsed);
    EXPECT_FALSE(trade->pgcDoTrans->isVisible());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("显示交易区"));
    QTest::keyClick(window, Qt::Key_F3); // a trade command expands them
    EXPECT_FALSE(trade->TransCollapsed);
    EXPECT_TRUE(trade->pgcDoTrans->isVisible());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("隐藏交易区"));
    toggle->click();
    // Applying an account expands the collapsed tabs again, with the up arrow.
    window->ApplyAccount();
    EXPECT_TRUE(trade->pgcDoTrans->isVisible());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("隐藏交易区"));
    EXPECT_EQ(toggle->arrowType(), Qt::UpArrow);

    // An appended order, then the cancel tab; the next account's branch
    // offers no appended orders.
    QTest::keyClick(window, Qt::Key_F4);
    // F4 chooses index 2 while the branch allows appended orders.
    EXPECT_EQ(trade->Notebook1->currentIndex(), 2);
    QTest::keyClick(window, Qt::Key_F5);
    // With appending off, the next account starts on TabSheet3, index 0 and type 0, and warns of
    // nothing.
    branch->AllowAppend = false;
    window->ApplyAccount();
    EXPECT_TRUE(boxes.filter(QStringLiteral("本分行无追加挂单操作！")).isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(trade->pgcDoTrans->currentWidget(), trade->TabSheet3);
    EXPECT_EQ(trade->Notebook1->currentIndex(), 0);
    EXPECT_EQ(trade->TransType(), 0);
}

TEST_F(MainWindowTest, CustomQuoteList)
{
    useBranch();
    int chosen = 0;
    QStringList trades;
    auto &ext = TMainfm::Ext();
    // The choice adds a GBP/USD quote, so the rebuilt list has two rows.
    ext.chooseCustomQuotes = [this, &chosen](QWidget *) {
        ++chosen;
        quote("12", "14", 1.95, 1.96);
        return true;
    };
    ext.openTradePage = [&trades](const QString &a, const QString &b, int type) {
        trades << QStringLiteral("%1/%2 %3").arg(a, b).arg(type);
    };
    QStringList charts;
    ext.showPairChart = [&charts](const QString &pair) { charts << pair; };
    DummyPage *market = addPage(TMainfm::PageId::Market, QStringLiteral("Tmarketfm"));
    showWindow();
    quote("14", "01", 7.00, 7.10);
    // One row, the USD/CNY quote.
    window->RefreshCustomQuotes();
    QTableView *grid = window->Quotes->tlCustomBankMarket;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    window->Quotes->BtnCustom->click();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(grid->model()->rowCount(), 2) << "the list is rebuilt after the choice";

    QCoreApplication::processEvents();
    // The centre of the first row's first cell, used for the clicks and the menu.
    const QPoint row = grid->visualRect(grid->model()->index(0, 0)).center();
    market->activations.clear();
    // A double-click shows the chart in the market window.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(window->CurrentPage, market);
    EXPECT_EQ(market->activations, QList<int>{0});
    EXPECT_EQ(charts, QStringList{"14/01"}) << "the chart of the row's pair";

    // A right-click on a row opens the pair menu for it; 实时交易 opens the
    // instant trade for the pair.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row, grid->viewport()->mapToGlobal(row));
    // Sent as an event, so the menu opens without a real right-click.
    QApplication::sendEvent(grid->viewport(), &menuEvent);
    MainCommands *c = window->Commands;
    EXPECT_TRUE(c->PopupMenu->isVisible());
    // For the 14/01 row, Strcurr shows 01 with 14 in its tooltip.
    EXPECT_EQ(c->Strcurr->text(), QStringLiteral("01"));
    EXPECT_EQ(c->Strcurr->toolTip(), QStringLiteral("14"));
    c->N1->trigger();
    c->PopupMenu->close();
    EXPECT_EQ(trades, QStringList{"01/14 0"}) << "the second code is bought, the first sold";
}

TEST_F(MainWindowTest, IndicesStripAndClock)
{
    useBranch();
    // Static, so the pointer kept by the index list stays valid after this test ends.
    static TIndexInfo dow{QStringLiteral("DJI"), QStringLiteral("道琼斯"), 2};
    auto *index = IndexMarketList->Emplace();
    index->IndexInfo = &dow;
    index->SellPrice0 = 12000.5;
    index->UpValue = 1;
    DummyPage *market = addPage(TMainfm::PageId::Market, QStringLiteral("Tmarketfm"));
    showWindow();
    IndicesStrip *strip = window->Strip;
    QTimer *pace = window->Timers->ZhiShuTimer;
    EXPECT_TRUE(strip->StripPlaying);
    EXPECT_TRUE(pace->isActive());
    ASSERT_FALSE(strip->StripPicture.isNull());
    const int offset = strip->StripOffset;
    // Each step moves the picture 10 pixels left.
    strip->StripTick();
    EXPECT_EQ(strip->StripOffset, offset - 10);

    strip->btnPlay->click();
    EXPECT_FALSE(pace->isActive());
    EXPECT_EQ(strip->btnPlay->toolTip(), QStringLiteral("播放"));
    strip->btnPlay->click();
    EXPECT_TRUE(pace->isActive());
    EXPECT_EQ(strip->btnPlay->toolTip(), QStringLiteral("停止"));

    // A picture that has left the strip starts again at the right edge;
    // without visible indices the strip stops.
    strip->StripOffset = 5 - strip->StripPicture.width();
    // Starting at 5 - width, one step puts the right edge at -5, outside the strip, so the offset
    // restarts at PnlZS's width.
    strip->StripTick();
    EXPECT_EQ(strip->StripOffset, strip->PnlZS->width());
    // With the only index hidden, the picture is rebuilt empty and the pace timer stops.
    index->Visible = false;
    strip->StripOffset = 5 - strip->StripPicture.width();
    strip->StripTick();
    EXPECT_TRUE(strip->StripPicture.isNull());
    EXPECT_FALSE(pace->isActive());

    window->Commands->mnuToggleIndices->trigger();
    // Toggling collapses the custom indices panel to 0 and restores it to 29 pixels.
    EXPECT_EQ(strip->pnlCustomIndices->height(), 0);
    window->Commands->mnuToggleIndices->trigger();
    EXPECT_EQ(strip->pnlCustomIndices->height(), 29);
    market->activations.clear();
    strip->BtnViewZS->click();
    EXPECT_EQ(market->activations, QList<int>{3});

    // The clock's ticks reach the caption.
    window->Timers->TimerClock->setInterval(10);
    // With the clock at 10 ms, the caption updates well within the wait.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->windowTitle().startsWith(kProductTitle + QStringLiteral(" [北京时间：")); }, kWaitMs))
        << window->windowTitle().toStdString();
}

TEST_F(MainWindowTest, ReminderPanelAndBulletin)
{
    QStringList shown, pages;
    auto &ext = TMainfm::Ext();
    ext.showBulletin = [&shown](QWidget *, const TMainfm::TBulletin &b) { shown << b.Id; };
    ext.openCalculatorPage = [&pages](QWidget *, const QString &p) { pages << p; };
    // A hint page named after the account page's class, linking to a calculator page.
    ASSERT_TRUE(QDir(programDir()).mkpath(QStringLiteral("hinthtml")));
    QFile hint(programDir() + QStringLiteral("hinthtml/TAccountFm.htm"));
    ASSERT_TRUE(hint.open(QIODevice::WriteOnly));
    hint.write("<html><body><a href=\"CalcExRate.htm\">exchange</a></body></html>");
    hint.close();
    window->SetBulletin({QStringLiteral("B7"), QStringLiteral("汇率调整"), QStringLiteral("...")});
    showWindow();
    ReminderPanel *reminder = window->Reminder;
    EXPECT_TRUE(reminder->LabShowBulletin->text().contains(QStringLiteral("银行公告:汇率调整")));
    // The label and the tool button show the same bulletin, hence B7 twice.
    QTest::mouseClick(reminder->LabShowBulletin, Qt::LeftButton);
    window->Commands->TbBulletin->click();
    EXPECT_EQ(shown, (QStringList{"B7", "B7"}));

    // The account page's hint page; its calculator link opens the page in
    // its own window.
    ASSERT_NE(reminder->HintBrowser, nullptr);
    // The hint browser shows the page named after the current page's class.
    EXPECT_TRUE(reminder->HintBrowser->source().toLocalFile().endsWith(QStringLiteral("hinthtml/TAccountFm.htm")));
    emit reminder->HintBrowser->anchorClicked(QUrl(QStringLiteral("CalcExRate.htm")));
    // The relative link is turned into the same FinanceCalculator path that Ctrl+E opens.
    EXPECT_EQ(pages, QStringList{"FinanceCalculator\\html\\CalcExRate.htm"});

    // Unchecking hides the panel and stores 0 under PnlRemind; checking stores 1.
    reminder->miDesc->setChecked(false);
    EXPECT_FALSE(reminder->PnlRemind->isVisible());
    EXPECT_EQ(Settings->PanelVisible.valueOf(QStringLiteral("PnlRemind")), std::optional<int>(0));
    reminder->miDesc->setChecked(true);
    EXPECT_TRUE(reminder->PnlRemind->isVisible());
    EXPECT_EQ(Settings->PanelVisible.valueOf(QStringLiteral("PnlRemind")), std::optional<int>(1));

    // "提醒:操作完毕请及时退出！" closes the window, asking first.
    confirmAnswer = false;
    // The refused confirmation leaves the window open after one question.
    reminder->BtnWarningExit->click();
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(window->isVisible());
}

TEST(ExitCheck, ButtonsAndTexts)
{
    TcheckcloseFm dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("退出确认"));
    EXPECT_TRUE(dlg.LabText->text().endsWith(QStringLiteral("决定是否保留您的个人信息以便下次使用。")));
    // Queued actions run inside exec: the click on BtnExit accepts and Escape rejects.
    QTimer::singleShot(0, dlg.BtnExit, &QPushButton::click);
    EXPECT_EQ(dlg.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(dlg.exec(), int(QDialog::Rejected));
}

} // namespace

int main(int argc, char **argv)
{
    // Listing the tests runs without the test environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes its own options out of argv before gtest parses it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
