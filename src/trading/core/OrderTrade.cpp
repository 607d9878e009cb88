/*
 * Checks and request filling for the pending-order, appended-order and cancel pages. ValidateOrder
 * picks the demand or fixed-term checks, and each returns at the first failing check with its
 * message and focus. FillOrderRequest starts from FillInstantRequest and then overwrites the
 * order's own fields. After the bank answers a new order, FillChainedAppend derives the appended
 * order from that answer's contract number and signature. The validity dates come from
 * ValidityFor, and the contract lists and details read the details of a TBargainingHistory, which
 * LoadTodayDealsAndOrders fills with two fetches in a fixed order.
 */
#include "OrderTrade.h"

#include "PageLayout.h"
#include "TradeTexts.h"

#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingDetail.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "platform/core/Formats.h"

#include <cmath>

namespace {

// Builds a failing PageCheck: the message is UTF-8 text for the customer, and the focus is a
// control name whose empty default means no control gets the focus.
PageCheck fail(const char *message, const char *focus = "")
{
    return {false, QString::fromUtf8(message), QString::fromLatin1(focus)};
}

// NaN and infinities count as not whole, so a yen amount like 100.0 passes and 100.5 or NaN fails.
bool isWhole(double v)
{
    return std::isfinite(v) && std::floor(v) == v;
}

QString code2(int code)
{
    return code > 0 ? TwoDigitCode(code) : QString();
}

// The rates' checks shared by every order page: signs, then both zero.
PageCheck rateSigns(double takeProfit, double stopLoss, const char *bothZero)
{
    if (takeProfit < 0)
        return fail("获利汇率请输入正数!");
    if (stopLoss < 0)
        return fail("止损汇率请输入正数!");
    if (takeProfit == 0 && stopLoss == 0)
        return fail(bothZero);
    return {};
}

// The take-profit rate is checked before the stop-loss rate. The caller passes the field names so
// the focus lands on the demand page's or the appended section's edit.
PageCheck yenRates(double takeProfit, const char *takeProfitField, double stopLoss, const char *stopLossField)
{
    if (!HasAtMostTwoDecimals(takeProfit))
        return fail("您选择了日元币种，获利汇率只能为两位小数！", takeProfitField);
    if (!HasAtMostTwoDecimals(stopLoss))
        return fail("您选择了日元币种，止损汇率只能为两位小数！", stopLossField);
    return {};
}

// The typed amount is in yen when yen is the currency sold and RadOut is checked, or the currency
// bought and RadIn is checked. For example, outCode 27 with outChecked gives true.
bool yenAmountTyped(const InstantPageInput &in)
{
    return (in.outCode == kYenCode && in.outChecked) || (in.inCode == kYenCode && in.inChecked);
}

// Checks run in this order: currencies, amount, rate signs, the yen rules, password, and then the
// appended-order section only when it is wanted. Writing the test as !(amount > 0) makes zero,
// negative and NaN amounts all fail.
PageCheck validateDemandOrder(const OrderPageInput &o)
{
    const InstantPageInput &in = o.base;
    if (in.hasOutList && in.hasInList) {
        if (in.outCode <= 0 || in.inCode <= 0)
            return fail("请选择币种");
        if (in.outCode == in.inCode)
            return fail("币种不能相同", "CbOutCurr");
    }
    if (in.hasAmount && !(in.amount > 0))
        return fail("交易金额请输入正数!", "edAmount");
    if (PageCheck c = rateSigns(o.takeProfit, o.stopLoss, "获利汇率和止损汇率不能同时为零!"); !c.ok)
        return c;
    // The yen amount and rate checks run only when the page defines every item they depend on; a
    // page missing one of them skips them.
    const bool allThere = in.hasOutList && in.hasInList && in.hasInButton && in.hasOutButton && in.hasAmount;
    if (allThere && o.hasTakeProfit && o.hasStopLoss) {
        if (yenAmountTyped(in) && !isWhole(in.amount))
            return fail("您选择了日元币种，请在交易金额中输入整数！", "edAmount");
        if (YenRatePair(in.outCode, in.inCode))
            if (PageCheck c = yenRates(o.takeProfit, "edHangSum", o.stopLoss, "edLossSum"); !c.ok)
                return c;
    }
    if (in.hasPassword && in.password.trimmed().isEmpty())
        return fail("请输入交易密码!", "edPwd");
    // Without an appended order, everything after the password check is skipped.
    if (!o.appendWanted)
        return {};

    if (o.hasAddInList) {
        if (o.addInCode <= 0)
            return fail("请选择追加挂单的买入币种", "CbAddInCurr");
        // The appended order sells what the main order buys (FillChainedAppend sets its
        // SellCurrency to the order's BuyCurrency), so buying that same currency again is
        // rejected.
        if (o.addInCode == in.inCode)
            return fail("追加挂单的买入币种不能和原委托的买入币种相同", "CbAddInCurr");
    }
    if (o.addHang < 0)
        return fail("追加挂单的获利汇率请输入正数!");
    if (o.addLoss < 0)
        return fail("追加挂单的止损汇率请输入正数!");
    // Both appended rates at zero is reported with the take-profit message.
    if (o.addHang == 0 && o.addLoss == 0)
        return fail("追加挂单的获利汇率不能为零!");
    if (allThere && o.hasAddInList && o.hasAddHang && o.hasAddLoss) {
        if (yenAmountTyped(in) && !isWhole(in.amount))
            return fail("您选择了日元币种，请在交易金额中输入整数！", "edAmount");
        // The appended order's pair is its own bought currency against the main order's bought
        // currency, which is the one it sells.
        if (YenRatePair(o.addInCode, in.inCode))
            if (PageCheck c = yenRates(o.addHang, "edAddHang", o.addLoss, "edAddLoss"); !c.ok)
                return c;
    }
    return {};
}

// The fixed-term page checks the bought currency, period and sub-account only when it has
// CbSubAcct. It has no currency-equality check and no yen rules.
PageCheck validateFixedOrder(const OrderPageInput &o)
{
    const InstantPageInput &in = o.base;
    if (in.hasSubList) {
        if (in.inCode <= 0)
            return fail("请选择币种");
        if (!in.periodChosen)
            return fail("请选择存期");
        if (in.subAccountText.isEmpty())
            return fail("请选择子账号");
    }
    if (in.hasAmount && !(in.amount > 0))
        return fail("交易金额请输入正数!", "edAmount");
    if (PageCheck c = rateSigns(o.takeProfit, o.stopLoss, "获利汇率和止损汇率不能同时为零!"); !c.ok)
        return c;
    if (in.hasPassword && in.password.trimmed().isEmpty())
        return fail("请输入交易密码!", "edPwd");
    return {};
}

// When the page has no validity list, the dates are left as the request already holds them.
void setDates(TDelegate &order, bool hasLimit, int index, double now)
{
    if (!hasLimit)
        return;
    const ValidityDates d = ValidityFor(now, index);
    order.BeginDate = d.begin;
    order.EndDate = d.end;
}

// A null list or an unknown contract gives nullptr, and the contract text is trimmed before the
// lookup.
TBargainingDetail *findContract(const TBargainingHistory *list, const QString &contractText)
{
    return list ? list->FindDetail(contractText.trimmed()) : nullptr;
}

} // namespace

