// Every bank operation against the sandbox bank: the login with its page,
// picture and session cookie, the account queries, instant and fixed-term
// trades, orders, appended orders and cancels, the deal lists with their
// paging and pacing, the keep-alives, and the bank's pages and injected
// faults.

#include "bank/core/BankCookieJar.h"
#include "model/TServerClock.h"
#include "model/BankGateway.h"
#include "bank/core/BankQuery.h"
#include "bank/core/BankNetwork.h"
#include "BankTestSupport.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/core/DiagnosticLog.h"
#include "model/ForexErrors.h"
#include "SandboxProcess.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "bank/core/TGetData.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/core/TWebDownloader.h"
#include "bank/core/TransactionGuard.h"
#include "platform/core/Formats.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QJsonArray>
#include <QRegularExpression>

namespace {


// Drives the sandbox bank through the client's own transaction classes and checks both what the
// client ends up holding and what the sandbox logged for each request. The SandboxTest fixture
// builds on SandboxBankTest with a few helpers: it logs in the fixed test user, finds cards by
// number and makes one current the way the account choice does, turns a thrown EResponseError into
// its message, and keeps only log entries that carry a transaction code. Most tests read lastSeq()
// before a call and transactions(since) after it, so that only the requests of that call are
// counted. Pacing is checked from the log's wall-clock stamps, which wallMs turns from ISO text
// with milliseconds into epoch milliseconds.
qint64 wallMs(const SandboxProcess::LogEntry &e)
{
    return QDateTime::fromString(e.wallTime, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// Every helper except cur works on the sandbox log or on CurrentUser, so the account helpers only
// make sense after a successful login.
class SandboxTest : public SandboxBankTest
{
public:

    // Returns the logged-in user. RefusedLogins shows that the same name with another password is
    // refused.
    TUser &loginZhangWei() { return login(QStringLiteral("zhangwei"), QStringLiteral("123456")); }

    // Searches the current user's accounts in order and returns the first one whose AccountNo
    // matches exactly.
    TAccount &cardNo(const char *accountNo)
    {
        for (const auto &a : CurrentUser->Accounts)
            if (a->AccountNo == QLatin1String(accountNo))
                return *a;
        // The failure is non-fatal. The first account is returned so the caller still gets a
        // reference and the test goes on.
        ADD_FAILURE() << "no card " << accountNo;
        return *CurrentUser->Accounts.Item(0);
    }

    // Chooses the card as the account choice does.
    TAccount &choose(const char *accountNo)
    {
        TAccount &c = cardNo(accountNo);
        // The branch is chosen from the card's BranchId, so the transactions that follow use the
        // card's branch.
        BranchDirectory::ChooseForBranch(c.BranchId);
        CurrentAccount = &c;
        // All six shared transaction objects are pointed at this card. Any object left out would
        // still be owned by the card chosen before.
        for (TBargainingBase *r : std::initializer_list<TBargainingBase *>{Bargaining, Delegate, DelegateOpponent,
                                                                          DelegateCancel, BargainingHistory,
                                                                          BargainingToday})
            r->Owner = &c;
        return c;
    }

    // Only EResponseError is caught; any other exception passes through to the test. The text
    // returned when nothing is thrown can never equal a bank message, so EXPECT_EQ reports a
    // readable mismatch.
    QString failureOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EResponseError &e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }

    // Entries with an empty txcode are dropped, so only bank transactions are counted. The default
    // since of 0 asks for the whole log.
    QList<SandboxProcess::LogEntry> transactions(qint64 since = 0)
    {
        QList<SandboxProcess::LogEntry> out;
        for (const auto &e : bank->requestLog(since))
            if (!e.txcode.isEmpty())
                out << e;
        return out;
    }

    // Gives the sequence number of the newest log entry, or 0 when the log is empty. It is the
    // bound the tests later pass to transactions(since).
    qint64 lastSeq()
    {
        const auto log = bank->requestLog();
        return log.isEmpty() ? 0 : log.last().seq;
    }

    TCurrency *cur(const char *code) { return CurrencyList->FindByCode(QLatin1String(code)); }

    // Three cards on different branches. Branch-specific behaviour is tested by choosing one of
    // them.
    static constexpr const char *kBeijingCard = "6222020200012345678";
    static constexpr const char *kShanghaiCard = "6222021234567000016";
    static constexpr const char *kShenzhenCard = "6222031234567890442";
};

} // namespace

TEST_F(SandboxTest, LoginAndAccountList)
{
    TUser &u = loginZhangWei();
    EXPECT_EQ(u.UserId, QStringLiteral("1000000001"));
    EXPECT_EQ(u.UserName, QStringLiteral("张伟"));
    EXPECT_FALSE(u.Cookies.isEmpty());
    EXPECT_FALSE(Settings->SessionKey.isEmpty());
    // This is an ASSERT so the loop below never reads past the end of the list.
    ASSERT_EQ(u.Accounts.Count(), 4);
    const char *types[] = {"12", "03", "91", "16"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(u.Accounts.Item(i)->AccountType, QLatin1String(types[i])) << i;
    EXPECT_EQ(cardNo(kShanghaiCard).BranchId, QStringLiteral("310104001"));
    EXPECT_TRUE(cardNo(kShanghaiCard).ForexEnabled);
    // Each account keeps a pointer back to the user that loaded it.
    EXPECT_EQ(u.Accounts.Item(0)->User, &u);
    // Every transaction after the login carried the page's session cookie.
    for (const auto &e : transactions())
        EXPECT_EQ(e.outcome, QStringLiteral("answer")) << e.txcode.toStdString();
}

TEST_F(SandboxTest, RefusedLogins)
{
    // The third argument is a wrong picture code, so the refusal comes from the code check rather
    // than the password.
    EXPECT_EQ(failureOf([&] { login(QStringLiteral("zhangwei"), QStringLiteral("123456"), QStringLiteral("x9")); }),
              QStringLiteral("附加码错误,请检查您的输入."));
    EXPECT_EQ(failureOf([&] { login(QStringLiteral("zhangwei"), QStringLiteral("654321")); }),
              QStringLiteral("信息提示\r\r证件号码/昵称或登录密码错误"));
    // Only part of this refusal's message is compared.
    EXPECT_TRUE(failureOf([&] { login(QStringLiteral("wangqiang"), QStringLiteral("111111")); })
                    .contains(QStringLiteral("锁定")));
    // A login that brings back no answer document is logged.
    ASSERT_TRUE(bank->injectFault(QStringLiteral("100101"), SandboxProcess::Fault::Html, QStringLiteral("server")));
    EXPECT_EQ(failureOf([&] { loginZhangWei(); }), QStringLiteral("网络通讯故障，请稍后再试！"));
    EXPECT_TRUE(diagnosticLog().contains(QStringLiteral("验证身份出错")));
}

TEST_F(SandboxTest, AccountListFailureIsOnlyLogged)
{
    // ASCII text: the fixture sends the text as UTF-8, the control path reads GBK.
    ASSERT_TRUE(bank->injectFault(QStringLiteral("310102"), SandboxProcess::Fault::Error, QStringLiteral("list paused")));
    TUser &u = loginZhangWei();
    // The failed query does not throw. The user simply has no accounts, and the bank's error text
    // appears only in the diagnostic log.
    EXPECT_EQ(u.Accounts.Count(), 0);
    EXPECT_TRUE(diagnosticLog().contains(QStringLiteral("Error Response:")));
    EXPECT_TRUE(diagnosticLog().contains(QStringLiteral("list paused")));
}

TEST_F(SandboxTest, AccountQueries)
{
    loginZhangWei();
    TAccount &beijing = choose(kBeijingCard);
    TGetData::LoadSubAccounts(beijing);
    // Sub-account 1 is the one the trade and statement tests later use.
    ASSERT_EQ(beijing.SubAccounts.Count(), 6);
    const TAccount &usd = *beijing.SubAccounts.Item(1);
    EXPECT_EQ(usd.Currency->Code, QStringLiteral("14"));
    EXPECT_EQ(usd.ChaoHui, QStringLiteral("1"));
    // Sub-accounts inherit their card's branch.
    EXPECT_EQ(usd.BranchId, beijing.BranchId);
    EXPECT_GT(usd.Balance, 0);

    // Type 16 goes as 310800 with the full branch identifier.
    TAccount &shanghai = cardNo(kShanghaiCard);
    TGetData::LoadSubAccounts(shanghai);
    EXPECT_EQ(shanghai.SubAccounts.Count(), 4);
    // This call has no assertion of its own. Its request is checked only by the outcome loop at
    // the end.
    TGetData::UpdateSubAccounts(shanghai);

    TAccount &plain = cardNo("0200001234567890");
    TGetData::LoadBalance(plain);
    // The figures agree: 118000 usable plus 2000 frozen makes the 120000 balance.
    EXPECT_DOUBLE_EQ(plain.Balance, 120000);
    EXPECT_DOUBLE_EQ(plain.UseBalance, 118000);
    EXPECT_DOUBLE_EQ(plain.FrozenBalance, 2000);
    for (const auto &e : transactions())
        EXPECT_EQ(e.outcome, QStringLiteral("answer")) << e.txcode.toStdString();
}

TEST_F(SandboxTest, StatementPagesArePacedAndChained)
{
    loginZhangWei();
    TAccount &beijing = choose(kBeijingCard);
    TGetData::LoadSubAccounts(beijing);
    TInCom q(Settings);
    q.Account = beijing.SubAccounts.Item(1); // 27 lines, ten a page
    q.EndDate = ProgramToday();
    q.BeginDate = q.EndDate - 90;
    const qint64 since = lastSeq();
    // With 27 lines at ten a page, the statement takes three requests of 10, 10 and 7 lines.
    TGetData::LoadStatement(q);
    EXPECT_EQ(q.Details.Count(), 27);
    EXPECT_FALSE(q.Incomplete);
    const auto log = transactions(since);
    ASSERT_EQ(log.size(), 3);
    for (qsizetype i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].outcome, QStringLiteral("answer")) << i; // A_STR was passed on
        if (i > 0) {
            // Each page must follow the previous one by at least kPageWaitMs. The 5 ms allowance
            // covers timer granularity.
            EXPECT_GE(wallMs(log[i]) - wallMs(log[i - 1]), kPageWaitMs - 5) << i;
        }
    }
    // The request for the third page carries the page it came from as CURRENT_PAGE, which is how
    // the pages are chained.
    EXPECT_TRUE(log[2].query.contains("&PAGE=3&"));
    EXPECT_TRUE(log[2].query.contains("&CURRENT_PAGE=2"));
    const TInComDetail &first = *q.Details.Item(0);
    EXPECT_EQ(first.CurrencyCode, QStringLiteral("14"));
    // The change date was parsed, since it is not the missing-date marker.
    EXPECT_NE(first.ChangeDate, Formats::kMissingDate);
}

