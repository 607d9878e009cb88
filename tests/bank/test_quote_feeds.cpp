// The quote feeds' text formats as the branch controllers read them, the
// merges into the quote lists, the acceptance of a feed answer, and the
// one-off loads that never wait.

#include "BankTestSupport.h"
#include "TestHttpServer.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/branches/TBeiJingBranchController.h"
#include "bank/branches/THuBeiBranchController.h"
#include "bank/core/FeedFetch.h"
#include "bank/core/TGetData.h"
#include "model/QuoteContext.h"
#include "model/TBranchBankController.h"
#include "model/TCurrencyList.h"
#include "model/TIndexInfoList.h"
#include "model/TKLineData.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <vector>

namespace {

class QuoteFeedTest : public BankTest
{
protected:
    // Returns a fresh controller on each call, so cases never share controller state.
    std::shared_ptr<TBranchBankController> branch(const char *id)
    {
        return BranchDirectory::CreateForBranch(QLatin1String(id));
    }
    // Adds an entry owned by the list and resolves both currencies through the currency table. The
    // raw pointer stays valid only while the list holds the entry.
    TMarket *add(TMarketList &list, const char *a, const char *b)
    {
        TMarket *m = list.Emplace();
        m->Currency1 = CurrencyList->FindByCode(QLatin1String(a));
        m->Currency2 = CurrencyList->FindByCode(QLatin1String(b));
        return m;
    }
    // Interleaves buy and sell for seven levels into fourteen values: index 2k is level k's buy
    // price and 2k+1 its sell price.
    static std::vector<double> prices(const TMarket &m)
    {
        std::vector<double> p;
        for (int level = 0; level < 7; ++level)
            p.insert(p.end(), {m.BuyPrice(level), m.SellPrice(level)});
        return p;
    }
    // Zero-fills to fourteen values, so a short expectation compares against levels the record
    // never set.
    static std::vector<double> padded(std::vector<double> p)
    {
        p.resize(14, 0.0);
        return p;
    }
    // Expects exactly fourteen values; callers pass a padded vector or a full one.
    static void expectPrices(const TMarket &m, const std::vector<double> &expected, const std::string &what)
    {
        const auto got = prices(m);
        for (size_t i = 0; i < 14; ++i)
            EXPECT_DOUBLE_EQ(got[i], expected[i]) << what << " price " << i;
    }
};

// The standard record of 14/27 at 149.50/150.10 with narrower spreads on
// levels 1..4, as integers x10000.
const char kStd1427[] = "1427,1495000,1501000,1495450,1500550,1495900,1500100,1496350,1499650,1496800,1499200";
// These are the ten integers of kStd1427 divided by 10000, for example 1495450 → 149.545. Levels 5
// and 6 are absent.
const std::vector<double> kStdPrices = {149.5,  150.1,  149.545, 150.055, 149.59,
                                        150.01, 149.635, 149.965, 149.68, 149.92};

} // namespace

