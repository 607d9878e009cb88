// The instant-trade pages in the main window against the sandbox bank, with
// the real confirmation, success dialog and busy window: buying and selling
// on demand and fixed-term deposits with the balances checked at the bank
// and locally, a deal whose answer is dropped, double clicks and a held
// Enter, a timer reload while the success dialog is open, refusals and the
// page's checks; and the number fields under wheel and arrow keys.

#include "BankTestSupport.h"

#include "SandboxProcess.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/core/TGetData.h"
#include "bank/core/TWebDownloader.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "model/ForexErrors.h"
#include "model/IntList.h"
#include "model/ModelOps.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/MainTimings.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/OverviewLayout.h"
#include "shell/core/SubAccountModel.h"
#include "shell/core/TGetDataSessionBank.h"
#include "shell/windows/MainCommands.h"
#include "shell/windows/MainTimers.h"
#include "shell/windows/ReminderPanel.h"
#include "shell/windows/TAccountFm.h"
#include "shell/windows/TFrameAcct.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TradeArea.h"
#include "trading/core/PageDefinition.h"
#include "trading/core/QuoteCountdown.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeJournal.h"
#include "trading/core/TradeSession.h"
#include "trading/windows/TCollFm.h"
#include "trading/windows/TDealSuccessFm.h"
#include "trading/windows/TDevolveFm.h"
#include "trading/windows/TFrmTransDetail.h"
#include "trading/windows/TFrmJSTrans.h"
#include "trading/windows/TJsTransPopupFm.h"
#include "trading/windows/TNumericEdit.h"
#include "trading/windows/TOrderPages.h"
#include "trading/windows/TradeDialogs.h"
#include "trading/windows/TProgressFM.h"
#include "trading/windows/TTransConfirmDlg.h"
#include "shell/core/DisplayedQuotes.h"
#include "trading/windows/TradeWindows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

namespace {

constexpr int kWaitMs = 8000;
constexpr const char *kBeijingCard = "6222020200012345678";
constexpr const char *kShanghaiCard = "6222021234567000016";


// Answers the dialogs of a trade as they come up: the confirmation once its
// quote is there, the success dialog (its lines are kept).
class DialogDriver : public QObject
{
public:
    std::function<void(TInstantConfirmDlg *)> onQuoted = [](TInstantConfirmDlg *d) { d->BtnOk->click(); };
    std::function<void(TDealSuccessFm *)> onSuccess = [](TDealSuccessFm *d) { d->BtnClose->click(); };
    int confirmations = 0;
    int successes = 0;
    QStringList successLines;

    DialogDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::scan);
        m_timer.start(5);
    }

private:
    void scan()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->property("driven").toBool())
                continue;
            if (auto *c = qobject_cast<TInstantConfirmDlg *>(w)) {
                if (c->Countdown().state() != QuoteCountdown::State::Quoted)
                    continue;
                c->setProperty("driven", true);
                ++confirmations;
                onQuoted(c);
            } else if (auto *s = qobject_cast<TDealSuccessFm *>(w)) {
                s->setProperty("driven", true);
                ++successes;
                successLines = QStringList{s->lbTitle->text(), s->lbTransNo->text()};
                if (s->lbOutAmount->isVisibleTo(s))
                    successLines << s->lbOutAmount->text() << s->lbInAmount->text() << s->lbRate->text();
                onSuccess(s);
            }
        }
    }
    QTimer m_timer;
};

// One sub-account as the bank and the client hold it.
struct Holding {
    QString accSign;
    QString currency;
    double bank = 0;
    double local = -1; // -1: the client has no such sub-account
};

class TradeWindowsTest : public SandboxBankTest
{
public:
    void SetUp() override
    {
        SandboxBankTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The shipped page definitions.
        QFile::remove(programDir() + QStringLiteral("jiaoyi.xml"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_SOURCE_DIR "/data/jiaoyi.xml"),
                                programDir() + QStringLiteral("jiaoyi.xml")));
        ResetPageDefinitionReports();
        QuoteCountdown::TickMs = 20;
        QuoteCountdown::DemandQuoteDelayMs = 0;
        QuoteCountdown::FixedQuoteDelayMs = 0;
        m_boxObserver = Msg::addObserver([this](const Msg::Request &r) { boxes << r.caption + QStringLiteral(": ") + r.text; });
        TGetDataSessionBank::InstallForClient();
        TMainfm::Ext().confirmExit = [](QWidget *) { return true; };
        TMainfm::Ext().terminate = [] {};
        journal = TradeJournal(programDir() + QStringLiteral("zhangwei.journal"));
        TradeSession::UseJournal(&journal);
    }

    void TearDown() override
    {
        delete window;
        window = nullptr;
        TProgressFM::CloseBusy();
        BusyIndicator::Install(nullptr);
        TMainfm::Ext() = {};
        SessionBank::Install(nullptr);
        TradeSession::UseJournal(nullptr);
        TInstantConfirmDlg::ClockOverride = {};
        QuoteCountdown::TickMs = 1000;
        QuoteCountdown::DemandQuoteDelayMs = 2000;
        QuoteCountdown::FixedQuoteDelayMs = 1000;
        Msg::removeObserver(m_boxObserver);
        CurrentAccount = nullptr;
        SandboxBankTest::TearDown();
    }

    // Logs in, chooses the card, opens the main window with the trade pages.
    void open(const char *cardNo = kBeijingCard, bool definitionUsable = true)
    {
        SandboxBankTest::login(QStringLiteral("zhangwei"), QStringLiteral("123456"));
        for (const auto &a : CurrentUser->Accounts)
            if (a->AccountNo == QLatin1String(cardNo))
                CurrentAccount = a.get();
        ASSERT_NE(CurrentAccount, nullptr);
        BranchDirectory::ChooseForBranch(CurrentAccount->BranchId);
        for (TBargainingBase *r : std::initializer_list<TBargainingBase *>{Bargaining, Delegate, DelegateOpponent,
                                                                          DelegateCancel, BargainingHistory,
                                                                          BargainingToday})
            r->Owner = CurrentAccount;
        TGetData::LoadSubAccounts(*CurrentAccount);
        OnlyDemandDeposits = IsOnlyDemand(*CurrentAccount);

        window = new TMainfm;
        accountPage = new TAccountFm(window);
        window->AttachAccountPage(accountPage);
        pages = TradeWindows::Install(window);
        ASSERT_EQ(pages.demand->Built() && pages.fixedTerm->Built(), definitionUsable);
        const qint64 since = lastSeq();
        window->show();
        // The first show fetches the sub-accounts and the account page shows them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return txcodes(since).size() >= 1 && accountPage->Frame->Model->rowCount() > 0; },
                                    kWaitMs));
        QTest::qWait(20);
    }

    QStringList txcodes(qint64 since)
    {
        QStringList out;
        for (const auto &e : bank->requestLog(since))
            if (!e.txcode.isEmpty())
                out << e.txcode;
        return out;
    }
    int count(qint64 since, const char *txcode) { return int(txcodes(since).count(QLatin1String(txcode))); }
    QByteArray queryOf(qint64 since, const char *txcode)
    {
        for (const auto &e : bank->requestLog(since))
            if (e.txcode == QLatin1String(txcode))
                return e.query;
        return {};
    }
    qint64 lastSeq()
    {
        const auto log = bank->requestLog();
        return log.isEmpty() ? 0 : log.last().seq;
    }

    // The bank's and the client's balance of a sub-account of the card.
    Holding holding(const QString &accSign)
    {
        Holding h;
        h.accSign = accSign;
        const QJsonArray accounts = bank->customerState(QStringLiteral("zhangwei")).value(QStringLiteral("accounts")).toArray();
        for (const QJsonValue &a : accounts) {
            if (a[QStringLiteral("accountNo")].toString() != CurrentAccount->AccountNo)
                continue;
            for (const QJsonValue &s : a[QStringLiteral("subAccounts")].toArray())
                if (s[QStringLiteral("accSign")].toString() == accSign) {
                    h.bank = s[QStringLiteral("balance")].toString().toDouble();
                    h.currency = s[QStringLiteral("currency")].toString();
                }
        }
        for (const auto &s : CurrentAccount->SubAccounts)
            if (s->AccSign == accSign)
                h.local = s->Balance;
        return h;
    }
    // The newest sub-account the bank holds for a currency (a new deposit).
    QString newestSign(const QString &currency)
    {
        QString sign;
        const QJsonArray accounts = bank->customerState(QStringLiteral("zhangwei")).value(QStringLiteral("accounts")).toArray();
        for (const QJsonValue &a : accounts)
            if (a[QStringLiteral("accountNo")].toString() == CurrentAccount->AccountNo)
                for (const QJsonValue &s : a[QStringLiteral("subAccounts")].toArray())
                    if (s[QStringLiteral("currency")].toString() == currency)
                        sign = s[QStringLiteral("accSign")].toString();
        return sign;
    }
    // The contract the bank made last.
    QJsonObject lastContract()
    {
        const QJsonArray contracts = bank->customerState(QStringLiteral("zhangwei")).value(QStringLiteral("contracts")).toArray();
        return contracts.isEmpty() ? QJsonObject() : contracts.last().toObject();
    }

    static void choose(QComboBox *box, int code)
    {
        const int i = box->findData(code);
        ASSERT_GE(i, 0) << code;
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    static void choose(TMHDropDownList *box, int code)
    {
        ASSERT_NE(box->Model().EntryByKey(code), nullptr) << code;
        box->SetKey(code);
        emit box->closeUp();
    }

    // The demand page: sold, bought, the amount as sold or bought, remittance.
    void fillDemand(int sold, int bought, bool amountSold, double amount, const QString &password = QStringLiteral("888888"))
    {
        TFrmJSTrans *p = pages.demand;
        choose(p->CbOutCurr, sold);
        choose(p->CbInCurr, bought);
        p->RadBill->click();
        (amountSold ? p->RadOut : p->RadIn)->click();
        p->edAmount->setText(QString::number(amount, 'f', 2));
        p->edPwd->setText(password);
    }

    // The fixed-term page: dollars of the one-year deposit 00002 into euros.
    void fillFixed(double amount)
    {
        TFrmJSTransDQ *p = pages.fixedTerm;
        const int entry = p->CbSubAcct->findText(QStringLiteral("00002 美元"));
        ASSERT_GE(entry, 0);
        p->CbSubAcct->setCurrentIndex(entry);
        emit p->CbSubAcct->activated(entry);
        choose(p->CbInCurr, 38);
        p->RadOut->click();
        p->edAmount->SetValue(amount);
        p->edPwd->setText(QStringLiteral("888888"));
    }

    // Runs the flow of one click on "提交" to its end.
    void submit(TJSTransPage *page)
    {
        QTest::mouseClick(page->BtnOk, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return !TradeFlowState::Active(); }, kWaitMs));
    }

    static void postClick(QWidget *w)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(w, new QMouseEvent(t, at, w->mapToGlobal(at), Qt::LeftButton,
                                                           t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                           Qt::NoModifier));
    }

    TMainfm *window = nullptr;
    TAccountFm *accountPage = nullptr;
    TradeWindows::Pages pages;
    TradeJournal journal{QString()};
    QStringList boxes;

