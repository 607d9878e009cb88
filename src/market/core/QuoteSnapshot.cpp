/*
 * Copies the shared quote lists into plain QuoteRow values and turns a row's numbers into table
 * texts. From reads one quote's currency or index codes and names, its seven buy and sell levels
 * and its change. SnapshotOf does that for each quote of one list. TakeMarketSnapshot copies the
 * bank list under BankFeedLock, copies the international and index lists together under
 * IntlFeedLock, then adds each feed's staleness.
 */
#include "QuoteSnapshot.h"

#include "model/SharedInstances.h"
#include "model/TCurrency.h"
#include "model/TIndexInfo.h"
#include "model/TMarketList.h"

#include <QMutexLocker>
#include <cmath>

QuoteRow QuoteRow::From(const TMarket &quote)
{
    QuoteRow r;
    // A missing currency or index leaves its codes empty; only a non-empty IndexCode makes a row
    // an index, so a row with neither has the key "/".
    if (quote.Currency1) {
        r.Code1 = quote.Currency1->Code;
        r.Name1 = quote.Currency1->Name;
    }
    if (quote.Currency2) {
        r.Code2 = quote.Currency2->Code;
        r.Name2 = quote.Currency2->Name;
    }
    if (quote.IndexInfo) {
        r.IndexCode = quote.IndexInfo->Code;
        r.IndexName = quote.IndexInfo->Name;
        r.Decimals = quote.IndexInfo->Decimals;
    }
    for (int level = 0; level < 7; ++level) {
        r.Buy[size_t(level)] = quote.BuyPrice(level);
        r.Sell[size_t(level)] = quote.SellPrice(level);
    }
    r.UpValue = quote.UpValue;
    r.UpRate = quote.UpRate;
    r.HasChange = quote.HasChange;
    r.Visible = quote.Visible;
    return r;
}

QString QuoteRow::Key() const
{
    return IsIndex() ? IndexCode : Code1 + QLatin1Char('/') + Code2;
}

std::vector<QuoteRow> SnapshotOf(const TMarketList &list)
{
    std::vector<QuoteRow> rows;
    rows.reserve(size_t(list.Count()));
    for (const auto &quote : list)
        rows.push_back(QuoteRow::From(*quote));
    return rows;
}

MarketSnapshot TakeMarketSnapshot()
{
    MarketSnapshot s;
    if (BankMarketList) {
        QMutexLocker l(BankFeedLock);
        s.Bank = SnapshotOf(*BankMarketList);
    }
    // Both lists are copied under the one lock, so pairs and indices come from the same state of
    // the international feed.
    if (IntlMarketList && IndexMarketList) {
        QMutexLocker l(IntlFeedLock);
        s.Intl = SnapshotOf(*IntlMarketList);
        s.Indices = SnapshotOf(*IndexMarketList);
    }
    const qint64 now = FeedHealth::NowMs();
    // The stale text is read only for a stale feed, so a healthy feed keeps an empty StaleText.
    for (auto [feed, state] : {std::pair{QuoteFeed::Bank, &s.BankFeed}, std::pair{QuoteFeed::Intl, &s.IntlFeed}}) {
        state->Stale = HealthOf(feed).IsStale(now);
        if (state->Stale)
            state->StaleText = HealthOf(feed).StaleText();
    }
    return s;
}

namespace QuoteTexts {

QString Price(double value, int decimals)
{
    // Zero is caught first, so 0 shows as "0" and not as "0.0000". A NaN, an infinity or decimals
    // outside 0..12 fall back to up to 15 significant digits; for example, Price(1.5, 20) gives
    // "1.5".
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value) || decimals < 0 || decimals > 12)
        return QString::number(value, 'g', 15);
    return QString::number(value, 'f', decimals);
}

QString UpValue(const QuoteRow &row, int decimals)
{
    return row.HasChange ? Price(row.UpValue, decimals) : kNoValue;
}

QString UpRatePercent(const QuoteRow &row)
{
    // The rate is kept as a fraction, so 0.0123 shows as "1.23".
    return row.HasChange ? Price(row.UpRate * 100, 2) : kNoValue;
}

} // namespace QuoteTexts
