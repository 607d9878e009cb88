// The instant-trade pages' logic without windows: the checks and their
// messages in the page's order, the request a flow fills, the fixed-term
// sub-account entries, the extras of one flow, the confirmation lines and
// the start-up report of unknown outcomes.

#include "BankTestSupport.h"

#include <cmath>

#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "trading/core/ConfirmLines.h"
#include "trading/core/InstantTrade.h"
#include "trading/core/TradeSession.h"
#include "trading/core/TradeTexts.h"

namespace {

// Same lookup in the shared CurrencyList, so pointer comparisons with request fields work.
TCurrency *cur(const char *code)
{
    return CurrencyList->FindByCode(QLatin1String(code));
}

// A demand page with every item, USD sold for yen, 1000 sold, password set.
InstantPageInput demandInput()
{
    InstantPageInput in;
    // Every item is present, so every check applies. Cases switch one item off or change one
    // value.
    in.hasOutList = in.hasInList = in.hasAmount = in.hasPassword = true;
    in.hasInButton = in.hasOutButton = true;
    in.outCode = 14;
    in.inCode = 27;
    in.amount = 1000;
    // outChecked means the amount is the amount sold.
    in.outChecked = true;
    in.password = QStringLiteral("888888");
    return in;
}

// The sold currency comes from the sub-account text rather than a list, so outCode is 0 and the
// sold list is absent. periodKey 3 ends up as ProId "03".
InstantPageInput fixedInput()
{
    InstantPageInput in = demandInput();
    in.fixedTerm = true;
    in.hasOutList = false;
    in.outCode = 0;
    in.hasSubList = true;
    in.subAccountText = QStringLiteral("00002 美元");
    in.periodChosen = true;
    in.periodText = QStringLiteral("一年");
    in.periodKey = 3;
    return in;
}

class InstantTradeTest : public BankTest
{
};

} // namespace