private:
    int m_boxObserver = -1;
};

} // namespace

TEST_F(TradeWindowsTest, BuysAndSellsOnDemandDeposits)
{
    open();
    const struct {
        const char *what;
        int sold, bought;
        const char *soldSign, *boughtSign;
        bool amountSold;
        double amount;
    } cases[] = {
        {"sells 10 dollars for yen", 14, 27, "00002", "00004", true, 10},
        {"buys 10 euros with dollars", 14, 38, "00002", "00005", false, 10},
        {"sells 1500 yen for dollars", 27, 14, "00004", "00002", true, 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Holding soldBefore = holding(QLatin1String(c.soldSign));
        const Holding boughtBefore = holding(QLatin1String(c.boughtSign));
        fillDemand(c.sold, c.bought, c.amountSold, c.amount);
        // The page's defined field (MEMO in the shipped definition).
        ASSERT_EQ(pages.demand->Defined.Items.size(), 1);
        qobject_cast<QLineEdit *>(pages.demand->Defined.Items[0].Control)->setText(QStringLiteral("memo1"));
        DialogDriver driver;
        const qint64 since = lastSeq();
        submit(pages.demand);
        EXPECT_EQ(driver.confirmations, 1);
        ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(txcodes(since), (QStringList{"320102", "320100"}));

        const QJsonObject deal = lastContract();
        const double sold = deal[QStringLiteral("sellAmount")].toString().toDouble();
        const double bought = deal[QStringLiteral("buyAmount")].toString().toDouble();
        EXPECT_DOUBLE_EQ(c.amountSold ? sold : bought, c.amount);
        EXPECT_EQ(driver.successLines.value(0), QStringLiteral("实时交易交易成功"));
        EXPECT_EQ(driver.successLines.value(1), QStringLiteral("合同号为：") + deal[QStringLiteral("contractNo")].toString());
        EXPECT_EQ(driver.successLines.value(2), QStringLiteral("卖出金额：") + Formats::formatGrouped(sold, 2));
        EXPECT_EQ(driver.successLines.value(3), QStringLiteral("买入金额：") + Formats::formatGrouped(bought, 2));

        // The bank moved the money once, and the client shows what the bank holds.
        const Holding soldAfter = holding(QLatin1String(c.soldSign));
        const Holding boughtAfter = holding(QLatin1String(c.boughtSign));
        EXPECT_NEAR(soldAfter.bank, soldBefore.bank - sold, 0.005);
        EXPECT_NEAR(boughtAfter.bank, boughtBefore.bank + bought, 0.005);
        EXPECT_NEAR(soldAfter.local, soldAfter.bank, 0.005);
        EXPECT_NEAR(boughtAfter.local, boughtAfter.bank, 0.005);
        ASSERT_NE(BargainingToday->FindDetail(deal[QStringLiteral("contractNo")].toString()), nullptr);

        // The quote and its deal carried the page's own extras; none is left.
        EXPECT_TRUE(queryOf(since, "320102").contains("&MEMO=memo1"));
        EXPECT_TRUE(queryOf(since, "320100").contains("&MEMO=memo1"));
        EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
        EXPECT_DOUBLE_EQ(pages.demand->edAmount->Value(), 0);
        EXPECT_EQ(pages.demand->edPwd->text(), QString()); // the session keeps no trade password
        EXPECT_TRUE(window->isEnabled());
    }
}

// A held Enter key counts once while a trade flow is open: its repeats never
// reach a dialog (they would close a success dialog and accept the next
// confirmation of a chain unread). Other keys and a fresh press pass.
TEST(TradeFlowKeys, AHeldEnterCountsOnceWhileAFlowIsOpen)
{
    struct Receiver : QObject {
        QList<int> keys;
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent *>(e)->key();
            return QObject::event(e);
        }
    };
    // With a flow open, then after it has closed (the filter goes with it).
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "flow open" : "no flow");
        auto flow = open ? TradeFlow::Begin(QStringLiteral("test")) : nullptr;
        Receiver r;
        const auto press = [&r](int key, bool repeat) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
            QCoreApplication::sendEvent(&r, &e);
        };
        press(Qt::Key_Return, false);
        press(Qt::Key_Return, true);
        press(Qt::Key_Enter, true);
        press(Qt::Key_A, true);
        press(Qt::Key_Return, false);
        EXPECT_EQ(r.keys, open ? (QList<int>{Qt::Key_Return, Qt::Key_A, Qt::Key_Return})
                               : (QList<int>{Qt::Key_Return, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A, Qt::Key_Return}));
    }
}

// While the quote feed is stale the confirmation says that the prices on
// screen are old; its own rate is the bank's fresh quote either way.
TEST_F(TradeWindowsTest, TheConfirmationSaysWhenTheQuotesOnScreenAreStale)
{
    open();
    for (const bool stale : {true, false}) {
        SCOPED_TRACE(stale ? "stale" : "current");
        DisplayedQuotes::SetStale(stale, QStringLiteral("行情已中断 10:15:00"));
        fillDemand(14, 27, true, 10);
        DialogDriver driver;
        QString note = QStringLiteral("(none)");
        driver.onQuoted = [&note](TInstantConfirmDlg *d) {
            note = d->lbStaleNote ? d->lbStaleNote->text() : QString();
            d->BtnCancel->click();
        };
        submit(pages.demand);
        EXPECT_EQ(driver.confirmations, 1);
        EXPECT_EQ(note.contains(QStringLiteral("行情已中断 10:15:00")), stale) << note.toStdString();
        EXPECT_EQ(note.isEmpty(), !stale);
    }
    DisplayedQuotes::SetStale(false, {});
}

TEST_F(TradeWindowsTest, BuysOnFixedTermDeposits)
{
    open(kShanghaiCard);
    TFrmJSTransDQ *p = pages.fixedTerm;
    fillFixed(100);
    EXPECT_EQ(p->CbProid->currentText(), QStringLiteral("一年")); // the definition's checked period
    const Holding before = holding(QStringLiteral("00002"));

    DialogDriver driver;
    const qint64 since = lastSeq();
    submit(p);
    ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
    // The quote and the deal, then the sub-accounts fetched again.
    const QStringList sent = txcodes(since);
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"320902", "320903"}));
    EXPECT_EQ(sent.count(QStringLiteral("320903")), 1);
    EXPECT_TRUE(queryOf(since, "320903").contains("PROID=03"));
    EXPECT_TRUE(queryOf(since, "320903").contains("SUB_ACC=00002"));
    EXPECT_FALSE(queryOf(since, "320903").contains("MEMO"));

    const QJsonObject deal = lastContract();
    const double bought = deal[QStringLiteral("buyAmount")].toString().toDouble();
    const Holding after = holding(QStringLiteral("00002"));
    EXPECT_NEAR(after.bank, before.bank - 100, 0.005);
    EXPECT_NEAR(after.local, after.bank, 0.005);
    const Holding deposit = holding(newestSign(QStringLiteral("38")));
    EXPECT_NEAR(deposit.bank, bought, 0.005);
    EXPECT_NEAR(deposit.local, deposit.bank, 0.005); // the client fetched the new deposit
    // The account page shows the fetched sub-accounts, and the page's list
    // follows them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return p->CbSubAcct->findText(deposit.accSign + QStringLiteral(" 欧元")) >= 0; }, kWaitMs));
    EXPECT_DOUBLE_EQ(p->edAmount->Value(), 0);
    EXPECT_FALSE(boxes.join(QLatin1Char('\n')).contains(QStringLiteral("失败")));
}

TEST_F(TradeWindowsTest, FailedRefreshAfterAFixedTermDealIsNoFailedTrade)
{
    open(kShanghaiCard);
    fillFixed(100);
    ASSERT_TRUE(bank->injectFault(QStringLiteral("310800"), SandboxProcess::Fault::Error, QStringLiteral("系统忙")));
    DialogDriver driver;
    const qint64 since = lastSeq();
    submit(pages.fixedTerm);
    EXPECT_EQ(driver.successes, 1);
    EXPECT_EQ(count(since, "320903"), 1);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("刷新账户失败: 交易已经成功"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("系统忙")));
    EXPECT_DOUBLE_EQ(pages.fixedTerm->edAmount->Value(), 0);
}