TEST_F(SandboxTest, InstantTrade)
{
    loginZhangWei();
    TAccount &beijing = choose(kBeijingCard);
    TBargaining &t = *Bargaining;
    t.TransPassword = QStringLiteral("888888");
    t.SellCurrency = cur("14");
    t.BuyCurrency = cur("27");
    t.BillFlag = QStringLiteral("1");
    t.TransDir = QStringLiteral("1");
    t.SellAmount = 100;
    // A defined field whose value looks like a parameter stays one value.
    BankQuery::AppendPair(Settings->ExtraTransParams, QStringLiteral("MEMO"), QStringLiteral("a b&TRANS_PASSWD=1"));

    // Step 0001 asks for a quote and fills Ratio, SignStr and ContractNo. Step 0003 then completes
    // the trade at that quote.
    t.Step = QStringLiteral("0001");
    t.Execute();
    EXPECT_GT(t.Ratio, 140);
    EXPECT_FALSE(t.SignStr.isEmpty());
    EXPECT_FALSE(t.ContractNo.isEmpty());
    t.Step = QStringLiteral("0003");
    t.Execute();
    EXPECT_DOUBLE_EQ(t.SellAmount, 100);
    // The bought amount is the sold 100 times the quoted rate, within 1. For example, a Ratio of
    // 150 gives about 15000.
    EXPECT_NEAR(t.BuyAmount, 100 * t.Ratio, 1);
    EXPECT_FALSE(t.ContractNo.isEmpty());

    // Giving the quote up sends nothing.
    const qint64 since = lastSeq();
    t.Step = QStringLiteral("0002");
    t.Execute();
    EXPECT_TRUE(transactions(since).isEmpty());

    TGetData::LoadSubAccounts(beijing);
    // 28221.0 is the sandbox's starting balance for sub-account 1. The 100 sold is taken off it.
    EXPECT_DOUBLE_EQ(beijing.SubAccounts.Item(1)->Balance, 28221.0 - 100);
    for (const auto &e : transactions())
        EXPECT_EQ(e.outcome, QStringLiteral("answer")) << e.txcode.toStdString();
}

