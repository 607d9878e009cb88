/*
 * Turns bank codes, colour texts and amounts into what the trade pages show, and fills in a deal's
 * missing amount from its rate. The code tables share one linear lookup, which gives an empty text
 * for an unknown code. ShowReference, CompleteDealAmounts and InstantConfirmAmounts convert by one
 * rule: kind 1 means bought = sold × rate, and other kinds mean bought = sold ÷ rate. A yen result
 * goes through RoundHalfEven, and the two deal functions compute nothing for kind 0.
 */
#include "TradeTexts.h"

#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingDetail.h"
#include "model/TCurrency.h"
#include "platform/core/Formats.h"

#include <QRegularExpression>

#include <cfenv>
#include <cmath>

namespace {

struct CodeText {
    const char *code;
    const char *text;
};

QString lookup(const CodeText *table, size_t n, const QString &code)
{
    for (size_t i = 0; i < n; ++i)
        if (code == QLatin1String(table[i].code))
            return QString::fromUtf8(table[i].text);
    return QString();
}

template <size_t N>
QString lookup(const CodeText (&table)[N], const QString &code)
{
    return lookup(table, N, code);
}

bool isYen(const TCurrency *c)
{
    return c && Formats::isYen(c->Code);
}

QString nameOf(const TCurrency *c)
{
    return c ? c->Name : QString();
}

QString amountText(double v)
{
    return Formats::formatGrouped(v, 2);
}

} // namespace

QString TransDirText(const QString &code)
{
    static const CodeText t[] = {{"0", "买入"}, {"1", "卖出"}};
    return lookup(t, code);
}

QString BillFlagText(const QString &code)
{
    static const CodeText t[] = {{"0", "钞"}, {"1", "汇"}};
    return lookup(t, code);
}

QString StatusText(const QString &code)
{
    static const CodeText t[] = {{"1", "已成交"}, {"2", "已撤单"}, {"3", "正确处理"},
                                 {"4", "未成交"}, {"5", "实时成交"}, {"6", "已追单"}};
    return lookup(t, code);
}

QString OrderTypeText(const QString &code)
{
    static const CodeText t[] = {
        {"338", "获利委托"}, {"339", "止损"}, {"340", "双向"}, {"341", "追加挂单"}, {"313", "委托撤消"}};
    return lookup(t, code);
}