TEST_F(TradeWindowsTest, DroppedDealIsReportedUnknownFoundByReloadingAndSentOnce)
{
    open();
    const Holding before = holding(QStringLiteral("00002"));
    fillDemand(14, 27, true, 10);
    ASSERT_TRUE(bank->injectFault(QStringLiteral("320100"), SandboxProcess::Fault::Drop));
    DialogDriver driver;
    const qint64 since = lastSeq();
    submit(pages.demand);

    EXPECT_EQ(count(since, "320100"), 1);
    EXPECT_EQ(driver.successes, 0);
    const QString shown = boxes.join(QLatin1Char('\n'));
    EXPECT_FALSE(shown.contains(QStringLiteral("交易失败！"))) << shown.toStdString();
    ASSERT_GE(boxes.size(), 2);
    EXPECT_EQ(boxes[boxes.size() - 2], QStringLiteral("交易结果未知: ") + EOutcomeUnknown::Message());
    const QString contract = lastContract()[QStringLiteral("contractNo")].toString();
    ReconcileResult found;
    found.verdict = ReconcileVerdict::Found;
    found.contractNo = contract;
    EXPECT_EQ(boxes.last(), QStringLiteral("交易结果: ") + found.Message());
    EXPECT_TRUE(journal.Pending().isEmpty());
    // The account was fetched again: the client holds what the bank holds.
    const Holding after = holding(QStringLiteral("00002"));
    EXPECT_NEAR(after.bank, before.bank - 10, 0.005);
    EXPECT_NEAR(after.local, after.bank, 0.005);
    EXPECT_DOUBLE_EQ(pages.demand->edAmount->Value(), 0);
}

TEST_F(TradeWindowsTest, DoubleClicksAndHeldEnterSendOneQuoteAndOneDeal)
{
    open();
    enum class Where { Submit, SubmitDuringDeal, SubmitInsideTheFlow, Confirm, EnterHeld };
    for (Where where :
         {Where::Submit, Where::SubmitDuringDeal, Where::SubmitInsideTheFlow, Where::Confirm, Where::EnterHeld}) {
        SCOPED_TRACE(int(where));
        const Holding before = holding(QStringLiteral("00002"));
        fillDemand(14, 27, true, 10);
        DialogDriver driver;
        if (where == Where::SubmitDuringDeal) {
            // A click on "提交" waits in the queue while the deal is sent.
            driver.onQuoted = [this](TInstantConfirmDlg *d) {
                postClick(pages.demand->BtnOk);
                d->BtnOk->click();
            };
        } else if (where == Where::SubmitInsideTheFlow) {
            // Whatever reaches a page's "提交" while a flow is open (this
            // page, the other page) starts nothing.
            driver.onQuoted = [this](TInstantConfirmDlg *d) {
                pages.demand->Submit();
                pages.fixedTerm->Submit();
                d->BtnOk->click();
            };
        } else if (where == Where::Confirm) {
            driver.onQuoted = [](TInstantConfirmDlg *d) {
                postClick(d->BtnOk);
                postClick(d->BtnOk);
            };
        } else if (where == Where::EnterHeld) {
            driver.onQuoted = [](TInstantConfirmDlg *d) {
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                                 QString(), i > 0));
            };
        }
        const qint64 since = lastSeq();
        if (where == Where::Submit) {
            postClick(pages.demand->BtnOk);
            postClick(pages.demand->BtnOk);
        } else {
            postClick(pages.demand->BtnOk);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.successes == 1 && !TradeFlowState::Active(); }, kWaitMs));
        QTest::qWait(50); // anything still queued runs now
        EXPECT_EQ(count(since, "320102"), 1);
        EXPECT_EQ(count(since, "320100"), 1);
        EXPECT_EQ(driver.successes, 1);
        EXPECT_NEAR(holding(QStringLiteral("00002")).bank, before.bank - 10, 0.005);
        if (where == Where::SubmitInsideTheFlow)
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
        boxes.clear();
    }
}

TEST_F(TradeWindowsTest, TimerReloadWhileTheSuccessDialogIsOpenChangesBalancesOnce)
{
    MainTimingValues fast;
    fast.secondMs = 30; // RefreshAcctItvl 1 → every 30 ms
    MainTimings::Override timings(fast);
    open();
    Settings->RefreshAcctItvl = 1;
    window->Timers->Apply();
    const Holding before = holding(QStringLiteral("00002"));
    fillDemand(14, 27, true, 10);
    DialogDriver driver;
    qint64 dealSeq = 0;
    int fetchesWhileOpen = -1;
    driver.onSuccess = [&](TDealSuccessFm *d) {
        // Open while the account timer ticks several times.
        dealSeq = lastSeq();
        const int ticks = window->Timers->Counts.acctTicks;
        QTest::qWaitFor([&] { return window->Timers->Counts.acctTicks >= ticks + 3; }, kWaitMs);
        fetchesWhileOpen = count(dealSeq, "310600") + count(dealSeq, "310800");
        d->BtnClose->click();
    };
    const int ranBefore = window->Timers->Counts.deferredRun;
    submit(pages.demand);
    ASSERT_EQ(driver.successes, 1);
    EXPECT_EQ(fetchesWhileOpen, 0);
    EXPECT_GE(window->Timers->Counts.deferredForTrade, 1);
    // Once the flow has ended the waiting reload runs and the client holds
    // what the bank holds: the sale counted once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.deferredRun > ranBefore; }, kWaitMs));
    Settings->RefreshAcctItvl = 0;
    window->Timers->Apply();
    QTest::qWait(50);
    const Holding after = holding(QStringLiteral("00002"));
    EXPECT_NEAR(after.bank, before.bank - 10, 0.005);
    EXPECT_NEAR(after.local, before.bank - 10, 0.005);
}

TEST_F(TradeWindowsTest, RefusalsAreShownWithThePagesCaptionAndTheInputsStay)
{
    open();
    using F = SandboxProcess::Fault;
    const struct {
        const char *txcode;
        F fault;
        const char *detail;
        const char *caption;
        const char *text; // what the text holds
        int deals;
    } cases[] = {
        {"320102", F::Error, "汇率已变动", "创建交易失败！", "汇率已变动", 0},
        {"320102", F::Html, "timeout", "创建交易失败！", "", 0},
        {"320100", F::Error, "余额不足", "交易失败！", "余额不足", 1},
        {"320100", F::Html, "interval", "交易失败！", "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.txcode);
        fillDemand(14, 27, true, 10);
        ASSERT_TRUE(bank->injectFault(QLatin1String(c.txcode), c.fault, QString::fromUtf8(c.detail)));
        boxes.clear();
        DialogDriver driver;
        const qint64 since = lastSeq();
        submit(pages.demand);
        EXPECT_EQ(driver.successes, 0);
        EXPECT_EQ(count(since, "320102"), 1);
        EXPECT_EQ(count(since, "320100"), c.deals);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(c.caption) + QStringLiteral(": "))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.text))) << boxes[0].toStdString();
        EXPECT_DOUBLE_EQ(pages.demand->edAmount->Value(), 10); // the page keeps its inputs
        EXPECT_EQ(pages.demand->CbOutCurr->Key(), 14);
    }
}

TEST_F(TradeWindowsTest, ChecksOfThePageSendNothing)
{
    open();
    TFrmJSTrans *p = pages.demand;
    const struct {
        const char *what;
        int sold, bought;
        bool amountSold;
        double amount;
        const char *password;
        const char *message;
        const char *focus; // empty: the focus is not moved
    } cases[] = {
        {"no currency", 0, 27, true, 10, "888888", "请选择币种", ""},
        {"equal currencies", 14, 14, true, 10, "888888", "币种不能相同", "CbInCurr"},
        {"no amount", 14, 27, true, 0, "888888", "金额请输入正数!", "edAmount"},
        {"yen with decimals", 27, 14, true, 1000.5, "888888", "您选择了日元币种，请在交易金额中输入整数！", "edAmount"},
        {"empty password", 14, 27, true, 10, "", "请输入交易密码!", "edPwd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        p->ResetInputs();
        if (c.sold)
            choose(p->CbOutCurr, c.sold);
        choose(p->CbInCurr, c.bought);
        p->RadOut->click();
        p->edAmount->setText(QString::number(c.amount, 'f', 2));
        p->edPwd->setText(QLatin1String(c.password));
        boxes.clear();
        const qint64 since = lastSeq();
        submit(p);
        EXPECT_EQ(boxes, QStringList{Msg::applicationTitle() + QStringLiteral(": ") + QString::fromUtf8(c.message)});
        EXPECT_TRUE(txcodes(since).isEmpty());
        if (*c.focus)
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QLatin1String(c.focus));
    }
}