TEST_F(SandboxTest, FixedTermTrade)
{
    loginZhangWei();
    choose(kShanghaiCard);
    TBargaining &t = *Bargaining;
    t.TransPassword = QStringLiteral("888888");
    t.SubAcc = QStringLiteral("00002"); // the one-year USD deposit
    t.ProId = QStringLiteral("03");
    t.SellCurrency = cur("14");
    t.BuyCurrency = cur("27");
    t.BillFlag = QStringLiteral("1");
    t.TransDir = QStringLiteral("1");
    t.SellAmount = 100;
    t.IsFixedTerm = true;
    // These extra parameters must not reach the fixed-term confirmation; the last check looks for
    // them in its query.
    Settings->ExtraTransParams = QStringLiteral("&NOT_FOR_FIXED=1");
    t.Step = QStringLiteral("0001");
    t.Execute();
    EXPECT_FALSE(t.IsFixedTerm); // cleared after each send
    EXPECT_GT(t.Ratio, 0);
    // The flag has to be set again before step 0003, because the previous send cleared it.
    t.IsFixedTerm = true;
    t.Step = QStringLiteral("0003");
    t.Execute();
    const auto log = transactions();
    ASSERT_GE(log.size(), 2);
    // The two fixed-term steps go out as 320902 and then 320903.
    EXPECT_EQ(log[log.size() - 2].txcode, QStringLiteral("320902"));
    EXPECT_EQ(log.last().txcode, QStringLiteral("320903"));
    EXPECT_EQ(log.last().outcome, QStringLiteral("answer"));
    EXPECT_FALSE(log.last().query.contains("NOT_FOR_FIXED"));
}

