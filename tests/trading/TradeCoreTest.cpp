// The trade executor's bookkeeping order and its errors, the one-flow rule,
// the busy guard, the quote count-down, the code tables, the reference
// labels and the deal amounts.

#include "BankTestSupport.h"

#include "model/BankGateway.h"
#include "model/ForexErrors.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "shell/core/NotificationRouter.h"
#include "trading/core/BusyGuard.h"
#include "trading/core/QuoteCountdown.h"
#include "trading/core/TTransAction.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeJournal.h"
#include "trading/core/TradeTexts.h"

#include <QFile>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Looks up a currency in the global CurrencyList by its code string, such as "14" or "27", so each
// case can name the same currencies the shared requests use.
TCurrency *cur(const char *code)
{
    return CurrencyList->FindByCode(QLatin1String(code));
}

// A bank that answers every request at once, or fails as told.
class FakeGateway : public BankGateway
{
public:
    // Called in every send except SendDelegateOpponent, after the counter has gone up, so a
    // throwing lambda makes a request that counts as sent and then fails. It stays set until a
    // test clears or replaces it.
    std::function<void()> fail; // throws when set
    double dealBuyAmount = 0;   // what the deal answer says was bought (0: nothing)
    // Counts every send, including the ones that then throw.
    int sent = 0;

    void LoadSubAccounts(TAccount &) override {}
    // Step "0001" is answered like a quote, with ratio 150 and contract "Q1". Step "0003" only has
    // its BuyAmount overwritten when dealBuyAmount is positive; otherwise the request comes back
    // unchanged, and the executor has to work out the bought amount itself.
    void SendBargaining(TBargaining &t) override
    {
        ++sent;
        if (fail)
            fail();
        if (t.Step == QLatin1String("0001")) {
            t.Ratio = 150;
            t.ContractNo = QStringLiteral("Q1");
        } else if (t.Step == QLatin1String("0003") && dealBuyAmount > 0) {
            t.BuyAmount = dealBuyAmount;
        }
    }
    // Gives every order the contract "D1", which the cancel in OrdersAndCancels then names to find
    // the booked order again.
    void SendDelegate(TDelegate &o) override
    {
        ++sent;
        if (fail)
            fail();
        o.ContractNo = QStringLiteral("D1");
    }
    void SendDelegateOpponent(TDelegateOpponent &) override { ++sent; }
    void SendDelegateCancel(TDelegateCancel &) override
    {
        ++sent;
        if (fail)
            fail();
    }
    void LoadHistory(TBargainingHistory &) override {}
    void LoadToday(TBargainingToday &) override {}
};

// Keeps the show/hide/close calls in order, so a test can tell whether the busy window was only
// hidden or already closed when the dialog appeared.
class RecordingBusy : public BusyIndicator
{
public:
    QStringList calls;
    void ShowBusy() override { calls << QStringLiteral("show"); }
    void HideBusy() override { calls << QStringLiteral("hide"); }
    void CloseBusy() override { calls << QStringLiteral("close"); }
};

// What the world looked like when the success dialog was shown.
class SnapshotPresenter : public TradePresenter
{
public:
    // Runs inside ShowDealSuccess after `last` is stored. A test can use it to look at global
    // state at the moment the dialog shows, or throw from it.
    std::function<void(const DealSuccess &)> onShow;
    int shown = 0;
    DealSuccess last;
    void ShowDealSuccess(const DealSuccess &s) override
    {
        ++shown;
        last = s;
        if (onShow)
            onShow(s);
    }
};