TEST_F(QuoteFeedTest, BankRecordsOfEveryVariant)
{
    // Plain decimals as sent by divisor-1 branches; for example, "150" stays 150.
    const std::vector<double> decimals = {149.5, 150.1, 149.55, 150.05, 149.6, 150, 149.65, 149.95, 149.7, 149.9};
    // The first ten values match kStdPrices. The four extra fields give levels 5 and 6: 1492008 →
    // 149.2008 and 1503992 → 150.3992, then 1498000 → 149.8 and 1498074 → 149.8074.
    const std::vector<double> long15 = {149.5,  150.1,  149.545, 150.055, 149.59,   150.01,   149.635,
                                        149.965, 149.68, 149.92, 149.2008, 150.3992, 149.8, 149.8074};
    // The cases below show the record rules. The pair must be four digits once every "/" is
    // removed, and quotes are not stripped. Blanks before a field are allowed. An empty field is
    // dropped, which leaves the record one field short. Trailing characters spoil a price. The
    // field count must equal the branch's own: 11 at most branches, 3 at ZheJiang and LiaoNing, 15
    // at ChongQing.
    const struct {
        const char *branch;
        QString record;
        std::vector<double> expected; // empty: the record is skipped
        const char *what;
    } cases[] = {
        {"110000000", QLatin1String(kStd1427), kStdPrices, "standard, divided by 10000"},
        {"110000000", QString::fromLatin1(kStd1427).replace(0, 4, QStringLiteral("14/27")), kStdPrices, "pair with /"},
        {"110000000", QString::fromLatin1(kStd1427).replace(0, 4, QStringLiteral("14/2/7")), kStdPrices,
         "every / removed"},
        {"110000000", QString::fromLatin1(kStd1427).replace(0, 4, QStringLiteral("142")), {}, "three digits"},
        {"110000000", QString::fromLatin1(kStd1427).replace(0, 4, QStringLiteral("14/271")), {}, "five digits"},
        {"110000000", QString::fromLatin1(kStd1427).replace(0, 4, QStringLiteral("a4b7")), {}, "not digits"},
        {"110000000", QStringLiteral("\"1427\"") + QString::fromLatin1(kStd1427).mid(4), {}, "quoted pair"},
        {"110000000", QStringLiteral(" 1427,\t1495000, 1501000,1495450,1500550,1495900,1500100,1496350,1499650,"
                                     "1496800,1499200"),
         kStdPrices, "blanks before fields"},
        {"110000000", QStringLiteral("1427,1495000,1501000,1495450,1500550,1495900,1500100,1496350,1499650"), {},
         "one price short"},
        {"110000000", QString::fromLatin1(kStd1427).replace(QStringLiteral(",1501000,"), QStringLiteral(",,")), {},
         "two commas in a row drop the field"},
        {"110000000", QString::fromLatin1(kStd1427).replace(QStringLiteral("1499200"), QStringLiteral("abc")), {},
         "a price that is no number"},
        {"110000000", QString::fromLatin1(kStd1427).replace(QStringLiteral("1499200"), QStringLiteral("1499200x")),
         {}, "a price with garbage behind it"},
        {"110000000", QLatin1String(kStd1427) + QStringLiteral(",1492008,1503992,1498000,1498074"), {},
         "15 fields where 11 are spoken"},
        {"310000000", QStringLiteral("14/27,149.5,150.1,149.55,150.05,149.6,150,149.65,149.95,149.7,149.9"), decimals,
         "divisor 1: plain decimals"},
        {"420000000", QStringLiteral("14/27,149.5,150.1,149.55,150.05,149.6,150,149.65,149.95,149.7,149.9"), decimals,
         "divisor 1 at the other branch too"},
        {"330000000", QStringLiteral("14/27,149.5000,150.1000"), {149.5, 150.1}, "short, plain decimals"},
        {"211000000", QStringLiteral("1427,149.5,150.1"), {149.5, 150.1}, "short without /"},
        {"330000000", QLatin1String(kStd1427), {}, "11 fields where 3 are spoken"},
        {"511000000", QLatin1String(kStd1427) + QStringLiteral(",1492008,1503992,1498000,1498074"), long15,
         "long: levels 5 and 6 too"},
        {"511000000", QLatin1String(kStd1427), {}, "11 fields where 15 are spoken"},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh context, so unknown-code notes from one case never reach the
        // next.
        QuoteContext context = QuoteContext::ForGuiThread();
        const auto m = branch(c.branch)->ParseBankQuote(c.record, context);
        if (c.expected.empty()) {
            EXPECT_EQ(m, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.what;
        // The four pair digits split into two two-digit codes, so 1427 gives "14" and "27".
        EXPECT_EQ(m->Code1(), QStringLiteral("14")) << c.what;
        EXPECT_EQ(m->Code2(), QStringLiteral("27")) << c.what;
        expectPrices(*m, padded(c.expected), c.what);
    }
}

TEST_F(QuoteFeedTest, OnlyTheGuiThreadAddsUnknownCurrencies)
{
    const auto c = branch("110000000");
    // Pair 1490 has "90" as its second code, which is not in the currency table at the start.
    const QString record = QStringLiteral("1490,36725,36825,36733,36818,36740,36810,36748,36803,36755,36795");
    const int before = CurrencyList->Count();

    QuoteContext worker = QuoteContext::ForQuoteThread();
    // Parsing twice shows that a quote-thread context refuses the record each time but notes the
    // unknown code only once.
    EXPECT_EQ(c->ParseBankQuote(record, worker), nullptr);
    EXPECT_EQ(c->ParseBankQuote(record, worker), nullptr);
    EXPECT_EQ(worker.UnknownCodes(), QStringList{QStringLiteral("90")}) << "each code noted once";
    EXPECT_EQ(CurrencyList->Count(), before) << "a quote thread never adds";

    // A record that fails anyway names no code.
    QuoteContext worker2 = QuoteContext::ForQuoteThread();
    // "1491,1,2" is too short for this controller's 11 fields and fails before any currency
    // lookup, so "91" is never noted.
    EXPECT_EQ(c->ParseBankQuote(QStringLiteral("1491,1,2"), worker2), nullptr);
    EXPECT_TRUE(worker2.UnknownCodes().isEmpty());

    QuoteContext gui = QuoteContext::ForGuiThread();
    // A GUI-thread context adds a placeholder currency, and the record then parses. Lookup returns
    // that same object.
    const auto m = c->ParseBankQuote(record, gui);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Currency2->Name, QStringLiteral("未知货币"));
    EXPECT_EQ(CurrencyList->Count(), before + 1);
    EXPECT_EQ(CurrencyList->Lookup(u"90"), m->Currency2);
}

TEST_F(QuoteFeedTest, BankMergeRules)
{
    // ChongQing expects 15 fields, so both feeds below carry levels 5 and 6.
    const auto c = branch("511000000");
    // Pair 1412 is the reverse of the list's 12/14 entry. Levels 0..4 are swapped crosswise, not
    // inverted: the record's 12721/12651 become buy 1.2651 and sell 1.2721. Levels 5 and 6 keep
    // their order: 12634/12736 become buy 1.2634 and sell 1.2736.
    const QString long1412 = QStringLiteral("1412,12721,12651,12716,12656,12711,12662,12705,12667,12700,12672,"
                                            "12634,12736,12685,12686");
    // Four zeros pad the standard record to 15 fields, so merging it overwrites the entry's levels
    // 5 and 6 with zero.
    const QString std1427 = QLatin1String(kStd1427) + QStringLiteral(",0,0,0,0");
    struct Case {
        const char *what;
        QString feed;
        // The list after the merge: pair and prices per entry, in order.
        std::vector<std::pair<const char *, std::vector<double>>> after;
    };
    // In the fourth feed, records are split at "$". "1427,1,2,3" is too short; the standard record
    // loses its last digit for an "x" and is skipped, so 14/27 keeps its earlier prices. "garbage"
    // is skipped and only the 12/14 record merges.
    const Case cases[] = {
        {"same pair: all fourteen prices, levels 5 and 6 included",
         std1427,
         {{"14/27", padded(kStdPrices)}, {"12/14", padded({1.26, 1.27})}}},
        {"reversed pair: levels 0..4 crosswise, 5 and 6 as they are, the entry keeps its orientation",
         long1412,
         {{"14/27", padded({140, 141, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4})},
          {"12/14",
           {1.2651, 1.2721, 1.2656, 1.2716, 1.2662, 1.2711, 1.2667, 1.2705, 1.2672, 1.27, 1.2634, 1.2736, 1.2685,
            1.2686}}}},
        {"a new pair is appended",
         QStringLiteral("3814,10830,10890,0,0,0,0,0,0,0,0,0,0,0,0"),
         {{"14/27", padded({140, 141, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4})},
          {"12/14", padded({1.26, 1.27})},
          {"38/14", padded({1.083, 1.089})}}},
        {"bad records are skipped, the good one of the same answer merged, a bad price keeps the entry's quote",
         QStringLiteral("1427,1,2,3$") + std1427.left(std1427.size() - 1) + QStringLiteral("x$") + long1412
             + QStringLiteral("$garbage"),
         {{"14/27", padded({140, 141, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4})},
          {"12/14",
           {1.2651, 1.2721, 1.2656, 1.2716, 1.2662, 1.2711, 1.2667, 1.2705, 1.2672, 1.27, 1.2634, 1.2736, 1.2685,
            1.2686}}}},
        {"an empty answer changes nothing",
         QString(),
         {{"14/27", padded({140, 141, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4})}, {"12/14", padded({1.26, 1.27})}}},
    };
    // Every case starts from the same list: 14/27 with levels 0, 5 and 6 set, and a hidden 12/14.
    for (const Case &k : cases) {
        TMarketList list;
        TMarket *a = add(list, "14", "27");
        // The comma operator chains these assignments into one statement.
        a->BuyPrice0 = 140, a->SellPrice0 = 141, a->BuyPrice5 = 1, a->SellPrice5 = 2, a->BuyPrice6 = 3,
        a->SellPrice6 = 4;
        TMarket *b = add(list, "12", "14");
        b->BuyPrice0 = 1.26, b->SellPrice0 = 1.27;
        b->Visible = false;
        c->MergeBankQuotes(list, k.feed);
        ASSERT_EQ(list.Count(), int(k.after.size())) << k.what;
        for (int i = 0; i < list.Count(); ++i) {
            const TMarket &m = *list.Item(i);
            EXPECT_EQ(m.Code1() + QLatin1Char('/') + m.Code2(), QLatin1String(k.after[size_t(i)].first)) << k.what;
            expectPrices(m, k.after[size_t(i)].second, k.what);
        }
        // The entry was hidden before the merge and must stay hidden.
        EXPECT_FALSE(list.Item(1)->Visible) << "a merge never touches Visible: " << k.what;
    }
}

TEST_F(QuoteFeedTest, InternationalRecordsAndIndices)
{
    // DJII is listed with 0 and NSDI with 1. The expectations show DJII not visible and NSDI
    // visible, while HSKI and ABCD are absent from the list and visible.
    Settings->IndexShowSortList = *IntList::fromLines({QStringLiteral("DJII=0"), QStringLiteral("NSDI=1")});
    // The table size is kept so the unknown index ABCD can be found where it is appended.
    const int indexTable = IndexInfoList->Count();
    // A record is key, latest, high, low, previous close and open. up is latest minus previous
    // close, and rate is up over previous close. At Beijing, 1498000 → 149.8 and 1497000 → 149.7,
    // so up is 0.1 and rate is 0.1/149.7.
    const struct {
        const char *branch;
        const char *record;
        const char *key; // pair "14/27" or index code
        double latest, high, low, last, open, up, rate;
        bool hasChange;
        bool visible;
    } cases[] = {
        {"110000000", "14/27,1498000,1503992,1492008,1497000,1498074", "14/27", 149.8, 150.3992, 149.2008, 149.7,
         149.8074, 0.1, 0.1 / 149.7, true, true},
        {"330000000", "14/27,149.8,150.4,149.2,149.5,149.6", "14/27", 149.8, 150.4, 149.2, 149.5, 149.6, 0.3,
         0.3 / 149.5, true, true},
        {"110000000", "DJII,123456,124000,122000,123000,123100", "DJII", 12345.6, 12400, 12200, 12300, 12310, 45.6,
         45.6 / 12300, true, false},
        {"211000000", "DJII,12345.6,12400,12200,12300,12310", "DJII", 12345.6, 12400, 12200, 12300, 12310, 45.6,
         45.6 / 12300, true, false},
        {"110000000", "NSDI,1634087,1650000,1620000,1630000,1631000", "NSDI", 16340.87, 16500, 16200, 16300, 16310,
         40.87, 40.87 / 16300, true, true},
        {"110000000", "HSKI,17850,17900,17800,17820,17830", "HSKI", 17850, 17900, 17800, 17820, 17830, 30,
         30.0 / 17820, true, true},
        // No previous close: no change at all (shown as a dash, never +100 %).
        {"110000000", "ABCD,2650,2700,2600,0,2650", "ABCD", 2650, 2700, 2600, 0, 2650, 0, 0, false, true},
    };
    for (const auto &c : cases) {
        QuoteContext context = QuoteContext::ForGuiThread();
        const auto m = branch(c.branch)->ParseInterQuote(QString::fromLatin1(c.record), *Settings, context);
        ASSERT_NE(m, nullptr) << c.record;
        // The key is the index code when the entry is bound to an index, and otherwise the pair
        // written as "14/27".
        const QString key = m->IndexInfo ? m->IndexInfo->Code : m->Code1() + QLatin1Char('/') + m->Code2();
        EXPECT_EQ(key, QLatin1String(c.key)) << c.record;
        EXPECT_DOUBLE_EQ(m->NewPrice(), c.latest) << c.record;
        EXPECT_DOUBLE_EQ(m->MaxPrice(), c.high) << c.record;
        EXPECT_DOUBLE_EQ(m->MinPrice(), c.low) << c.record;
        EXPECT_DOUBLE_EQ(m->LastPrice(), c.last) << c.record;
        EXPECT_DOUBLE_EQ(m->OpenPrice(), c.open) << c.record;
        // Small tolerances absorb the rounding of the scaled prices.
        EXPECT_NEAR(m->UpValue, c.up, 1e-9) << c.record;
        EXPECT_NEAR(m->UpRate, c.rate, 1e-12) << c.record;
        EXPECT_EQ(m->HasChange, c.hasChange) << c.record;
        EXPECT_EQ(m->Visible, c.visible) << c.record;
    }
    // The unknown index was appended to the index table under its code.
    ASSERT_EQ(IndexInfoList->Count(), indexTable + 1);
    // An unknown index is named after its code.
    EXPECT_EQ(IndexInfoList->Item(indexTable)->Name, QStringLiteral("ABCD"));
    EXPECT_EQ(IndexInfoList->Item(indexTable)->Decimals, 0);

    // The refused records are: one field short, one field too many, a three-digit pair, a price
    // that is no number, and an empty field.
    for (const char *bad : {"14/27,1,2,3,4", "14/27,1,2,3,4,5,6", "14/2,1,2,3,4,5", "14/27,1,2,x,4,5",
                            "14/27,1,,2,3,4"}) {
        QuoteContext context = QuoteContext::ForGuiThread();
        EXPECT_EQ(branch("110000000")->ParseInterQuote(QString::fromLatin1(bad), *Settings, context), nullptr) << bad;
    }
}

TEST_F(QuoteFeedTest, InternationalMergeNeverSwapsAndKeepsVisible)
{
    const auto c = branch("110000000");
    TMarketList pairs, indices;
    TMarket *usdJpy = add(pairs, "14", "27");
    // The first merge creates the DJII entry in the empty index list; it is then hidden to test
    // that later merges keep Visible.
    c->MergeInterQuotes(pairs, QStringLiteral("DJII,123456,124000,122000,123000,123100$"), indices, *Settings);
    ASSERT_EQ(indices.Count(), 1);
    indices.Item(0)->Visible = false;

    // "27/14" matches the 14/27 entry but its prices are copied as they stand, with no swap or
    // inversion. "djii" matches DJII despite the case, and 38/14 is new, so it is appended.
    c->MergeInterQuotes(pairs,
                        QStringLiteral("27/14,1498000,1503992,1492008,1497000,1498074$"
                                       "djii,123556,124000,122000,123000,123100$"
                                       "38/14,10860,10903,10817,10860,10861$"),
                        indices, *Settings);
    ASSERT_EQ(pairs.Count(), 2);
    EXPECT_EQ(pairs.Item(0), usdJpy);
    EXPECT_EQ(usdJpy->Code1(), QStringLiteral("14")) << "the entry keeps its orientation";
    EXPECT_DOUBLE_EQ(usdJpy->NewPrice(), 149.8) << "no crosswise swap for international quotes";
    EXPECT_DOUBLE_EQ(usdJpy->MaxPrice(), 150.3992);
    EXPECT_EQ(pairs.Item(1)->Code1(), QStringLiteral("38"));
    ASSERT_EQ(indices.Count(), 1) << "matched by its index entry, letter case ignored";
    EXPECT_DOUBLE_EQ(indices.Item(0)->NewPrice(), 12355.6);
    EXPECT_FALSE(indices.Item(0)->Visible) << "Visible is not copied";

    // The Hubei branch has no international quotes: its merge leaves both.
    BranchDirectory::CreateForBranch(QStringLiteral("420000000"))
        ->MergeInterQuotes(pairs, QStringLiteral("38/14,1,2,3,4,5$"), indices, *Settings);
    // 38/14 still holds 10860/10000 from the merge above, because the Hubei merge applied nothing.
    EXPECT_DOUBLE_EQ(pairs.Item(1)->NewPrice(), 1.086);
}

TEST_F(QuoteFeedTest, ChartBars)
{
    const auto c = branch("420000000");
    TKLineList bars;
    bars.Emplace();
    // A bar is a date, or date and time, followed by four prices in Price1..Price4 order, with
    // records split at "$". The comments mark the records that are dropped.
    c->ParseKLine(bars, QStringLiteral("2024-03-15,150.2,149.1,149.5,150.0$"
                                       "2024-03-14 10:30,150,149,149.2,149.5$"
                                       "2024-13-01,1,2,3,4$"      // no such date
                                       "10:30,1,2,3,4$"           // a time is no bar date
                                       "2024-03-13,1,2,x,4$"      // a price that is no number
                                       "2024-03-12,1,2,3$"        // one field short
                                       "2024-03-11,150,149,149.5,150.1"));
    // The blank bar added before parsing is gone: parsing replaces the list instead of appending.
    ASSERT_EQ(bars.Count(), 3) << "the earlier content is gone, bad records dropped";
    double day = 0;
    // parseDateTime yields the day number that KTime must equal.
    ASSERT_TRUE(Formats::parseDateTime(QStringLiteral("2024-03-15"), &day));
    EXPECT_DOUBLE_EQ(bars.Item(0)->KTime, day);
    EXPECT_DOUBLE_EQ(bars.Item(0)->Price1, 150.2);
    EXPECT_DOUBLE_EQ(bars.Item(0)->Price2, 149.1);
    EXPECT_DOUBLE_EQ(bars.Item(0)->Price3, 149.5);
    EXPECT_DOUBLE_EQ(bars.Item(0)->Price4, 150.0);
    // The second bar is one day earlier, and its time adds a fraction of a day: 10.5/24 for 10:30.
    EXPECT_DOUBLE_EQ(bars.Item(1)->KTime, day - 1 + 10.5 / 24);
    EXPECT_DOUBLE_EQ(bars.Item(2)->Price4, 150.1) << "a last record without $ counts";
}

TEST_F(QuoteFeedTest, OnlyWholeTextAnswersCount)
{
    // A 21-byte feed, so feed.left(15) below ends in the middle of a price.
    const QByteArray feed = "1427,1495000,1501000$";
    const struct {
        int status;
        QByteArray contentType;
        QByteArray body;
        qint64 declared;
        const char *text; // nullptr: refused
    } cases[] = {
        {200, "text/plain", feed, feed.size(), "1427,1495000,1501000$"},
        {200, "", feed, -1, "1427,1495000,1501000$"},
        {204, "text/plain", "", 0, ""},
        {404, "text/plain", feed, feed.size(), nullptr},
        {503, "text/plain", feed, feed.size(), nullptr},
        {302, "text/plain", feed, feed.size(), nullptr},
        {200, "text/plain", feed.left(15), feed.size(), nullptr},          // cut short: "…,1501" is no price
        {200, "text/html; charset=gb2312", feed, feed.size(), nullptr},    // a page
        {200, "text/plain", "\r\n <html><body>busy</body></html>", -1, nullptr},
        {200, "text/plain", QByteArray("1427,1,2$\0junk", 14), 14, "1427,1,2$"}, // text ends at NUL
        {200, "text/plain; charset=utf-8", "名,1$", -1, "名,1$"},
        {200, "text/plain", Gbk::encode(QStringLiteral("名,1$")), -1, "名,1$"},     // GBK by default
    };
    for (const auto &c : cases) {
        QString text, problem;
        // On refusal, problem holds the reason, which is streamed with any mismatch.
        const bool ok = FeedFetch::AcceptAnswer(c.status, c.contentType, c.body, c.declared, &text, &problem);
        EXPECT_EQ(ok, c.text != nullptr) << c.status << " " << c.body.constData() << " " << problem;
        if (ok) {
            EXPECT_EQ(text, QString::fromUtf8(c.text));
        }
    }
}

namespace {

class QuoteLoadTest : public QuoteFeedTest
{
protected:
    QuoteLoadTest()
    {
        // The timeout is cut to 400 ms so the no-answer case below finishes within its 1500 ms
        // bound. The destructor sets it back to 15000.
        TGetData::FeedLoadTimeoutMs = 400;
        // The daily chart file gets two fixed bars. Every other request gets the current answer,
        // which tests reassign before loading.
        server.setHandler([this](const TestRequest &r) {
            if (r.path().endsWith("waihui/day1427.txt"))
                return reply(200, "text/plain", "2024-03-15,150.2,149.1,149.5,150.0$2024-03-14,150,149,149.2,149.5$");
            return answer;
        });
        // The Hubei controller is pointed at the test server for both its quote and chart
        // addresses.
        SetBranchController(std::make_shared<THuBeiBranchController>(server.base(), server.base()));
    }
    ~QuoteLoadTest() override { TGetData::FeedLoadTimeoutMs = 15000; }

    // Pumps events until `done` is set or the time is up.
    bool waitFor(const bool &done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done;
    }

    TestHttpServer server;
    // The default answer is one Hubei record in plain decimals with the standard 11 fields.
    TestResponse answer = reply(200, "text/plain", "14/27,149.5,150.1,0,0,0,0,0,0,0,0$");
    TMarketList list;
};

} // namespace

TEST_F(QuoteLoadTest, LoadsReturnAtOnceAndMergeWhenTheAnswerIsIn)
{
    bool done = false, merged = false;
    QElapsedTimer t;
    t.start();
    // With no owner, only the callback reports whether anything was merged.
    TGetData::LoadBankQuotes(list, *Settings, nullptr, [&](bool m) { done = true, merged = m; });
    // Under 100 ms shows that the call returns before the network answer.
    EXPECT_LT(t.elapsed(), 100);
    EXPECT_FALSE(done) << "the result never arrives inside the call";
    EXPECT_EQ(list.Count(), 0);
    ASSERT_TRUE(waitFor(done));
    EXPECT_TRUE(merged);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_DOUBLE_EQ(list.Item(0)->SellPrice0, 150.1);
    ASSERT_EQ(server.requests().size(), 1u);
    // The request path comes from Hubei's bank-quote address, and the user agent must be the
    // fetcher's fixed value.
    EXPECT_EQ(server.requests()[0].target, QByteArray("/waihui/yhbj.txt"));
    EXPECT_EQ(server.requests()[0].headers.value("user-agent"), QByteArray(FeedFetch::kUserAgent));

    // Chart bars: the list is emptied at once, then filled.
    TKLineList bars;
    bars.Emplace();
    int count = -1;
    done = false;
    // Period 0 selects the daily file; the callback receives the number of bars read.
    TGetData::LoadKLine(bars, QStringLiteral("1427"), 0, nullptr, [&](int n) { done = true, count = n; });
    // The old bar is removed synchronously, before any answer arrives.
    EXPECT_EQ(bars.Count(), 0);
    ASSERT_TRUE(waitFor(done));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bars.Count(), 2);
}