TEST_F(SandboxTest, OrdersAppendedOrdersAndCancels)
{
    loginZhangWei();
    choose(kBeijingCard);
    TDelegate &o = *Delegate;
    o.TransPassword = QStringLiteral("888888");
    o.SellCurrency = cur("14");
    o.BuyCurrency = cur("27");
    o.BillFlag = QStringLiteral("1");
    o.TransDir = QStringLiteral("1");
    o.SellAmount = 1000;
    o.QuotePrice = 152.5;
    o.ShutRate = 0;
    o.BeginDate = ProgramToday();
    o.EndDate = o.BeginDate + 2;
    // For an order, SignStr comes back equal to the new contract number.
    o.Execute();
    const QString placed = o.ContractNo;
    EXPECT_FALSE(placed.isEmpty());
    EXPECT_EQ(o.SignStr, placed);

    TDelegateOpponent &a = *DelegateOpponent;
    a.TransPassword = QStringLiteral("888888");
    // The appended order refers to the placed one by its contract number and gets a contract
    // number of its own.
    a.ContractNo = placed;
    a.BuyCurrency = cur("14");
    a.QuotePrice = 148;
    a.ShutRate = 0;
    a.BeginDate = a.EndDate = ProgramToday();
    a.Execute();
    const QString appended = a.ContractNo;
    EXPECT_NE(appended, placed);
    EXPECT_EQ(a.SignStr, appended);

    TBargainingToday &today = *BargainingToday;
    // TransType 3116 lists today's orders; further down, 3115 lists today's deals.
    today.TransType = QStringLiteral("3116");
    // Details are cleared before each Execute so the lookups see only the list just fetched.
    today.Details.Clear();
    today.Execute();
    const TBargainingDetail *d = today.FindDetail(placed);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->StatusCode, QStringLiteral("4"));
    ASSERT_NE(today.FindDetail(appended), nullptr);
    EXPECT_EQ(today.FindDetail(appended)->StatusCode, QStringLiteral("6"));

    TDelegateCancel &c = *DelegateCancel;
    c.TransPassword = QStringLiteral("888888");
    c.ContractNo = appended;
    c.Execute();
    today.Details.Clear();
    today.Execute();
    ASSERT_NE(today.FindDetail(appended), nullptr);
    EXPECT_EQ(today.FindDetail(appended)->StatusCode, QStringLiteral("2")); // cancelled
    // Cancelling the same order again is refused. Only the first five characters of the message
    // are compared.
    EXPECT_EQ(failureOf([&] { c.Execute(); }).left(5), QStringLiteral("信息提示\r"));

    // The bank executes the order: it is a deal of today.
    ASSERT_TRUE(bank->executeOrder(placed, QStringLiteral("152.5000")));
    today.TransType = QStringLiteral("3115");
    today.Details.Clear();
    today.Execute();
    ASSERT_NE(today.FindDetail(placed), nullptr);
    EXPECT_EQ(today.FindDetail(placed)->StatusCode, QStringLiteral("1"));
    for (const auto &e : transactions()) {
        // The refused second cancel, which is an error on 320400, is the only transaction allowed
        // to fail.
        if (e.txcode != QLatin1String("320400") || e.outcome != QLatin1String("error")) {
            EXPECT_EQ(e.outcome, QStringLiteral("answer")) << e.txcode.toStdString();
        }
    }
}

