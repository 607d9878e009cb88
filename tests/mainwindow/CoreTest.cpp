// The main window's and account views' core without windows: keep-alive and
// idle exit, account totals, the grids' models, the notification router,
// the account refresh.

#include "shell/core/AccountRefresh.h"
#include "shell/core/AccountTexts.h"
#include "shell/core/AccountTotals.h"
#include "shell/core/CustomQuoteModel.h"
#include "shell/core/MainTimings.h"
#include "shell/core/MainWindowLogic.h"
#include "model/ModelOps.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/OtherAccountModel.h"
#include "shell/core/QuoteLayouts.h"
#include "shell/core/SessionKeeper.h"
#include "shell/core/StatementModel.h"
#include "shell/core/SubAccountModel.h"
#include "TestWorld.h"
#include "controls/core/GridRoles.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// --- masked account numbers -----------------------------------------------------

TEST(AccountTexts, MaskedNumbers)
{
    // The cases pin the masking by length: eight characters pass through unchanged, nine lose
    // their first five to five asterisks, and nineteen keep the first ten and last four with five
    // asterisks between (19 - 10 - 4 = 5). An empty number stays empty.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"1234567890123456789", "1234567890*****6789"},
        {"12345678", "12345678"},
        {"123456789", "*****6789"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AccountTexts::MaskAccountNo(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

// --- keep-alive and idle exit -------------------------------------------------------

class KeeperTest : public TestWorld
{
protected:
    // Step 0 is the shortest idle limit. In IdleExitAcrossTheTickWrap it exits after more than
    // 600000 ms, and step 1 after more than 1200000 ms. Every call runs against the fixture's
    // Settings, card and fake bank, so state carries over between calls in one test.
    SessionKeeper::TickResult tick(uint32_t now, int step = 0)
    {
        return SessionKeeper::Tick(*Settings, step, now, &card(), bank);
    }
};

TEST_F(KeeperTest, IdleExitStepStartsFromTheSetting)
{
    // Setting seconds map down to a step: 1799 gives step 1 like 1200. 300 is still step 0, the
    // 10-minute step. Zero or negative means no idle exit (-1).
    struct Case {
        int seconds, step;
    } cases[] = {{0, -1}, {-5, -1}, {300, 0}, {600, 0}, {1200, 1}, {1800, 2}, {1799, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SessionKeeper::IdleExitStepFor(c.seconds), c.step) << c.seconds;
    // Both 1800 and a far larger value give item 3.
    EXPECT_EQ(SessionKeeper::IdleItemFor(1800), 3);
    EXPECT_EQ(SessionKeeper::IdleItemFor(99999), 3);
}

// A keep-alive is due only when more than 360000 ms have passed since the later of the last
// request and the last keep-alive. Turns alternate 0, 1, 0, each calling a different bank query.
TEST_F(KeeperTest, KeepAliveAlternatesAndNeverCountsAsActivity)
{
    const uint32_t start = 1000;
    Settings->LastRequestTick = start;
    bank.tickOnRequest = 0xDEAD; // a transport that would move the tick
    EXPECT_FALSE(tick(start + 360000).keepAliveSent) << "exactly 6 minutes is not yet due";
    auto r = tick(start + 360001);
    EXPECT_TRUE(r.keepAliveSent);
    EXPECT_EQ(r.keepAliveTurn, 0);
    // This is 360002 ms after the first keep-alive at start + 360001, so the interval is measured
    // from that keep-alive and not from the untouched request tick.
    r = tick(start + 2 * 360001 + 1);
    EXPECT_EQ(r.keepAliveTurn, 1);
    r = tick(start + 3 * 360001 + 2);
    EXPECT_EQ(r.keepAliveTurn, 0);
    EXPECT_EQ(bank.calls, (QStringList{"KeepAliveOrders", "KeepAliveSubAccounts", "KeepAliveOrders"}));
    // The fake transport tries to move the tick on each request, yet LastRequestTick keeps its
    // value, so keep-alives do not reset the idle exit.
    EXPECT_EQ(Settings->LastRequestTick, start);
}

// First keep-alive at 0x10 + 360001. The request 180000 ms later becomes the newer reference
// point.
TEST_F(KeeperTest, ARequestDelaysTheNextKeepAlive)
{
    Settings->LastRequestTick = 0x10;
    tick(0x10 + 360001);
    ASSERT_EQ(bank.calls.size(), 1);
    // The customer's request three minutes later.
    Settings->LastRequestTick = 0x10 + 360001 + 180000;
    // This is 360001 ms after the first keep-alive but only 180001 ms after the request. Because
    // the request is later, nothing is due.
    EXPECT_FALSE(tick(0x10 + 360001 + 360001).keepAliveSent);
    EXPECT_TRUE(tick(Settings->LastRequestTick + 360001).keepAliveSent);
}

// With the bank page unavailable, a keep-alive goes out only 1000 ms after the last request, well
// before the usual 6 minutes.
TEST_F(KeeperTest, ErrorPageMakesKeepAliveDueAndErrorsRetry)
{
    Settings->LastRequestTick = 5000;
    bank.pageUnavailable = true;
    EXPECT_TRUE(tick(6000).keepAliveSent);
    bank.pageUnavailable = false;
    // A failing keep-alive leaves the turn and the tick for the next try.
    Settings->LastKeepAliveTick = 0;
    Settings->KeepAliveTurn = 0;
    bank.failNext = true;
    EXPECT_FALSE(tick(5000 + 360001).keepAliveSent);
    EXPECT_EQ(Settings->KeepAliveTurn, 0);
    // Only 1 ms after the failed attempt a keep-alive is already due again, so the failure did not
    // record a new keep-alive tick.
    EXPECT_TRUE(tick(5000 + 360002).keepAliveSent);
    EXPECT_EQ(Settings->KeepAliveTurn, 1);
}

// Elapsed time is unsigned 32-bit tick arithmetic. For 0xFFFFFF00 plus 600001 the sum wraps past
// zero, and the distance must still come out as 600001 ms. Exit needs strictly more than the
// step's limit, and step -1 never exits.
TEST_F(KeeperTest, IdleExitAcrossTheTickWrap)
{
    struct Case {
        uint32_t last;
        uint32_t elapsed;
        int step;
        bool exits;
    } cases[] = {
        {1000, 600000, 0, false},        // 10:00 is not more than 10 minutes
        {1000, 600001, 0, true},
        {1000, 599000, 0, false},        // 9:59
        {0xFFFFFF00u, 600001, 0, true},  // the counter wraps in between
        {0xFFFFFF00u, 599999, 0, false},
        {0xFFFFFF00u, 1200001, 1, true},
        {0xFFFFFF00u, 1199999, 1, false},
        {1000, 0x7FFFFFFF, -1, false},   // never
    };
    for (const Case &c : cases) {
        // Both ticks are set to the same value, so the request tick and the keep-alive tick
        // measure the same elapsed time.
        Settings->LastRequestTick = c.last;
        Settings->LastKeepAliveTick = c.last;
        EXPECT_EQ(tick(c.last + c.elapsed, c.step).exitDue, c.exits) << c.last << " +" << c.elapsed;
    }
}

TEST_F(KeeperTest, LaterRequestAcrossTheWrapResetsTheKeepAliveClock)
{
    // Across the wrap, 0x100 lies only 0x200 ticks after 0xFFFFFF00, so IsLater counts the request
    // as newer than the keep-alive.
    Settings->LastKeepAliveTick = 0xFFFFFF00u;
    Settings->LastRequestTick = 0x100; // after the wrap: later
    // Only 1000 ms after the request, nothing is due. The keep-alive tick is still pulled forward
    // to the request tick.
    EXPECT_FALSE(tick(0x100 + 1000).keepAliveSent);
    EXPECT_EQ(Settings->LastKeepAliveTick, 0x100u);
    EXPECT_TRUE(SessionKeeper::IsLater(0x100, 0xFFFFFF00u));
    EXPECT_FALSE(SessionKeeper::IsLater(0xFFFFFF00u, 0x100));
}

TEST_F(KeeperTest, BusySessionSkipsTheTick)
{
    Settings->LastRequestTick = 0;
    bank.busy = true;
    // The time is far past both the 6-minute keep-alive and the 10-minute idle limit. While the
    // bank reports busy, the tick does nothing: no exit and no bank calls.
    const auto r = tick(0x7000000, 0);
    EXPECT_TRUE(r.skippedBusy);
    EXPECT_FALSE(r.exitDue);
    EXPECT_TRUE(bank.calls.isEmpty());
}

// --- account totals -------------------------------------------------------------------

class TotalsTest : public TestWorld
{
protected:
    // Appends a sub-account to the fixture card. A null code leaves the currency null. Usable and
    // total balances are set directly, and every one is a demand deposit.
    void sub(const char *code, const char *chaoHui, double usable, double total)
    {
        auto *s = card().SubAccounts.Emplace(Settings, CurrentUser.get());
        s->Currency = code ? CurrencyList->FindByCode(QLatin1String(code)) : nullptr;
        s->ChaoHui = QLatin1String(chaoHui);
        s->UseBalance = usable;
        s->Balance = total;
        s->SaveType = DemandSaveType();
    }
};

TEST_F(TotalsTest, FrameTotalsConvertDirectAndReversedPairs)
{
    // The quote arguments are the pair's codes, then BuyPrice0, then SellPrice0, as the
    // SelectedConversion expectations show.
    quote("14", "01", 7.00, 7.10);  // USD/CNY
    quote("12", "14", 1.25, 1.30);  // GBP/USD
    sub("01", "0", 7000, 14000);    // CNY, quoted only as USD/CNY when converting to USD
    sub("14", "1", 100, 200);
    sub("12", "0", 10, 20);
    const auto t = AccountTotals::FrameTotals(card().SubAccounts, QStringLiteral("14"), *BankMarketList);
    ASSERT_TRUE(t.valid);
    // 7000 CNY / 7.00 = 1000 USD (multiplying by the price would give 49000).
    EXPECT_DOUBLE_EQ(t.usable, 1000 + 100 + 10 * 1.30);
    EXPECT_DOUBLE_EQ(t.total, 2000 + 200 + 20 * 1.30);
    // The sub-accounts are sorted by currency code, then ChaoHui.
    QStringList order;
    // The list was filled as 01, 14, 12. After FrameTotals it reads 01, 12, 14, so the call sorts
    // the card's own list in place.
    for (const auto &s : card().SubAccounts)
        order << s->Currency->Code;
    EXPECT_EQ(order, (QStringList{"01", "12", "14"}));
    EXPECT_DOUBLE_EQ(AccountTotals::ConversionFactor(QStringLiteral("01"), QStringLiteral("14"), *BankMarketList),
                     1 / 7.00);
    // The pair price itself stays as the trade pages show it.
    EXPECT_DOUBLE_EQ(PairRate(QStringLiteral("01"), QStringLiteral("14"), *BankMarketList), 7.00);
}

TEST_F(TotalsTest, FrameTotalsWithoutARateOrTargetShowDashes)
{
    quote("14", "01", 7.00, 7.10);
    sub("14", "1", 100, 200);
    sub("38", "1", 5, 5); // no EUR quote
    sub(nullptr, "1", 1, 1);
    // An empty target is invalid. Target 01 fails because the EUR holding has no quote and one
    // holding has no currency at all.
    EXPECT_FALSE(AccountTotals::FrameTotals(card().SubAccounts, QString(), *BankMarketList).valid);
    EXPECT_FALSE(AccountTotals::FrameTotals(card().SubAccounts, QStringLiteral("01"), *BankMarketList).valid);
    // The list was sorted by these calls even though both returned invalid totals.
    EXPECT_EQ(card().SubAccounts.Item(0)->Currency, nullptr) << "without a currency sorts first";
}

TEST_F(TotalsTest, SelectedConversion)
{
    quote("14", "01", 7.00, 7.10);
    quote("12", "14", 1.25, 1.30);
    quote("14", "27", 150.0, 151.0);
    // Holding fields are the currency code, its name, ChaoHui, usable and total. The two GBP
    // holdings fall into one share.
    std::vector<AccountTotals::Holding> chosen{
        {QStringLiteral("12"), QStringLiteral("英镑"), QStringLiteral("0"), 10, 20},
        {QStringLiteral("12"), QStringLiteral("英镑"), QStringLiteral("1"), 5, 5},
        {QStringLiteral("27"), QStringLiteral("日元"), QStringLiteral("1"), 15100, 30200},
    };
    auto s = AccountTotals::ConvertSelected(chosen, QStringLiteral("14"), *BankMarketList);
    ASSERT_TRUE(s.totals.valid);
    ASSERT_EQ(s.shares.size(), 2u);
    // GBP: record 12/14 is reversed for (14, 12): multiply by its BuyPrice0.
    EXPECT_DOUBLE_EQ(s.shares[0].usable, 18.75);
    EXPECT_DOUBLE_EQ(s.shares[0].total, 31.25);
    // JPY: record 14/27 is direct: its SellPrice0 inverted.
    EXPECT_DOUBLE_EQ(s.shares[1].usable, 100.0);
    EXPECT_DOUBLE_EQ(s.shares[1].total, 200.0);
    // No holdings at all also gives invalid totals.
    EXPECT_FALSE(AccountTotals::ConvertSelected({}, QStringLiteral("14"), *BankMarketList).totals.valid);
    chosen.push_back({QStringLiteral("38"), QStringLiteral("欧元"), QStringLiteral("1"), 1, 1});
    s = AccountTotals::ConvertSelected(chosen, QStringLiteral("14"), *BankMarketList);
    EXPECT_FALSE(s.totals.valid);
    // A currency without a rate makes the totals invalid, but the shares already priced remain.
    EXPECT_EQ(s.shares.size(), 2u) << "the currency without a rate gets no slice";
}

// --- models -------------------------------------------------------------------------------

TEST_F(TotalsTest, SubAccountRowsKeepTheirValuesAfterTheListIsFreed)
{
    sub("27", "0", 12345.6, 20000.4);
    sub("14", "1", 0, 99.999);
    SubAccountModel m;
    m.fill(card().SubAccounts);
    // The list is freed right after filling, so the model's rows must hold their own values rather
    // than point into it.
    card().SubAccounts.Clear();
    ASSERT_EQ(m.rowCount(), 2);
    auto cell = [&](int r, int c, int role = Qt::DisplayRole) { return m.data(m.index(r, c), role); };
    EXPECT_EQ(cell(0, SubAccountModel::ColNo).toString(), QStringLiteral("1"));
    EXPECT_EQ(cell(0, SubAccountModel::ColCurr).toString(), QStringLiteral("日元 ") + DemandSaveType());
    EXPECT_EQ(cell(0, SubAccountModel::ColCurr, GridRoles::ValueRole).toString(), QStringLiteral("27"));
    // The JPY usable balance 12345.6 comes back as 12346 in the value role.
    EXPECT_DOUBLE_EQ(cell(0, SubAccountModel::ColCashCurr, GridRoles::ValueRole).toDouble(), 12346);
    // With ChaoHui "0", amounts land in the cash columns and the bill columns show "-". Row 1,
    // ChaoHui "1", is the reverse.
    EXPECT_EQ(cell(0, SubAccountModel::ColBillCurr).toString(), QStringLiteral("-"));
    EXPECT_EQ(cell(1, SubAccountModel::ColCashTotal).toString(), QStringLiteral("-"));
    EXPECT_EQ(cell(1, SubAccountModel::ColBillCurr).toString(), QStringLiteral("-"));
    // 99.999 displays rounded to two places as 100.00. Row 1's zero usable balance is expected as
    // "-".
    EXPECT_EQ(cell(1, SubAccountModel::ColBillTotal).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(m.headerData(SubAccountModel::ColBillCurr, Qt::Horizontal, GridRoles::BandRole).toString(),
              QStringLiteral("可用余额"));
    EXPECT_FALSE(m.headerData(SubAccountModel::ColNo, Qt::Horizontal, GridRoles::BandRole).isValid());
    EXPECT_EQ(m.headerData(SubAccountModel::ColCashTotal, Qt::Horizontal, GridRoles::ColumnNameRole).toString(),
              QStringLiteral("ColCashTotal"));
}

TEST(StatementModelTest, IncomeAndExpense)
{
    TIncomList lines;
    // A positive, a negative and a zero change, all with the same balance and date.
    for (const char *amount : {"1500.5", "-20.25", "0"}) {
        auto *l = lines.Emplace();
        l->ChangeAmount = Fixed4::parseOrZero(QLatin1String(amount));
        l->Balance = Fixed4::fromInt(1234567);
        l->ChangeDate = Formats::toDays(QDate(2024, 3, 5));
    }
    StatementModel m;
    m.takeLines(lines);
    // takeLines empties the source list, leaving it with no lines.
    EXPECT_EQ(lines.Count(), 0);
    auto text = [&](int r, int c) { return m.data(m.index(r, c)).toString(); };
    // Positive amounts go to the income column and negatives to the expense column without their
    // sign. The other column reads 0.00, and thousands are separated by commas.
    EXPECT_EQ(text(0, StatementModel::ColIn), QStringLiteral("1,500.50"));
    EXPECT_EQ(text(0, StatementModel::ColOut), QStringLiteral("0.00"));
    EXPECT_EQ(text(1, StatementModel::ColIn), QStringLiteral("0.00"));
    EXPECT_EQ(text(1, StatementModel::ColOut), QStringLiteral("20.25"));
    EXPECT_EQ(text(2, StatementModel::ColIn), QStringLiteral("0.00"));
    EXPECT_EQ(text(0, StatementModel::ColRemain), QStringLiteral("1,234,567.00"));
    EXPECT_EQ(text(0, StatementModel::Coldate), QStringLiteral("2024-03-05"));
}

TEST_F(TotalsTest, OtherAccountsShowDashesUntilQueried)
{
    // Two extra accounts are added to the user. The type 91 account is expected to be left out of
    // the model.
    for (const char *type : {"91", "03"}) {
        auto *a = CurrentUser->Accounts.Emplace(Settings, CurrentUser.get());
        a->AccountType = QLatin1String(type);
        a->AccountNo = QLatin1String(type);
    }
    OtherAccountModel m;
    m.setUser(CurrentUser.get());
    ASSERT_EQ(m.rowCount(), 2) << "the card of type 12 and the one of type 03";
    // Until setQueried marks the row, balance columns show "-".
    EXPECT_EQ(m.data(m.index(1, OtherAccountModel::ColBalance)).toString(), QStringLiteral("-"));
    m.accountAt(1)->Balance = 50;
    m.accountAt(1)->UseBalance = 0;
    m.setQueried(1);
    EXPECT_EQ(m.data(m.index(1, OtherAccountModel::ColUseBalance)).toString(), QStringLiteral("0.00"));
    // A balance of 50 with nothing usable reads 50.00 in the frozen column.
    EXPECT_EQ(m.data(m.index(1, OtherAccountModel::ColFrozen)).toString(), QStringLiteral("50.00"));
}

TEST_F(TotalsTest, CustomQuotesReuseDeleteAndRevealRows)
{
    // The flag after each pair is its visibility. "12 / 14" with spaces is accepted, and "bad" is
    // dropped, leaving three records.
    IntList custom;
    custom.append(QStringLiteral("14/01"), 0);
    custom.append(QStringLiteral("12 / 14"), 1);
    custom.append(QStringLiteral("bad"), 1);
    custom.append(QStringLiteral("38/14"), 1);
    QuoteLayouts::RebuildFromCustom(*BankMarketList, custom, *CurrencyList);
    ASSERT_EQ(BankMarketList->Count(), 3);
    EXPECT_FALSE(BankMarketList->Item(0)->Visible);
    EXPECT_EQ(BankMarketList->Item(1)->Code1(), QStringLiteral("12"));

    CustomQuoteModel m;
    m.refresh(CustomQuoteModel::Collect(*BankMarketList, nullptr, nullptr, 0));
    EXPECT_EQ(m.rowCount(), 2) << "the hidden 14/01 is not shown";
    // The hidden record has no row yet.
    EXPECT_EQ(m.rowOf(14, 1), -1);
    // The record is stored as 14/01 but marked through the codes 1 and 14. It then appears as row
    // 2, after the two already shown.
    ASSERT_TRUE(QuoteLayouts::MarkPairVisible(*BankMarketList, 1, 14));
    m.refresh(CustomQuoteModel::Collect(*BankMarketList, nullptr, nullptr, 0));
    EXPECT_EQ(m.rowOf(1, 14), 2);

    // A reversed pair replaces the row, an unsupported one is removed.
    std::vector<CustomQuoteModel::Quote> next(1);
    next[0].code1 = QStringLiteral("14");
    next[0].code2 = QStringLiteral("12");
    // Refreshing with one quote keeps the row count at 3, so rows not in the new list stay.
    m.refresh(next);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.quoteAt(2).code1, QStringLiteral("14"));
    next[0].supported = false;
    m.refresh(next);
    // Marking the same quote unsupported removes one row.
    EXPECT_EQ(m.rowCount(), 2);

    const IntList back = QuoteLayouts::CollectCustom(*BankMarketList);
    // All three records are written back visible, and the spaced pair comes out as "12/14".
    EXPECT_EQ(back.toLines(), (QStringList{"14/01=1", "12/14=1", "38/14=1"}));
}

// --- the router -------------------------------------------------------------------------------

TEST(RouterTest, SentBeforeTheSenderGoesOnPostedAfter)
{
    // Some messages reach their pages at once, before the sender's next log line. Others are
    // posted and arrive only at processEvents, in the order they were sent.
    NotificationRouter r;
    QStringList log;
    auto recorder = [&log](const char *who) {
        return [&log, who](int message, int flag) { log << QStringLiteral("%1:%2:%3").arg(who).arg(message).arg(flag); };
    };
    r.SetReceiver(PageTarget::Overview, recorder("overview"));
    r.SetReceiver(PageTarget::Account, recorder("account"));
    r.SetReceiver(PageTarget::News, recorder("news"));
    r.SetReceiver(PageTarget::DealList, recorder("deals"));
    r.hooks.refreshAccount = [&log] { log << QStringLiteral("fetch"); };
    r.hooks.refreshNews = [&log] { log << QStringLiteral("newsRefresh"); };

    // Account change with flag 0 runs the refresh hook at once ("fetch") and reaches overview and
    // account pages only after processEvents. With flag 1 it does not run the hook: the log has
    // one "fetch".
    r.SendToMain(MsgAccountChanged, 0);
    log << QStringLiteral("sender");
    // The deals message reaches the overview at once, before the second "sender".
    r.SendToMain(MsgDealsChanged, 0);
    log << QStringLiteral("sender");
    // History is posted to the deals page. News refresh runs its hook and reaches the news page,
    // then the overview, at once.
    r.SendToMain(MsgHistoryChanged, 1);
    r.SendToMain(MsgNewsRefresh, 1);
    r.SendToMain(MsgAccountChanged, 1);
    log << QStringLiteral("sender");
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (QStringList{"fetch", "sender", "overview:5121:0", "sender", "newsRefresh", "news:5127:1",
                                "overview:5127:1", "sender", "overview:5120:0", "account:5120:0", "deals:5122:1",
                                "overview:5120:1", "account:5120:1"}));
}

// A queued delivery checks the receiver when it runs. Clearing the Market receiver first means it
// never fires, and a later PostToMain finds nothing to call.
TEST(RouterTest, APageRemovedBeforeDeliveryIsSkipped)
{
    NotificationRouter r;
    int got = 0;
    r.SetReceiver(PageTarget::Market, [&got](int, int) { ++got; });
    r.SendToMain(MsgMarketChanged, 1);
    r.SetReceiver(PageTarget::Market, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(got, 0);
    r.PostToMain(MsgMarketChanged, 1);
    EXPECT_EQ(got, 0);
}

// --- the account refresh ------------------------------------------------------------------------

TEST_F(TotalsTest, FailedRefreshKeepsTheSubAccounts)
{
    // Entries are currency code, ChaoHui, usable and total, with an optional save type.
    bank.subs = {{"14", "1", 10, 20}, {"27", "0", 1000, 2000}};
    QString error;
    ASSERT_TRUE(AccountRefresh::FetchSubAccounts(card(), bank, &error));
    EXPECT_EQ(card().SubAccounts.Count(), 2);
    EXPECT_TRUE(OnlyDemandDeposits);
    TAccount *before = card().SubAccounts.Item(0);
    bank.failNext = true;
    // On failure the error text is passed out. The list keeps both sub-accounts as the same
    // objects, so a failed refresh never empties the card.
    EXPECT_FALSE(AccountRefresh::FetchSubAccounts(card(), bank, &error));
    EXPECT_EQ(error, bank.failText);
    ASSERT_EQ(card().SubAccounts.Count(), 2);
    EXPECT_EQ(card().SubAccounts.Item(0), before);
    // A sub-account with a non-demand save type clears OnlyDemandDeposits after a successful
    // fetch.
    bank.subs = {{"38", "1", 1, 1, QStringLiteral("整存整取")}};
    ASSERT_TRUE(AccountRefresh::FetchSubAccounts(card(), bank, &error));
    EXPECT_EQ(card().SubAccounts.Count(), 1);
    EXPECT_FALSE(OnlyDemandDeposits);
}

TEST_F(TotalsTest, AutomaticRequestPutsTheActivityTickBack)
{
    Settings->LastRequestTick = 42;
    {
        // The object puts LastRequestTick back when it leaves scope, so 42 survives the write of
        // 99 inside.
        AccountRefresh::AutomaticRequest automatic(Settings);
        Settings->LastRequestTick = 99;
    }
    EXPECT_EQ(Settings->LastRequestTick, 42u);
}

// --- window decisions ----------------------------------------------------------------------------------

TEST(MainWindowLogicTest, TradePagesAndDefaultPage)
{
    // Non-fixed types 0 to 2 map to pages 0 to 2, and fixed ones to pages 3 to 5. addBill raises
    // only the non-fixed type 1 height, from 435 to 520.
    struct Case {
        int type;
        bool fixed, addBill;
        int page, height;
    } cases[] = {{0, false, false, 0, 350}, {1, false, false, 1, 435}, {1, false, true, 1, 520},
                 {2, false, false, 2, 325}, {0, true, false, 3, 370}, {1, true, true, 4, 435},
                 {2, true, false, 5, 325}};
    for (const Case &c : cases) {
        const auto l = MainWindowLogic::TransLayoutFor(c.type, c.fixed, c.addBill);
        EXPECT_EQ(l.page, c.page) << c.type << c.fixed;
        EXPECT_EQ(l.height, c.height) << c.type << c.fixed;
    }
    const QStringList names{"TCollFm", "TAccountFm", "TDevolveFm", "Tmarketfm", "TjhInfoFm"};
    // The lookup ignores case: "tmarketfm" finds "Tmarketfm" at index 3. An absent name gives -1.
    EXPECT_EQ(MainWindowLogic::DefaultPageIndex(QStringLiteral("tmarketfm"), names), 3);
    EXPECT_EQ(MainWindowLogic::DefaultPageIndex(QStringLiteral("nothing"), names), -1);
    EXPECT_EQ(MainWindowLogic::ClockCaption(QStringLiteral("T"), Formats::toDays(QDateTime({2007, 8, 20}, {12, 0}))),
              QStringLiteral("T [北京时间：2007-08-20 12:00:00]"));
    // MD5("200708201200"), upper case.
    EXPECT_EQ(MainWindowLogic::PluginParameter(QDateTime({2007, 8, 20}, {12, 0})),
              QString::fromLatin1(QCryptographicHash::hash("200708201200", QCryptographicHash::Md5).toHex().toUpper()));
    // MD5 gives 16 bytes, which is 32 hex digits.
    EXPECT_EQ(MainWindowLogic::PluginParameter(QDateTime({2007, 8, 20}, {12, 0})).size(), 32);
}

TEST(MainWindowLogicTest, TradeChoice)
{
    // Type 2 without appended orders is refused and falls back to type 0. Fixed-term holds only
    // where the branch offers it and the account is not demand-only, even when refused.
    struct Case {
        int type;
        bool allowAppend, hasFixedTerm, onlyDemand;
        int chosen;
        bool refused, fixedTerm;
    } cases[] = {
        {2, false, false, false, 0, true, false}, // no appended orders here: the instant trade
        {2, true, false, false, 2, false, false},
        {1, false, false, false, 1, false, false}, // only the appended order is refused
        {0, true, true, false, 0, false, true},    // fixed-term where the branch offers it
        {0, true, true, true, 0, false, false},    // ... unless the account holds demand deposits only
        {1, true, false, false, 1, false, false},  // a branch without fixed-term trades demand deposits
        {2, false, true, false, 0, true, true},
    };
    for (const Case &c : cases) {
        const auto choice = MainWindowLogic::ChooseTrans(c.type, c.allowAppend, c.hasFixedTerm, c.onlyDemand);
        EXPECT_EQ(choice.type, c.chosen) << c.type << c.allowAppend << c.hasFixedTerm << c.onlyDemand;
        EXPECT_EQ(choice.refused, c.refused) << c.type << c.allowAppend;
        EXPECT_EQ(choice.fixedTerm, c.fixedTerm) << c.hasFixedTerm << c.onlyDemand;
    }
}

TEST(MainWindowLogicTest, BulletinMarquee)
{
    // Frames 20 and 22 show a cycle of 22 steps for the two-character text, so the gap is 20
    // spaces. Each step shifts the gap-plus-text string one character left, wrapping around.
    const QString gap(MainWindowLogic::kMarqueeGap, QLatin1Char(' '));
    EXPECT_EQ(MainWindowLogic::MarqueeFrame(QStringLiteral("公告"), 0), gap + QStringLiteral("公告"));
    // The text moves left one character a step and comes in again from the right.
    EXPECT_EQ(MainWindowLogic::MarqueeFrame(QStringLiteral("公告"), 20), QStringLiteral("公告") + gap);
    EXPECT_EQ(MainWindowLogic::MarqueeFrame(QStringLiteral("公告"), 21), QStringLiteral("告") + gap + QStringLiteral("公"));
    EXPECT_EQ(MainWindowLogic::MarqueeFrame(QStringLiteral("公告"), 22), MainWindowLogic::MarqueeFrame(QStringLiteral("公告"), 0));
    // Empty text gives just the gap at any step.
    EXPECT_EQ(MainWindowLogic::MarqueeFrame(QString(), 5), gap);
}

TEST(MainWindowLogicTest, HintLinksToCalculatorPages)
{
    // Only the four named pages map, whatever path or file URL precedes the name. Wrong case, an
    // .html ending, other pages and the loan calculator give an empty result.
    const struct {
        const char *target;
        const char *page;
    } cases[] = {
        {"CalcExRate.htm", "FinanceCalculator\\html\\CalcExRate.htm"},
        {"file:///opt/ostrel/hinthtml/InfoQuotePrice.htm", "FinanceCalculator\\html\\InfoQuotePrice.htm"},
        {"C:\\Ostrel\\FinanceCalculator\\html\\InfoForeignSaveRate.htm",
         "FinanceCalculator\\html\\InfoForeignSaveRate.htm"},
        {"CalcForeSaving.htm", "FinanceCalculator\\html\\CalcForeSaving.htm"},
        {"CalcLoan.htm", ""}, // the loan calculator is reached from the menu only
        {"calcexrate.htm", ""},
        {"http://bank.example/news/CalcExRate.html", ""},
        {"TAccountFm.htm", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainWindowLogic::CalculatorPageFor(QString::fromLatin1(c.target)), QString::fromLatin1(c.page))
            << c.target;
}

} // namespace

int main(int argc, char **argv)
{
    // The router tests deliver posted messages through QCoreApplication::processEvents, which
    // needs this application instance.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