TEST_F(QuoteLoadTest, AnswersThatDoNotCountChangeNothing)
{
    // This entry's sell price of 149.0 must survive every refused answer.
    TMarket *kept = add(list, "14", "27");
    kept->SellPrice0 = 149.0;
    const struct {
        const char *what;
        TestResponse response;
        // maxMs bounds each case; the no-answer case is limited by the 400 ms timeout.
        int maxMs;
    } cases[] = {
        {"error status with a feed body", reply(500, "text/plain", "14/27,1,2,0,0,0,0,0,0,0,0$"), 2000},
        {"error page with status 200", reply(200, "text/html", "<html><body>14/27,1,2,0,0,0,0,0,0,0,0$</body></html>"),
         2000},
        {"no answer in time", reply(200).neverAnswer(), 1500},
        {"connection closed", reply(200).hangUp(), 2000},
    };
    // The handler reads answer when the request arrives, so reassigning it here sets this case's
    // reply.
    for (const auto &c : cases) {
        answer = c.response;
        // merged starts true, so a false afterwards proves the callback reported no merge.
        bool done = false, merged = true;
        QElapsedTimer t;
        t.start();
        TGetData::LoadBankQuotes(list, *Settings, nullptr, [&](bool m) { done = true, merged = m; });
        EXPECT_LT(t.elapsed(), 100) << c.what;
        ASSERT_TRUE(waitFor(done, 4000)) << c.what;
        EXPECT_LT(t.elapsed(), c.maxMs) << c.what;
        EXPECT_FALSE(merged) << c.what;
        ASSERT_EQ(list.Count(), 1) << c.what;
        EXPECT_DOUBLE_EQ(kept->SellPrice0, 149.0) << c.what;
    }
}

