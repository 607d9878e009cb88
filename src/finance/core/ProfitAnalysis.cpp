/*
 * Builds the profit table from per-currency summary rows. Each row's begin and gain are derived
 * from its end, income and outgo. Every currency other than the code "01" that has a conversion
 * rate is then multiplied into the converted totals, and into a pie slice when its converted end
 * is positive. ConversionRate turns the cross-rate lookup into a multiplier, and the Amount
 * overloads format exact and converted figures.
 */
#include "ProfitAnalysis.h"

#include "model/ModelOps.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"

#include <cmath>

namespace ProfitAnalysis {

namespace {

const QString kLocalCurrency = QStringLiteral("01");

// Two decimals, halves to the even neighbour.
double roundHalfEven2(double value)
{
    // A value that Fixed4 cannot hold comes back unrounded. Halves go to the even neighbour: 0.125
    // gives 0.12 and 0.375 gives 0.38.
    const auto fixed = Fixed4::fromDouble(value);
    return fixed ? fixed->rounded(2).toDouble() : value;
}

} // namespace

std::optional<double> ConversionRate(const QString &target, const QString &code, const TMarketList &quotes)
{
    const CrossRateResult r = CrossRate(target, code, quotes);
    switch (r.kind) {
    // Kind -1 gives a factor of 1 and kind 1 uses the price as it is. Kind 2 inverts the price, so
    // a price of 8 gives 0.125. A zero price gives none instead of a division by zero or a zero
    // factor.
    case -1: return 1.0;
    case 2: return r.rate != 0 ? std::optional<double>(1.0 / r.rate) : std::nullopt;
    case 1: return r.rate != 0 ? std::optional<double>(r.rate) : std::nullopt;
    default: return std::nullopt;
    }
}

QString Amount(const Fixed4 &value)
{
    return value.toFixed(2);
}

QString Amount(double value)
{
    QString text = QString::asprintf("%.2f", value);
    // A small negative such as -0.004 prints as "-0.00" and is shown as "0.00".
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QString Table::Note() const
{
    if (MissingRates.isEmpty())
        return QString();
    if (NoQuotes)
        return QStringLiteral("没有银行报价，合计不完整：%1未折算").arg(MissingRates.join(QStringLiteral("、")));
    return QStringLiteral("合计不完整：%1没有汇率，未计入合计").arg(MissingRates.join(QStringLiteral("、")));
}

QString CheckRange(const QDate &start, const QDate &end, const QString &target)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return QStringLiteral("开始日期不能大于结束日期");
    if (target.trimmed().isEmpty())
        return QStringLiteral("请选择换算币种");
    return QString();
}

Table RefreshProfit(const std::vector<TBSummaryRow> &summary, const QString &target, const TMarketList &quotes,
                    TCurrencyList &currencies)
{
    Table t;
    t.NoQuotes = quotes.IsEmpty();
    const QString targetName = currencies.NameOf(target);
    for (const TBSummaryRow &s : summary) {
        Row r;
        r.CurrType = s.CurrType;
        r.Name = currencies.NameOf(s.CurrType);
        r.End = s.QM.value_or(Fixed4());
        r.Income = s.SR.value_or(Fixed4());
        r.Outgo = s.ZC.value_or(Fixed4());
        // Missing sums count as zero. With end 100, income 30 and outgo 10, begin is 80 and gain
        // is 20.
        r.Begin = r.End + r.Outgo - r.Income;
        r.Gain = r.Income - r.Outgo;
        // The count takes in every row, including "01" and currencies without a rate.
        t.MovementCount += s.SRBS + s.ZCBS;
        t.Rows.push_back(r);

        // The row stays in the table, but "01" is left out of the totals, the pie and the
        // missing-rate list.
        if (s.CurrType == kLocalCurrency)
            continue;
        const std::optional<double> rate = ConversionRate(target, s.CurrType, quotes);
        if (!rate) {
            t.MissingRates << r.Name;
            continue;
        }
        const double convertedEnd = r.End.toDouble() * *rate;
        t.TotalBegin += *rate * r.Begin.toDouble();
        t.TotalIncome += *rate * r.Income.toDouble();
        t.TotalOutgo += *rate * r.Outgo.toDouble();
        t.TotalEnd += convertedEnd;
        t.TotalGain += *rate * r.Gain.toDouble();
        if (convertedEnd > 0)
            t.Slices.push_back({s.CurrType,
                                targetName + QLatin1Char('(') + r.Name + QLatin1Char(':') + Amount(r.End) +
                                    QLatin1Char(')'),
                                roundHalfEven2(convertedEnd)});
    }
    return t;
}

} // namespace ProfitAnalysis
