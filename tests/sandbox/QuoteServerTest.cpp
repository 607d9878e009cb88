// The branches' quote servers: every path in its format, what the feeds
// carry, prices that follow the bank's rates, chart bars of every period and
// the per-feed faults.

#include "BankBench.h"
#include "GbkText.h"
#include "Router.h"

#include <QDateTime>
#include <QSet>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The bench's scenario with GBP/USD too (the pair the feeds send reversed).
QByteArray scenarioWithPound()
{
    // Both replacements must match kScenario byte for byte. QByteArray::replace does nothing when
    // the text is not found, so a mismatch would silently leave out the pound (code 12) or the
    // GBP/USD pair (12/14, bid 1.2650, ask 1.2720).
    QByteArray s(BankBench::kScenario);
    s.replace(R"({"code": "13", "name": "港币", "rmbRate": "0.91"},)",
              R"({"code": "12", "name": "英镑", "rmbRate": "9.10"}, {"code": "13", "name": "港币", "rmbRate": "0.91"},)");
    s.replace(R"({"base": "38", "quote": "14", "bid": "1.0830", "ask": "1.0890"},)",
              R"({"base": "38", "quote": "14", "bid": "1.0830", "ask": "1.0890"},
  {"base": "12", "quote": "14", "bid": "1.2650", "ask": "1.2720"},)");
    return s;
}

class QuoteServerTest : public ::testing::Test
{
protected:
    // b is declared before router, so the bank exists before its routes are registered. A walk
    // with step=0 leaves the prices at the exact values the format test compares; tests that need
    // moving prices call walk again with step=1.
    QuoteServerTest() : b(scenarioWithPound())
    {
        b.bank.registerRoutes(router);
        EXPECT_TRUE(control("walk?seed=1&step=0").contains("\"ok\":true"));
    }

    // Requests go straight to the router, with no network involved.
    HttpReply get(const QString &path, const QByteArray &query = {})
    {
        HttpRequestView r;
        r.path = path;
        r.rawQuery = query;
        return router.dispatch(r);
    }
    // Feed bodies are GBK-encoded, so they are decoded before any text is compared.
    QString text(const QString &path, const QByteArray &query = {})
    {
        return GbkText::decode(get(path, query).body);
    }
    // Example: "walk?seed=1&step=0" goes to /__sandbox/walk with the query "seed=1&step=0". A call
    // without '?' is sent with an empty query.
    QByteArray control(const QByteArray &call)
    {
        return get(QStringLiteral("/__sandbox/") + QString::fromLatin1(call.left(call.indexOf('?'))),
                   call.indexOf('?') < 0 ? QByteArray() : call.mid(call.indexOf('?') + 1))
            .body;
    }
    // Records end with '$'. Whitespace around each record is trimmed and blank pieces are dropped,
    // so line breaks between records do not count.
    static QStringList records(const QString &feed)
    {
        QStringList out;
        for (QString r : feed.split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
            r = r.trimmed();
            if (!r.isEmpty())
                out << r;
        }
        return out;
    }
    // The record of a pair or index (its first field) in a feed.
    static QStringList record(const QString &feed, const QString &key)
    {
        for (const QString &r : records(feed))
            if (r.section(QLatin1Char(','), 0, 0) == key)
                return r.split(QLatin1Char(','));
        return {};
    }

    BankBench b;
    Router router;
};

// With arg=jhData this path gives branch 110000000's bank feed; with arg=shihuaData it gives its
// international feed.
const QString kBank110 = QStringLiteral("/quote/110000000/servlet/get");

} // namespace

