// The order pages' logic without windows: the checks of the pending-order,
// appended-order and cancel pages in their order, the order type, the
// validity entries and dates from one clock reading, the requests a flow
// fills (the chained appended order, the fixed-term appended order's sold
// currency, the cancel placeholder password) and the cancel page's details.

#include "BankTestSupport.h"

#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "trading/core/OrderTrade.h"

#include <functional>

namespace {

// Looks up a currency by its code in the shared CurrencyList; the tests compare the returned
// pointers directly with the currencies that the request fills set.
TCurrency *cur(const char *code)
{
    return CurrencyList->FindByCode(QLatin1String(code));
}

// A demand order page with every item: 1000 dollars sold for euros,
// take-profit 1.1, the section present but unchecked.
OrderPageInput demandOrder()
{
    // The base holds the fields shared with the instant page. Each has-flag marks the item as
    // present on the page, so every check that depends on it can run.
    OrderPageInput o;
    InstantPageInput &in = o.base;
    in.hasOutList = in.hasInList = in.hasAmount = in.hasPassword = true;
    in.hasInButton = in.hasOutButton = true;
    in.outCode = 14;
    in.inCode = 38;
    in.amount = 1000;
    in.outChecked = true;
    in.password = QStringLiteral("888888");
    // Only the take-profit is set here, and the stop-loss rate keeps its default, so a case that
    // zeroes the take-profit reaches the both-rates-zero check.
    o.hasTakeProfit = o.hasStopLoss = o.hasLimit = true;
    o.takeProfit = 1.1;
    // The appended section's items are present, but appendWanted stays unset, so ValidateOrder
    // skips the section until withSection turns it on.
    o.hasAddInList = o.hasAddHang = o.hasAddLoss = o.hasAddLimit = true;
    return o;
}

// Turns the section on with appended bought currency 14. That differs from the order's bought code
// 38, so the section passes, and each case breaks exactly one rule.
OrderPageInput withSection()
{
    OrderPageInput o = demandOrder();
    o.appendWanted = true;
    o.addInCode = 14;
    o.addHang = 1.05;
    return o;
}

AppendPageInput demandAppend()
{
    // An appended-order page that passes as given. Contract C1 has a take-profit of 1.2 and no
    // stop-loss, and each case then breaks one rule.
    AppendPageInput a;
    a.hasContractBox = a.hasOutList = a.hasInList = a.hasTakeProfit = a.hasStopLoss = a.hasPassword = a.hasLimit = true;
    a.contractText = QStringLiteral("C1");
    a.outCode = 14;
    a.inCode = 38;
    a.takeProfit = 1.2;
    a.password = QStringLiteral("888888");
    return a;
}

// Monday 2024-06-03 14:30 and the days around it.
double at(int y, int m, int d, double hour = 14.5)
{
    // Day number plus the hour as a fraction of a day. The default of 14.5 adds 14.5/24 ≈ 0.604,
    // which is 14:30. at(2024, 6, 6, 23.999) adds about 0.99996 and so still falls on June 6.
    return Formats::toDays(QDate(y, m, d)) + hour / 24;
}

// A fixture for the tests that need makeUser(), card() and Settings from BankTest.
class OrderTradeTest : public BankTest
{
};

} // namespace

TEST(OrderChecks, OrderTypeFromTheTwoRates)
{
    // Take-profit alone gives 338, stop-loss alone 339 and both 340. With neither rate set, the
    // type falls back to 339, the same as stop-loss alone.
    const struct {
        double takeProfit, stopLoss;
        const char *type;
    } cases[] = {{0, 6.5, "339"}, {7.2, 0, "338"}, {7.2, 6.5, "340"}, {0, 0, "339"}};
    for (const auto &c : cases)
        EXPECT_EQ(OrderTypeFor(c.takeProfit, c.stopLoss), QLatin1String(c.type)) << c.takeProfit << " " << c.stopLoss;
}