// Every test starts with sub-account 1 of the card holding 1000 as both Balance and UseBalance.
// The fake bank and busy recorder are installed, and the environment points at the global deal
// lists. The destructor installs nullptr again, so no fixture address outlives its test.
class TradeExecutorTest : public BankTest
{
public:
    TradeExecutorTest()
    {
        makeUser();
        OnlyDemandDeposits = true;
        usd = card().SubAccounts.Item(1); // remittance
        usd->Balance = usd->UseBalance = 1000;
        BankGateway::Install(&bank);
        BusyIndicator::Install(&busy);
        env.today = BargainingToday;
        env.history = BargainingHistory;
        env.currentAccount = &card();
        env.onlyDemandDeposits = true;
        // Ignores both currency codes and returns `cross` for any pair.
        env.crossRate = [this](const QString &, const QString &) { return cross; };
        // Keeps every message id in call order and checks that each one comes with flag 1.
        env.notify = [this](int message, int flag) {
            messages << message;
            EXPECT_EQ(flag, 1);
        };
        env.presenter = &presenter;
        // A fixed clock, so the booked ContractTime can be compared exactly with 45000.5.
        env.now = [] { return 45000.5; };
        env.journal = &journal;
        // Replaces the empty-path journal made at member initialisation with one backed by
        // "u.journal" in the program directory.
        journal = TradeJournal(programDir() + QStringLiteral("u.journal"));
    }
    ~TradeExecutorTest() override
    {
        BankGateway::Install(nullptr);
        BusyIndicator::Install(nullptr);
    }

    // Fills the shared global Bargaining as a step-"0003" deal that sells `sold` of "14" for "27"
    // at ratio 150 under contract C77. BuyAmount is left at 0 so the bought side must be derived.
    // Each call overwrites the same object and returns a reference to it.
    TBargaining &instantDeal(double sold)
    {
        TBargaining &t = *Bargaining;
        t.TransPassword = QStringLiteral("888888");
        t.SellCurrency = cur("14");
        t.BuyCurrency = cur("27");
        t.BillFlag = QStringLiteral("1");
        t.TransDir = QStringLiteral("1");
        t.SellAmount = sold;
        t.BuyAmount = 0;
        t.Ratio = 150;
        t.ContractNo = QStringLiteral("C77");
        t.Step = QStringLiteral("0003");
        return t;
    }

    FakeGateway bank;
    RecordingBusy busy;
    SnapshotPresenter presenter;
    TradeEnvironment env;
    TradeJournal journal{QString()};
    CrossRateResult cross{1, 149.5}; // the bank quotes USD/JPY: 14 is Currency1
    QList<int> messages;
    TAccount *usd = nullptr;
};

} // namespace

