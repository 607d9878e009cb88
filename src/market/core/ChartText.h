#pragma once
// Texts and small rules of the market window that need no window: the
// chart's bar titles and axis labels, the chart pages, the query box's pair
// forms, the quote page's status texts and the deal history it is sent.

#include <QString>
#include <optional>
#include <vector>

class TKLineList;
struct TKLineData;
struct TBargainingDetail;

namespace ChartText {

inline constexpr int kBarsPerPage = 100;
// Periods of the chart feed (tags of the period menu).
enum Period { Day = 0, Month = 1, Min5 = 2, Min15 = 3, Min30 = 4, Min60 = 5 };
QString PeriodCaption(int period);
bool IsMinutePeriod(int period);
// The length of a minute period's bar in minutes (0 for day and month).
int PeriodMinutes(int period);

// Shortest decimal form of a number ("1.2345", "7", "0.5").
QString Shortest(double value);

// Drops every day bar whose time equals that of the bar kept before it.
// Returns how many went. Bars with a time that is no date are dropped too.
int DropRepeatedDays(TKLineList &bars);
// Drops bars whose time is no usable date (any period).
int DropBadTimes(TKLineList &bars);

// "yyyy-MM-dd HH:mm" for minute periods, "yyyy-MM-dd" otherwise.
QString BarTime(double time, int period);
// "<time> 开:<o> 高:<h> 底:<l> 收:<c> <instrument> <period>".
QString BarTitle(const TKLineData &bar, const QString &instrument, int period);
// "无[<instrument>]<period>数据!"
QString NoDataText(const QString &instrument, int period);

// Pages of `bars` bars, at least 1; the page (1-based) that holds index x.
int PageCount(int bars);
int PageOf(int x);
// "Page %d of %d".
QString PageText(int page, int pages);

// The four digits of a query ("14/27", "1427", "a14b27" all give "1427"),
// or nothing when it holds other than exactly four digits.
std::optional<QString> PairDigits(const QString &query);
// All decimal digits of a query, as the instrument tag they name (0: none).
int InstrumentTag(const QString &query);
// The tag's text with "/" after the second digit (1427 -> "14/27").
QString TagText(int tag);

// What the quote page's status text asks for.
struct PageRequest {
    enum Kind { None, History, Trade } kind = None;
    QString Code1, Code2;
    QString Request; // "001" instant trade, "002" take-profit/stop-loss
};
PageRequest ReadPageStatus(const QString &status);

// The deals of the pair as the quote page reads them: per deal
// "yyyy-mm-dd,<buy>/<sell>,<rate>,<buy amount>/<sell amount>$" in the list's
// order. `eitherOrientation`: deals of code2/code1 count too.
QString DealHistoryText(const std::vector<const TBargainingDetail *> &deals, const QString &code1,
                        const QString &code2, bool eitherOrientation);

} // namespace ChartText