TEST(OrderChecks, PendingOrderPagesInTheirOrder)
{
    using Change = std::function<void(OrderPageInput &)>;
    // Each case starts from a fresh demandOrder() and applies one change. An empty message means
    // the page is accepted, and an empty focus means no control is named for focus.
    const struct {
        const char *what;
        Change change;
        const char *message; // empty: accepted
        const char *focus;
    } cases[] = {
        {"all well", [](OrderPageInput &) {}, "", ""},
        {"no currency sold", [](OrderPageInput &o) { o.base.outCode = 0; }, "请选择币种", ""},
        {"equal currencies", [](OrderPageInput &o) { o.base.inCode = 14; }, "币种不能相同", "CbOutCurr"},
        {"zero amount", [](OrderPageInput &o) { o.base.amount = 0; }, "交易金额请输入正数!", "edAmount"},
        {"negative take-profit", [](OrderPageInput &o) { o.takeProfit = -1; }, "获利汇率请输入正数!", ""},
        {"negative stop-loss", [](OrderPageInput &o) { o.stopLoss = -1; }, "止损汇率请输入正数!", ""},
        {"both rates zero", [](OrderPageInput &o) { o.takeProfit = 0; }, "获利汇率和止损汇率不能同时为零!", ""},
        {"selling 1000.5 yen", [](OrderPageInput &o) { o.base.outCode = 27, o.base.amount = 1000.5, o.takeProfit = 0.01; },
         "您选择了日元币种，请在交易金额中输入整数！", "edAmount"},
        {"yen/euro take-profit 0.0075", [](OrderPageInput &o) { o.base.outCode = 27, o.takeProfit = 0.0075; },
         "您选择了日元币种，获利汇率只能为两位小数！", "edHangSum"},
        {"yen/euro stop-loss 0.0083", [](OrderPageInput &o) { o.base.outCode = 27, o.takeProfit = 0.01, o.stopLoss = 0.0083; },
         "您选择了日元币种，止损汇率只能为两位小数！", "edLossSum"},
        {"yen/HK dollar keeps four decimals", [](OrderPageInput &o) { o.base.outCode = 27, o.base.inCode = 13, o.takeProfit = 0.0075; },
         "", ""},
        {"no password", [](OrderPageInput &o) { o.base.password = QStringLiteral("  "); }, "请输入交易密码!", "edPwd"},
        {"section unchecked: not checked", [](OrderPageInput &o) { o.addInCode = 38; }, "", ""},
    };
    // Some cases set other fields so that only the intended rule can fail. For example, "selling
    // 1000.5 yen" sets the take-profit to 0.01, which has two decimals, so only the whole-amount
    // rule fires. In the last case, appended currency 38 clashes with the order's bought currency,
    // but the unchecked section is never checked.
    for (const auto &c : cases) {
        OrderPageInput in = demandOrder();
        c.change(in);
        const PageCheck r = ValidateOrder(in);
        // ok is true exactly when the expected message is empty, which is tested by its first
        // character being the terminator.
        EXPECT_EQ(r.ok, *c.message == 0) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.focus, QLatin1String(c.focus)) << c.what;
    }
}