// At the moment the dialog shows, the deal must already be listed and the balance cut from 1000 to
// 900. MsgDealsChanged and MsgAccountChanged must have been sent in that order. The busy window
// must be hidden but not yet closed. Closing comes only after the dialog.
TEST_F(TradeExecutorTest, BooksEverythingBeforeTheSuccessDialog)
{
    TBargaining &t = instantDeal(100);
    int listedAtDialog = -1;
    double usdAtDialog = -1;
    QList<int> messagesAtDialog;
    presenter.onShow = [&](const DealSuccess &) {
        listedAtDialog = BargainingToday->Details.Count();
        usdAtDialog = usd->Balance;
        messagesAtDialog = messages;
        // A timer reload meanwhile would find the deal booked once.
        EXPECT_EQ(busy.calls, QStringList({QStringLiteral("show"), QStringLiteral("hide")}));
    };
    const DoTransResult r = TTransAction::DoTrans(t, true, true, env);
    EXPECT_EQ(presenter.shown, 1);
    EXPECT_EQ(listedAtDialog, 1);
    EXPECT_DOUBLE_EQ(usdAtDialog, 900);
    EXPECT_EQ(messagesAtDialog, QList<int>({MsgDealsChanged, MsgAccountChanged}));
    EXPECT_EQ(busy.calls.last(), QStringLiteral("close"));
    EXPECT_TRUE(r.recorded && r.balancesChanged);

    const TBargainingDetail &d = *BargainingToday->Details.Item(0);
    EXPECT_EQ(d.StatusCode, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(d.ContractTime, 45000.5);
    EXPECT_DOUBLE_EQ(d.BuyAmount, 15000); // 100 × 150, the quote's way round
    EXPECT_EQ(presenter.last.TitleLine(), QStringLiteral("实时交易交易成功"));
    EXPECT_EQ(presenter.last.ContractLine(), QStringLiteral("合同号为：C77"));
    EXPECT_EQ(presenter.last.SoldLine(), QStringLiteral("卖出金额：100.00"));
    EXPECT_EQ(presenter.last.BoughtLine(), QStringLiteral("买入金额：15,000.00"));
    EXPECT_EQ(presenter.last.RateLine(), QStringLiteral("成交汇率：150.0000"));

    // The journal holds the action and its outcome, never the password.
    const auto entries = journal.Entries();
    // Expects one "sent" line carrying tx code 320100 and contract C77, then a "done" line. After
    // "done" nothing is left pending.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].event, QStringLiteral("sent"));
    EXPECT_EQ(entries[0].txCode, QStringLiteral("320100"));
    EXPECT_EQ(entries[0].contractNo, QStringLiteral("C77"));
    EXPECT_EQ(entries[1].event, QStringLiteral("done"));
    EXPECT_TRUE(journal.Pending().isEmpty());
    QFile f(journal.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the raw file to be sure the transaction password never reaches disk, then checks that
    // group and other users have no read or write bits.
    EXPECT_FALSE(f.readAll().contains("888888"));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                 | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// Once the deal is booked, a throwing notifier and a throwing dialog must not escape DoTrans. The
// booking stays at one deal, the balance stays at 900, and the notifier's message ends up in the
// diagnostic log.
TEST_F(TradeExecutorTest, ErrorsAfterTheDealAreNotAFailedTrade)
{
    TBargaining &t = instantDeal(100);
    env.notify = [](int, int) { throw std::runtime_error("receiver broke"); };
    presenter.onShow = [](const DealSuccess &) { throw EResponseError(QStringLiteral("dialog")); };
    EXPECT_NO_THROW(TTransAction::DoTrans(t, true, true, env));
    EXPECT_EQ(BargainingToday->Details.Count(), 1);
    EXPECT_DOUBLE_EQ(usd->Balance, 900);
    EXPECT_TRUE(diagnosticLog().contains(QStringLiteral("receiver broke")));
    EXPECT_EQ(busy.calls.last(), QStringLiteral("close"));
}

// Each case throws from the bank's send. A refusal is journalled as "refused" and an unclear
// outcome as "unknown". Either way nothing is booked, the balance stays 1000, no message or dialog
// appears, and the busy window goes straight from show to close without a hide.
TEST_F(TradeExecutorTest, FailedSendBooksNothing)
{
    const struct {
        std::function<void()> fail;
        const char *journalEvent;
    } cases[] = {
        {[] { throw EResponseError(QStringLiteral("信息提示\r\r余额不足")); }, "refused"},
        {[] { throw EOutcomeUnknown(QStringLiteral("320100"), QStringLiteral("dropped")); }, "unknown"},
    };
    for (const auto &c : cases) {
        bank.fail = c.fail;
        busy.calls.clear();
        TBargaining &t = instantDeal(100);
        EXPECT_ANY_THROW(TTransAction::DoTrans(t, true, true, env));
        EXPECT_EQ(BargainingToday->Details.Count(), 0);
        EXPECT_DOUBLE_EQ(usd->Balance, 1000);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(presenter.shown, 0);
        EXPECT_EQ(busy.calls, QStringList({QStringLiteral("show"), QStringLiteral("close")}));
        EXPECT_EQ(journal.Entries().last().event, QLatin1String(c.journalEvent));
    }
    // Unknown is pending until checked; refused is final.
    ASSERT_EQ(journal.Pending().size(), 1);
    // Only the "unknown" case stays pending, under tx code 320100.
    EXPECT_EQ(journal.Pending()[0].txCode, QStringLiteral("320100"));
    // An outcome-unknown error is never caught as a failed trade.
    bool caughtAsFailure = false;
    try {
        // bank.fail still holds the last case's lambda, so this throws EOutcomeUnknown. Had that
        // type been catchable as EResponseError, the first handler would set caughtAsFailure.
        TTransAction::DoTrans(instantDeal(100), false, true, env);
    } catch (const EResponseError &) {
        caughtAsFailure = true;
    } catch (const EOutcomeUnknown &) {
    }
    EXPECT_FALSE(caughtAsFailure);
}

// With fullAmountBranch set, a typed sale of 9 still shows the dialog but books nothing. A bank
// answer of 9 bought is booked normally, yet only MsgDealsChanged is sent and the local balance is
// left alone.
TEST_F(TradeExecutorTest, FullAmountMarkerOnlyForTheTypedAmount)
{
    env.fullAmountBranch = true;
    // Typed 9 on that branch: not booked, no message, no balance change.
    TTransAction::DoTrans(instantDeal(9), false, true, env);
    EXPECT_EQ(BargainingToday->Details.Count(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(presenter.shown, 1);
    // A computed (bank-given) 9 is a deal like any other.
    bank.dealBuyAmount = 9;
    TTransAction::DoTrans(instantDeal(100), false, true, env);
    EXPECT_EQ(BargainingToday->Details.Count(), 1);
    // messages was empty after the first call, so this list holds just the second deal's message.
    EXPECT_EQ(messages, QList<int>({MsgDealsChanged}));
    // Local balances are not adjusted on that branch.
    EXPECT_DOUBLE_EQ(usd->Balance, 1000);
}

// Books a two-way order of type "340". Its status is "4", QuotePrice is stored as ProfitRatio and
// ShutRate as BadRatio, and 200 is reserved from UseBalance: 1000 − 200 = 800. The busy window
// stays shown, not hidden, while its amount-less dialog is open.
TEST_F(TradeExecutorTest, OrdersAndCancels)
{
    TDelegate &o = *Delegate;
    o.SellCurrency = cur("14");
    o.BuyCurrency = cur("27");
    o.BillFlag = QStringLiteral("1");
    o.TransDir = QStringLiteral("1");
    o.SellAmount = 200;
    o.QuotePrice = 152.5;
    o.ShutRate = 140;
    o.OrderType = QStringLiteral("340");
    presenter.onShow = [&](const DealSuccess &s) {
        EXPECT_FALSE(s.withAmounts);
        // The two-way order keeps the busy window while its dialog is open.
        EXPECT_EQ(busy.calls, QStringList({QStringLiteral("show")}));
    };
    TTransAction::DoTrans(o, true, true, env);
    EXPECT_EQ(presenter.last.TitleLine(), QStringLiteral("双向委托交易成功"));
    const TBargainingDetail &d = *BargainingToday->Details.Item(0);
    EXPECT_EQ(d.StatusCode, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(d.ProfitRatio, 152.5);
    EXPECT_DOUBLE_EQ(d.BadRatio, 140);
    EXPECT_DOUBLE_EQ(usd->UseBalance, 800);
    EXPECT_EQ(journal.Entries()[0].txCode, QStringLiteral("320200"));

    // Cancelling it: the record is marked, the money released.
    presenter.onShow = nullptr;
    // "D1" is the contract FakeGateway gave the order above. The cancel finds that same detail
    // `d`, sets its status to "2" and returns the 200 to UseBalance.
    DelegateCancel->ContractNo = QStringLiteral("D1");
    messages.clear();
    TTransAction::DoTrans(*DelegateCancel, true, true, env);
    EXPECT_EQ(d.StatusCode, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(usd->UseBalance, 1000);
    EXPECT_EQ(messages, QList<int>({MsgDealsChanged, MsgAccountChanged}));
    EXPECT_EQ(presenter.last.ContractLine(), QStringLiteral("原合同号为：D1"));
    EXPECT_EQ(presenter.last.TitleLine(), QStringLiteral("委托撤单交易成功"));

    // A quote is no deal: nothing booked, nothing journalled.
    const int lines = journal.Entries().size();
    // A step-"0001" quote goes through the executor without adding a booking or a journal line.
    Bargaining->Step = QStringLiteral("0001");
    TTransAction::DoTrans(*Bargaining, false, true, env);
    EXPECT_EQ(BargainingToday->Details.Count(), 1);
    EXPECT_EQ(journal.Entries().size(), lines);
}

// While an outer BusyScope is open, DoTrans must not close the window. The single close comes when
// `page` ends, which brings the depth back to 0.
TEST_F(TradeExecutorTest, BusyWindowClosesOnlyWithTheOutermostScope)
{
    {
        BusyScope page(true);
        TTransAction::DoTrans(instantDeal(100), true, true, env);
        EXPECT_FALSE(busy.calls.contains(QStringLiteral("close")));
    }
    EXPECT_EQ(busy.calls.count(QStringLiteral("close")), 1);
    EXPECT_EQ(BusyScope::Depth(), 0);
}

// Begin returns something that tests true while no flow is open, and false while one is.
// activeChanged fires once on open and once on close, hence 2. CopyOf gives the flow a private
// copy, so editing it leaves the global untouched while fields such as Owner and BeginDate carry
// over.
TEST_F(TradeExecutorTest, OneTradeFlowAtATime)
{
    QSignalSpy spy(TradeFlowState::Instance(), &TradeFlowState::activeChanged);
    Bargaining->SellAmount = 5;
    {
        auto first = TradeFlow::Begin(QStringLiteral("实时交易"));
        ASSERT_TRUE(first);
        EXPECT_TRUE(TradeFlowState::Active());
        // A second click while the first flow is open is refused.
        EXPECT_FALSE(TradeFlow::Begin(QStringLiteral("实时交易")));
        EXPECT_EQ(TradeFlow::ActiveWhat(), QStringLiteral("实时交易"));
        // The flow's request is its own copy.
        TBargaining &mine = first->CopyOf(*Bargaining);
        mine.SellAmount = 100;
        EXPECT_DOUBLE_EQ(Bargaining->SellAmount, 5);
        EXPECT_EQ(mine.Owner, Bargaining->Owner);
        TDelegate &order = first->CopyOf(*Delegate);
        EXPECT_DOUBLE_EQ(order.BeginDate, Delegate->BeginDate);
    }
    EXPECT_FALSE(TradeFlowState::Active());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(TradeFlow::Begin(QStringLiteral("委托挂单")));
}

TEST(QuoteCountdownTest, RunsFromTheDeadlineOfTheQuote)
{
    qint64 now = 0;
    // Built with 3 repeats, the repeat flag set and a millisecond clock. Until a quote arrives the
    // buttons are off and Accept is ignored.
    QuoteCountdown c(3, true, [&] { return now; });
    EXPECT_EQ(c.state(), QuoteCountdown::State::Waiting);
    EXPECT_EQ(c.StatusLine(), QStringLiteral("重复提交数据还剩3次"));
    EXPECT_FALSE(c.ButtonsEnabled());
    c.Accept(); // nothing to accept yet
    EXPECT_EQ(c.state(), QuoteCountdown::State::Waiting);
    now = 2000;
    // The quote at 2000 ms sets the deadline at 8000 ms, 6 s later. SecondsLeft rounds the
    // remaining time up: at 2999 there are 5001 ms left, shown as 6; at 3000 there are 5000, shown
    // as 5; at 6500 there are 1500, shown as 2; at 7999 there is 1 ms, shown as 1.
    c.QuoteArrived();
    EXPECT_EQ(c.StatusLine(), QStringLiteral("本交易价格6秒内有效"));
    EXPECT_TRUE(c.ButtonsEnabled());
    // Ticks may come late or not at all: the deadline decides.
    const struct {
        qint64 at;
        int left;
    } steps[] = {{2999, 6}, {3000, 5}, {6500, 2}, {7999, 1}};
    for (const auto &s : steps) {
        now = s.at;
        c.Tick();
        EXPECT_EQ(c.SecondsLeft(), s.left) << s.at;
        EXPECT_EQ(c.state(), QuoteCountdown::State::Quoted);
    }
    now = 8000;
    // At 8000 no time is left. With repeats remaining and the flag set, the result is 4 rather
    // than an accepted 1.
    c.Accept(); // pressed just after the deadline: expired, repeats remain
    EXPECT_EQ(c.Result(), 4);

    const struct {
        int repeats;
        bool repeatFlag;
        int result;
    } expiry[] = {{0, true, 2}, {3, false, 2}, {1, true, 4}};
    for (const auto &e : expiry) {
        QuoteCountdown d(e.repeats, e.repeatFlag, [&] { return now; });
        d.QuoteArrived();
        now += 60000; // one late tick
        d.Tick();
        EXPECT_EQ(d.Result(), e.result);
    }
    QuoteCountdown failed(0, false, [&] { return now; });
    // A failed quote gives 3. Accepting 5999 ms after the quote, still 1 ms before the deadline,
    // gives 1.
    failed.QuoteFailed();
    EXPECT_EQ(failed.Result(), 3);
    QuoteCountdown accepted(0, false, [&] { return now; });
    accepted.QuoteArrived();
    now += 5999;
    accepted.Accept();
    EXPECT_EQ(accepted.Result(), 1);
}

TEST(QuoteCountdownTest, RepeatedConfirmations)
{
    QList<int> shown;
    // Each round where `ask` answers 4 asks again with the counter one lower, from 4 down to 0,
    // and running out gives 2. An answer of 1 at n = 3 stops at once with 1. Without the flag
    // `ask` is called once, with 0, and its answer is returned.
    EXPECT_EQ(ConfirmWithRepeats(true, [&](int n) { return shown << n, 4; }), 2);
    EXPECT_EQ(shown, QList<int>({4, 3, 2, 1, 0}));
    shown.clear();
    EXPECT_EQ(ConfirmWithRepeats(true, [&](int n) { return shown << n, n == 3 ? 1 : 4; }), 1);
    EXPECT_EQ(shown, QList<int>({4, 3}));
    shown.clear();
    EXPECT_EQ(ConfirmWithRepeats(false, [&](int n) { return shown << n, 2; }), 2);
    EXPECT_EQ(shown, QList<int>({0}));
}

TEST(TradeTexts, CodeTablesColoursAndDates)
{
    const struct {
        QString (*table)(const QString &);
        const char *code;
        const char *text;
    } cases[] = {
        {TransDirText, "0", "买入"},    {TransDirText, "1", "卖出"},     {TransDirText, "2", ""},
        {BillFlagText, "0", "钞"},      {BillFlagText, "1", "汇"},       {StatusText, "3", "正确处理"},
        {StatusText, "6", "已追单"},    {StatusText, "7", ""},           {OrderTypeText, "339", "止损"},
        {OrderTypeText, "313", "委托撤消"}, {OrderTypeText, "342", ""},
    };
    // Every table maps an unknown code, such as "2", "7" or "342", to an empty string.
    for (const auto &c : cases)
        EXPECT_EQ(c.table(QLatin1String(c.code)), QString::fromUtf8(c.text)) << c.code;

    // "#RRGGBB" is read as hex. A plain number is taken as a colour number whose lowest byte is
    // red. A five-digit hex string gives black.
    EXPECT_EQ(ParseColor(QStringLiteral("#3598D9")), QColor(0x35, 0x98, 0xD9));
    EXPECT_EQ(ParseColor(QStringLiteral("255")), QColor(255, 0, 0)); // colour number 0x0000FF: red
    EXPECT_EQ(ParseColor(QStringLiteral("#3598D")), QColor(0, 0, 0));
    // Pads to two digits. A code of 0 gives an empty string.
    EXPECT_EQ(TwoDigitCode(3), QStringLiteral("03"));
    EXPECT_EQ(TwoDigitCode(12), QStringLiteral("12"));
    EXPECT_EQ(TwoDigitCode(0), QString());
    // Converts 29 Feb 2024 15:00 to a day count, moves it to the first of the month, and expects 1
    // Feb.
    EXPECT_EQ(Formats::dateOf(FirstDayOfMonth(Formats::toDays(QDateTime(QDate(2024, 2, 29), QTime(15, 0))))),
              QDate(2024, 2, 1));
}

// Kind 1 multiplies the balance by the rate: 1000 × 7.5 = 7,500.00. Kind 2 divides: 1000 ÷ 7.5 =
// 133.33, shown as 133.00 when "27" is bought. Selling "27" shows the 1000.5 balance as 1,000.00,
// and 1000.5 ÷ 150 gives 6.67. A zero balance turns balance and available into "--", and kind 0
// does the same for rate and available.
TEST(TradeTexts, ReferenceLabels)
{
    const struct {
        int sold, bought, kind;
        double rate, balance;
        const char *balanceText, *available, *rateText;
    } cases[] = {
        {14, 38, 1, 7.5, 1000, "参考余额    1,000.00", "参考可买入  7,500.00", "参考市价    7.5000"},
        {14, 38, 2, 7.5, 1000, "参考余额    1,000.00", "参考可买入  133.33", "参考市价    7.5000"},
        {14, 27, 2, 7.5, 1000, "参考余额    1,000.00", "参考可买入  133.00", "参考市价    7.5000"},
        {27, 14, 2, 150, 1000.5, "参考余额    1,000.00", "参考可买入  6.67", "参考市价    150.0000"},
        {14, 38, 2, 7.5, 0, "参考余额    --", "参考可买入  --", "参考市价    7.5000"},
        {14, 38, 0, 0, 500, "参考余额    500.00", "参考可买入  --", "参考市价    --"},
    };
    for (const auto &c : cases) {
        const ReferenceTexts t = ShowReference(c.sold, c.bought, c.kind, c.rate, c.balance);
        EXPECT_EQ(t.balance, QString::fromUtf8(c.balanceText));
        EXPECT_EQ(t.available, QString::fromUtf8(c.available));
        EXPECT_EQ(t.rate, QString::fromUtf8(c.rateText));
    }
    double amount = 0;
    // Only direction "1" with a non-zero amount reports a full amount and copies it out.
    EXPECT_TRUE(FullAmount(250, QStringLiteral("1"), &amount));
    EXPECT_DOUBLE_EQ(amount, 250);
    EXPECT_FALSE(FullAmount(250, QStringLiteral("0"), &amount)); // the amount is not the sold one
    EXPECT_FALSE(FullAmount(0, QStringLiteral("1"), &amount));
}

class DealAmountsTest : public BankTest
{
};

TEST_F(DealAmountsTest, CompletionAfterTheDeal)
{
    const struct {
        const char *buy, *sell;
        double buyAmount, saleAmount, ratio;
        int kind;
        double expectBuy, expectSale;
        bool buyKnown, saleKnown;
    } cases[] = {
        // sold 1,000.00 at 0.0075, kind 2: bought = 1000 ÷ 0.0075
        {"38", "14", 0, 1000, 0.0075, 2, 1000 / 0.0075, 1000, true, true},
        {"27", "14", 0, 1000, 0.0075, 2, 133333, 1000, true, true},
        // yen rounded halves to even
        {"27", "14", 0, 1, 110000.5, 1, 110000, 1, true, true},
        {"27", "14", 0, 1, 110001.5, 1, 110002, 1, true, true},
        {"14", "27", 100, 0, 150.25, 2, 100, 15025, true, true},
        {"14", "38", 100, 0, 1.0860, 1, 100, 100 / 1.0860, true, true},
        // no bank quote: the missing amount stays unknown
        {"14", "38", 100, 0, 1.0860, 0, 100, 0, true, false},
        {"14", "38", 100, 92, 1.0860, 0, 100, 92, true, true},
    };
    for (const auto &c : cases) {
        TBargainingDetail d;
        d.BuyCurrency = cur(c.buy);
        d.SellCurrency = cur(c.sell);
        d.BuyAmount = c.buyAmount;
        d.SaleAmount = c.saleAmount;
        d.Ratio = c.ratio;
        const DealAmounts a = CompleteDealAmounts(d, c.kind);
        EXPECT_NEAR(d.BuyAmount, c.expectBuy, 1e-6) << c.buy << c.sell << c.kind;
        EXPECT_NEAR(d.SaleAmount, c.expectSale, 1e-6) << c.buy << c.sell << c.kind;
        EXPECT_EQ(a.buyKnown, c.buyKnown);
        EXPECT_EQ(a.saleKnown, c.saleKnown);
    }
}

// The lines show amounts for the dialog without touching the request. For example 1000.5 × 150.1 =
// 150175.05, shown as 150,175.00, and 15010 ÷ 150.1 = 100. Kind 0 prints "--", and a zero ratio
// prints 0.00. The "全额" marker replaces a typed 9 sold only on the full-amount branch; a 9 bought
// there still gives 9 ÷ 150.1 ≈ 0.06.
TEST_F(DealAmountsTest, ConfirmationLines)
{
    TBargaining t(Settings, nullptr);
    t.SellCurrency = cur("14");
    t.BuyCurrency = cur("27");
    const struct {
        const char *dir;
        double sold, bought, ratio;
        int kind;
        bool fullAmountBranch;
        const char *soldLine, *boughtLine;
    } cases[] = {
        {"1", 1000, 0, 150.1, 1, false, "美元 1,000.00元", "日元 150,100.00元"},
        {"1", 1000.5, 0, 150.1, 1, false, "美元 1,000.50元", "日元 150,175.00元"},
        {"0", 0, 15010, 150.1, 1, false, "美元 100.00元", "日元 15,010.00元"},
        // no bank quote: no guessed amount
        {"1", 1000, 0, 150.1, 0, false, "美元 1,000.00元", "日元 --元"},
        // before the quote nothing is computed
        {"1", 1000, 0, 0, 1, false, "美元 1,000.00元", "日元 0.00元"},
        // the whole-balance marker: only a typed 9 sold
        {"1", 9, 0, 150.1, 1, true, "全额", "日元 -元"},
        {"1", 9, 0, 150.1, 1, false, "美元 9.00元", "日元 1,351.00元"},
        {"0", 0, 9, 150.1, 1, true, "美元 0.06元", "日元 9.00元"},
    };
    for (const auto &c : cases) {
        t.TransDir = QLatin1String(c.dir);
        t.SellAmount = c.sold;
        t.BuyAmount = c.bought;
        t.Ratio = c.ratio;
        const ConfirmAmounts a = InstantConfirmAmounts(t, c.kind, c.fullAmountBranch);
        EXPECT_EQ(a.sold, QString::fromUtf8(c.soldLine)) << c.sold << " " << c.kind;
        EXPECT_EQ(a.bought, QString::fromUtf8(c.boughtLine)) << c.sold << " " << c.kind;
    }
    // The last case set SellAmount to 0. It must still be 0, not the computed 0.06.
    EXPECT_DOUBLE_EQ(t.SellAmount, 0); // the request is not changed
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}