TEST(InstantTradeChecks, DemandAndFixedTermPagesInTheirOrder)
{
    using Change = std::function<void(InstantPageInput &)>;
    const struct {
        const char *what;
        bool fixedTerm;
        Change change;
        // The expected message also decides check.ok; focus is the field to focus, or empty where
        // no field is named.
        const char *message; // empty: accepted
        const char *focus;
    } cases[] = {
        {"all well", false, [](InstantPageInput &) {}, "", ""},
        {"no currency sold", false, [](InstantPageInput &i) { i.outCode = 0; }, "请选择币种", ""},
        {"no currency bought", false, [](InstantPageInput &i) { i.inCode = 0; }, "请选择币种", ""},
        {"equal currencies", false, [](InstantPageInput &i) { i.inCode = 14; }, "币种不能相同", "CbInCurr"},
        {"equal and no amount: currencies first", false,
         [](InstantPageInput &i) { i.inCode = 14, i.amount = 0; }, "币种不能相同", "CbInCurr"},
        {"zero amount", false, [](InstantPageInput &i) { i.amount = 0; }, "金额请输入正数!", "edAmount"},
        {"negative amount", false, [](InstantPageInput &i) { i.amount = -5; }, "金额请输入正数!", "edAmount"},
        {"selling 1000.5 yen", false,
         [](InstantPageInput &i) { i.outCode = 27, i.inCode = 14, i.amount = 1000.5; },
         "您选择了日元币种，请在交易金额中输入整数！", "edAmount"},
        {"buying 1000.5 yen", false,
         [](InstantPageInput &i) { i.amount = 1000.5, i.outChecked = false, i.inChecked = true; },
         "您选择了日元币种，请在交易金额中输入整数！", "edAmount"},
        {"buying dollars for 1000.5 yen typed as the dollars bought", false,
         [](InstantPageInput &i) { i.outCode = 27, i.inCode = 14, i.amount = 1000.5, i.outChecked = false, i.inChecked = true; },
         "", ""},
        {"selling 1000.5 dollars for yen", false, [](InstantPageInput &i) { i.amount = 1000.5; }, "", ""},
        {"blank password", false, [](InstantPageInput &i) { i.password = QStringLiteral("  "); }, "请输入交易密码!", "edPwd"},
        {"no lists on the page: no currency check", false,
         [](InstantPageInput &i) { i.hasOutList = i.hasInList = false, i.outCode = i.inCode = 0; }, "", ""},
        {"no password field", false, [](InstantPageInput &i) { i.hasPassword = false, i.password.clear(); }, "", ""},

        {"fixed-term all well", true, [](InstantPageInput &) {}, "", ""},
        {"fixed-term no currency bought", true, [](InstantPageInput &i) { i.inCode = 0; }, "请选择币种", ""},
        {"fixed-term no period", true, [](InstantPageInput &i) { i.periodChosen = false; }, "请选择存期", ""},
        {"fixed-term no sub-account", true, [](InstantPageInput &i) { i.subAccountText.clear(); }, "请选择子账号", ""},
        {"fixed-term zero amount", true, [](InstantPageInput &i) { i.amount = 0; }, "金额请输入正数!", "edAmount"},
        {"fixed-term blank password", true, [](InstantPageInput &i) { i.password.clear(); }, "请输入交易密码!", "edPwd"},
        {"fixed-term has no same-currency check", true, [](InstantPageInput &i) { i.inCode = 14; }, "", ""},
        {"fixed-term has no yen rule", true, [](InstantPageInput &i) { i.inCode = 27, i.amount = 10.5, i.inChecked = true, i.outChecked = false; }, "", ""},
    };
    // Each case starts from a fresh input of its page kind, so changes never carry into the next
    // case.
    for (const auto &c : cases) {
        InstantPageInput in = c.fixedTerm ? fixedInput() : demandInput();
        c.change(in);
        const PageCheck check = ValidateInstant(in);
        // Accepted exactly when no message is expected.
        EXPECT_EQ(check.ok, *c.message == 0) << c.what;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(check.focus, QString::fromLatin1(c.focus)) << c.what;
    }
}

// A quote answer is accepted only with a rate and a contract number.
TEST(InstantTradeChecks, AQuoteWithoutRateOrContractCannotBeAccepted)
{
    // A rate must be positive and a number (NaN fails). A contract number must be more than
    // blanks.
    const struct {
        double ratio;
        const char *contract;
        bool usable;
    } cases[] = {
        {149.5, "C0001", true}, {0, "C0001", false}, {-1, "C0001", false},
        {std::nan(""), "C0001", false}, {149.5, "", false}, {149.5, "  ", false},
    };
    for (const auto &c : cases) {
        TBargaining quoted(nullptr, nullptr);
        quoted.Ratio = c.ratio;
        quoted.ContractNo = QString::fromLatin1(c.contract);
        EXPECT_EQ(UnusableQuoteReason(quoted).isEmpty(), c.usable) << c.ratio << " '" << c.contract << "'";
    }
}

// Only the first space splits: "00002 港 币" keeps "港 币" whole. Text without a space gives an empty
// name.
TEST(InstantTradeChecks, SubAccountTextSplitsAtTheFirstSpace)
{
    const struct {
        const char *text, *sign, *name;
    } cases[] = {
        {"1234567 美元", "1234567", "美元"},
        {"00002 港 币", "00002", "港 币"},
        {"00003", "00003", ""},
    };
    for (const auto &c : cases) {
        const SubAccountText s = SplitSubAccountText(QString::fromUtf8(c.text));
        EXPECT_EQ(s.accSign, QString::fromUtf8(c.sign));
        EXPECT_EQ(s.currencyName, QString::fromUtf8(c.name));
    }
}