// The amount field rounds to the decimals of the currency the amount is of
// (none for yen); a fraction typed for yen is never dropped or rounded away
// (the page's check tells the customer), and never runs into the digits.
TEST_F(TradeWindowsTest, AmountFieldTakesTheDecimalsOfItsCurrency)
{
    open();
    TFrmJSTrans *p = pages.demand;
    const struct {
        int sold, bought;
        bool amountSold;
        const char *typed;
        double left; // the value once the field is left
        const char *shown; // SetValue(1234.4)
    } cases[] = {
        {27, 14, true, "1000.5", 1000.5, "1,234"},  // yen sold
        {14, 27, false, "1000.5", 1000.5, "1,234"}, // yen bought
        {14, 27, true, "10.555", 10.55, "1,234.40"},
        {27, 14, false, "10.555", 10.55, "1,234.40"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        p->ResetInputs();
        choose(p->CbOutCurr, c.sold);
        choose(p->CbInCurr, c.bought);
        (c.amountSold ? p->RadOut : p->RadIn)->click();
        p->edAmount->clear();
        QTest::keyClicks(p->edAmount, QLatin1String(c.typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(p->edAmount, &out);
        EXPECT_DOUBLE_EQ(p->edAmount->Value(), c.left);
        p->edAmount->SetValue(1234.4);
        EXPECT_EQ(p->edAmount->text(), QLatin1String(c.shown));
    }
}

TEST_F(TradeWindowsTest, UnansweredRepeatsAskFiveQuotesAndDealNone)
{
    open();
    // The count-down runs a hundred times faster.
    TInstantConfirmDlg::ClockOverride = [steady = QuoteCountdown::SteadyClock()] { return steady() * 100; };
    fillDemand(14, 27, true, 10);
    pages.demand->ckRedo->setChecked(true);
    DialogDriver driver;
    driver.onQuoted = [](TInstantConfirmDlg *) {}; // nobody answers
    const qint64 since = lastSeq();
    submit(pages.demand);
    EXPECT_EQ(driver.confirmations, 5);
    EXPECT_EQ(count(since, "320102"), 5);
    EXPECT_EQ(count(since, "320100"), 0);
    EXPECT_DOUBLE_EQ(pages.demand->edAmount->Value(), 10);
}

TEST_F(TradeWindowsTest, MainWindowHandsThePagesTheirPairPasswordAndCommands)
{
    open();
    // F2 and the pair menu's "实时交易" (the menu buys the pair's second
    // currency and sells its first).
    Settings->UseCert = true; // the trade commands need the certificate session
    window->TradeCommand(0);
    EXPECT_EQ(window->Trade->VisibleTradePage(), static_cast<TTradePage *>(pages.demand));
    window->ShowPairMenu(QStringLiteral("14"), QStringLiteral("27"), QPoint(10, 10));
    window->Commands->N1->trigger();
    window->Commands->PopupMenu->hide();
    Settings->UseCert = false;
    EXPECT_EQ(pages.demand->CbInCurr->Key(), 27);
    EXPECT_EQ(pages.demand->CbOutCurr->Key(), 14);
    double usable = 0; // the dollar remittance sub-account's, some of it held by open orders
    for (const auto &sub : CurrentAccount->SubAccounts)
        if (sub->AccSign == QLatin1String("00002"))
            usable = sub->UseBalance;
    ASSERT_GT(usable, 0);
    EXPECT_EQ(pages.demand->LabelPriceIn->text(), QStringLiteral("参考余额    ") + Formats::formatGrouped(usable, 2));
    EXPECT_EQ(pages.demand->LabelRate->text(), QStringLiteral("参考市价    --")); // no quotes yet

    // The session's trade password reaches every page.
    window->SetSessionTransPassword(QStringLiteral("pw1"));
    EXPECT_EQ(pages.demand->edPwd->text(), QStringLiteral("pw1"));
    EXPECT_EQ(pages.fixedTerm->edPwd->text(), QStringLiteral("pw1"));
    EXPECT_TRUE(pages.demand->edPwd->isEnabled());

    // 钞 on the page selects the dollar cash sub-account in the account view.
    pages.demand->RadCash->setFocus();
    pages.demand->RadCash->click();
    const QModelIndexList rows = accountPage->Frame->tlAcct->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(accountPage->Frame->Model->rowAt(rows[0].row()).accSign, QStringLiteral("00003"));

    // "全" writes the sold balance only while the amount is the one sold.
    pages.demand->RadBill->click();
    pages.demand->RadIn->click();
    pages.demand->edAmount->SetValue(5);
    pages.demand->BtnYE->click();
    EXPECT_DOUBLE_EQ(pages.demand->edAmount->Value(), 5);
    pages.demand->RadOut->click();
    pages.demand->BtnYE->click();
    EXPECT_DOUBLE_EQ(pages.demand->edAmount->Value(), usable);

    // "委托" opens the order page with the pair, the same way round.
    Settings->UseCert = true;
    window->ShowPairMenu(QStringLiteral("27"), QStringLiteral("14"), QPoint(10, 10));
    window->Commands->N2->trigger();
    window->Commands->PopupMenu->hide();
    Settings->UseCert = false;
    ASSERT_EQ(window->Trade->VisibleTradePage(), static_cast<TTradePage *>(pages.order));
    EXPECT_EQ(pages.order->CbInCurr->Key(), 14);
    EXPECT_EQ(pages.order->CbOutCurr->Key(), 27);
}

TEST_F(TradeWindowsTest, StartUpChecksTheTradesWhoseOutcomeWasNeverKnown)
{
    open();
    fillDemand(14, 27, true, 10);
    DialogDriver driver;
    submit(pages.demand);
    ASSERT_EQ(driver.successes, 1);
    const QString dealt = lastContract()[QStringLiteral("contractNo")].toString();
    EXPECT_TRUE(journal.Pending().isEmpty()); // sent, then done

    // What a run that ended between send and answer leaves behind.
    JournalEntry lost = journal.Entries().first();
    lost.contractNo = dealt;
    journal.Sent(lost);
    lost.contractNo = QStringLiteral("999999");
    journal.Sent(lost);
    boxes.clear();
    EXPECT_EQ(TradeWindows::RecoverAtStart(window), 2);
    ASSERT_EQ(boxes.size(), 1);
    ReconcileResult found, absent;
    found.verdict = ReconcileVerdict::Found;
    found.contractNo = dealt;
    absent.verdict = ReconcileVerdict::Absent;
    EXPECT_TRUE(boxes[0].contains(found.Message()));
    EXPECT_TRUE(boxes[0].contains(absent.Message()));
    EXPECT_TRUE(journal.Pending().isEmpty());
    EXPECT_EQ(TradeWindows::RecoverAtStart(window), 0);
}

TEST_F(TradeWindowsTest, UnusableDefinitionFileIsToldOnceAndThePagesStayEmpty)
{
    QFile f(programDir() + QStringLiteral("jiaoyi.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<?xml version=\"1.0\"?><root><gui id=\"1\"><line>");
    f.close();
    open(kBeijingCard, false);
    QTest::qWait(50);
    const QStringList told = boxes.filter(QStringLiteral("jiaoyi.xml"));
    EXPECT_EQ(told.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pages.demand->BtnOk, nullptr);
    // The empty pages take the main window's operations.
    window->SetSessionTransPassword(QStringLiteral("x"));
    window->ApplyAccount();
}

TEST(TradeNumberFields, WheelAndArrowKeysChangeNothing)
{
    TNumericEdit amount(QStringLiteral("0.00"), 0);
    TNumericEdit rate(QStringLiteral("0.0000"), 999);
    amount.SetValue(1000);
    rate.SetValue(150.25);
    for (TNumericEdit *e : {&amount, &rate}) {
        const QString text = e->text();
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(0, 120), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(e, &wheel);
        for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
            QTest::keyClick(e, Qt::Key(key));
        EXPECT_EQ(e->text(), text);
    }
    const struct {
        TNumericEdit *field;
        const char *typed;
        double value;
    } cases[] = {
        {&amount, "1000.555", 1000.55}, // a third decimal does not get in
        {&amount, "12a3", 123},
        {&rate, "1500", 150},          // a fourth integer digit does not get in
        {&rate, "999.5", 999},         // nor a rate above the limit
        {&rate, "7.12345", 7.1234},
    };
    for (const auto &c : cases) {
        c.field->clear();
        QTest::keyClicks(c.field, QLatin1String(c.typed));
        EXPECT_DOUBLE_EQ(c.field->Value(), c.value) << c.typed;
    }
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// Confirms every order dialog (order, appended order, cancel) and closes
// the success dialogs, counting both.
class OrderDialogDriver : public QObject
{
public:
    int confirmations = 0;
    int successes = 0;
    QStringList titles;

    OrderDialogDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->property("driven").toBool())
                    continue;
                if (auto *s = qobject_cast<TDealSuccessFm *>(w)) {
                    s->setProperty("driven", true);
                    ++successes;
                    titles << s->lbTitle->text();
                    s->BtnClose->click();
                } else if (auto *d = qobject_cast<TTradeDlg *>(w); d && !qobject_cast<TInstantConfirmDlg *>(w)) {
                    d->setProperty("driven", true);
                    ++confirmations;
                    d->BtnOk->click();
                }
            }
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

QJsonObject contractOf(const QJsonObject &state, const QString &no)
{
    for (const QJsonValue &c : state.value(QStringLiteral("contracts")).toArray())
        if (c[QStringLiteral("contractNo")].toString() == no)
            return c.toObject();
    return {};
}

} // namespace

class OrderWindowsTest : public TradeWindowsTest
{
public:
    void waitFlow()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !TradeFlowState::Active(); }, kWaitMs));
    }
    QJsonObject contract(const QString &no) { return contractOf(bank->customerState(QStringLiteral("zhangwei")), no); }
    double frozenOf(const QString &accSign)
    {
        const QJsonArray accounts = bank->customerState(QStringLiteral("zhangwei")).value(QStringLiteral("accounts")).toArray();
        for (const QJsonValue &a : accounts)
            if (a[QStringLiteral("accountNo")].toString() == CurrentAccount->AccountNo)
                for (const QJsonValue &s : a[QStringLiteral("subAccounts")].toArray())
                    if (s[QStringLiteral("accSign")].toString() == accSign)
                        return s[QStringLiteral("frozen")].toString().toDouble();
        return -1;
    }
    // The demand order page: 10 dollars sold for yen.
    void fillOrder(double takeProfit, double stopLoss)
    {
        TFrmHangTrans *p = pages.order;
        choose(p->CbOutCurr, 14);
        choose(p->CbInCurr, 27);
        p->RadBill->click();
        p->RadOut->click();
        p->edAmount->SetValue(10);
        p->edHangSum->SetValue(takeProfit);
        p->edLossSum->SetValue(stopLoss);
        p->edPwd->setText(QStringLiteral("888888"));
    }
    void cancel(const QString &no)
    {
        TFrmDeleCancel *c = pages.cancel;
        const int i = c->cborder->findText(no);
        ASSERT_GE(i, 0) << no.toStdString();
        c->cborder->setCurrentIndex(i);
        emit c->cborder->activated(i);
        c->edPwd->setText(QStringLiteral("888888"));
        c->BtnSumit->click();
        waitFlow();
    }
};