TEST(OrderChecks, AppendedSectionAfterTheOrder)
{
    using Change = std::function<void(OrderPageInput &)>;
    // Unlike the pending-order test, only the message and focus are compared here, because a
    // non-empty message already implies a rejected page.
    const struct {
        const char *what;
        Change change;
        const char *message;
        const char *focus;
    } cases[] = {
        {"all well", [](OrderPageInput &) {}, "", ""},
        {"order fault first", [](OrderPageInput &o) { o.base.amount = 0, o.addInCode = 0; }, "交易金额请输入正数!", "edAmount"},
        {"no appended currency", [](OrderPageInput &o) { o.addInCode = 0; }, "请选择追加挂单的买入币种", "CbAddInCurr"},
        {"appended currency = order's bought", [](OrderPageInput &o) { o.addInCode = 38; },
         "追加挂单的买入币种不能和原委托的买入币种相同", "CbAddInCurr"},
        {"negative appended take-profit", [](OrderPageInput &o) { o.addHang = -1; }, "追加挂单的获利汇率请输入正数!", ""},
        {"negative appended stop-loss", [](OrderPageInput &o) { o.addLoss = -1; }, "追加挂单的止损汇率请输入正数!", ""},
        {"appended rates zero", [](OrderPageInput &o) { o.addHang = 0; }, "追加挂单的获利汇率不能为零!", ""},
        {"appended yen/euro rate", [](OrderPageInput &o) { o.base.inCode = 27, o.takeProfit = 150, o.addInCode = 38, o.addHang = 0.0083; },
         "您选择了日元币种，获利汇率只能为两位小数！", "edAddHang"},
        {"branch without appended orders", [](OrderPageInput &o) { o.appendWanted = false, o.addInCode = 38; }, "", ""},
    };
    // In "order fault first", both the amount and the appended currency are bad, yet the amount
    // message wins, so the order's own checks run before the section's. In "appended yen/euro
    // rate", the order buys 27 at 150 (two decimals, so it passes), and the appended 0.0083 fails
    // on edAddHang.
    for (const auto &c : cases) {
        OrderPageInput in = withSection();
        c.change(in);
        const PageCheck r = ValidateOrder(in);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.focus, QLatin1String(c.focus)) << c.what;
    }
}

TEST(OrderChecks, FixedTermOrderHasNoCurrencyOrYenRule)
{
    // A fixed-term page with a sub-account list instead of a sold-currency list. A take-profit of
    // 0.0075 with a sub-account text naming yen is still accepted.
    OrderPageInput o = demandOrder();
    o.base.fixedTerm = true;
    o.base.hasOutList = false;
    o.base.hasSubList = true;
    o.base.subAccountText = QStringLiteral("00002 日元");
    o.base.periodChosen = true;
    o.takeProfit = 0.0075;
    EXPECT_TRUE(ValidateOrder(o).ok);
    o.base.periodChosen = false;
    EXPECT_EQ(ValidateOrder(o).message, QStringLiteral("请选择存期"));
    // The period is restored before the sub-account is cleared, so that the sub-account message is
    // the only fault left.
    o.base.periodChosen = true;
    o.base.subAccountText.clear();
    EXPECT_EQ(ValidateOrder(o).message, QStringLiteral("请选择子账号"));
}

TEST(OrderChecks, AppendedOrderPages)
{
    using Change = std::function<void(AppendPageInput &)>;
    // fixedTerm cases get a period list keyed 3 and no sold-currency list before their own change
    // is applied.
    const struct {
        const char *what;
        bool fixedTerm;
        Change change;
        const char *message;
        const char *focus;
    } cases[] = {
        {"all well", false, [](AppendPageInput &) {}, "", ""},
        {"no contract", false, [](AppendPageInput &a) { a.contractText = QStringLiteral(" "); }, "请输入合同号", "cbAddBillNo"},
        {"请选择 typed", false, [](AppendPageInput &a) { a.contractText = QStringLiteral("请选择"); }, "请选择合同号", "cbAddBillNo"},
        {"pop-up's disabled box gets no focus", false,
         [](AppendPageInput &a) { a.contractText.clear(), a.contractBoxEnabled = false; }, "请输入合同号", ""},
        {"contract not open: the single entry \"-\"", false, [](AppendPageInput &a) { a.inCode = 0, a.outCode = 0; },
         "请选择买入币种!", ""},
        {"equal currencies", false, [](AppendPageInput &a) { a.inCode = 14; }, "买入币种和卖出币种不能相等", ""},
        {"both rates zero", false, [](AppendPageInput &a) { a.takeProfit = 0; }, "获利汇率和止损汇率不能同时为零!", ""},
        {"yen/euro 0.0083 on demand", false, [](AppendPageInput &a) { a.outCode = 27, a.takeProfit = 0.0083; },
         "您选择了日元币种，获利汇率只能为两位小数！", "edHangSum"},
        {"yen/euro 0.0083 on fixed-term", true, [](AppendPageInput &a) { a.outCode = 27, a.takeProfit = 0.0083; }, "", ""},
        {"fixed-term without period", true, [](AppendPageInput &a) { a.periodKey = -1; }, "请选择存期!", ""},
        {"no password", false, [](AppendPageInput &a) { a.password.clear(); }, "请输入交易密码!", "edPwd"},
    };
    // Two cases show how the checks read the page. Clearing the contract with a disabled box gives
    // the same message but no focus. Zeroing both currencies reports the bought currency first.
    for (const auto &c : cases) {
        AppendPageInput in = demandAppend();
        if (c.fixedTerm) {
            in.fixedTerm = true;
            in.hasOutList = false;
            in.hasPeriodList = true;
            in.periodKey = 3;
        }
        c.change(in);
        const PageCheck r = ValidateAppend(in);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.focus, QLatin1String(c.focus)) << c.what;
    }
}