TEST_F(SandboxTest, DealQueryPagesArePaced)
{
    loginZhangWei();
    choose(kBeijingCard);
    TBargainingHistory &h = *BargainingHistory;
    h.TransType = QStringLiteral("3115");
    h.ContractNo.clear();
    h.EndDate = ProgramToday();
    h.BeginDate = h.EndDate - 70;
    h.Details.Clear();
    const qint64 since = lastSeq();
    // The first page is paced too, measured from before Execute rather than from the previous
    // request.
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    h.Execute();
    const auto log = transactions(since);
    // 29 deals at ten a page take three requests of 10, 10 and 9 deals.
    ASSERT_EQ(log.size(), 3); // 29 deals, ten a page
    EXPECT_GE(wallMs(log[0]) - started, kPageWaitMs - 5);
    for (qsizetype i = 1; i < log.size(); ++i)
        EXPECT_GE(wallMs(log[i]) - wallMs(log[i - 1]), kPageWaitMs - 5) << i;
    ASSERT_EQ(h.Details.Count(), 29); // 27 instant deals and 2 executed orders
    for (int i = 1; i < h.Details.Count(); ++i)
        EXPECT_GE(h.Details.Item(i - 1)->ContractTime, h.Details.Item(i)->ContractTime) << i; // newest first
    // Beijing gives the deal rate in its bank-defined field.
    for (const auto &d : h.Details) {
        EXPECT_GT(d->Ratio, 0) << d->ContractNo.toStdString();
        EXPECT_EQ(d->StatusCode, QStringLiteral("1"));
    }
}

TEST_F(SandboxTest, TodaysListsPaceOnlyTheOrders)
{
    constexpr int kWait = 700;
    // The page wait is raised to 700 ms so that a paced gap is easy to tell from an unpaced one.
    BankTiming::Override slower(kDownloadLimitMs, kStallLimitMs, kWait);
    loginZhangWei();
    choose(kBeijingCard);
    // With one deal a page, each of today's two deals needs its own request.
    ASSERT_TRUE(bank->configure(QStringLiteral("deal_page_size"), 1));
    TBargainingToday &today = *BargainingToday;
    today.TransType = QStringLiteral("3115"); // two deals today
    qint64 since = lastSeq();
    today.Execute();
    auto log = transactions(since);
    ASSERT_EQ(log.size(), 2);
    // Today's deal pages follow each other in less than the wait, so they are not paced.
    EXPECT_LT(wallMs(log[1]) - wallMs(log[0]), kWait);
    EXPECT_EQ(today.Details.Count(), 2);

    today.TransType = QStringLiteral("3116");
    today.Details.Clear();
    since = lastSeq();
    today.Execute();
    log = transactions(since);
    ASSERT_GE(log.size(), 2);
    // Today's order pages, in contrast, are each spaced by at least the wait.
    for (qsizetype i = 1; i < log.size(); ++i)
        EXPECT_GE(wallMs(log[i]) - wallMs(log[i - 1]), kWait - 5) << i;
}