QString OrderTypeFor(double takeProfit, double stopLoss)
{
    if (takeProfit == 0)
        return QStringLiteral("339");
    return stopLoss != 0 ? QStringLiteral("340") : QStringLiteral("338");
}

// The rate is rounded to four decimals first. 134.5 becomes "134.5000" and passes, 1.2345 fails,
// and 1.230049 rounds to "1.2300" and passes.
bool HasAtMostTwoDecimals(double rate)
{
    return QString::number(rate, 'f', 4).endsWith(QLatin1String("00"));
}

// The rule holds when either code is yen and the other code is not the four-decimal partner. (27,
// 14) gives true and (27, 13) gives false.
bool YenRatePair(int codeA, int codeB)
{
    return (codeA == kYenCode && codeB != kYenFourDecimalPartner) || (codeB == kYenCode && codeA != kYenFourDecimalPartner);
}

// The count follows the weekday of now's date, the same way the layout fills CbLimit, so a Tuesday
// gives "1天" to "4天".
QStringList ValidityEntries(double now)
{
    QStringList out;
    const int n = ValidityDayCount(Formats::dateOf(now));
    for (int i = 1; i <= n; ++i)
        out << QString::number(i) + QStringLiteral("天");
    return out;
}

// Both dates share the whole day of now. For example, now 45000.6 with index 2 gives begin 45000
// and end 45002. Index 0, the first entry, gives begin equal to end, and a negative index is
// clamped to 0.
ValidityDates ValidityFor(double now, int entryIndex)
{
    const double day = std::floor(now);
    return {day, day + std::max(0, entryIndex)};
}

