// The money steps against the sandbox bank: a deal whose answer never comes
// is an unknown outcome (not a failure), is found or not found by reloading
// today's deals, and is never sent twice; the trade journal after a forced
// exit between send and answer is checked at the next start.

#include "BankTestSupport.h"

#include "SandboxProcess.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/core/TGetData.h"
#include "bank/core/TWebDownloader.h"
#include "model/ForexErrors.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "trading/core/Reconcile.h"
#include "trading/core/TTransAction.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeJournal.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {


constexpr const char *kBeijingCard = "6222020200012345678";

// Fixture that logs in to the sandbox bank, selects one card account and points the trade
// environment, which every DoTrans call receives, at a journal owned by this fixture.
// `env.journal` points into the fixture, so `env` must not be used after the fixture is gone.
class TradingSandbox : public SandboxBankTest
{
public:
    void SetUp() override
    {
        SandboxBankTest::SetUp();
        // When the base setup marked the test as skipped, stop before logging in.
        if (IsSkipped())
            return;
        login();
        journal = TradeJournal(programDir() + QStringLiteral("zhangwei.journal"));
        // FromShared replaces the whole environment, so the journal pointer has to be assigned
        // after it and not before.
        env = TradeEnvironment::FromShared();
        env.journal = &journal;
    }

    void login()
    {
        SandboxBankTest::login(QStringLiteral("zhangwei"), QStringLiteral("123456"));
        // Picks the account whose number equals kBeijingCard; if several match, the last one wins.
        for (const auto &a : CurrentUser->Accounts)
            if (a->AccountNo == QLatin1String(kBeijingCard))
                card = a.get();
        // With no match the assertion fails and returns from login, so SetUp never builds the
        // journal or environment with a null card.
        ASSERT_NE(card, nullptr);
        BranchDirectory::ChooseForBranch(card->BranchId);
        CurrentAccount = card;
        // Each bargaining list is owned by the chosen card, so later loads and reconciling read
        // this account's orders and deals.
        for (TBargainingBase *r : std::initializer_list<TBargainingBase *>{Bargaining, Delegate, DelegateOpponent,
                                                                          DelegateCancel, BargainingHistory,
                                                                          BargainingToday})
            r->Owner = card;
        TGetData::LoadSubAccounts(*card);
    }

    // A quoted instant trade of the flow's own request: 10 USD for yen.
    TBargaining &quoted(TradeFlow &flow, double amount = 10)
    {
        // The copy belongs to the flow, so the returned reference is valid only while that flow
        // lives.
        TBargaining &t = flow.CopyOf(*Bargaining);
        t.TransPassword = QStringLiteral("888888");
        t.SellCurrency = CurrencyList->FindByCode(QStringLiteral("14"));
        t.BuyCurrency = CurrencyList->FindByCode(QStringLiteral("27"));
        t.BillFlag = QStringLiteral("1");
        t.TransDir = QStringLiteral("1");
        t.SellAmount = amount;
        t.BuyAmount = 0;
        t.IsFixedTerm = false;
        t.Step = QStringLiteral("0001");
        // The first DoTrans runs with Step "0001" and fills ContractNo, which the first test
        // requires to be non-empty; Step is then set to "0003" so the caller's next DoTrans goes
        // on from there.
        TTransAction::DoTrans(t, false, true, env);
        t.Step = QStringLiteral("0003");
        return t;
    }

    // Counts logged requests with txcode "320100" from `since` on, the figure the tests require to
    // be exactly one or zero.
    int dealRequests(qint64 since)
    {
        int n = 0;
        for (const auto &e : bank->requestLog(since))
            if (e.txcode == QLatin1String("320100"))
                ++n;
        return n;
    }

    qint64 lastSeq()
    {
        const auto log = bank->requestLog();
        // An empty log gives 0, so counting then starts from the beginning.
        return log.isEmpty() ? 0 : log.last().seq;
    }

    TAccount *card = nullptr;
    // Starts with an empty path and is replaced in SetUp once the program folder is known.
    TradeJournal journal{QString()};
    TradeEnvironment env;
};

} // namespace

