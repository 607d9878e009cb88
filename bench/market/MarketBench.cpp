// Figures of the quote feeds:
//  - parsing and merging a 50-record bank feed into a list that holds the 50
//    pairs (the steady state of every poll), as a quote thread does it: to
//    stay under 50 µs;
//  - the same for an international feed of 50 pairs and 24 indices;
//  - the snapshot of the three lists a hand-over redraws from (part of the
//    GUI thread's work per hand-over, whose whole budget is 2 ms);
//  - the client's CPU use while both feeds poll the sandbox's quote servers
//    at their real intervals, to stay under 2 % of one core.
// Run: build/bin/market_bench [--feed-seconds N] [benchmark options]

#include "SandboxProcess.h"
#include "bank/branches/TBeiJingBranchController.h"
#include "market/core/MarketFeedHub.h"
#include "market/core/QuoteSnapshot.h"
#include "model/QuoteContext.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "model/TIndexInfoList.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

// 51 currencies 10..60; the feed quotes 14 against each other one.
void buildCurrencies()
{
    // One line per code from 10 to 60, such as "10=货币10|C10|CURRENCY 10||1".
    QStringList lines;
    for (int code = 10; code <= 60; ++code)
        lines << QStringLiteral("%1=货币%1|C%1|CURRENCY %1||1").arg(code);
    CurrencyList->Build(lines);
}

// Because 14 is skipped, 50 records use codes 10 to 13 and 15 to 60: exactly the 50 other
// currencies.
QString bankFeed(int records)
{
    QString text;
    int n = 0;
    for (int code = 10; n < records; ++code) {
        if (code == 14)
            continue;
        // bid is 10000 + code * 137 + n, and the ten prices are bid, +60, +5, +55, +10, +50, +15,
        // +45, +20 and +40. For code 10 and n 0 the record is
        // "1410,11370,11430,11375,11425,11380,11420,11385,11415,11390,11410$".
        const int bid = 10000 + code * 137 + n;
        text += QStringLiteral("14%1,%2,%3,%4,%5,%6,%7,%8,%9,")
                    .arg(code)
                    .arg(bid)
                    .arg(bid + 60)
                    .arg(bid + 5)
                    .arg(bid + 55)
                    .arg(bid + 10)
                    .arg(bid + 50)
                    .arg(bid + 15)
                    .arg(bid + 45)
                + QStringLiteral("%1,%2$").arg(bid + 20).arg(bid + 40);
        ++n;
    }
    return text;
}

QString interFeed(int pairs)
{
    QString text;
    int n = 0;
    for (int code = 10; n < pairs; ++code) {
        if (code == 14)
            continue;
        // Pair records read "14/<code>" followed by v, v + 90, v - 90, v - 12 and v - 3; for code
        // 10, v is 11370.
        const int v = 10000 + code * 137;
        text += QStringLiteral("14/%1,%2,%3,%4,%5,%6$").arg(code).arg(v).arg(v + 90).arg(v - 90).arg(v - 12).arg(v - 3);
        ++n;
    }
    // One index record per fixed-table entry, named by the entry's first comma field and all with
    // the same values, followed by a KSPI record.
    for (const QString &entry : TIndexInfoList::FixedTable())
        text += entry.section(QLatin1Char(','), 0, 0) + QStringLiteral(",1234567,1240000,1230000,1233000,1233500$");
    text += QStringLiteral("KSPI,265040,267690,262390,0,265040$");
    return text;
}

const TBeiJingBranchController &branch()
{
    // Built once; the .invalid domain is reserved and never resolves, and the benchmarks here call
    // only its merge methods.
    static TBeiJingBranchController c(QStringLiteral("http://quotes.invalid"));
    return c;
}

void BM_ParseAndMergeBankFeed50(benchmark::State &state)
{
    const QString feed = bankFeed(50);
    // The first merge fills the cleared list with the 50 pairs, so the timed rounds measure the
    // steady state of a poll, where each record updates an existing pair.
    QuoteContext first = QuoteContext::ForQuoteThread();
    {
        QMutexLocker l(BankFeedLock);
        BankMarketList->Clear();
        branch().MergeBankQuotes(*BankMarketList, feed, first);
    }
    if (BankMarketList->Count() != 50 || first.ParsedRecords() != 50)
        state.SkipWithError("the feed did not give 50 quotes");
    for (auto _ : state) {
        // A fresh context each round makes ParsedRecords count one merge only.
        QuoteContext context = QuoteContext::ForQuoteThread();
        // The lock is held as a quote thread holds it, so locking is part of the figure.
        QMutexLocker l(BankFeedLock);
        branch().MergeBankQuotes(*BankMarketList, feed, context);
        benchmark::DoNotOptimize(context.ParsedRecords());
    }
}
BENCHMARK(BM_ParseAndMergeBankFeed50)->Unit(benchmark::kMicrosecond);