PageCheck ValidateOrder(const OrderPageInput &input)
{
    return input.base.fixedTerm ? validateFixedOrder(input) : validateDemandOrder(input);
}

void FillOrderRequest(TDelegate &order, const OrderPageInput &input, TCurrencyList &currencies, TAccount *card,
                      double now)
{
    // The instant request's fields first (direction, flag, currencies,
    // amounts, password, fixed-term sub-account and period).
    // The order's owner stays as it is on both pages.
    TAccount *owner = order.Owner;
    // FillInstantRequest may set Owner (fixed-term: card), and the next line puts back the owner
    // saved just before this call.
    FillInstantRequest(order, input.base, currencies, card);
    order.Owner = owner;
    // Orders never carry the repeat flag, whatever ckRedo held.
    order.RepeatFlag = false;
    order.QuotePrice = input.takeProfit;
    order.ShutRate = input.stopLoss;
    // The order type derives from the same two rates that are stored just above it.
    order.OrderType = OrderTypeFor(input.takeProfit, input.stopLoss);
    setDates(order, input.hasLimit, input.limitIndex, now);
}

// The cut applies only when the slash is after the first character. "12345/67" gives "12345",
// while "/67" and "12345" come back whole.
QString CutBeforeSlash(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    return slash > 0 ? text.left(slash) : text;
}

// Must run once the order holds the bank's answer, because the contract number and signature are
// cut from it. The appended order buys addInCode, sells the order's bought currency, has both
// amounts zero and type "341", and reuses the order's password. Its dates come from CbAddLimit.
void FillChainedAppend(TDelegateOpponent &append, const TDelegate &order, const OrderPageInput &input,
                       TCurrencyList &currencies, double now)
{
    append.IsFixedTerm = false;
    append.BuyCurrency = input.addInCode > 0 ? currencies.FindByNumber(input.addInCode) : nullptr;
    append.SellCurrency = order.BuyCurrency;
    append.BuyAmount = 0;
    append.SellAmount = 0;
    append.QuotePrice = input.addHang;
    append.ShutRate = input.addLoss;
    append.OrderType = QStringLiteral("341");
    setDates(append, input.hasAddLimit, input.addLimitIndex, now);
    append.ContractNo = CutBeforeSlash(order.ContractNo);
    append.SignStr = CutBeforeSlash(order.SignStr);
    append.TransPassword = order.TransPassword;
}