QColor ParseColor(const QString &text)
{
    // Each two-digit pair is read in base 16, so "#FF8000" gives red 255, green 128, blue 0.
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$"));
    const auto m = hex.match(text);
    if (m.hasMatch())
        return QColor(m.captured(1).toInt(nullptr, 16), m.captured(2).toInt(nullptr, 16),
                      m.captured(3).toInt(nullptr, 16));
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // A text that is not a number gives 0, which is black.
    const quint32 v = ok ? quint32(n) : 0;
    // The lowest byte is red: "255" gives pure red, "65280" pure green and "16711680" pure blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

double FirstDayOfMonth(double day)
{
    const QDate d = Formats::dateOf(day);
    return Formats::toDays(QDate(d.year(), d.month(), 1));
}

QString TwoDigitCode(int number)
{
    if (number <= 0)
        return QString();
    // 7 gives "07", 12 gives "12", and 123 stays "123".
    return number < 10 ? QStringLiteral("0%1").arg(number) : QString::number(number);
}

double RoundHalfEven(double value)
{
    // The current rounding mode is saved and restored, so the caller's floating-point state is
    // unchanged. To-nearest mode breaks ties to even, so 2.5 gives 2 and 3.5 gives 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return r;
}

double FindAvailable(const TAccount *card, int currencyCode, const QString &billFlag, const QString &accSign)
{
    if (!card)
        return 0;
    for (const auto &sub : card->SubAccounts) {
        // SubAccounts is searched in order and the first match wins. On the code branch, a
        // sub-account without a currency is skipped.
        if (currencyCode != 0) {
            if (sub->Currency && sub->ChaoHui == billFlag && sub->Currency->Code.toInt() == currencyCode)
                return sub->UseBalance;
        } else if (sub->AccSign == accSign) {
            return sub->UseBalance;
        }
    }
    return 0;
}

ReferenceTexts ShowReference(int soldCode, int boughtCode, int kind, double rate, double balance)
{
    // A yen balance on the sold side and a yen available amount on the bought side are rounded to
    // whole units.
    constexpr int kYen = 27;
    const QString none = QStringLiteral("--");
    QString balanceText = none;
    // A balance or rate of 0 or less leaves "--" in place.
    if (balance > 0)
        balanceText = amountText(soldCode == kYen ? RoundHalfEven(balance) : balance);
    QString availableText = none;
    QString rateText = none;
    if (rate > 0) {
        if (balance > 0) {
            // Example: a balance of 1,000.00 at rate 150.1 gives 150,100.00 with kind 1, and about
            // 6.66 with any other kind.
            double available = kind == 1 ? balance * rate : balance / rate;
            if (boughtCode == kYen)
                available = RoundHalfEven(available);
            availableText = amountText(available);
        }
        rateText = Formats::formatRate(rate);
    }
    ReferenceTexts t;
    t.balance = QStringLiteral("参考余额    %1").arg(balanceText);
    // The label always says 买入, whatever the direction.
    t.available = QStringLiteral("参考可%1  %2").arg(QStringLiteral("买入"), availableText);
    t.rate = QStringLiteral("参考市价    %1").arg(rateText);
    return t;
}

ReferenceTexts EmptyReference()
{
    return ShowReference(0, 0, 0, 0, 0);
}

bool FullAmount(double referenceBalance, const QString &transDir, double *amount)
{
    if (referenceBalance <= 0 || transDir != QLatin1String("1"))
        return false;
    *amount = referenceBalance;
    return true;
}

DealAmounts CompleteDealAmounts(TBargainingDetail &record, int kind)
{
    DealAmounts a;
    a.buy = record.BuyAmount;
    a.sale = record.SaleAmount;
    a.buyKnown = record.BuyAmount > 0;
    a.saleKnown = record.SaleAmount > 0;
    // Without a usable ratio nothing is completed and showAmounts stays false, even if the bank
    // sent both amounts.
    if (record.Ratio <= 0)
        return a;
    const double ratio = record.Ratio;
    // Without a bank quote the direction of Ratio is not known: nothing is
    // computed (a guess could be off by the square of the rate).
    const bool orientationKnown = kind != 0;
    if (a.buyKnown && a.saleKnown) {
        // both came from the bank
    } else if (a.buyKnown && orientationKnown) {
        // Example: with kind 1, buy 150,100 and ratio 150.1 give a sale of 1,000. With any other
        // non-zero kind, the same inputs give 22,530,010 (buy × ratio).
        double v = kind == 1 ? a.buy / ratio : a.buy * ratio;
        if (isYen(record.SellCurrency))
            v = RoundHalfEven(v);
        record.SaleAmount = a.sale = v;
        a.saleKnown = true;
    } else if (a.saleKnown && orientationKnown) {
        double v = kind == 1 ? a.sale * ratio : a.sale / ratio;
        if (isYen(record.BuyCurrency))
            v = RoundHalfEven(v);
        record.BuyAmount = a.buy = v;
        a.buyKnown = true;
    }
    // This is also true with kind 0 and a single known amount; the other amount then stays unknown
    // and is shown as "--".
    a.showAmounts = a.buyKnown || a.saleKnown;
    return a;
}

double TypedAmount(const TBargaining &trade)
{
    return trade.TransDir == QLatin1String("1") ? trade.SellAmount : trade.BuyAmount;
}

bool IsFullAmountMarker(double typedAmount, bool fullAmountBranch)
{
    return fullAmountBranch && typedAmount == 9;
}

QString PendingAmountLine(const QString &currencyName)
{
    return currencyName + QStringLiteral(" -元");
}

ConfirmAmounts InstantConfirmAmounts(const TBargaining &trade, int kind, bool fullAmountBranch)
{
    ConfirmAmounts c;
    c.soldAmount = trade.SellAmount;
    c.boughtAmount = trade.BuyAmount;
    // A ratio of 0 or less leaves both amounts as typed, with both marked known.
    if (trade.Ratio > 0) {
        const double r = trade.Ratio;
        // Direction "1" derives the bought amount from the sold one, and direction "0" does the
        // reverse. Any other direction keeps both as typed.
        if (trade.TransDir == QLatin1String("1")) {
            if (kind == 0) {
                c.boughtKnown = false;
            } else {
                // Example with kind 1: 1,000 sold at 150.1 gives 150,100 bought.
                double v = kind == 1 ? c.soldAmount * r : c.soldAmount / r;
                c.boughtAmount = isYen(trade.BuyCurrency) ? RoundHalfEven(v) : v;
            }
        } else if (trade.TransDir == QLatin1String("0")) {
            if (kind == 0) {
                c.soldKnown = false;
            } else {
                double v = kind == 1 ? c.boughtAmount / r : c.boughtAmount * r;
                c.soldAmount = isYen(trade.SellCurrency) ? RoundHalfEven(v) : v;
            }
        }
    }
    const QString sellName = nameOf(trade.SellCurrency);
    const QString buyName = nameOf(trade.BuyCurrency);
    auto line = [](const QString &name, bool known, double amount) {
        return name + QLatin1Char(' ') + (known ? amountText(amount) : QStringLiteral("--")) + QStringLiteral("元");
    };
    // The marker check only applies to a sale. A typed 9 then shows 全额, and the bought side waits
    // with " -元".
    if (trade.TransDir == QLatin1String("1") && IsFullAmountMarker(trade.SellAmount, fullAmountBranch)) {
        c.sold = QStringLiteral("全额");
        c.bought = PendingAmountLine(buyName);
    } else {
        c.sold = line(sellName, c.soldKnown, c.soldAmount);
        c.bought = line(buyName, c.boughtKnown, c.boughtAmount);
    }
    return c;
}

QString UnusableQuoteReason(const TBargaining &quoted)
{
    // The negated test also rejects a NaN rate, because NaN fails every comparison.
    if (!(quoted.Ratio > 0) || quoted.ContractNo.trimmed().isEmpty())
        return QStringLiteral("银行返回的报价不完整（没有成交汇率或合同号），本次交易未提交，请稍后再试。");
    return {};
}