// Between two pages the window keeps working: a 0-ms timer keeps ticking
// (no stretch without events near the pacing), the customer's input is
// discarded, and the guard stays taken, so nothing else reaches the bank.
TEST_F(SandboxTest, PacingBetweenPagesNeverBlocksTheEventLoop)
{
    constexpr int kWait = 400;
    BankTiming::Override paced(kDownloadLimitMs, kStallLimitMs, kWait);
    loginZhangWei();
    TAccount &beijing = choose(kBeijingCard);
    TGetData::LoadSubAccounts(beijing);
    TInCom statement(Settings);
    statement.Account = beijing.SubAccounts.Item(1); // 27 lines, ten a page
    statement.EndDate = ProgramToday();
    statement.BeginDate = statement.EndDate - 90;
    TBargainingHistory &history = *BargainingHistory;
    history.TransType = QStringLiteral("3115"); // 29 deals, ten a page
    history.ContractNo.clear();
    history.EndDate = ProgramToday();
    history.BeginDate = history.EndDate - 70;
    const struct {
        const char *name;
        std::function<void()> query;
    } cases[] = {
        {"statement", [&] { TGetData::LoadStatement(statement); }},
        {"deal history", [&] { TGetData::LoadHistory(history); }},
    };
    for (const auto &c : cases) {
        // Counts the customer input that reaches the window.
        InputRecorder window;
        qint64 longest = 0;
        int ticks = 0, guardFree = 0;
        QElapsedTimer gap;
        QTimer spin, customer;
        // A 0-ms timer that records the longest gap between its ticks. It also counts the ticks
        // seen while the transaction guard is free.
        QObject::connect(&spin, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.restart());
            ++ticks;
            if (!TransactionGuard::Busy())
                ++guardFree;
        });
        QObject::connect(&customer, &QTimer::timeout, [&] { window.post(); });
        const qint64 since = lastSeq();
        gap.start();
        spin.start(0);
        // Customer input is posted every 50 ms during the query.
        customer.start(50);
        c.query();
        // The stretch from the last tick until the query returned also counts toward the longest
        // gap.
        longest = std::max(longest, gap.elapsed());
        spin.stop();
        customer.stop();
        // Pumping events delivers any input still queued before it is counted.
        pumpEvents(50);
        EXPECT_EQ(transactions(since).size(), 3) << c.name;
        // No gap may reach half the 400 ms wait, so the wait was spent in the event loop rather
        // than in one block.
        EXPECT_LT(longest, kWait / 2) << c.name;
        EXPECT_GT(ticks, 100) << c.name;
        // At every tick the guard was taken, so no other transaction could have reached the bank
        // between pages.
        EXPECT_EQ(guardFree, 0) << c.name;
        EXPECT_EQ(window.received, 0) << c.name;
    }
    EXPECT_EQ(statement.Details.Count(), 27);
    EXPECT_EQ(history.Details.Count(), 29);
}

TEST_F(SandboxTest, ShenzhenAsksForOneContract)
{
    loginZhangWei();
    choose(kShenzhenCard);
    TBargainingHistory &h = *BargainingHistory;
    h.ContractNo = QStringLiteral("240000000201");
    // With TransFlag 1 and a contract number, the query becomes a single 320700 request for that
    // one contract.
    h.TransFlag = 1;
    h.Details.Clear();
    const qint64 since = lastSeq();
    h.Execute();
    const auto log = transactions(since);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].txcode, QStringLiteral("320700"));
    ASSERT_EQ(h.Details.Count(), 1);
    EXPECT_EQ(h.Details.Item(0)->ContractNo, QStringLiteral("240000000201"));
    EXPECT_EQ(h.Details.Item(0)->StatusCode, QStringLiteral("4"));
    // The contract filter is removed so it does not stay on the shared history object.
    h.ContractNo.clear();
}

TEST_F(SandboxTest, KeepAlives)
{
    loginZhangWei();
    TAccount &beijing = choose(kBeijingCard);
    // The keep-alives must leave this value as it is, which the check on 11u confirms.
    Settings->LastRequestTick = 11;
    const qint64 since = lastSeq();
    TGetData::KeepAliveOrders(beijing);
    TGetData::KeepAliveSubAccounts(beijing);
    // The requests are counted only after events are pumped, so the keep-alives may finish from
    // the event loop.
    pumpEvents(400);
    const auto log = transactions(since);
    ASSERT_EQ(log.size(), 2);
    QStringList codes;
    for (const auto &e : log) {
        codes << e.txcode;
        EXPECT_EQ(e.outcome, QStringLiteral("answer")) << e.txcode.toStdString();
    }
    // Sorting makes the comparison independent of the order in which the two requests arrived.
    codes.sort();
    EXPECT_EQ(codes, QStringList({QStringLiteral("310700"), QStringLiteral("320800")}));
    EXPECT_EQ(Settings->LastRequestTick, 11u);
    EXPECT_FALSE(TGetData::IsPageUnavailable());
}