TEST_F(QuoteServerTest, EveryPathSpeaksItsFormat)
{
    // The standard form writes four decimals as integer units, so 149.5000 is written 1495000. The
    // other forms write the same prices with decimals and key the pair as 14/27 instead of 1427.
    const QString std1427 =
        QStringLiteral("1427,1495000,1501000,1495450,1500550,1495900,1500100,1496350,1499650,1496800,1499200");
    const QString dec1427 = QStringLiteral(
        "14/27,149.5000,150.1000,149.5450,150.0550,149.5900,150.0100,149.6350,149.9650,149.6800,149.9200");
    const struct {
        const char *path;
        QByteArray query;
        QString first;
        int fields;
    } cases[] = {
        {"/quote/110000000/servlet/get", "arg=jhData", std1427, 11},
        {"/quote/511000000/servlet/get", "arg=jhData", std1427 + QStringLiteral(",1492008,1503992,1498000,1498074"),
         15},
        {"/quote/330000000/httpQuote/bankQuotes.txt", {}, QStringLiteral("14/27,149.5000,150.1000"), 3},
        {"/quote/211000000/httpQuote/BankQuotes.txt", {}, QStringLiteral("14/27,149.5000,150.1000"), 3},
        {"/quote/420000000/waihui/yhbj.txt", {}, dec1427, 11},
        {"/app/vodMain", "PT_STYLE=9&TXCODE=R00001", dec1427, 11},
        {"/quote/110000000/servlet/get", "arg=shihuaData",
         QStringLiteral("14/27,1498000,1503992,1492008,1498000,1498074"), 6},
        {"/quote/330000000/httpQuote/internationalQuotes.txt", {},
         QStringLiteral("14/27,149.8000,150.3992,149.2008,149.8000,149.8074"), 6},
        {"/quote/211000000/httpQuote/interQuotes.txt", {},
         QStringLiteral("14/27,149.8000,150.3992,149.2008,149.8000,149.8074"), 6},
    };
    for (const auto &c : cases) {
        const HttpReply r = get(QLatin1String(c.path), c.query);
        EXPECT_EQ(r.status, 200) << c.path;
        EXPECT_TRUE(r.contentType.startsWith("text/plain")) << c.path;
        const QStringList recs = records(GbkText::decode(r.body));
        ASSERT_FALSE(recs.isEmpty()) << c.path;
        EXPECT_EQ(recs.first(), c.first) << c.path;
        // Every record must have the expected field count, not just the first one.
        for (const QString &rec : recs)
            EXPECT_EQ(rec.count(QLatin1Char(',')) + 1, c.fields) << c.path << " " << rec.toStdString();
    }
    // An unknown arg value and an unknown file name are both answered with 404.
    EXPECT_EQ(get(QStringLiteral("/quote/110000000/servlet/get"), "arg=nothing").status, 404);
    EXPECT_EQ(get(QStringLiteral("/quote/110000000/other.txt")).status, 404);
}

TEST_F(QuoteServerTest, WhatTheFeedsCarry)
{
    const QString bank = text(kBank110, "arg=jhData");
    // GBP/USD the other way round, its buying and selling price swapped.
    EXPECT_EQ(record(bank, QStringLiteral("1412")).mid(0, 3), (QStringList{"1412", "12720", "12650"}));
    // The reversed key 1214 must not appear in the feed.
    EXPECT_TRUE(record(bank, QStringLiteral("1214")).isEmpty());
    EXPECT_FALSE(record(bank, QStringLiteral("1418")).isEmpty()) << "the pair some branches do not support";
    EXPECT_EQ(records(bank).last().section(QLatin1Char(','), 0, 0), QStringLiteral("1490"))
        << "a currency no client knows comes last";

    const QString intl = text(kBank110, "arg=shihuaData");
    QStringList indices;
    // Records whose key has no '/' are indices; the list fixes both which indices there are and
    // their order.
    for (const QString &r : records(intl))
        if (!r.section(QLatin1Char(','), 0, 0).contains(QLatin1Char('/')))
            indices << r.section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(indices, (QStringList{"NIXI", "DINI", "DJII", "NSDI", "TRAI", "COMI", "NQCI", "E000", "D000",
                                    "MMCI", "MCAI", "FTLI", "DAXI", "TAXI", "PITI", "HSKI", "FITI", "FFTI",
                                    "FETI", "CRNI", "S5CI", "RTNI", "UTLI", "KSPI"}));
    // DJII has one decimal, so 39012.5 in the text feed is 390125 in the integer feed.
    EXPECT_EQ(record(intl, QStringLiteral("DJII")).value(1), QStringLiteral("390125")) << "x10^decimals";
    EXPECT_EQ(record(text(QStringLiteral("/quote/330000000/httpQuote/internationalQuotes.txt")), QStringLiteral("DJII"))
                  .value(1),
              QStringLiteral("39012.5"));
    EXPECT_EQ(record(intl, QStringLiteral("KSPI")).value(4), QStringLiteral("0")) << "no previous close";
    // The international feed also carries pairs, including one with code 90.
    EXPECT_FALSE(record(intl, QStringLiteral("14/12")).isEmpty());
    EXPECT_FALSE(record(intl, QStringLiteral("14/90")).isEmpty());
}