TEST_F(QuoteLoadTest, ALoadOutlivedByItsBranchOrItsOwnerDoesNothing)
{
    // The account moved to another branch while the answer was on its way.
    answer = reply(200, "text/plain", "14/27,149.5,150.1,0,0,0,0,0,0,0,0$").delayed(200);
    bool done = false, merged = true;
    TGetData::LoadBankQuotes(list, *Settings, nullptr, [&](bool m) { done = true, merged = m; });
    SetBranchController(std::make_shared<TBeiJingBranchController>(server.base()));
    ASSERT_TRUE(waitFor(done));
    EXPECT_FALSE(merged);
    EXPECT_EQ(list.Count(), 0);

    // The owner went first: the request is given up, nothing is called.
    SetBranchController(std::make_shared<THuBeiBranchController>(server.base(), server.base()));
    bool called = false;
    auto owner = std::make_unique<QObject>();
    TGetData::LoadBankQuotes(list, *Settings, owner.get(), [&](bool) { called = true; });
    // The owner is destroyed before the answer can arrive, so the callback must never run.
    owner.reset();
    // 500 ms is longer than the load timeout, so any late callback would have fired by now.
    pumpEvents(500);
    EXPECT_FALSE(called);
    EXPECT_EQ(list.Count(), 0);

    // No international feed at this branch: "nothing", but never inside the call.
    TMarketList pairs, indices;
    done = false;
    // Hubei has no international address, so there is nothing to fetch. The refusal still arrives
    // through the event loop, never inside the call.
    TGetData::LoadInterQuotes(pairs, indices, *Settings, nullptr, [&](bool m) { done = true, merged = m; });
    EXPECT_FALSE(done);
    ASSERT_TRUE(waitFor(done));
    EXPECT_FALSE(merged);
}