TEST_F(SandboxTest, BankPagesAndInjectedFaults)
{
    loginZhangWei();
    TAccount &plain = cardNo("0200001234567890");
    TGetData::LoadBalance(plain);
    using F = SandboxProcess::Fault;
    const QString unavailable = QStringLiteral("返回信息为服务器暂时不能访问,原因可能是网银服务器忙或网络故障,请稍后再试!");
    const QString network = QStringLiteral("网络通讯故障，请稍后再试！");
    const struct {
        F kind;
        const char *detail;
        int delayMs;
        QString message;
    } cases[] = {
        {F::Error, "query paused", 0, QStringLiteral("信息提示\r\rquery paused")},
        {F::Html, "interval", 0, QStringLiteral("用户两次提交时间间隔太短，请稍后提交！")},
        {F::Html, "timeout", 0, QStringLiteral("用户空闲超时自动退出,请关闭软件,重新登录使用.")},
        {F::Html, "code", 0, QStringLiteral("附加码错误,请检查您的输入.")},
        {F::Html, "unavailable", 0, unavailable},
        {F::Html, "server", 0, network},
        {F::Malformed, "", 0, network},
        {F::Empty, "", 0, network},
        {F::Delay, "", kDownloadLimitMs + 1500, unavailable}, // the answer comes too late
        {F::Drop, "", 0, unavailable},
    };
    for (const auto &c : cases) {
        // The sentinel 7 shows whether a failed query touched the balances.
        plain.Balance = plain.UseBalance = plain.FrozenBalance = 7;
        ASSERT_TRUE(bank->injectFault(QStringLiteral("310100"), c.kind, QString::fromUtf8(c.detail),
                                      c.delayMs > 0 ? c.delayMs : 95000))
            << bank->errorString().toStdString();
        EXPECT_EQ(failureOf([&] { TGetData::LoadBalance(plain); }), c.message) << c.detail << int(c.kind);
        EXPECT_DOUBLE_EQ(plain.Balance, 7) << c.detail;
        // The transaction guard is released after every failure.
        EXPECT_FALSE(TransactionGuard::Busy());
    }
    // After every fault the next transaction works again.
    TGetData::LoadBalance(plain);
    EXPECT_DOUBLE_EQ(plain.Balance, 120000);
}

TEST_F(SandboxTest, BankRefusalsOfTheSession)
{
    loginZhangWei();
    TAccount &beijing = choose(kBeijingCard);
    // With a 60-second minimum interval, the second Execute right after the first is refused.
    ASSERT_TRUE(bank->configure(QStringLiteral("submit_interval_ms"), 60000));
    TBargaining &t = *Bargaining;
    t.TransPassword = QStringLiteral("888888");
    t.SellCurrency = cur("14");
    t.BuyCurrency = cur("27");
    t.BillFlag = QStringLiteral("1");
    t.TransDir = QStringLiteral("1");
    t.SellAmount = 10;
    t.Step = QStringLiteral("0001");
    t.Execute();
    EXPECT_EQ(failureOf([&] { t.Execute(); }), QStringLiteral("用户两次提交时间间隔太短，请稍后提交！"));
    // A password containing '&' and a space comes back as a wrong password, so it reached the bank
    // as a single field.
    t.TransPassword = QStringLiteral("12&3 4");
    // The interval is set back to 0 so that the refusal now comes from the password.
    ASSERT_TRUE(bank->configure(QStringLiteral("submit_interval_ms"), 0));
    EXPECT_EQ(failureOf([&] { t.Execute(); }), QStringLiteral("信息提示\r\r交易密码错误"));

    // Moving the sandbox clock on lets the session go idle, so the next query is refused with the
    // idle-timeout message.
    ASSERT_TRUE(bank->advanceClock(3600));
    EXPECT_EQ(failureOf([&] { TGetData::LoadBalance(beijing); }),
              QStringLiteral("用户空闲超时自动退出,请关闭软件,重新登录使用."));
}