TEST_F(OrderWindowsTest, PlacesEachOrderTypeAndCancelReleasesTheFrozenMoney)
{
    open();
    window->Trade->TradeCommand(1);
    const struct {
        const char *type;
        double takeProfit, stopLoss;
    } cases[] = {{"338", 999, 0}, {"339", 0, 1}, {"340", 999, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const double frozenBefore = frozenOf(QStringLiteral("00002"));
        fillOrder(c.takeProfit, c.stopLoss);
        OrderDialogDriver driver;
        const qint64 since = lastSeq();
        pages.order->BtnOk->click();
        waitFlow();
        ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(count(since, "320200"), 1);
        const QJsonObject order = lastContract();
        EXPECT_EQ(order[QStringLiteral("status")].toString(), QStringLiteral("0"));
        EXPECT_NEAR(frozenOf(QStringLiteral("00002")), frozenBefore + 10, 0.005);
        // The order is offered for cancelling and appending at once.
        const QString no = order[QStringLiteral("contractNo")].toString();
        EXPECT_GE(pages.cancel->cborder->findText(no), 0);
        EXPECT_GE(pages.append->cbAddBillNo->findText(no), 0);
        EXPECT_DOUBLE_EQ(pages.order->edHangSum->Value(), 0);
        EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
    }

    // The last order cancelled: the bank releases what it held.
    const QString no = lastContract()[QStringLiteral("contractNo")].toString();
    const double frozenBefore = frozenOf(QStringLiteral("00002"));
    Settings->ExtraTransParams = QStringLiteral("&LEFT=1");
    OrderDialogDriver driver;
    const qint64 since = lastSeq();
    window->Trade->CancelCommand();
    cancel(no);
    ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(since, "320400"), 1);
    EXPECT_FALSE(queryOf(since, "320400").contains("LEFT"));
    EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
    EXPECT_EQ(contract(no)[QStringLiteral("status")].toString(), QStringLiteral("2"));
    EXPECT_NEAR(frozenOf(QStringLiteral("00002")), frozenBefore - 10, 0.005);
    EXPECT_LT(pages.cancel->cborder->findText(no), 0);

    // A refused cancel (already cancelled) is told with its caption and
    // sends once.
    boxes.clear();
    const qint64 again = lastSeq();
    pages.cancel->cborder->setEditText(no);
    pages.cancel->edPwd->setText(QStringLiteral("888888"));
    pages.cancel->BtnSumit->click();
    waitFlow();
    EXPECT_EQ(count(again, "320400"), 1);
    EXPECT_TRUE(boxes.join(QLatin1Char('\n')).contains(QStringLiteral("撤单失败！"))) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OrderWindowsTest, OrderChainsItsAppendedOrderAndAnExecutedOrderBecomesADeal)
{
    open();
    window->Trade->TradeCommand(1);
    TFrmHangTrans *p = pages.order;
    ASSERT_NE(p->ckAddBill, nullptr);
    p->ckAddBill->setChecked(true);
    EXPECT_TRUE(p->PnlAddBill->isVisibleTo(p));
    EXPECT_EQ(p->BtnOk->y(), p->Layout().buttonsTopChecked);
    fillOrder(999, 0);
    EXPECT_EQ(p->CbAddInCurr->Key(), 14); // buys back what the order sells
    p->edAddHang->SetValue(140);
    OrderDialogDriver driver;
    const qint64 since = lastSeq();
    p->BtnOk->click();
    waitFlow();
    EXPECT_EQ(driver.confirmations, 2);
    ASSERT_EQ(driver.successes, 2) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(since, "320200"), 1);
    EXPECT_EQ(count(since, "321104"), 1);
    const QJsonObject child = lastContract();
    const QString parentNo = child[QStringLiteral("parent")].toString();
    EXPECT_FALSE(parentNo.isEmpty());
    EXPECT_EQ(child[QStringLiteral("quotePrice")].toString(), QStringLiteral("140.0000"));

    // The bank deals the order; "刷新" shows it as a deal and no longer
    // offers it for cancelling.
    ASSERT_TRUE(bank->executeOrder(parentNo));
    pages.cancel->RefreshToday();
    EXPECT_EQ(contract(parentNo)[QStringLiteral("status")].toString(), QStringLiteral("1"));
    const TBargainingDetail *d = BargainingToday->FindDetail(parentNo);
    ASSERT_NE(d, nullptr) << "listed: " << BargainingToday->Details.Count();
    EXPECT_EQ(d->StatusCode, QStringLiteral("1")) << d->StatusCode.toStdString(); // a completed deal
    EXPECT_LT(pages.cancel->cborder->findText(parentNo), 0);
    EXPECT_TRUE(window->isEnabled()); // the busy window is gone

    // Unchecked: the buttons go back under the check box.
    p->ckAddBill->setChecked(false);
    EXPECT_FALSE(p->PnlAddBill->isVisibleTo(p));
    EXPECT_EQ(p->BtnOk->y(), p->Layout().buttonsTopUnchecked);
}

TEST_F(OrderWindowsTest, FixedTermOrderAndItsAppendedOrder)
{
    open(kShanghaiCard);
    window->Trade->TradeCommand(1);
    TFrmHangTransDQ *o = pages.fixedOrder;
    const int entry = o->CbSubAcct->findText(QStringLiteral("00002 美元"));
    ASSERT_GE(entry, 0);
    o->CbSubAcct->setCurrentIndex(entry);
    emit o->CbSubAcct->activated(entry);
    choose(o->CbInCurr, 38);
    o->RadOut->click();
    o->edAmount->SetValue(100);
    o->edHangSum->SetValue(1.0); // below the bank's 1.0890 for selling dollars
    o->edPwd->setText(QStringLiteral("888888"));
    OrderDialogDriver driver;
    qint64 since = lastSeq();
    o->BtnOk->click();
    waitFlow();
    ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(since, "321002"), 1);
    const QString parentNo = lastContract()[QStringLiteral("contractNo")].toString();

    TFrmAddTransDQ *a = pages.fixedAppend;
    a->cbAddBillNo->setEditText(parentNo);
    choose(a->CbInCurr, 14);
    a->edHangSum->SetValue(0.85);
    a->edLossSum->setEnabled(true);
    a->edLossSum->SetValue(0.8);
    a->edPwd->setText(QStringLiteral("888888"));
    since = lastSeq();
    a->BtnOk->click();
    waitFlow();
    // This branch offers no appended orders: the bank's refusal is shown
    // once, with the rates named the catalogue's way (QUOTEPRICE the
    // stop-loss, SHUTRATE the take-profit).
    EXPECT_EQ(driver.successes, 1);
    EXPECT_EQ(count(since, "321204"), 1);
    EXPECT_TRUE(boxes.join(QLatin1Char('\n')).contains(QStringLiteral("追加挂单失败！")));
    const QByteArray q = queryOf(since, "321204");
    EXPECT_TRUE(q.contains("VLAIDDAY=1")) << q.toStdString();
    EXPECT_TRUE(q.contains("QUOTEPRICE=0.8") && q.contains("SHUTRATE=0.85")) << q.toStdString();
    EXPECT_TRUE(q.contains("PROID=")) << q.toStdString();
}

TEST_F(OrderWindowsTest, ValidityListFollowsTheClockAcrossMidnight)
{
    ValidityLists::DayCheckMs = 10;
    open();
    // Sunday, a moment before midnight: one day; Monday: five.
    Settings->ServerTime.Set(Formats::toDays(QDateTime(QDate(2024, 6, 9), QTime(23, 59, 59, 850))));
    pages.order->ResetPage();
    EXPECT_EQ(pages.order->CbLimit->count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.order->CbLimit->count() == 5; }, 3000));
    EXPECT_EQ(pages.order->CbLimit->currentIndex(), 0);
    EXPECT_EQ(pages.append->CbLimit->count(), 5);
    ValidityLists::DayCheckMs = 30000;
}

TEST_F(OrderWindowsTest, AppendPopupLeavesItsValuesAfterItCloses)
{
    open();
    window->Trade->TradeCommand(1);
    fillOrder(999, 0);
    OrderDialogDriver driver;
    pages.order->BtnOk->click();
    waitFlow();
    ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
    const QString no = lastContract()[QStringLiteral("contractNo")].toString();

    QTimer::singleShot(50, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TAddTransPopupFm *>(w); p && p->isVisible()) {
                EXPECT_FALSE(p->FrmAddTrans1->cbAddBillNo->isEnabled());
                EXPECT_EQ(p->FrmAddTrans1->CbOutCurr->text(), CurrencyList->FindByCode("27")->Name);
                p->FrmAddTrans1->edHangSum->SetValue(140);
                p->FrmAddTrans1->edPwd->setText(QStringLiteral("888888"));
                p->FrmAddTrans1->BtnOk->click();
            }
    });
    TDelegateOpponent append(Settings, CurrentAccount);
    const AppendPopupResult r = ShowAppendPopup(no, 1, append, window);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(append.ContractNo, no);
    EXPECT_DOUBLE_EQ(append.QuotePrice, 140);
    EXPECT_EQ(append.BuyCurrency, CurrencyList->FindByCode("14"));
    // The caller sends it after the window is gone.
    const qint64 since = lastSeq();
    auto flow = TradeFlow::Begin(QStringLiteral("test"));
    EXPECT_EQ(SendOrderStep(append, r.extras, QStringLiteral("追加挂单失败！"), QStringLiteral("追加挂单"),
                            TradeEnvironment::FromShared(), {}),
              OrderSendResult::Done)
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(since, "321104"), 1);
}