TEST_F(QuoteServerTest, FeedAndDealRateAgreeAndMoveTogether)
{
    // A quote needs a logged-in session, hence the login first.
    ASSERT_FALSE(b.login().isError());
    ASSERT_TRUE(control("walk?seed=7&step=1").contains("\"ok\":true"));
    QSet<QString> seen;
    for (int i = 0; i < 15; ++i) {
        // Each fetch reads the current USD/JPY bid from field 1. The deal rate must equal that bid
        // turned back into four decimals, as in 1500000 → "150.0000" below.
        const QStringList usdJpy = record(text(kBank110, "arg=jhData"), QStringLiteral("1427"));
        ASSERT_EQ(usdJpy.size(), 11);
        seen << usdJpy[1];
        // Selling dollars for yen deals at the bank's buying price of the feed.
        const BankAnswer q = b.quote(QStringLiteral("14"), QStringLiteral("27"), QStringLiteral("100"));
        ASSERT_FALSE(q.isError());
        EXPECT_EQ(q.value(QStringLiteral("RATIO")), FixedAmount::fromUnits(usdJpy[1].toLongLong()).toFixed(4));
    }
    // Fifteen fetches must give more than two distinct bids.
    EXPECT_GT(seen.size(), 2) << "the prices move";

    // The control path's rate moves feed and deal rate alike.
    ASSERT_TRUE(control("rate?base=14&quote=27&bid=150.0000&ask=150.6000").contains("\"ok\":true"));
    ASSERT_TRUE(control("walk?step=0").contains("\"ok\":true"));
    EXPECT_EQ(record(text(kBank110, "arg=jhData"), QStringLiteral("1427")).mid(1, 2),
              (QStringList{"1500000", "1506000"}));
    EXPECT_EQ(b.quote(QStringLiteral("14"), QStringLiteral("27"), QStringLiteral("100")).value(QStringLiteral("RATIO")),
              QStringLiteral("150.0000"));
}

TEST_F(QuoteServerTest, TheWalkIsSeededAndStaysNearItsAnchor)
{
    // Each call builds its own bench and router, so the walks share no state with each other or
    // with the fixture. Only the first record's bid (the 1427 bid) is collected from each of the
    // 300 fetches.
    auto walk = [](quint32 seed) {
        BankBench bench(scenarioWithPound());
        Router router;
        bench.bank.registerRoutes(router);
        HttpRequestView w;
        w.path = QStringLiteral("/__sandbox/walk");
        w.rawQuery = "seed=" + QByteArray::number(seed) + "&step=1";
        router.dispatch(w);
        QStringList bids;
        HttpRequestView feed;
        feed.path = kBank110;
        feed.rawQuery = "arg=jhData";
        for (int i = 0; i < 300; ++i)
            bids << GbkText::decode(router.dispatch(feed).body).section(QLatin1Char(','), 1, 1);
        return bids;
    };
    // The same seed must repeat the sequence exactly, and another seed must change it.
    const QStringList a = walk(11), again = walk(11), other = walk(12);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, other);
    // 30 steps of 74 ten-thousandths at most around 149.50.
    for (const QString &bid : a)
        EXPECT_LE(std::abs(bid.toLongLong() - 1495000), 30 * 74) << bid.toStdString();
}