// Each case injects one fault on "320100" and states the exception the client must raise and what
// reconciling must then conclude; dropped, late or malformed answers leave the deal done at the
// bank, an empty answer leaves it not done, and error or HTML answers count as a plain refusal.
TEST_F(TradingSandbox, DealWithoutAnAnswerIsUnknownAndCheckedNeverResent)
{
    using F = SandboxProcess::Fault;
    enum class Expect { Unknown, Refused };
    const struct {
        F kind;
        const char *detail;
        int delayMs;
        int perform;
        Expect expect;
        ReconcileVerdict verdict;
    } cases[] = {
        {F::Drop, "", 0, -1, Expect::Unknown, ReconcileVerdict::Found},
        {F::Delay, "", kDownloadLimitMs + 1500, -1, Expect::Unknown, ReconcileVerdict::Found},
        {F::Malformed, "", 0, 1, Expect::Unknown, ReconcileVerdict::Found},
        {F::Empty, "", 0, -1, Expect::Unknown, ReconcileVerdict::Absent},
        {F::Error, "余额不足", 0, -1, Expect::Refused, ReconcileVerdict::Absent},
        {F::Html, "interval", 0, -1, Expect::Refused, ReconcileVerdict::Absent},
    };
    for (const auto &c : cases) {
        // The numeric fault kind is attached so a failing assertion names its case.
        SCOPED_TRACE(int(c.kind));
        auto flow = TradeFlow::Begin(QStringLiteral("实时交易"));
        ASSERT_TRUE(flow);
        TBargaining &t = quoted(*flow);
        const QString quoteContract = t.ContractNo;
        ASSERT_FALSE(quoteContract.isEmpty());
        // Taken before sending, to check that no outcome is booked locally whatever the fault.
        const int listed = BargainingToday->Details.Count();
        ASSERT_TRUE(bank->injectFault(QStringLiteral("320100"), c.kind, QString::fromUtf8(c.detail),
                                      c.delayMs > 0 ? c.delayMs : 95000, c.perform));
        // Taken after quoting, so only requests caused by the deal itself and by the check are
        // counted.
        const qint64 since = lastSeq();
        bool unknown = false;
        bool refused = false;
        try {
            TTransAction::DoTrans(t, true, true, env);
        } catch (const EOutcomeUnknown &e) {
            unknown = true;
            EXPECT_EQ(e.TxCode(), QStringLiteral("320100"));
        } catch (const EResponseError &) {
            refused = true;
        }
        EXPECT_EQ(unknown, c.expect == Expect::Unknown);
        EXPECT_EQ(refused, c.expect == Expect::Refused);
        EXPECT_EQ(BargainingToday->Details.Count(), listed); // nothing booked locally
        const QList<JournalEntry> pending = journal.Pending();
        if (c.expect == Expect::Refused) {
            EXPECT_TRUE(pending.isEmpty());
            EXPECT_EQ(journal.Entries().last().event, QStringLiteral("refused"));
        } else {
            // An unknown outcome leaves exactly one pending journal entry, carrying the contract
            // number from the quote.
            ASSERT_EQ(pending.size(), 1);
            EXPECT_EQ(pending[0].contractNo, quoteContract);
            int refreshed = 0;
            // The callback counts reloads of today's deals; the check must reload exactly once.
            const ReconcileResult r = Reconcile(pending[0], *card, &journal, [&] { ++refreshed; });
            EXPECT_EQ(r.verdict, c.verdict) << r.error.toStdString();
            EXPECT_EQ(refreshed, 1);
            if (c.verdict == ReconcileVerdict::Found)
                EXPECT_EQ(r.contractNo, quoteContract);
            EXPECT_FALSE(r.Message().isEmpty());
            // Reconciling settles the entry in both verdicts, so nothing stays pending.
            EXPECT_TRUE(journal.Pending().isEmpty());
        }
        // Exactly one deal request went out, checking included.
        EXPECT_EQ(dealRequests(since), 1);
    }
}

TEST_F(TradingSandbox, RequestRefusedBeforeItLeftIsAnOrdinaryError)
{
    auto flow = TradeFlow::Begin(QStringLiteral("实时交易"));
    TBargaining &t = quoted(*flow);
    const qint64 since = lastSeq();
    // Pointing the data server at port 1 on loopback makes the connection fail before anything
    // reaches the bank, so the error is an ordinary EResponseError, journaled as refused, and the
    // bank logs no deal request.
    Settings->DataSvrIp = QStringLiteral("http://127.0.0.1:1/app/vodMain"); // nothing listens there
    EXPECT_THROW(TTransAction::DoTrans(t, false, true, env), EResponseError);
    EXPECT_EQ(journal.Entries().last().event, QStringLiteral("refused"));
    EXPECT_EQ(dealRequests(since), 0);
}

// The first trade is journaled and then sent through Execute, bypassing DoTrans, so its entry
// stays pending as after a forced exit; the second is journaled and never sent. A new journal on
// the same path rereads the file, and recovery must report the sent deal as found and the other as
// absent, in journal order, and clear both.
TEST_F(TradingSandbox, JournalOfAForcedExitIsCheckedAtTheNextStart)
{
    {
        auto flow = TradeFlow::Begin(QStringLiteral("实时交易"));
        TBargaining &t = quoted(*flow, 20);
        // The journal line is written, the deal goes out, and the program
        // ends before the answer is handled.
        journal.Sent(TradeJournal::EntryFor(t, QStringLiteral("320100")));
        // Sends the deal without handling the answer, so the journal never learns the result.
        t.Execute();
    }
    {
        auto flow = TradeFlow::Begin(QStringLiteral("实时交易"));
        TBargaining &t = quoted(*flow, 30);
        journal.Sent(TradeJournal::EntryFor(t, QStringLiteral("320100"))); // never sent
    }
    TradeJournal restarted(journal.Path());
    ASSERT_EQ(restarted.Pending().size(), 2);
    const QList<RecoveredAction> found = RecoverPending(restarted, *card);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].result.verdict, ReconcileVerdict::Found);
    EXPECT_DOUBLE_EQ(found[0].action.sellAmount, 20);
    EXPECT_EQ(found[1].result.verdict, ReconcileVerdict::Absent);
    EXPECT_TRUE(restarted.Pending().isEmpty());
}