// Today's deals on the overview after a trade (shown at once, then fetched
// again by "查 询"), the deal query page's today query and its CSV export.
TEST_F(TradeWindowsTest, DealPagesShowTodaysTrade)
{
    open();
    ASSERT_NE(pages.overview, nullptr);
    ASSERT_NE(pages.dealList, nullptr);
    EXPECT_EQ(window->CurrentPage, pages.overview); // the first page
    fillDemand(14, 27, true, 10);
    {
        DialogDriver driver;
        submit(pages.demand);
        ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
    }
    const QString contract = lastContract()[QStringLiteral("contractNo")].toString();
    ASSERT_FALSE(contract.isEmpty());
    EXPECT_GE(pages.overview->Deals->Model->RowOf(contract), 0);

    const qint64 since = lastSeq();
    pages.overview->BtnQuery->click();
    EXPECT_EQ(txcodes(since), (QStringList{"320600", "320800"}));
    EXPECT_GE(pages.overview->Deals->Model->RowOf(contract), 0);
    EXPECT_TRUE(pages.overview->LabUpdated->text().startsWith(QStringLiteral("更新于 ")));
    EXPECT_TRUE(boxes.filter(QStringLiteral("此次查询无记录")).isEmpty());

    TDevolveFm *query = pages.dealList;
    query->Query();
    const int row = query->Grid->Model->RowOf(contract);
    ASSERT_GE(row, 0) << boxes.join(QLatin1Char('\n')).toStdString();
    const QString csvPath = programDir() + QStringLiteral("deals.csv");
    ASSERT_TRUE(query->ExportTo(csvPath));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), query->Grid->Model->rowCount() + 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("合同号")));
    const QString line = lines.filter(contract).value(0);
    EXPECT_TRUE(line.contains(QStringLiteral("美元")) && line.contains(QStringLiteral("日元"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(",10.00,"))) << line.toStdString();
}

namespace {

// Answers every dialog of a row action: the order-to-instant pop-up, the
// appended-order pop-up (take-profit 140), the confirmations (the instant
// one once quoted) and the success dialogs. `onFirst` runs once, on the
// first dialog of the action, before it is answered.
class RowActionDriver : public QObject
{
public:
    std::function<void()> onFirst;
    QStringList seen;

    RowActionDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &RowActionDriver::scan);
        m_timer.start(5);
    }

private:
    void scan()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QDialog *>(w) || !w->isVisible() || w->property("driven").toBool())
                continue;
            if (auto *c = qobject_cast<TInstantConfirmDlg *>(w);
                c && c->Countdown().state() != QuoteCountdown::State::Quoted)
                continue;
            w->setProperty("driven", true);
            seen << QString::fromLatin1(w->metaObject()->className());
            if (onFirst) {
                auto first = std::move(onFirst);
                onFirst = {};
                first();
            }
            if (auto *p = qobject_cast<TJsTransPopupFm *>(w)) {
                p->BtnOk->click();
            } else if (auto *a = qobject_cast<TAddTransPopupFm *>(w)) {
                a->FrmAddTrans1->edHangSum->SetValue(140);
                a->FrmAddTrans1->edPwd->setText(QStringLiteral("888888"));
                a->FrmAddTrans1->BtnOk->click();
            } else if (auto *s = qobject_cast<TDealSuccessFm *>(w)) {
                s->BtnClose->click();
            } else if (auto *d = qobject_cast<TTradeDlg *>(w)) {
                d->BtnOk->click();
            }
        }
    }
    QTimer m_timer;
};

} // namespace

class DealRowActionsTest : public OrderWindowsTest
{
public:
    void SetUp() override
    {
        OrderWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        open();
        // The 操作 band is shown for certificate sessions; the sandbox
        // answers at the one address.
        Settings->DataSvrIpWithCer = Settings->DataSvrIp;
        Settings->UseCert = true;
        ASSERT_TRUE(OnlyDemandDeposits);
        pages.overview->ChoosePanel(QLatin1String(OverviewLayout::kTrans), true);
    }
    void TearDown() override
    {
        Settings->UseCert = false;
        OrderWindowsTest::TearDown();
    }

    // A demand order (10 dollars for yen) placed on the order page.
    QString placeOrder()
    {
        fillOrder(999, 0);
        OrderDialogDriver driver;
        pages.order->BtnOk->click();
        waitFlow();
        EXPECT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
        return lastContract()[QStringLiteral("contractNo")].toString();
    }
    // The history grid with today's records (当天全部 on the query page).
    void queryHistory()
    {
        window->ShowPage(MainPageId::DealList);
        pages.dealList->RBToday->setChecked(true);
        pages.dealList->Query();
    }
    static QString cell(TFrmTransDetail *grid, const QString &contract, int column)
    {
        const int row = grid->Model->RowOf(contract);
        return row < 0 ? QStringLiteral("<no row>") : grid->Model->data(grid->Model->index(row, column), Qt::DisplayRole).toString();
    }
    // Clicks the row's link and runs the action to its end.
    void clickLink(TFrmTransDetail *grid, const QString &contract, int column)
    {
        const int row = grid->Model->RowOf(contract);
        ASSERT_GE(row, 0) << contract.toStdString();
        const QModelIndex index = grid->Model->index(row, column);
        grid->scrollTo(index);
        const QRect r = grid->visualRect(index);
        ASSERT_TRUE(r.isValid() && grid->viewport()->isVisible());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        // The action starts once the click is handled and runs its dialogs
        // inside this wait.
        QTest::qWait(50);
        waitFlow();
    }
    QString status(const TBargainingHistory *list, const QString &contract)
    {
        const TBargainingDetail *d = list->FindDetail(contract);
        return d ? d->StatusCode : QStringLiteral("<none>");
    }
};

// 撤单 from either grid sends one cancel and leaves the order closed in
// both lists and both grids, with no live link left.
TEST_F(DealRowActionsTest, CancelFromTodayOrHistoryMarksBothLists)
{
    const struct {
        const char *from;
        bool history;
    } cases[] = {{"today's list", false}, {"the history list", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        const QString no = placeOrder();
        queryHistory();
        ASSERT_EQ(cell(pages.overview->Deals, no, ColDeleCancel), QStringLiteral("撤单"));
        ASSERT_EQ(cell(pages.dealList->Grid, no, ColDeleCancel), QStringLiteral("撤单"));
        if (!c.history)
            window->ShowPage(MainPageId::Overview);
        TFrmTransDetail *grid = c.history ? pages.dealList->Grid : pages.overview->Deals;
        RowActionDriver driver;
        const qint64 since = lastSeq();
        clickLink(grid, no, ColDeleCancel);
        EXPECT_EQ(count(since, "320400"), 1) << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(contract(no)[QStringLiteral("status")].toString(), QStringLiteral("2"));
        EXPECT_EQ(status(BargainingToday, no), QStringLiteral("2"));
        EXPECT_EQ(status(BargainingHistory, no), QStringLiteral("2"));
        EXPECT_EQ(cell(pages.overview->Deals, no, ColDeleCancel), QString());
        EXPECT_EQ(cell(pages.dealList->Grid, no, ColDeleCancel), QString());
        EXPECT_EQ(cell(pages.dealList->Grid, no, ColDeleAdd), QString());
    }
}

// A cancel from the grid whose answer never came: the customer is told the
// result is unknown, then what the bank's lists show (the sandbox carried it
// out), and the cancel went out once.
TEST_F(DealRowActionsTest, AnUnansweredCancelIsCheckedAgainstTheBankAndSentOnce)
{
    const QString no = placeOrder();
    window->ShowPage(MainPageId::Overview);
    ASSERT_TRUE(bank->injectFault(QStringLiteral("320400"), SandboxProcess::Fault::Drop));
    RowActionDriver driver;
    const qint64 since = lastSeq();
    boxes.clear();
    clickLink(pages.overview->Deals, no, ColDeleCancel);
    EXPECT_EQ(count(since, "320400"), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contract(no)[QStringLiteral("status")].toString(), QStringLiteral("2"));
    EXPECT_EQ(boxes.filter(QStringLiteral("撤单结果未知")).size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.filter(QStringLiteral("撤单结果: ")).size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
}

// 转实时交易 after a fixed-term send that failed and left its fields in
// the shared trade request: the order is cancelled and the instant trade is
// a demand one on the card with the session's password and no leftovers.
// Without a trade password nothing is cancelled.
TEST_F(DealRowActionsTest, ConvertSetsEveryFieldAndNeedsATradePassword)
{
    const QString no = placeOrder();
    window->ShowPage(MainPageId::Overview);
    // What a failed fixed-term send leaves behind.
    Bargaining->IsFixedTerm = true;
    Bargaining->SubAcc = QStringLiteral("00009");
    Bargaining->TransPassword.clear();
    Bargaining->BillFlag = QStringLiteral("1");
    Settings->ExtraTransParams = QStringLiteral("&LEFT=1");

    CurrentUser->TransPassword.clear();
    {
        RowActionDriver driver;
        const qint64 since = lastSeq();
        clickLink(pages.overview->Deals, no, ColJsTrans);
        EXPECT_TRUE(txcodes(since).isEmpty()) << txcodes(since).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(contract(no)[QStringLiteral("status")].toString(), QStringLiteral("0"));
        EXPECT_TRUE(boxes.filter(QStringLiteral("委托没有撤销")).size() == 1) << boxes.join(QLatin1Char('\n')).toStdString();
    }

    CurrentUser->TransPassword = QStringLiteral("888888");
    RowActionDriver driver;
    const qint64 since = lastSeq();
    clickLink(pages.overview->Deals, no, ColJsTrans);
    const QStringList sent = txcodes(since);
    EXPECT_EQ(sent.count(QStringLiteral("320400")), 1) << sent.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("320102")), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("320100")), 1);
    EXPECT_EQ(sent.count(QStringLiteral("320902")) + sent.count(QStringLiteral("320903")), 0);
    EXPECT_LT(sent.indexOf(QStringLiteral("320400")), sent.indexOf(QStringLiteral("320102")));
    const QByteArray quote = queryOf(since, "320102");
    EXPECT_TRUE(quote.contains("TRANS_PASSWD=888888")) << quote.toStdString();
    EXPECT_TRUE(quote.contains("BILL_FLAG=0")) << quote.toStdString(); // 钞, the pop-up's first choice
    EXPECT_TRUE(quote.contains("TRANS_DIR=1") && quote.contains("SELL_CUR_TYPE=14") && quote.contains("BUY_CUR_TYPE=27"))
        << quote.toStdString();
    EXPECT_FALSE(quote.contains("LEFT")) << quote.toStdString();
    EXPECT_EQ(contract(no)[QStringLiteral("status")].toString(), QStringLiteral("2"));
    const QJsonObject deal = lastContract();
    EXPECT_NE(deal[QStringLiteral("contractNo")].toString(), no);
    EXPECT_NEAR(deal[QStringLiteral("sellAmount")].toString().toDouble(), 10, 0.005);
    EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
}