TEST_F(QuoteServerTest, ChartBarsForEveryPeriod)
{
    // The bench's clock stands at 2024-03-15 10:00:00.
    const struct {
        const char *word;
        int bars;
        // A nonzero value also selects the "yyyy-MM-dd HH:mm" timestamp format below.
        int minutes;    // between two bars; 0: days or months
        const char *newest;
    } cases[] = {
        {"day", 60, 0, "2024-03-15"},       {"month", 24, 0, "2024-03-01"},
        {"5minute", 100, 5, "2024-03-15 10:00"}, {"15minute", 100, 15, "2024-03-15 10:00"},
        {"30minute", 100, 30, "2024-03-15 10:00"}, {"60minute", 100, 60, "2024-03-15 10:00"},
    };
    // The chart host is the branch number with "chart" appended. A bar path is host + period word
    // + pair + ".txt", for example …/waihui/5minute1427.txt.
    const QString host = QStringLiteral("/quote/420000000chart/waihui/");
    for (const auto &c : cases) {
        const QString path = host + QLatin1String(c.word) + QStringLiteral("1427.txt");
        const QString feed = text(path);
        // Fetching twice must return identical bars.
        EXPECT_EQ(feed, text(path)) << c.word << ": the same bars every time";
        const QStringList bars = records(feed);
        ASSERT_EQ(bars.size(), c.bars) << c.word;
        // The newest bar comes first, so the loop below runs from the last record back to the
        // first, walking from oldest to newest.
        EXPECT_EQ(bars.first().section(QLatin1Char(','), 0, 0), QLatin1String(c.newest)) << c.word;
        int sameDay = 0;
        QDateTime previous;
        double olderClose = 0;
        for (int i = bars.size() - 1; i >= 0; --i) {
            const QStringList f = bars[i].split(QLatin1Char(','));
            // The five fields are time, high, low, open and close.
            ASSERT_EQ(f.size(), 5) << c.word;
            const QDateTime when = QDateTime::fromString(f[0], c.minutes ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                         : QStringLiteral("yyyy-MM-dd"));
            ASSERT_TRUE(when.isValid()) << c.word << " " << f[0].toStdString();
            const double high = f[1].toDouble(), low = f[2].toDouble(), open = f[3].toDouble(), close = f[4].toDouble();
            EXPECT_GE(high, std::max(open, close)) << c.word;
            EXPECT_LE(low, std::min(open, close)) << c.word;
            // Every close must stay within 1.5 of 149.8.
            EXPECT_NEAR(close, 149.8, 1.5) << c.word;
            if (previous.isValid()) {
                EXPECT_DOUBLE_EQ(open, olderClose) << c.word << ": each bar opens at the close before it";
                // Equal neighbouring times are counted rather than compared. The check after the
                // loop allows exactly one such pair in the day feed and none in the others.
                if (when == previous)
                    ++sameDay;
                else if (c.minutes)
                    EXPECT_EQ(previous.secsTo(when), 60 * c.minutes) << c.word;
                else
                    EXPECT_GT(when, previous) << c.word;
            }
            previous = when;
            olderClose = close;
        }
        EXPECT_EQ(sameDay, QLatin1String(c.word) == QLatin1String("day") ? 1 : 0) << c.word;
    }
    // The reversed pair code gives the same bars.
    EXPECT_EQ(text(host + QStringLiteral("day2714.txt")), text(host + QStringLiteral("day1427.txt")));
    // A pair with no quotes is answered with 200 and an empty body, not with 404.
    const HttpReply unquoted = get(host + QStringLiteral("day1499.txt"));
    EXPECT_EQ(unquoted.status, 200);
    EXPECT_TRUE(unquoted.body.isEmpty());
    // A period word not in the table is answered with 404.
    EXPECT_EQ(get(host + QStringLiteral("weekly1427.txt")).status, 404);
}