void BM_ParseAndMergeInterFeed50And24(benchmark::State &state)
{
    const QString feed = interFeed(50);
    const TSettings &settings = *Settings;
    for (auto _ : state) {
        QuoteContext context = QuoteContext::ForQuoteThread();
        QMutexLocker l(IntlFeedLock);
        branch().MergeInterQuotes(*IntlMarketList, feed, *IndexMarketList, settings, context);
        benchmark::DoNotOptimize(context.ParsedRecords());
    }
    // Checked after the loop, against what the lists hold once all rounds have merged.
    if (IntlMarketList->Count() != 50 || IndexMarketList->Count() != 24)
        state.SkipWithError("the feed did not give 50 pairs and 24 indices");
}
BENCHMARK(BM_ParseAndMergeInterFeed50And24)->Unit(benchmark::kMicrosecond);

void BM_SnapshotForAHandOver(benchmark::State &state)
{
    for (auto _ : state) {
        // Copies whatever the three lists hold at the time; in registration order, that is what
        // the two merge benchmarks left.
        MarketSnapshot s = TakeMarketSnapshot();
        benchmark::DoNotOptimize(s.Bank.data());
    }
}
BENCHMARK(BM_SnapshotForAHandOver)->Unit(benchmark::kMicrosecond);

double cpuSeconds()
{
    // User plus system CPU time of the whole process; 1 s 200000 µs of user time and 0 s 300000 µs
    // of system time give 1.5.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Both feeds poll the sandbox at their real intervals; every hand-over takes
// a snapshot, as a window redrawing from it would.
void measureFeedCpu(int seconds)
{
    SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::printf("feed CPU use: the sandbox did not start (%s)\n", qPrintable(sandbox.errorString()));
        return;
    }
    // Currencies are rebuilt and all three lists cleared, so polling starts from empty lists.
    buildCurrencies();
    BankMarketList->Clear();
    IntlMarketList->Clear();
    IndexMarketList->Clear();
    // The sandbox's quote server for "110000000" becomes the global branch controller the hub
    // polls through; it is reset to null at the end.
    SetBranchController(std::make_shared<TBeiJingBranchController>(sandbox.quoteServer(QStringLiteral("110000000"))));
    MarketFeedHub hub;
    int bank = 0, intl = 0;
    qint64 handOverNs = 0, worstNs = 0;
    // Each hand-over is timed and counted per feed, and the total and the worst time are kept for
    // the summary line.
    auto redraw = [&](int &count) {
        QElapsedTimer t;
        t.start();
        MarketSnapshot s = TakeMarketSnapshot();
        benchmark::DoNotOptimize(s.Bank.data());
        const qint64 ns = t.nsecsElapsed();
        handOverNs += ns;
        worstNs = std::max(worstNs, ns);
        ++count;
    };
    QObject::connect(&hub, &MarketFeedHub::bankQuotesHandedOver, [&](bool) { redraw(bank); });
    QObject::connect(&hub, &MarketFeedHub::intlQuotesHandedOver, [&](bool) { redraw(intl); });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    hub.Start();
    // The run ends when the single shot quits the event loop after `seconds`; CPU and wall time
    // are taken around that loop.
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    hub.Stop();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    // The CPU share is 100 * cpu / elapsed, so 0.2 s over 20 s is 1.00 %. The average is guarded
    // against a run with no hand-overs.
    std::printf("feeds polling for %.1f s: client CPU %.3f s = %.2f %% of one core (budget 2 %%); "
                "%d bank and %d international hand-overs; snapshot per hand-over %.1f µs on average, %.1f µs at most\n",
                elapsed, cpu, 100.0 * cpu / elapsed, bank, intl,
                bank + intl ? handOverNs / 1000.0 / (bank + intl) : 0.0, worstNs / 1000.0);
    SetBranchController(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // --feed-seconds and its value are taken out of the arguments before Qt and the benchmark
    // library see them, and everything else passes through. A value of 0, or one atoi cannot read,
    // skips the feed measurement.
    int feedSeconds = 20;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--feed-seconds") == 0 && i + 1 < argc)
            feedSeconds = std::atoi(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    // QCoreApplication keeps n and the args vector by reference; both live until main returns.
    QCoreApplication app(n, args.data());
    SharedInstances::Scope shared;
    buildCurrencies();
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The plain figure: best of five runs of 2000 polls' worth of merges.
    const QString feed = bankFeed(50);
    // The per-merge time is the run's nanoseconds / 1000 / 2000, so 40,000,000 ns gives 20 µs; the
    // fastest of the five runs is kept.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 2000; ++i) {
            QuoteContext context = QuoteContext::ForQuoteThread();
            QMutexLocker l(BankFeedLock);
            branch().MergeBankQuotes(*BankMarketList, feed, context);
        }
        best = std::min(best, t.nsecsElapsed() / 1000.0 / 2000);
    }
    std::printf("parse and merge of a 50-record bank feed: %.1f µs (budget 50 µs)\n", best);
    if (feedSeconds > 0)
        measureFeedCpu(feedSeconds);
    return 0;
}
