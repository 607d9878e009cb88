#pragma once
// A copy of the quote lists for drawing: taken under the feed locks in one
// go, then read without any lock while the threads go on merging. Rows keep
// codes, never pointers into the lists, so they stay valid whatever the
// feeds do afterwards.

#include "MarketFeeds.h"

#include <QString>
#include <array>
#include <vector>

class TMarket;
class TMarketList;

struct QuoteRow {
    // Pair rows: the two currency codes and names (empty for index rows).
    QString Code1, Code2, Name1, Name2;
    // Index rows: the index code, name and decimals (empty code for pairs).
    QString IndexCode, IndexName;
    int Decimals = 4;
    // Levels 0..6, buy and sell. International and index rows use five of
    // them: NewPrice = Sell[0], MinPrice = Buy[5], MaxPrice = Sell[5],
    // LastPrice = Buy[6], OpenPrice = Sell[6].
    std::array<double, 7> Buy{}, Sell{};
    double UpValue = 0;
    double UpRate = 0;
    bool HasChange = true;
    bool Visible = true;

    static QuoteRow From(const TMarket &quote);
    bool IsIndex() const { return !IndexCode.isEmpty(); }
    double NewPrice() const { return Sell[0]; }
    double LastPrice() const { return Buy[6]; }
    // "A/B" for pairs, the index code for indices.
    QString Key() const;
};

struct FeedState {
    bool Stale = false;
    QString StaleText;   // "行情已中断 HH:mm:ss" when stale, else empty
};

struct MarketSnapshot {
    std::vector<QuoteRow> Bank;
    std::vector<QuoteRow> Intl;
    std::vector<QuoteRow> Indices;
    FeedState BankFeed;
    FeedState IntlFeed;
};

// The three shared lists (each under its feed lock) and the feeds' health.
MarketSnapshot TakeMarketSnapshot();
// One list, holding no lock (the caller holds the list's lock if needed).
std::vector<QuoteRow> SnapshotOf(const TMarketList &list);

// Texts of the quote tables.
namespace QuoteTexts {
// What a value without meaning shows: the change of a quote that has no
// previous close.
inline const QString kNoValue = QStringLiteral("—");
// "0" for 0, else exactly `decimals` digits after the point.
QString Price(double value, int decimals);
// The change: `decimals` digits, or kNoValue without a previous close.
QString UpValue(const QuoteRow &row, int decimals);
// The change rate in percent with 2 digits, or kNoValue.
QString UpRatePercent(const QuoteRow &row);
} // namespace QuoteTexts
