// The chart's bar texts and pages, the query box's pair forms, the quote
// page's status texts and the deal history sent to it.

#include "market/core/ChartText.h"
#include "model/TBargainingDetail.h"
#include "model/TCurrency.h"
#include "model/TKLineData.h"
#include "platform/core/Formats.h"

#include <gtest/gtest.h>

namespace {

// Builds the day-count time value that the bars and deals use, from a local date and time, through
// Formats::toDays; hour and minute default to midnight.
double at(int y, int m, int d, int h = 0, int min = 0)
{
    return Formats::toDays(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// Sets only the bar's time and its Price4 close; the other prices stay at their defaults.
void addBar(TKLineList &list, double t, double close = 1)
{
    auto bar = std::make_unique<TKLineData>();
    bar->KTime = t;
    bar->Price4 = close;
    list.Add(std::move(bar));
}

} // namespace

TEST(ChartTextTest, DayBarsLoseRepeatsInARowOnly)
{
    TKLineList bars;
    for (double t : {at(2024, 3, 15), at(2024, 3, 15), at(2024, 3, 14), at(2024, 3, 15), at(2024, 3, 13),
                     at(2024, 3, 13), at(2024, 3, 13)})
        addBar(bars, t);
    // Only neighbouring repeats go: 15,15 loses one and 13,13,13 loses two, giving 3. The 15 after
    // the 14 stays because it is not next to the earlier 15.
    EXPECT_EQ(ChartText::DropRepeatedDays(bars), 3);
    std::vector<double> kept;
    for (int i = 0; i < bars.Count(); ++i)
        kept.push_back(bars.Item(i)->KTime);
    EXPECT_EQ(kept, (std::vector<double>{at(2024, 3, 15), at(2024, 3, 14), at(2024, 3, 15), at(2024, 3, 13)}));
}

TEST(ChartTextTest, BarsWithoutAUsableTimeAreDropped)
{
    TKLineList bars;
    for (double t : {at(2024, 3, 15, 10, 5), 0.0, -5.0, std::nan(""), 1e9, at(2024, 3, 15, 10, 10)})
        addBar(bars, t);
    // Zero, a negative value, NaN and 1e9 are each rejected, so 4 of the 6 bars are dropped and
    // the two real times remain in order.
    EXPECT_EQ(ChartText::DropBadTimes(bars), 4);
    EXPECT_EQ(bars.Count(), 2);
}

TEST(ChartTextTest, TitlesPagesAndMessages)
{
    TKLineData bar;
    bar.KTime = at(2024, 3, 15, 9, 35);
    bar.Price1 = 7.25; // high
    bar.Price2 = 7.1;  // low
    bar.Price3 = 7.2;  // open
    // Close carries four decimals so the title can be shown to print it as given, without
    // rounding.
    bar.Price4 = 7.2345;
    EXPECT_EQ(ChartText::BarTitle(bar, "美元/日元", ChartText::Min5),
              QString::fromUtf8("2024-03-15 09:35 开:7.2 高:7.25 底:7.1 收:7.2345 美元/日元 5分钟线"));
    EXPECT_EQ(ChartText::BarTitle(bar, "美元/日元", ChartText::Day),
              QString::fromUtf8("2024-03-15 开:7.2 高:7.25 底:7.1 收:7.2345 美元/日元 日线"));
    // A Month bar time is still printed down to the day.
    EXPECT_EQ(ChartText::BarTime(bar.KTime, ChartText::Month), "2024-03-15");
    EXPECT_EQ(ChartText::NoDataText("英镑/美元", ChartText::Min60), QString::fromUtf8("无[英镑/美元]60分钟线数据!"));

    // Pages hold 100 bars each. An empty list still has one page, 101 bars need 2, and 5000 fill
    // exactly 50.
    const struct { int bars, pages; } pages[] = {{0, 1}, {1, 1}, {100, 1}, {101, 2}, {5000, 50}};
    for (const auto &p : pages)
        EXPECT_EQ(ChartText::PageCount(p.bars), p.pages) << p.bars;
    // PageOf takes a zero-based bar index, so index 99 ends page 1 and index 100 starts page 2.
    EXPECT_EQ(ChartText::PageOf(99), 1);
    EXPECT_EQ(ChartText::PageOf(100), 2);
    EXPECT_EQ(ChartText::PageText(2, 50), "Page 2 of 50");
}

TEST(ChartTextTest, QueryForms)
{
    // Non-digits are stripped first. A pair form is returned only when exactly four digits remain,
    // while InstrumentTag reads whatever digits there are as a number, with 0 when there are none.
    const struct { const char *query; const char *digits; int tag; } cases[] = {
        {"14/27", "1427", 1427}, {"1427", "1427", 1427}, {"a14b27", "1427", 1427},
        {"142", nullptr, 142},   {"14270", nullptr, 14270}, {"", nullptr, 0}, {"usd", nullptr, 0},
    };
    for (const auto &c : cases) {
        const auto d = ChartText::PairDigits(QString::fromUtf8(c.query));
        if (c.digits)
            EXPECT_EQ(d.value_or("none"), c.digits) << c.query;
        else
            EXPECT_FALSE(d.has_value()) << c.query;
        EXPECT_EQ(ChartText::InstrumentTag(c.query), c.tag) << c.query;
    }
    EXPECT_EQ(ChartText::TagText(1427), "14/27");
    // Each code is padded to two digits, so tag 113 splits into 01 and 13.
    EXPECT_EQ(ChartText::TagText(113), "01/13");
}

TEST(ChartTextTest, QuotePageStatusTexts)
{
    using K = ChartText::PageRequest;
    // A status either names a history view, matched case-insensitively with or without a URL
    // prefix, or is a comma form of date, slashed pair and request. Only requests 001 and 002 are
    // accepted; anything else yields None with empty fields.
    const struct {
        const char *status;
        K::Kind kind;
        const char *code1, *code2, *request;
    } cases[] = {
        {"http://x/?CURRSTEP=K&CURRVIEW=14/27", K::History, "14", "27", ""},
        {"CURRSTEP=K&CURRVIEW=14/27", K::History, "14", "27", ""},
        {"currstep=k&currview=13/14", K::History, "13", "14", ""},
        {"CURRSTEP=K&CURRVIEW=", K::None, "", "", ""},
        {"20240315,14/27,001", K::Trade, "14", "27", "001"},
        {"20240315,14/27,002,7.25", K::Trade, "14", "27", "002"},
        {"20240315,14/27,003", K::None, "", "", ""},
        {"20240315,1427,001", K::None, "", "", ""},
        {"a,b", K::None, "", "", ""},
        {"完成", K::None, "", "", ""},
        {"", K::None, "", "", ""},
    };
    for (const auto &c : cases) {
        const auto r = ChartText::ReadPageStatus(QString::fromUtf8(c.status));
        EXPECT_EQ(r.kind, c.kind) << c.status;
        EXPECT_EQ(r.Code1, c.code1) << c.status;
        EXPECT_EQ(r.Code2, c.code2) << c.status;
        EXPECT_EQ(r.Request, c.request) << c.status;
    }
}

TEST(ChartTextTest, DealHistoryKeepsEachDealsOrientation)
{
    TCurrency usd{"14", "美元"}, jpy{"27", "日元"}, eur{"38", "欧元"};
    auto deal = [&](TCurrency *buy, TCurrency *sell, double when, double rate, double b, double s) {
        TBargainingDetail d;
        d.BuyCurrency = buy;
        d.SellCurrency = sell;
        d.DealTime = when;
        d.Ratio = rate;
        d.BuyAmount = b;
        d.SaleAmount = s;
        return d;
    };
    const TBargainingDetail deals[] = {
        deal(&usd, &jpy, at(2024, 3, 15, 10), 151.25, 100, 15125),
        deal(&jpy, &usd, at(2024, 3, 14), 0.0066, 30000, 198.5),
        deal(&eur, &usd, at(2024, 3, 13), 1.09, 10, 10.9),
    };
    std::vector<const TBargainingDetail *> list;
    for (const auto &d : deals)
        list.push_back(&d);
    // Each matching deal prints as date, buy/sell codes, ratio and buy/sale amounts, ended by '$'.
    // With the flag off, only the 14/27 deal matches.
    EXPECT_EQ(ChartText::DealHistoryText(list, "14", "27", false), "2024-03-15,14/27,151.25,100/15125$");
    // With the flag on, reversed pairs also match, and each deal keeps its own buy/sell order in
    // list order. The EUR deal never matches.
    EXPECT_EQ(ChartText::DealHistoryText(list, "27", "14", true),
              "2024-03-15,14/27,151.25,100/15125$2024-03-14,27/14,0.0066,30000/198.5$");
    EXPECT_EQ(ChartText::DealHistoryText(list, "13", "14", true), "");
}
