/*
 * Formats the market window's chart titles, axis and page texts, reads pair queries and the quote
 * page's status text, and prunes unusable bars. Period values follow the enum order Day, Month,
 * then the four minute periods, and several functions depend on that order. The bar filters delete
 * from the list they are given. DropRepeatedDays runs DropBadTimes first.
 */
#include "ChartText.h"

#include "model/TBargainingDetail.h"
#include "model/TCurrency.h"
#include "model/TKLineData.h"
#include "platform/core/Formats.h"

#include <QLocale>
#include <cmath>

namespace ChartText {

QString PeriodCaption(int period)
{
    switch (period) {
    case Day: return QStringLiteral("日线");
    case Month: return QStringLiteral("月线");
    case Min5: return QStringLiteral("5分钟线");
    case Min15: return QStringLiteral("15分钟线");
    case Min30: return QStringLiteral("30分钟线");
    case Min60: return QStringLiteral("60分钟线");
    default: return QString();
    }
}

// Any value above Month counts as a minute period, including one with no caption such as 9, so
// BarTime shows hours and minutes for it.
bool IsMinutePeriod(int period) { return period > Month; }

int PeriodMinutes(int period)
{
    switch (period) {
    case Min5: return 5;
    case Min15: return 15;
    case Min30: return 30;
    case Min60: return 60;
    default: return 0;
    }
}

QString Shortest(double value)
{
    // Gives the fewest digits that read back to the same double: 0.1 gives "0.1". Very large
    // values use exponent form, for example "1e+20".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// A bar time the chart can show: a date between 1900 and 2200.
bool usableTime(double t)
{
    // Non-finite values such as NaN and infinity fail the first test.
    return std::isfinite(t) && t > 1.0 && t < 110000.0;
}

} // namespace

int DropBadTimes(TKLineList &bars)
{
    int dropped = 0;
    // The loop walks from the end, so deleting index i never shifts a bar that is still to be
    // checked.
    for (int i = bars.Count() - 1; i >= 0; --i) {
        if (!usableTime(bars.Item(i)->KTime)) {
            bars.Delete(i);
            ++dropped;
        }
    }
    return dropped;
}

int DropRepeatedDays(TKLineList &bars)
{
    // Bad times go first, so the neighbour comparison never meets NaN. Only adjacent equal times
    // are dropped, whatever the period. After a delete, i stays put: times 5,5,5,6 become 5,6 and
    // the function returns 2.
    int dropped = DropBadTimes(bars);
    int i = 1;
    while (i < bars.Count()) {
        if (bars.Item(i)->KTime == bars.Item(i - 1)->KTime) {
            bars.Delete(i);
            ++dropped;
        } else {
            ++i;
        }
    }
    return dropped;
}

QString BarTime(double time, int period)
{
    const QDateTime dt = Formats::fromDays(time);
    return dt.toString(IsMinutePeriod(period) ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

QString BarTitle(const TKLineData &bar, const QString &instrument, int period)
{
    // The labels map open to Price3, high to Price1, low to Price2 and close to Price4. The
    // multi-argument arg substitutes in one pass, so a "%" inside the instrument name is not
    // expanded again.
    return QStringLiteral("%1 开:%2 高:%3 底:%4 收:%5 %6 %7")
        .arg(BarTime(bar.KTime, period), Shortest(bar.Price3), Shortest(bar.Price1), Shortest(bar.Price2),
             Shortest(bar.Price4), instrument, PeriodCaption(period));
}

QString NoDataText(const QString &instrument, int period)
{
    return QStringLiteral("无[") + instrument + QStringLiteral("]") + PeriodCaption(period) + QStringLiteral("数据!");
}

int PageCount(int bars)
{
    // Rounds up: 250 bars give (250+99)/100 = 3 pages, and 0 or a negative count gives 1.
    return bars <= 0 ? 1 : (bars + kBarsPerPage - 1) / kBarsPerPage;
}

int PageOf(int x)
{
    // Indexes 0–99 are on page 1 and index 100 is on page 2. A negative index counts as page 1.
    return x < 0 ? 1 : x / kBarsPerPage + 1;
}

QString PageText(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

std::optional<QString> PairDigits(const QString &query)
{
    QString digits;
    for (const QChar c : query)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    // Digits are gathered wherever they stand, so "1/427" also gives "1427". "142" and "14/275"
    // give nothing.
    if (digits.size() != 4)
        return std::nullopt;
    return digits;
}

int InstrumentTag(const QString &query)
{
    QString digits;
    for (const QChar c : query)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    // Nine digits at most keep toInt within int range (999,999,999). Leading zeros are lost:
    // "01/27" gives 127.
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    return digits.toInt();
}

QString TagText(int tag)
{
    // Padding restores a lost zero: 127 becomes "0127", then "01/27". A longer tag splits after
    // two digits: 12345 gives "12/345".
    const QString t = QString::number(tag).rightJustified(4, QLatin1Char('0'));
    return t.left(2) + QLatin1Char('/') + t.mid(2);
}

PageRequest ReadPageStatus(const QString &status)
{
    PageRequest r;
    static const QString kView = QStringLiteral("CURRSTEP=K&CURRVIEW=");
    // There are two forms. Without a comma, the marker (matched in any case) followed by "A/B"
    // asks for history. With commas, "x,A/B,request" asks for a trade.
    if (!status.contains(QLatin1Char(','))) {
        const qsizetype at = status.indexOf(kView, 0, Qt::CaseInsensitive);
        if (at < 0)
            return r;
        // Everything after the marker becomes the pair, so any text that follows it lands in
        // Code2.
        const QString pair = status.mid(at + kView.size());
        const qsizetype slash = pair.indexOf(QLatin1Char('/'));
        // Rejects a pair with nothing before or nothing after the slash, such as "/B", "A/" or
        // "AB".
        if (slash <= 0 || slash == pair.size() - 1)
            return r;
        r.kind = PageRequest::History;
        r.Code1 = pair.left(slash).trimmed();
        r.Code2 = pair.mid(slash + 1).trimmed();
        return r;
    }
    const QStringList fields = status.split(QLatin1Char(','));
    if (fields.size() < 3)
        return r;
    const QString pair = fields.at(1).trimmed();
    const qsizetype slash = pair.indexOf(QLatin1Char('/'));
    const QString request = fields.at(2).trimmed();
    if (slash <= 0 || slash == pair.size() - 1)
        return r;
    // Any request other than the two known codes leaves the kind at None.
    if (request != QLatin1String("001") && request != QLatin1String("002"))
        return r;
    r.kind = PageRequest::Trade;
    r.Code1 = pair.left(slash);
    r.Code2 = pair.mid(slash + 1);
    r.Request = request;
    return r;
}

QString DealHistoryText(const std::vector<const TBargainingDetail *> &deals, const QString &code1,
                        const QString &code2, bool eitherOrientation)
{
    QString text;
    for (const TBargainingDetail *d : deals) {
        // Deals missing either currency are skipped rather than dereferenced.
        if (!d || !d->BuyCurrency || !d->SellCurrency)
            continue;
        const QString buy = d->BuyCurrency->Code, sell = d->SellCurrency->Code;
        const bool same = buy == code1 && sell == code2;
        const bool reversed = buy == code2 && sell == code1;
        if (!same && !(eitherOrientation && reversed))
            continue;
        // A DealTime of 0 falls back to the ContractTime.
        const double when = d->DealTime != 0 ? d->DealTime : d->ContractTime;
        text += Formats::fromDays(when).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(',') + buy
                + QLatin1Char('/') + sell + QLatin1Char(',') + Shortest(d->Ratio) + QLatin1Char(',')
                + Shortest(d->BuyAmount) + QLatin1Char('/') + Shortest(d->SaleAmount) + QLatin1Char('$');
    }
    // The result is empty when no deal matches, and each record ends with "$".
    return text;
}

} // namespace ChartText