TEST_F(InstantTradeTest, FilledRequestHoldsThisTradeOnly)
{
    makeUser();
    // The earlier trade's rate, signature, contract, sub-account and buy amount must all be
    // cleared by the fill.
    TBargaining t(Settings, nullptr);
    // What an earlier trade left in the shared record.
    t.Ratio = 149.9;
    t.SignStr = QStringLiteral("OLD");
    t.ContractNo = QStringLiteral("C-OLD");
    t.SubAcc = QStringLiteral("9");
    t.BuyAmount = 77;

    FillInstantRequest(t, demandInput(), *CurrencyList, &card());
    EXPECT_FALSE(t.IsFixedTerm);
    EXPECT_EQ(t.Step, QStringLiteral("0001"));
    // Selling fills direction "1" and SellAmount. Without cashChecked, BillFlag is "1".
    EXPECT_EQ(t.TransDir, QStringLiteral("1"));
    EXPECT_EQ(t.BillFlag, QStringLiteral("1"));
    EXPECT_EQ(t.SellCurrency, cur("14"));
    EXPECT_EQ(t.BuyCurrency, cur("27"));
    EXPECT_DOUBLE_EQ(t.SellAmount, 1000);
    EXPECT_DOUBLE_EQ(t.BuyAmount, 0);
    EXPECT_EQ(t.TransPassword, QStringLiteral("888888"));
    EXPECT_EQ(t.Ratio, 0);
    EXPECT_TRUE(t.SignStr.isEmpty());
    EXPECT_TRUE(t.ContractNo.isEmpty());
    EXPECT_TRUE(t.SubAcc.isEmpty());
    EXPECT_EQ(t.Owner, nullptr); // the demand page leaves the owner

    // Buying with cash turns the same 1000 into BuyAmount with direction "0", and BillFlag "0".
    // The repeat choice is carried over.
    InstantPageInput in = demandInput();
    in.outChecked = false;
    in.inChecked = true;
    in.cashChecked = true;
    in.repeat = true;
    FillInstantRequest(t, in, *CurrencyList, &card());
    EXPECT_EQ(t.TransDir, QStringLiteral("0"));
    EXPECT_EQ(t.BillFlag, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(t.BuyAmount, 1000);
    EXPECT_DOUBLE_EQ(t.SellAmount, 0);
    EXPECT_TRUE(t.RepeatFlag);

    // The fixed-term fill sets the owner to the card, splits "00002 美元" into sub-account and
    // currency name, and turns periodKey 3 into ProId "03".
    FillInstantRequest(t, fixedInput(), *CurrencyList, &card());
    EXPECT_TRUE(t.IsFixedTerm);
    EXPECT_EQ(t.Owner, &card());
    EXPECT_EQ(t.SubAcc, QStringLiteral("00002"));
    EXPECT_EQ(t.SellCurrencyName, QStringLiteral("美元"));
    EXPECT_EQ(t.SellCurrency, cur("14"));
    EXPECT_EQ(t.ProName, QStringLiteral("一年"));
    EXPECT_EQ(t.ProId, QStringLiteral("03"));
}

TEST_F(InstantTradeTest, FixedTermListSkipsDemandSavingsAndKeysByPosition)
{
    makeUser();
    // Each added sub-account belongs to the card and carries a sign, a currency and a save type.
    auto add = [&](const char *sign, const char *code, const char *saveType) {
        auto *s = card().SubAccounts.Emplace<TAccount>(Settings, CurrentUser.get());
        s->AccSign = QLatin1String(sign);
        s->Currency = cur(code);
        s->SaveType = QString::fromUtf8(saveType);
    };
    add("00003", "14", "整存整取一年");
    add("00004", "38", "整存整取三个月");
    const QList<SubAccountEntry> entries = FixedTermSubAccounts(&card());
    ASSERT_EQ(entries.size(), 2); // the two demand sub-accounts of makeUser are left out
    EXPECT_EQ(entries[0].text, QStringLiteral("00003 美元"));
    // The keys are 3 and 4 rather than 0 and 1, so they do not count only the listed entries.
    EXPECT_EQ(entries[0].key, 3);
    EXPECT_EQ(entries[1].text, QStringLiteral("00004 欧元"));
    EXPECT_EQ(entries[1].key, 4);
    // A null account gives an empty list rather than failing.
    EXPECT_TRUE(FixedTermSubAccounts(nullptr).isEmpty());
}

TEST_F(InstantTradeTest, ExtrasOfOneFlowAreSetForEverySendAndLeftBehindForNone)
{
    // A stale value from another page is present before the scope starts.
    Settings->ExtraTransParams = QStringLiteral("&STALE=1"); // what another page collected once
    {
        TradeExtrasScope extras(Settings, QStringLiteral("&MEMO=a"));
        EXPECT_EQ(Settings->ExtraTransParams, QStringLiteral("&MEMO=a"));
        Settings->ExtraTransParams = QStringLiteral("&OTHER=2");
        // Apply puts the scope's own extras back after anything else overwrote them.
        extras.Apply(); // before the deal: the quote's extras again
        EXPECT_EQ(Settings->ExtraTransParams, QStringLiteral("&MEMO=a"));
    }
    // Leaving the scope clears the extras; the stale value from before is not restored.
    EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
    {
        TradeExtrasScope none(Settings, QString()); // a fixed-term flow clears them
        EXPECT_TRUE(Settings->ExtraTransParams.isEmpty());
    }
}

TEST_F(InstantTradeTest, ConfirmationLines)
{
    makeUser();
    TBargaining t(Settings, &card());
    t.TransDir = QStringLiteral("1");
    t.BillFlag = QStringLiteral("0");
    t.SellCurrency = cur("14");
    t.BuyCurrency = cur("27");
    t.SellAmount = 1000;
    t.SubAcc = QStringLiteral("00002");
    t.SellCurrencyName = QStringLiteral("美元");
    t.ProName = QStringLiteral("一年");
    auto values = [](const QList<ConfirmLine> &lines) {
        QStringList out;
        for (const ConfirmLine &l : lines)
            out << l.caption + QLatin1Char('=') + l.value;
        return out;
    };
    // Before a quote the amounts read "-" and the rate reads 通讯中....
    EXPECT_EQ(values(InstantConfirmLines(t, false, nullptr)),
              (QStringList{"交易账号=6222001", "交易方向=卖出", "账户性质=钞", "卖出=美元 -元", "买入=日元 -元",
                           "成交汇率=通讯中..."}));
    t.Ratio = 150.1;
    // Worked example: 1000 sold at 150.1 gives 150,100.00 bought.
    const ConfirmAmounts quoted = InstantConfirmAmounts(t, 1, false);
    EXPECT_EQ(values(InstantConfirmLines(t, false, &quoted)),
              (QStringList{"交易账号=6222001", "交易方向=卖出", "账户性质=钞", "卖出=美元 1,000.00元",
                           "买入=日元 150,100.00元", "成交汇率=150.1000"}));
    // The fixed-term lines add the sub-account and period and drop the sold line.
    EXPECT_EQ(values(InstantConfirmLines(t, true, &quoted)),
              (QStringList{"交易账号=6222001", "交易子账号=00002 美元", "交易方向=卖出", "账户性质=钞",
                           "买入外汇=日元 150,100.00元", "买入外汇存期=一年", "成交汇率=150.1000"}));

    TDelegate o(Settings, &card());
    o.TransDir = QStringLiteral("1");
    o.BillFlag = QStringLiteral("1");
    o.SellCurrency = cur("14");
    o.BuyCurrency = cur("27");
    o.SellAmount = 9;
    o.QuotePrice = 152.5;
    o.ShutRate = 0;
    // Begin 45000 and end 45002 count as 3 days, both ends included.
    o.BeginDate = 45000;
    o.EndDate = 45002;
    EXPECT_EQ(values(OrderConfirmLines(o, false)),
              (QStringList{"交易账号=6222001", "交易方向=卖出", "账户性质=汇", "卖出币种=美元", "买入币种=日元",
                           "交易金额=9.0000", "获利汇率=152.5000", "止损汇率=0.0000", "有效时间=3天"}));
    // With the whole-balance flag, a sold amount of 9 is shown as 全额.
    EXPECT_EQ(OrderConfirmLines(o, true)[5].value, QStringLiteral("全额"));
    o.TransDir = QStringLiteral("0");
    o.BuyAmount = 9; // a bought 9 is no whole-balance marker
    EXPECT_EQ(OrderConfirmLines(o, true)[5].value, QStringLiteral("9.0000"));

    TDelegateOpponent a(Settings, &card());
    a.BuyCurrency = cur("38");
    a.ContractNo = QStringLiteral("C9");
    a.ProName = QStringLiteral("一年");
    const QList<ConfirmLine> fixedAppend = AppendConfirmLines(a, true);
    EXPECT_FALSE(fixedAppend[0].visible); // the account line is hidden
    EXPECT_EQ(values(fixedAppend).mid(1), (QStringList{"买入币种=欧元", "获利汇率=0.0000", "止损汇率=0.0000",
                                                       "存期=一年", "原合同号=C9", "有效时间=1天"}));
    EXPECT_TRUE(AppendConfirmLines(a, false)[0].visible);

    TDelegateCancel c(Settings, &card());
    c.ContractNo = QStringLiteral("NOT-THERE");
    // A contract not in today's list shows "-" for every field; mid(1) skips the account line.
    EXPECT_EQ(values(CancelConfirmLines(c, BargainingToday)).mid(1),
              (QStringList{"合同号=NOT-THERE", "卖出币种=-", "买入币种=-", "交易金额=-", "获利汇率=-", "止损汇率=-"}));
    // The record is added to the shared today list that CancelConfirmLines searches by contract
    // number. mid(2) skips the account and contract lines.
    auto *d = BargainingToday->Details.Emplace<TBargainingDetail>();
    d->ContractNo = QStringLiteral("C5");
    d->SellCurrency = cur("14");
    d->BuyCurrency = cur("27");
    d->SaleAmount = 1234.5;
    d->ProfitRatio = 151;
    c.ContractNo = QStringLiteral("C5");
    EXPECT_EQ(values(CancelConfirmLines(c, BargainingToday)).mid(2),
              (QStringList{"卖出币种=美元", "买入币种=日元", "交易金额=1,234.5000", "获利汇率=151.0000",
                           "止损汇率=0.0000"}));
}

TEST_F(InstantTradeTest, StartUpReportNamesEachActionAndWhatWasFound)
{
    // No recovered actions give an empty report.
    EXPECT_TRUE(TradeSession::RecoveryReport({}).isEmpty());
    RecoveredAction found;
    found.action.txCode = QStringLiteral("320100");
    found.action.sellCode = QStringLiteral("14");
    found.action.buyCode = QStringLiteral("27");
    found.action.transDir = QStringLiteral("1");
    found.action.sellAmount = 20;
    found.action.contractNo = QStringLiteral("Q17");
    found.result.verdict = ReconcileVerdict::Found;
    found.result.contractNo = QStringLiteral("Q17");
    // Copied from found, then the contract number is dropped and the check marked failed, so the
    // report must cover both outcomes.
    RecoveredAction unknown = found;
    unknown.action.contractNo.clear();
    unknown.result.verdict = ReconcileVerdict::CheckFailed;
    const QString report = TradeSession::RecoveryReport({found, unknown});
    EXPECT_TRUE(report.contains(QStringLiteral("2笔交易")));
    // The line names the sold and bought currencies by name, the amount to two decimals and the
    // contract number.
    EXPECT_TRUE(report.contains(QStringLiteral("实时交易：卖出美元 买入日元 卖出额 20.00，合同号Q17")));
    EXPECT_TRUE(report.contains(found.result.Message()));
    EXPECT_TRUE(report.contains(unknown.result.Message()));
}