TEST(OrderChecks, CancelPage)
{
    // The third field of each input tells whether the page has a password item. When it is false,
    // no password is required, and the request carries the fixed placeholder that the cases
    // expect.
    const struct {
        const char *what;
        CancelPageInput in;
        const char *message;
        const char *password; // sent
    } cases[] = {
        {"open order", {true, QStringLiteral(" C1 "), true, QStringLiteral("888888")}, "", "888888"},
        {"no contract", {true, QString(), true, QStringLiteral("888888")}, "请输入合同号", ""},
        {"请选择", {true, QStringLiteral("请选择"), true, QStringLiteral("888888")}, "请选择合同号", ""},
        {"no password", {true, QStringLiteral("C1"), true, QString()}, "请输入交易密码!", ""},
        {"definition without password", {true, QStringLiteral("C1"), false, QString()}, "", "qbxmrt"},
    };
    for (const auto &c : cases) {
        const PageCheck r = ValidateCancel(c.in);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        // Only accepted pages go on to fill a request. A contract typed as " C1 " arrives in the
        // request as "C1", so the fill trims it.
        if (!r.ok)
            continue;
        TDelegateCancel cancel(nullptr, nullptr);
        FillCancelRequest(cancel, c.in);
        EXPECT_EQ(cancel.ContractNo, QStringLiteral("C1")) << c.what;
        EXPECT_EQ(cancel.TransPassword, QLatin1String(c.password)) << c.what;
    }
}

TEST(OrderChecks, ValidityEntriesAndDatesFromOneReading)
{
    const struct {
        double now;
        int entries;
    } days[] = {{at(2024, 6, 3), 5}, {at(2024, 6, 4), 4}, {at(2024, 6, 5), 3}, {at(2024, 6, 6), 2},
                {at(2024, 6, 7), 1}, {at(2024, 6, 8), 1}, {at(2024, 6, 9), 1}};
    for (const auto &d : days) {
        const QStringList e = ValidityEntries(d.now);
        // ASSERT ends the case before first() and last() read a list of the wrong length.
        ASSERT_EQ(e.size(), d.entries) << Formats::formatDate(d.now).toStdString();
        EXPECT_EQ(e.first(), QStringLiteral("1天"));
        EXPECT_EQ(e.last(), QString::number(d.entries) + QStringLiteral("天"));
    }
    // Thursday, second entry: ends tomorrow, VLAIDDAY 2; a reading just
    // before midnight keeps both dates on that day.
    const ValidityDates thu = ValidityFor(at(2024, 6, 6, 23.999), 1);
    EXPECT_EQ(Formats::dateOf(thu.begin), QDate(2024, 6, 6));
    EXPECT_EQ(Formats::dateOf(thu.end), QDate(2024, 6, 7));
    TDelegate o(nullptr, nullptr);
    o.BeginDate = thu.begin;
    o.EndDate = thu.end;
    EXPECT_EQ(o.ValidDays(), 2);
}