// The focus goes to cbAddBillNo only while that box is enabled. "请选择" is the contract combo's
// initial text from the layout, so leaving it counts as no choice.
PageCheck ValidateAppend(const AppendPageInput &in)
{
    if (in.hasContractBox) {
        const QString text = in.contractText.trimmed();
        const char *focus = in.contractBoxEnabled ? "cbAddBillNo" : "";
        if (text.isEmpty())
            return fail("请输入合同号", focus);
        if (text == QStringLiteral("请选择"))
            return fail("请选择合同号", focus);
    }
    // The fixed-term branch checks the bought currency and period only when those lists exist, and
    // the demand branch only when both currency lists exist.
    if (in.fixedTerm) {
        if (in.hasInList && in.inCode <= 0)
            return fail("请选择买入币种!");
        if (in.hasPeriodList && in.periodKey <= 0)
            return fail("请选择存期!");
    } else if (in.hasOutList && in.hasInList) {
        if (in.inCode <= 0)
            return fail("请选择买入币种!");
        if (in.inCode == in.outCode)
            return fail("买入币种和卖出币种不能相等");
    }
    if (in.hasTakeProfit && in.hasStopLoss) {
        if (PageCheck c = rateSigns(in.takeProfit, in.stopLoss, "获利汇率和止损汇率不能同时为零!"); !c.ok)
            return c;
        // The yen rate rule applies only on the demand page, with both currency lists present and
        // the take-profit and stop-loss fields both defined.
        if (!in.fixedTerm && in.hasOutList && in.hasInList && YenRatePair(in.outCode, in.inCode))
            if (PageCheck c = yenRates(in.takeProfit, "edHangSum", in.stopLoss, "edLossSum"); !c.ok)
                return c;
    }
    if (in.hasPassword && in.password.trimmed().isEmpty())
        return fail("请输入交易密码!", "edPwd");
    return {};
}

void FillAppendRequest(TDelegateOpponent &append, const AppendPageInput &in, TCurrencyList &currencies,
                       const TBargainingHistory *contracts, double now)
{
    // The trimmed contract text is used as both the contract number and the signature.
    append.ContractNo = in.contractText.trimmed();
    append.SignStr = append.ContractNo;
    append.IsFixedTerm = in.fixedTerm;
    append.OrderType = QStringLiteral("341");
    append.BuyCurrency = in.inCode > 0 ? currencies.FindByNumber(in.inCode) : nullptr;
    if (in.fixedTerm) {
        // Never the currency of an earlier request: the contract's, or none.
        const TBargainingDetail *d = findContract(contracts, in.contractText);
        append.SellCurrency = d ? d->BuyCurrency : nullptr;
        append.ProName = in.periodText;
        // A chosen period key is sent as a two-digit code, and no choice (-1) sends an empty code.
        append.ProId = in.periodKey > 0 ? TwoDigitCode(in.periodKey) : QString();
        // The one day the disabled validity field shows.
        setDates(append, true, 0, now);
    } else {
        append.SellCurrency = in.outCode > 0 ? currencies.FindByNumber(in.outCode) : nullptr;
        // On the demand page the period fields are cleared, so a reused request object carries
        // none from an earlier fixed-term append.
        append.ProName.clear();
        append.ProId.clear();
        setDates(append, in.hasLimit, in.limitIndex, now);
    }
    // Appended orders carry no amounts and never repeat.
    append.BuyAmount = 0;
    append.SellAmount = 0;
    append.QuotePrice = in.takeProfit;
    append.ShutRate = in.stopLoss;
    append.TransPassword = in.password;
    append.RepeatFlag = false;
}

// Both contract failures move the focus to cborder, because the cancel page's contract box is
// always named that.
PageCheck ValidateCancel(const CancelPageInput &in)
{
    if (in.hasContractBox) {
        const QString text = in.contractText.trimmed();
        if (text.isEmpty())
            return fail("请输入合同号", "cborder");
        if (text == QStringLiteral("请选择"))
            return fail("请选择合同号", "cborder");
    }
    if (in.hasPassword && in.password.trimmed().isEmpty())
        return fail("请输入交易密码!", "edPwd");
    return {};
}

