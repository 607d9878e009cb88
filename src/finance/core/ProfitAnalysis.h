#pragma once
// Profit and holdings per currency over the stored movements: the rows of
// the profit table, the totals in a conversion currency at the bank's
// current quotes, the movement count and the pie of the converted end
// holdings. Totals that lack a currency's rate say so and name it.

#include "TMyDB.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TCurrencyList;
class TMarketList;

namespace ProfitAnalysis {

// The rate that converts an amount of currency `code` into `target`: 1 for
// the same currency; the inverse of the target/code price or the code/target
// price itself, as the bank quotes the pair. None without a quote or with a
// zero price.
std::optional<double> ConversionRate(const QString &target, const QString &code, const TMarketList &quotes);

struct Row {
    QString CurrType;
    QString Name;
    Fixed4 Begin;  // end + outgo − income
    Fixed4 Income;
    Fixed4 Outgo;
    Fixed4 End;
    Fixed4 Gain;   // income − outgo
};

struct Slice {
    QString CurrType;
    QString Label;  // "美元(日元:1000.00)": conversion name, (currency name:end)
    double Value = 0; // converted end, two decimals
};

struct Table {
    std::vector<Row> Rows;
    // Converted sums of the rows that take part (not "01", with a rate).
    double TotalBegin = 0, TotalIncome = 0, TotalOutgo = 0, TotalEnd = 0, TotalGain = 0;
    int MovementCount = 0;
    std::vector<Slice> Slices;
    // Currencies left out of the totals and the pie for want of a rate.
    QStringList MissingRates;
    // The bank quotes were empty.
    bool NoQuotes = false;

    bool Complete() const { return MissingRates.isEmpty(); }
    // What the totals lack, ready to show; empty when they are complete.
    QString Note() const;
};

// Why a refresh is refused ("开始日期不能大于结束日期", "请选择换算币种"), or
// empty.
QString CheckRange(const QDate &start, const QDate &end, const QString &target);

// The table from the summary rows, in their order. Names come from the
// currency table; rates from `quotes` (the caller holds the feed lock).
Table RefreshProfit(const std::vector<TBSummaryRow> &summary, const QString &target, const TMarketList &quotes,
                    TCurrencyList &currencies);

// "%.2f" of an exact amount and of a converted one.
QString Amount(const Fixed4 &value);
QString Amount(double value);

} // namespace ProfitAnalysis