TEST_F(OrderTradeTest, OrderRequestAndItsChainedAppend)
{
    // makeUser() must run before card() is used as the owner.
    makeUser();
    TDelegate order(Settings, &card());
    // Left from an earlier order.
    order.ContractNo = QStringLiteral("OLD");
    order.SignStr = QStringLiteral("OLD");
    OrderPageInput in = withSection();
    // With the bought-side radio checked, TransDir is "0", and the 1000 goes to BuyAmount while
    // SellAmount is 0. The cash radio gives BillFlag "0". A take-profit of 1.1 with a stop-loss of
    // 1.0 gives type 340.
    in.base.outChecked = false;
    in.base.inChecked = true;
    in.base.cashChecked = true;
    in.stopLoss = 1.0;
    // Validity index 1 gives 2 days for the order, and index 2 gives 3 days for the chained
    // append, both from the same reading.
    in.limitIndex = 1;
    in.addLimitIndex = 2;
    const double now = at(2024, 6, 3);
    FillOrderRequest(order, in, *CurrencyList, nullptr, now);
    EXPECT_FALSE(order.IsFixedTerm);
    EXPECT_EQ(order.BillFlag, QStringLiteral("0"));
    EXPECT_EQ(order.TransDir, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(order.BuyAmount, 1000);
    EXPECT_DOUBLE_EQ(order.SellAmount, 0);
    EXPECT_EQ(order.OrderType, QStringLiteral("340"));
    EXPECT_EQ(order.ValidDays(), 2);
    EXPECT_TRUE(order.ContractNo.isEmpty());
    EXPECT_EQ(order.Owner, &card());

    // The bank's answer, then the appended order on it.
    order.ContractNo = QStringLiteral("12345/67");
    order.SignStr = QStringLiteral("/99");
    TDelegateOpponent append(Settings, &card());
    // Preset to true so the test shows that FillChainedAppend resets it.
    append.IsFixedTerm = true; // left from the pop-up's fixed-term page
    FillChainedAppend(append, order, in, *CurrencyList, now);
    EXPECT_EQ(append.ContractNo, QStringLiteral("12345"));
    EXPECT_EQ(append.SignStr, QStringLiteral("/99"));
    EXPECT_FALSE(append.IsFixedTerm);
    EXPECT_EQ(append.OrderType, QStringLiteral("341"));
    // The appended order buys the section's currency 14 and sells the order's bought currency 38,
    // at the section's take-profit of 1.05, with the order page's password.
    EXPECT_EQ(append.BuyCurrency, cur("14"));
    EXPECT_EQ(append.SellCurrency, cur("38"));
    EXPECT_DOUBLE_EQ(append.QuotePrice, 1.05);
    EXPECT_EQ(append.ValidDays(), 3);
    EXPECT_EQ(append.TransPassword, QStringLiteral("888888"));
}

TEST_F(OrderTradeTest, FixedTermAppendSellsTheContractsCurrencyOrNone)
{
    makeUser();
    TBargainingHistory list(Settings, &card());
    // The one known contract, C7, bought 38 and sold 14. The fixed-term append for C7 must sell
    // 38.
    auto *d = list.Details.Emplace();
    d->ContractNo = QStringLiteral("C7");
    d->BuyCurrency = cur("38");
    d->SellCurrency = cur("14");
    d->StatusCode = QStringLiteral("4");

    AppendPageInput in = demandAppend();
    in.fixedTerm = true;
    in.hasOutList = false;
    in.hasPeriodList = true;
    in.periodKey = 3;
    in.periodText = QStringLiteral("一年");
    in.inCode = 14;
    const struct {
        const char *contract;
        TCurrency *sold;
    } cases[] = {{"C7", cur("38")}, {"C-unknown", nullptr}};
    for (const auto &c : cases) {
        TDelegateOpponent append(Settings, &card());
        // A stale sold currency. Both cases expect it to be replaced, either with the contract's
        // bought currency or with null when the contract is not in the list.
        append.SellCurrency = cur("27"); // an earlier request's
        in.contractText = QLatin1String(c.contract);
        FillAppendRequest(append, in, *CurrencyList, &list, at(2024, 6, 3));
        EXPECT_EQ(append.SellCurrency, c.sold) << c.contract;
        EXPECT_TRUE(append.IsFixedTerm);
        // The expected values are period key 3 written as "03", validity 1 from the default index,
        // and a SignStr equal to the contract number.
        EXPECT_EQ(append.ProId, QStringLiteral("03"));
        EXPECT_EQ(append.ValidDays(), 1);
        EXPECT_EQ(append.SignStr, append.ContractNo);
    }
}

TEST_F(OrderTradeTest, CancelDetailsOfOpenOrdersOnly)
{
    makeUser();
    TBargainingToday today(Settings, &card());
    // Each detail sells 14 and buys 38 at a profit ratio of 1.1. Only the contract number, status
    // and amounts vary.
    auto add = [&](const char *no, const char *status, double buy, double sale) {
        auto *d = today.Details.Emplace();
        d->ContractNo = QLatin1String(no);
        d->StatusCode = QLatin1String(status);
        d->SellCurrency = cur("14");
        d->BuyCurrency = cur("38");
        d->BuyAmount = buy;
        d->SaleAmount = sale;
        d->ProfitRatio = 1.1;
    };
    add("A", "4", 0, 1234.5);
    add("B", "6", 10, 0);
    add("C", "1", 10, 0);
    // Only status "4" counts as an open order. Cancelling also allows status "6", while "1" is in
    // neither list.
    EXPECT_EQ(OpenOrderContracts(&today), QStringList{"A"});
    EXPECT_EQ(CancelableContracts(&today), (QStringList{"A", "B"}));

    // The rate callback answers only for bought 38 and sold 14, the pair of every detail, and
    // gives 0 otherwise.
    const auto rate = [](const QString &bought, const QString &sold) { return bought == "38" && sold == "14" ? 0.92 : 0; };
    // " A " is found, so the lookup trims the typed contract number. Because BuyAmount is 0, the
    // amount shown is the sale amount 1234.5, grouped and given four decimals.
    const OrderDetailTexts a = OrderDetailFor(QStringLiteral(" A "), &today, rate);
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.amount, QStringLiteral("1,234.5000")); // the sale amount when nothing was bought
    EXPECT_EQ(a.takeProfit, QStringLiteral("1.1000"));
    EXPECT_EQ(a.stopLoss, QStringLiteral("0.0000"));
    EXPECT_EQ(a.price, QStringLiteral("0.9200"));
    EXPECT_EQ(a.outCurr, cur("14")->Name);
    // B can be cancelled but is not open, C is neither, and "typed" is unknown. Each yields found
    // == false with all six texts shown as "-".
    for (const char *no : {"B", "C", "typed"}) {
        const OrderDetailTexts t = OrderDetailFor(QLatin1String(no), &today, rate);
        EXPECT_FALSE(t.found) << no;
        EXPECT_EQ(QStringList({t.outCurr, t.inCurr, t.amount, t.takeProfit, t.stopLoss, t.price}),
                  QStringList(6, QStringLiteral("-")))
            << no;
    }
    // The append pair reverses the contract: it sells the contract's bought currency 38 and buys
    // its sold currency 14.
    const ContractPair p = AppendPairOf(QStringLiteral("A"), &today);
    EXPECT_EQ(p.sellCode, 38);
    EXPECT_EQ(p.buyCode, 14);
    EXPECT_FALSE(AppendPairOf(QStringLiteral("nope"), &today).found);
}