// 追加挂单 from today's grid: the pop-up's values, one confirmation and one
// appended order on the bank for that contract.
TEST_F(DealRowActionsTest, AppendFromTheGridSendsOneAppendedOrder)
{
    const QString no = placeOrder();
    window->ShowPage(MainPageId::Overview);
    ASSERT_EQ(cell(pages.overview->Deals, no, ColDeleAdd), QStringLiteral("追加挂单"));
    RowActionDriver driver;
    const qint64 since = lastSeq();
    clickLink(pages.overview->Deals, no, ColDeleAdd);
    EXPECT_EQ(txcodes(since), QStringList{"321104"}) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(driver.seen.value(0), QStringLiteral("TAddTransPopupFm"));
    EXPECT_EQ(driver.seen.value(1), QStringLiteral("TAddDeleConfirmDlg"));
    const QJsonObject child = lastContract();
    EXPECT_EQ(child[QStringLiteral("parent")].toString(), no);
    EXPECT_EQ(child[QStringLiteral("quotePrice")].toString(), QStringLiteral("140.0000"));
    EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
}

// Reloads while a row action runs: the timer's reload waits for the action
// and then runs; a list reloaded while the convert pop-up is open, in which
// the order was dealt meanwhile, is what the action reads: nothing is
// cancelled.
TEST_F(DealRowActionsTest, ReloadDuringARowActionActsOnNoStaleRow)
{
    MainTimingValues fast;
    fast.secondMs = 20;
    MainTimings::Override timings(fast);
    {
        const QString no = placeOrder();
        window->ShowPage(MainPageId::Overview);
        Settings->RefreshTransItvl = 1;
        window->Timers->Apply();
        RowActionDriver driver;
        int fetchesWhileOpen = -1;
        qint64 openSeq = 0;
        driver.onFirst = [&] {
            openSeq = lastSeq();
            const int ticks = window->Timers->Counts.transTicks;
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.transTicks >= ticks + 2; }, kWaitMs));
            fetchesWhileOpen = count(openSeq, "320600") + count(openSeq, "320800");
        };
        const int ranBefore = window->Timers->Counts.deferredRun;
        const qint64 since = lastSeq();
        clickLink(pages.overview->Deals, no, ColDeleCancel);
        EXPECT_EQ(fetchesWhileOpen, 0);
        EXPECT_EQ(count(since, "320400"), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timers->Counts.deferredRun > ranBefore; }, kWaitMs));
        Settings->RefreshTransItvl = 0;
        window->Timers->Apply();
        QTest::qWait(50);
        EXPECT_EQ(cell(pages.overview->Deals, no, ColDeleCancel), QString());
        EXPECT_EQ(status(BargainingToday, no), QStringLiteral("2"));
    }

    const QString no = placeOrder();
    window->ShowPage(MainPageId::Overview);
    CurrentUser->TransPassword = QStringLiteral("888888");
    RowActionDriver driver;
    driver.onFirst = [&] {
        ASSERT_TRUE(bank->executeOrder(no));
        pages.overview->ReloadToday();
    };
    const qint64 since = lastSeq();
    clickLink(pages.overview->Deals, no, ColJsTrans);
    EXPECT_EQ(count(since, "320400"), 0);
    EXPECT_EQ(count(since, "320102"), 0);
    EXPECT_EQ(contract(no)[QStringLiteral("status")].toString(), QStringLiteral("1"));
    EXPECT_EQ(boxes.filter(QStringLiteral("已不是未成交的委托")).size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
}

// Today's list redrawn while the deals timer reloads it: every row shows
// the record it points at (the grid is filled without running events).
TEST_F(DealRowActionsTest, TimerReloadsBetweenRedrawsLeaveEveryRowOnItsRecord)
{
    MainTimingValues fast;
    fast.secondMs = 10;
    MainTimings::Override timings(fast);
    for (int i = 0; i < 3; ++i)
        placeOrder();
    window->ShowPage(MainPageId::Overview);
    Settings->RefreshTransItvl = 1;
    window->Timers->Apply();
    const int ticksBefore = window->Timers->Counts.transTicks;
    TFrmTransDetail *grid = pages.overview->Deals;
    for (int round = 0; round < 30; ++round) {
        window->Router->SendToMain(MsgDealsChanged, 1);
        for (int row = 0; row < grid->Model->rowCount(); ++row) {
            const TBargainingDetail *r = grid->Model->Record(row);
            ASSERT_NE(r, nullptr);
            ASSERT_EQ(BargainingToday->FindDetail(r->ContractNo), r);
            EXPECT_EQ(grid->Model->data(grid->Model->index(row, ColDeleNo), Qt::DisplayRole).toString(), r->ContractNo);
        }
        grid->viewport()->repaint();
        QTest::qWait(5);
    }
    Settings->RefreshTransItvl = 0;
    window->Timers->Apply();
    EXPECT_GT(window->Timers->Counts.transTicks, ticksBefore + 3);
    EXPECT_GE(grid->Model->rowCount(), 3);
}