TEST_F(QuoteServerTest, FaultsSpoilOnlyTheirFeed)
{
    // The clean body is taken before any fault is set, so every case is compared against the same
    // text.
    const QByteArray clean = get(kBank110, "arg=jhData").body;
    const struct {
        const char *kind;
        std::function<bool(const HttpReply &)> spoiled;
    } cases[] = {
        {"empty", [](const HttpReply &r) { return r.status == 200 && r.body.isEmpty(); }},
        {"html", [](const HttpReply &r) { return r.status == 200 && r.contentType.contains("html") && r.body.startsWith("<html"); }},
        {"truncated", [&](const HttpReply &r) { return r.body == clean && r.truncateAt == clean.size() / 2; }},
        {"delay", [](const HttpReply &r) { return r.delayMs == 250 && !r.body.isEmpty(); }},
        {"drop", [](const HttpReply &r) { return r.dropConnection; }},
        {"status", [&](const HttpReply &r) { return r.status == 503 && r.body == clean; }},
    };
    // The log size is read before the loop to locate the first spoiled fetch afterwards.
    const qsizetype logBefore = b.bank.withState([](BankState &s) { return s.log.entries().size(); });
    for (const auto &c : cases) {
        // With count=2, the next two fetches of this feed are spoiled and the third is clean.
        ASSERT_TRUE(control("feedfault?branch=110000000&feed=bank&delay_ms=250&count=2&kind=" + QByteArray(c.kind))
                        .contains("\"ok\":true"));
        // Other feeds of the branch and the same feed of another branch are fine.
        EXPECT_EQ(get(kBank110, "arg=shihuaData").status, 200) << c.kind;
        // Branch 220000000 serves the same text as the clean 110000000 feed, so equality shows
        // that the fault did not spread to it.
        EXPECT_EQ(get(QStringLiteral("/quote/220000000/servlet/get"), "arg=jhData").body, clean) << c.kind;
        EXPECT_TRUE(c.spoiled(get(kBank110, "arg=jhData"))) << c.kind;
        EXPECT_TRUE(c.spoiled(get(kBank110, "arg=jhData"))) << c.kind << ": twice";
        const HttpReply after = get(kBank110, "arg=jhData");
        EXPECT_EQ(after.body, clean) << c.kind << ": then clean again";
        // A clean reply sets no drop, no delay and a negative truncation point.
        EXPECT_FALSE(after.dropConnection || after.delayMs || after.truncateAt >= 0) << c.kind;
    }
    // The test expects the third entry after logBefore to be the first spoiled fetch of the first
    // case, "empty". Adding or reordering requests in the loop shifts this index.
    const QString outcome = b.bank.withState([&](BankState &s) { return s.log.entries().at(logBefore + 2).outcome; });
    EXPECT_EQ(outcome, QStringLiteral("fault:empty"));

    // Count 0 lasts until the feed's faults are cleared.
    ASSERT_TRUE(control("feedfault?branch=420000000&feed=chart&kind=drop&count=0").contains("\"ok\":true"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(get(QStringLiteral("/quote/420000000chart/waihui/day1427.txt")).dropConnection);
    ASSERT_TRUE(control("feedfault?branch=420000000&feed=chart&kind=none").contains("\"ok\":true"));
    EXPECT_FALSE(get(QStringLiteral("/quote/420000000chart/waihui/day1427.txt")).dropConnection);

    // R00001 is the bank feed of 310000000, and needs no session.
    ASSERT_TRUE(control("feedfault?branch=310000000&feed=bank&kind=empty").contains("\"ok\":true"));
    // With no count given, only one fetch is spoiled: the first is empty and the next is not.
    EXPECT_TRUE(get(QStringLiteral("/app/vodMain"), "PT_STYLE=9&TXCODE=R00001").body.isEmpty());
    EXPECT_FALSE(get(QStringLiteral("/app/vodMain"), "PT_STYLE=9&TXCODE=R00001").body.isEmpty());

    // An unknown feed name and an unknown fault kind are both rejected.
    EXPECT_FALSE(control("feedfault?branch=110000000&feed=weather&kind=empty").contains("\"ok\":true"));
    EXPECT_FALSE(control("feedfault?branch=110000000&feed=bank&kind=slow").contains("\"ok\":true"));
}