// An order and then its cancel each lose their answer; both must be settled by reloading. The
// cancel uses the contract number recovered for the order, and the pending count of one after the
// cancel shows the order's entry was already cleared.
TEST_F(TradingSandbox, OrderAndCancelWithoutAnAnswerAreFoundByReloading)
{
    auto flow = TradeFlow::Begin(QStringLiteral("委托挂单"));
    TDelegate &o = flow->CopyOf(*Delegate);
    o.TransPassword = QStringLiteral("888888");
    o.SellCurrency = CurrencyList->FindByCode(QStringLiteral("14"));
    o.BuyCurrency = CurrencyList->FindByCode(QStringLiteral("27"));
    o.BillFlag = QStringLiteral("1");
    o.TransDir = QStringLiteral("1");
    o.SellAmount = 321;
    o.QuotePrice = 152.5;
    o.ShutRate = 0;
    o.OrderType = QStringLiteral("338");
    o.IsFixedTerm = false;
    ASSERT_TRUE(bank->injectFault(QStringLiteral("320200"), SandboxProcess::Fault::Drop));
    EXPECT_THROW(TTransAction::DoTrans(o, false, true, env), EOutcomeUnknown);
    ASSERT_EQ(journal.Pending().size(), 1);
    // No number is known: found by pair, amount and time.
    const ReconcileResult placed = Reconcile(journal.Pending()[0], *card, &journal);
    ASSERT_EQ(placed.verdict, ReconcileVerdict::Found) << placed.error.toStdString();
    EXPECT_FALSE(placed.contractNo.isEmpty());

    TDelegateCancel &c = flow->CopyOf(*DelegateCancel);
    c.TransPassword = QStringLiteral("888888");
    c.ContractNo = placed.contractNo;
    ASSERT_TRUE(bank->injectFault(QStringLiteral("320400"), SandboxProcess::Fault::Drop));
    EXPECT_THROW(TTransAction::DoTrans(c, false, true, env), EOutcomeUnknown);
    ASSERT_EQ(journal.Pending().size(), 1);
    EXPECT_EQ(Reconcile(journal.Pending()[0], *card, &journal).verdict, ReconcileVerdict::Found);
}

// The last contract in the bank's own state for this customer is the order just placed; executing
// it at the bank moves it from today's orders to today's deals, and reconciling must still find it
// under the same contract number.
TEST_F(TradingSandbox, OrderExecutedBeforeItsCheckIsFoundAmongTheDeals)
{
    auto flow = TradeFlow::Begin(QStringLiteral("委托挂单"));
    TDelegate &o = flow->CopyOf(*Delegate);
    o.TransPassword = QStringLiteral("888888");
    o.SellCurrency = CurrencyList->FindByCode(QStringLiteral("14"));
    o.BuyCurrency = CurrencyList->FindByCode(QStringLiteral("27"));
    o.BillFlag = QStringLiteral("1");
    o.TransDir = QStringLiteral("1");
    o.SellAmount = 654;
    o.QuotePrice = 152.5;
    o.ShutRate = 0;
    o.OrderType = QStringLiteral("338");
    o.IsFixedTerm = false;
    ASSERT_TRUE(bank->injectFault(QStringLiteral("320200"), SandboxProcess::Fault::Drop));
    EXPECT_THROW(TTransAction::DoTrans(o, false, true, env), EOutcomeUnknown);
    ASSERT_EQ(journal.Pending().size(), 1);
    // The bank placed the order and deals it before the client checks: it
    // is no longer among today's orders, only among today's deals.
    const QJsonArray contracts =
        bank->customerState(QStringLiteral("zhangwei")).value(QStringLiteral("contracts")).toArray();
    ASSERT_FALSE(contracts.isEmpty());
    const QString placed = contracts.last()[QStringLiteral("contractNo")].toString();
    ASSERT_TRUE(bank->executeOrder(placed));
    const ReconcileResult r = Reconcile(journal.Pending()[0], *card, &journal);
    EXPECT_EQ(r.verdict, ReconcileVerdict::Found) << r.error.toStdString();
    EXPECT_EQ(r.contractNo, placed);
}