void FillCancelRequest(TDelegateCancel &cancel, const CancelPageInput &in)
{
    cancel.ContractNo = in.contractText.trimmed();
    // Without a password field on the page, the fixed placeholder from kCancelPlaceholderPassword
    // is sent.
    cancel.TransPassword = in.hasPassword ? in.password : QString::fromLatin1(kCancelPlaceholderPassword);
}

OrderDetailTexts OrderDetailFor(const QString &contractText, const TBargainingHistory *today,
                                const std::function<double(const QString &, const QString &)> &pairRate)
{
    // All six boxes start as "-" and stay that way when no open order matches.
    OrderDetailTexts t;
    const QString dash = QStringLiteral("-");
    t.outCurr = t.inCurr = t.amount = t.takeProfit = t.stopLoss = t.price = dash;
    const QString no = contractText.trimmed();
    const TBargainingDetail *d = nullptr;
    // The first detail with the same trimmed contract number and status "4" is used, so a contract
    // in any other status shows dashes.
    if (today)
        for (const auto &x : today->Details)
            if (x->ContractNo == no && x->StatusCode == QLatin1String("4")) {
                d = x.get();
                break;
            }
    if (!d)
        return t;
    t.found = true;
    t.outCurr = d->SellCurrency ? d->SellCurrency->Name : dash;
    t.inCurr = d->BuyCurrency ? d->BuyCurrency->Name : dash;
    // The amount shows BuyAmount when it is positive and SaleAmount otherwise, formatted with four
    // decimals like the two rates.
    t.amount = Formats::formatGrouped(d->BuyAmount > 0 ? d->BuyAmount : d->SaleAmount, 4);
    t.takeProfit = Formats::formatGrouped(d->ProfitRatio, 4);
    t.stopLoss = Formats::formatGrouped(d->BadRatio, 4);
    double rate = 0;
    // The rate is asked for as (bought code, sold code). A missing callback or currency, or a rate
    // of 0 or below, shows "-".
    if (pairRate && d->BuyCurrency && d->SellCurrency)
        rate = pairRate(d->BuyCurrency->Code, d->SellCurrency->Code);
    t.price = rate > 0 ? Formats::formatGrouped(rate, 4) : dash;
    return t;
}

QStringList OpenOrderContracts(const TBargainingHistory *today)
{
    QStringList out;
    // The numbers are kept in list order and duplicates are not removed. A null list gives an
    // empty result.
    if (today)
        for (const auto &d : today->Details)
            if (d->StatusCode == QLatin1String("4"))
                out << d->ContractNo;
    return out;
}

QStringList CancelableContracts(const TBargainingHistory *today)
{
    QStringList out;
    if (today)
        for (const auto &d : today->Details)
            if (d->StatusCode == QLatin1String("4") || d->StatusCode == QLatin1String("6"))
                out << d->ContractNo;
    return out;
}

// The pair is swapped from the contract's point of view. Codes come from toInt, so a non-numeric
// code gives 0, and a missing currency leaves its code at 0 and its name empty.
ContractPair AppendPairOf(const QString &contractText, const TBargainingHistory *list)
{
    ContractPair p;
    const TBargainingDetail *d = findContract(list, contractText);
    if (!d)
        return p;
    p.found = true;
    if (d->BuyCurrency) {
        p.sellCode = d->BuyCurrency->Code.toInt();
        p.sellName = d->BuyCurrency->Name;
    }
    if (d->SellCurrency) {
        p.buyCode = d->SellCurrency->Code.toInt();
        p.buyName = d->SellCurrency->Name;
    }
    return p;
}

void LoadTodayDealsAndOrders(TBargainingToday &list)
{
    // Each Execute runs with the TransType set just before it: "3115" first, then "3116". If the
    // first throws, the second never runs.
    list.TransType = QStringLiteral("3115");
    list.Execute();
    list.TransType = QStringLiteral("3116");
    list.Execute();
}
