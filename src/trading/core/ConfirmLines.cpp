/*
 * Builds the caption and value rows of each confirmation dialog from a trade request. Direction
 * and account wording come from TradeTexts, and rates and amounts from Formats. A missing owner or
 * currency gives an empty value instead of failing.
 */
#include "ConfirmLines.h"

#include "TradeTexts.h"

#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "platform/core/Formats.h"

namespace {

QString accountOf(const TBargainingBase &r)
{
    return r.Owner ? r.Owner->AccountNo : QString();
}

QString nameOf(const TCurrency *c)
{
    return c ? c->Name : QString();
}

ConfirmLine line(const char *caption, const QString &value, bool visible = true)
{
    // The caption is converted from a UTF-8 literal, and visible defaults to true.
    return {QString::fromUtf8(caption), value, visible};
}

QString amount4(double v)
{
    // Order and cancel amounts are shown grouped with four decimals.
    return Formats::formatGrouped(v, 4);
}

} // namespace

QList<ConfirmLine> InstantConfirmLines(const TBargaining &t, bool fixedTerm, const ConfirmAmounts *quoted)
{
    QList<ConfirmLine> out;
    out << line("交易账号", accountOf(t));
    if (fixedTerm)
        out << line("交易子账号", t.SubAcc + QLatin1Char(' ') + t.SellCurrencyName);
    out << line("交易方向", TransDirText(t.TransDir)) << line("账户性质", BillFlagText(t.BillFlag));
    if (fixedTerm) {
        // Before the quote, the amount line is the pending text built from the currency name. With
        // quoted, its preformatted strings are used as they are.
        out << line("买入外汇", quoted ? quoted->bought : PendingAmountLine(nameOf(t.BuyCurrency)))
            << line("买入外汇存期", t.ProName);
    } else {
        out << line("卖出", quoted ? quoted->sold : PendingAmountLine(nameOf(t.SellCurrency)))
            << line("买入", quoted ? quoted->bought : PendingAmountLine(nameOf(t.BuyCurrency)));
    }
    // The rate is formatted only once a quote exists; until then, the line shows 通讯中....
    out << line("成交汇率", quoted ? Formats::formatRate(t.Ratio) : QStringLiteral("通讯中..."));
    return out;
}

QString ValidityText(const TDelegate &order)
{
    return QString::number(order.ValidDays()) + QStringLiteral("天");
}

QList<ConfirmLine> OrderConfirmLines(const TDelegate &o, bool fullAmountBranch)
{
    // The sold amount is shown unless TransDir is "0", in which case the bought amount is used.
    const double typed = o.TransDir != QLatin1String("0") ? o.SellAmount : o.BuyAmount;
    // Only in the full-amount branch, when selling (TransDir "1") with a sold amount of exactly 9,
    // does the amount read 全额.
    const bool wholeBalance = fullAmountBranch && o.TransDir == QLatin1String("1") && o.SellAmount == 9;
    return {
        line("交易账号", accountOf(o)),
        line("交易方向", TransDirText(o.TransDir)),
        line("账户性质", BillFlagText(o.BillFlag)),
        line("卖出币种", nameOf(o.SellCurrency)),
        line("买入币种", nameOf(o.BuyCurrency)),
        line("交易金额", wholeBalance ? QStringLiteral("全额") : amount4(typed)),
        line("获利汇率", Formats::formatRate(o.QuotePrice)),
        line("止损汇率", Formats::formatRate(o.ShutRate)),
        line("有效时间", ValidityText(o)),
    };
}

QList<ConfirmLine> AppendConfirmLines(const TDelegateOpponent &o, bool fixedTerm)
{
    QList<ConfirmLine> out{
        line("交易账号", accountOf(o), !fixedTerm),
        line("买入币种", nameOf(o.BuyCurrency)),
        line("获利汇率", Formats::formatRate(o.QuotePrice)),
        line("止损汇率", Formats::formatRate(o.ShutRate)),
    };
    if (fixedTerm)
        out << line("存期", o.ProName);
    out << line("原合同号", o.ContractNo) << line("有效时间", ValidityText(o));
    return out;
}

QList<ConfirmLine> CancelConfirmLines(const TDelegateCancel &c, const TBargainingHistory *list)
{
    // Without a list, or when the contract number is not found, every detail line shows "-".
    const TBargainingDetail *d = list ? list->FindDetail(c.ContractNo) : nullptr;
    const QString none = QStringLiteral("-");
    return {
        line("交易账号", accountOf(c)),
        line("合同号", c.ContractNo),
        line("卖出币种", d ? nameOf(d->SellCurrency) : none),
        line("买入币种", d ? nameOf(d->BuyCurrency) : none),
        line("交易金额", d ? amount4(d->BuyAmount > 0 ? d->BuyAmount : d->SaleAmount) : none),
        line("获利汇率", d ? Formats::formatRate(d->ProfitRatio) : none),
        line("止损汇率", d ? Formats::formatRate(d->BadRatio) : none),
    };
}
