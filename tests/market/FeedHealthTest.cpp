// The stale state of a feed over time, and the texts the quote tables show.

#include "market/core/MarketFeeds.h"
#include "market/core/QuoteSnapshot.h"
#include "model/TMarket.h"

#include <QDateTime>
#include <gtest/gtest.h>

// The rows run in order on one FeedHealth object, so each expectation depends on every earlier
// event. Inserting or moving a row changes what the later rows must expect.
TEST(FeedHealthTest, StaleAfterThreeIntervalsWithoutAGoodMerge)
{
    // Interval 1000 ms. Each step: what happens at `at` ms, then whether the
    // feed counts as stale at that moment.
    enum Event { None, Start, Good, Idle };
    // `at` is the millisecond time handed to each call. `stale` is the IsStale result expected at
    // that same moment. `why` is printed when the check fails.
    const struct {
        qint64 at;
        Event event;
        bool stale;
        const char *why;
    } timeline[] = {
        {0, None, false, "not polling yet"},
        {5000, None, false, "an idle feed is never stale"},
        {10000, Start, false, "starts polling"},
        {13000, None, false, "three intervals exactly"},
        {13001, None, true, "more than three intervals since the start, no good merge"},
        {13500, Good, false, "the first good merge ends it"},
        {15000, Start, false, "staying active keeps the count"},
        {16501, None, true, "three intervals after the last good merge"},
        {17000, Idle, false, "no address any more"},
        {30000, Start, false, "active again: counted from now"},
        {33001, None, true, "and stale again"},
    };
    // With 1000 ms the limit is three intervals, 3000 ms. Polling starts at 10000, so 13000 is
    // exactly 3000 and not stale, while 13001 is past the limit and stale.
    FeedHealth h(1000);
    for (const auto &t : timeline) {
        if (t.event == Start)
            h.SetActive(true, t.at);
        else if (t.event == Idle)
            h.SetActive(false, t.at);
        else if (t.event == Good)
            h.StampGoodMerge(t.at, QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5)));
        // IsStale is checked after the row's event at the same time, so a Good row shows the state
        // right after the merge.
        EXPECT_EQ(h.IsStale(t.at), t.stale) << t.at << ": " << t.why;
    }
    // After the timeline the text carries the clock time of the only good merge stamped, 10:30:05.
    EXPECT_EQ(h.StaleText(), QStringLiteral("行情已中断 10:30:05"));
    // Reset drops that stamp, so the text loses its time part.
    h.Reset();
    EXPECT_FALSE(h.LastGoodMerge().isValid());
    EXPECT_EQ(h.StaleText(), QStringLiteral("行情已中断"));
}

// A price with no previous close must not be turned into a rate against zero.
TEST(FeedHealthTest, QuoteTexts)
{
    TMarket m;
    m.SellPrice0 = 2650;
    m.UpValue = 0;
    m.UpRate = 0;
    m.HasChange = false;
    // HasChange is false and no BuyPrice6 is set, so both change texts are expected to fall back
    // to a dash.
    QuoteRow noClose = QuoteRow::From(m);
    EXPECT_EQ(QuoteTexts::UpRatePercent(noClose), QStringLiteral("—")) << "never +100.00 %";
    EXPECT_EQ(QuoteTexts::UpValue(noClose, 2), QStringLiteral("—"));

    m.BuyPrice6 = 2600;
    m.UpValue = 50;
    // 50 / 2600 = 0.019230..., shown as a percent with two decimals, 1.92.
    m.UpRate = 50.0 / 2600;
    m.HasChange = true;
    const QuoteRow row = QuoteRow::From(m);
    EXPECT_EQ(QuoteTexts::UpRatePercent(row), QStringLiteral("1.92"));
    EXPECT_EQ(QuoteTexts::UpValue(row, 2), QStringLiteral("50.00"));
    // A zero price is expected as a bare 0 rather than 0.0000, while 149.5 is padded to the four
    // decimals asked for.
    EXPECT_EQ(QuoteTexts::Price(0, 4), QStringLiteral("0")) << "a zero price shows 0";
    EXPECT_EQ(QuoteTexts::Price(149.5, 4), QStringLiteral("149.5000"));
}