// The overview's panels chosen from their menu: shown and stacked from the
// bottom (news 25 per cent, deals 28, the top-most filling the rest), an
// empty page that offers the menu, and the news panel following the branch
// without the branch ever changing the customer's saved choice.
TEST_F(TradeWindowsTest, OverviewPanelsFollowTheChoiceAndTheBranch)
{
    open();
    TCollFm *page = pages.overview;
    ASSERT_NE(page, nullptr);
    page->resize(800, 1000);
    ASSERT_EQ(page->height(), 1000);
    const auto geometry = [](QWidget *w) {
        return w->isVisibleTo(w->parentWidget()) ? QString::number(w->y()) + QLatin1Char('+') + QString::number(w->height())
                                                 : QStringLiteral("hidden");
    };
    const auto menuOffered = [&] {
        bool shown = false;
        QTimer::singleShot(30, page, [&] {
            shown = page->PanelMenu->isVisible();
            page->PanelMenu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), page->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(page, &event);
        QTest::qWait(60);
        return shown;
    };
    const struct {
        bool acct, trans, info;
        const char *acctAt, *transAt, *infoAt;
    } cases[] = {
        {true, true, true, "0+470", "470+280", "750+250"},
        {false, false, true, "hidden", "hidden", "0+1000"},
        {false, true, true, "hidden", "0+750", "750+250"},
        {true, false, false, "0+1000", "hidden", "hidden"},
        {false, false, false, "hidden", "hidden", "hidden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.acctAt) + " " + c.transAt + " " + c.infoAt);
        page->miAcct->setChecked(c.acct);
        page->miTrans->setChecked(c.trans);
        page->miInfo->setChecked(c.info);
        EXPECT_EQ(geometry(page->PnlAcct), QLatin1String(c.acctAt));
        EXPECT_EQ(geometry(page->PnlTrans), QLatin1String(c.transAt));
        EXPECT_EQ(geometry(page->PnlInfo), QLatin1String(c.infoAt));
        EXPECT_EQ(Settings->PanelVisible.valueOf(QStringLiteral("PnlInfo")).value_or(-1), c.info ? 1 : 0);
        EXPECT_EQ(menuOffered(), !c.acct && !c.trans && !c.info);
    }

    // 简要说明 is the main window's reminder panel.
    page->miRemind->setChecked(true);
    EXPECT_TRUE(window->Reminder->miDesc->isChecked());
    page->miRemind->setChecked(false);
    EXPECT_FALSE(window->Reminder->miDesc->isChecked());

    // A branch without news hides the panel and its item; the choice stays
    // and the panel is back on a branch with news. A panel the customer
    // hid stays hidden across branches.
    page->miInfo->setChecked(true);
    ASSERT_TRUE(BranchDirectory::ChooseForBranch(QStringLiteral("420000000")));
    page->ApplyBranch();
    EXPECT_EQ(geometry(page->PnlInfo), QStringLiteral("hidden"));
    EXPECT_FALSE(page->miInfo->isVisible());
    EXPECT_EQ(Settings->PanelVisible.valueOf(QStringLiteral("PnlInfo")).value_or(-1), 1);
    ASSERT_TRUE(BranchDirectory::ChooseForBranch(CurrentAccount->BranchId));
    page->ApplyBranch();
    EXPECT_EQ(geometry(page->PnlInfo), QStringLiteral("0+1000"));
    EXPECT_TRUE(page->miInfo->isVisible());
    page->miInfo->setChecked(false);
    for (const QString &branch : {QStringLiteral("420000000"), CurrentAccount->BranchId}) {
        ASSERT_TRUE(BranchDirectory::ChooseForBranch(branch));
        page->ApplyBranch();
        EXPECT_EQ(geometry(page->PnlInfo), QStringLiteral("hidden"));
        EXPECT_EQ(Settings->PanelVisible.valueOf(QStringLiteral("PnlInfo")).value_or(-1), 0);
    }
}

// Every money step of the order pages under the sandbox's faults: a refusal
// (error answer, the bank's refusal page) is shown with the page's caption;
// an answer that never came (held past the download limit, a dropped
// connection, the browser's error page) is reported unknown and checked
// against today's list, which tells whether the bank carried it out. The
// inputs stay and each confirmed action goes out exactly once.
TEST_F(OrderWindowsTest, FaultsOfEachOrderStepAreToldOrCheckedAndNeverResent)
{
    using F = SandboxProcess::Fault;
    enum class Step { Order, Chained, Cancel, FixedOrder };
    enum class Outcome { Refused, Unknown };
    const struct {
        Step step;
        F fault;
        const char *detail;
        Outcome outcome;
        bool performed; // whether the bank carried the step out
    } cases[] = {
        {Step::Order, F::Error, "委托汇率无效", Outcome::Refused, false},
        {Step::Order, F::Html, "interval", Outcome::Refused, false},
        {Step::Order, F::Delay, "", Outcome::Unknown, true},
        {Step::Order, F::Drop, "", Outcome::Unknown, true},
        {Step::Order, F::Html, "unavailable", Outcome::Unknown, false},
        {Step::Chained, F::Error, "追加汇率无效", Outcome::Refused, false},
        {Step::Chained, F::Html, "interval", Outcome::Refused, false},
        {Step::Chained, F::Delay, "", Outcome::Unknown, true},
        {Step::Chained, F::Drop, "", Outcome::Unknown, true},
        {Step::Chained, F::Html, "unavailable", Outcome::Unknown, false},
        {Step::Cancel, F::Error, "该委托已成交", Outcome::Refused, false},
        {Step::Cancel, F::Html, "interval", Outcome::Refused, false},
        {Step::Cancel, F::Delay, "", Outcome::Unknown, true},
        {Step::Cancel, F::Drop, "", Outcome::Unknown, true},
        {Step::Cancel, F::Html, "unavailable", Outcome::Unknown, false},
        // The fixed-term deposits are on another card (the window opens again).
        {Step::FixedOrder, F::Error, "委托汇率无效", Outcome::Refused, false},
        {Step::FixedOrder, F::Html, "interval", Outcome::Refused, false},
        {Step::FixedOrder, F::Delay, "", Outcome::Unknown, true},
        {Step::FixedOrder, F::Drop, "", Outcome::Unknown, true},
        {Step::FixedOrder, F::Html, "unavailable", Outcome::Unknown, false},
    };
    const auto contractCount = [this] {
        return bank->customerState(QStringLiteral("zhangwei")).value(QStringLiteral("contracts")).toArray().size();
    };
    open();
    window->Trade->TradeCommand(1);
    bool fixedCard = false;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n << " fault " << int(c.fault) << " " << c.detail);
        ++n;
        // Every order of its own amount: a lost order is never taken for an
        // earlier one.
        const double amount = 10 + n;
        if (c.step == Step::FixedOrder && !fixedCard) {
            delete window;
            window = nullptr;
            ASSERT_NO_FATAL_FAILURE(open(kShanghaiCard));
            window->Trade->TradeCommand(1);
            fixedCard = true;
        }
        const char *txcode = c.step == Step::Order ? "320200"
                             : c.step == Step::Chained ? "321104"
                             : c.step == Step::Cancel ? "320400"
                                                      : "321002";
        const QString caption = c.step == Step::Chained ? QStringLiteral("追加挂单失败！")
                                : c.step == Step::Cancel ? QStringLiteral("撤单失败！")
                                                         : QStringLiteral("委托失败！");
        const QString what = c.step == Step::Chained      ? QStringLiteral("追加挂单")
                             : c.step == Step::Cancel     ? QStringLiteral("委托撤单")
                             : c.step == Step::FixedOrder ? QStringLiteral("定期委托挂单")
                                                          : QStringLiteral("委托挂单");
        OrderDialogDriver driver;
        QString cancelled;
        TFrmHangTrans *p = pages.order;
        if (c.step == Step::Cancel) {
            // An open order to cancel, placed without a fault.
            p->ckAddBill->setChecked(false);
            fillOrder(999, 0);
            p->edAmount->SetValue(amount);
            p->BtnOk->click();
            waitFlow();
            ASSERT_EQ(driver.successes, 1) << boxes.join(QLatin1Char('\n')).toStdString();
            cancelled = lastContract()[QStringLiteral("contractNo")].toString();
        }
        const int contractsBefore = contractCount();
        const double frozenBefore = frozenOf(QStringLiteral("00002"));
        const int successesBefore = driver.successes;
        ASSERT_TRUE(bank->injectFault(QLatin1String(txcode), c.fault, QString::fromUtf8(c.detail),
                                      kDownloadLimitMs + 1500));
        boxes.clear();
        const qint64 since = lastSeq();
        switch (c.step) {
        case Step::Order:
        case Step::Chained:
            p->ckAddBill->setChecked(c.step == Step::Chained);
            fillOrder(999, 0);
            p->edAmount->SetValue(amount);
            if (c.step == Step::Chained)
                p->edAddHang->SetValue(140);
            p->BtnOk->click();
            break;
        case Step::Cancel: {
            TFrmDeleCancel *k = pages.cancel;
            k->cborder->setEditText(cancelled);
            k->edPwd->setText(QStringLiteral("888888"));
            k->BtnSumit->click();
            break;
        }
        case Step::FixedOrder: {
            TFrmHangTransDQ *o = pages.fixedOrder;
            const int entry = o->CbSubAcct->findText(QStringLiteral("00002 美元"));
            ASSERT_GE(entry, 0);
            o->CbSubAcct->setCurrentIndex(entry);
            emit o->CbSubAcct->activated(entry);
            choose(o->CbInCurr, 38);
            o->RadOut->click();
            o->edAmount->SetValue(100 + n);
            o->edHangSum->SetValue(1.0);
            o->edPwd->setText(QStringLiteral("888888"));
            o->BtnOk->click();
            break;
        }
        }
        waitFlow();
        const QString shown = boxes.join(QLatin1Char('\n'));

        // One request of the faulty step; an order of the chain went out once too.
        EXPECT_EQ(count(since, txcode), 1) << txcodes(since).join(QLatin1Char(' ')).toStdString();
        if (c.step == Step::Chained)
            EXPECT_EQ(count(since, "320200"), 1);
        EXPECT_TRUE(window->isEnabled()); // the busy window is gone
        EXPECT_TRUE(journal.Pending().isEmpty());
        EXPECT_EQ(driver.successes - successesBefore, c.step == Step::Chained ? 1 : 0) << shown.toStdString();

        if (c.outcome == Outcome::Refused) {
            ASSERT_EQ(boxes.size(), 1) << shown.toStdString();
            EXPECT_TRUE(boxes[0].startsWith(caption + QStringLiteral(": "))) << shown.toStdString();
            EXPECT_TRUE(boxes[0].contains(c.fault == F::Error ? QString::fromUtf8(c.detail)
                                                              : QStringLiteral("两次提交时间间隔太短")))
                << shown.toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 2) << shown.toStdString();
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("交易结果未知: ") + EOutcomeUnknown::Message()))
                << shown.toStdString();
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("“") + what + QStringLiteral("”"))) << shown.toStdString();
            const QString verdict = c.performed ? QStringLiteral("已经成交") : QStringLiteral("交易未成交");
            EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("交易结果: ") + what + QStringLiteral("："))) << shown.toStdString();
            EXPECT_TRUE(boxes[1].contains(verdict)) << shown.toStdString();
        }

        // What the bank holds is what the step came to.
        if (c.step == Step::Cancel) {
            EXPECT_EQ(contract(cancelled)[QStringLiteral("status")].toString(),
                      c.performed ? QStringLiteral("2") : QStringLiteral("0"));
            EXPECT_NEAR(frozenOf(QStringLiteral("00002")), frozenBefore - (c.performed ? amount : 0), 0.005);
            // The page keeps the contract it was asked to cancel.
            EXPECT_EQ(pages.cancel->cborder->currentText(), cancelled);
        } else {
            const int placed = c.step == Step::Chained ? 1 : 0; // the chain's order stands
            EXPECT_EQ(contractCount(), contractsBefore + placed + (c.performed ? 1 : 0));
        }

        // The inputs stay: the order's when the order failed, the appended
        // rate when the appended order failed.
        if (c.step == Step::Order)
            EXPECT_DOUBLE_EQ(p->edAmount->Value(), amount);
        if (c.step == Step::Chained)
            EXPECT_DOUBLE_EQ(p->edAddHang->Value(), 140);
        if (c.step == Step::FixedOrder) {
            EXPECT_DOUBLE_EQ(pages.fixedOrder->edAmount->Value(), 100 + n);
            EXPECT_DOUBLE_EQ(pages.fixedOrder->edHangSum->Value(), 1.0);
        }
        EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
    }
}
