// Drawing times of the market window: a 100-bar chart page, a crosshair
// move, and one hand-over into the three quote tables (50 pairs, 23
// indices). Prints its figures; run offscreen.

#include "market/windows/KLineChart.h"
#include "market/windows/Tmarketfm.h"
#include "model/SharedInstances.h"
#include "model/TCurrency.h"
#include "model/TIndexInfo.h"
#include "model/TKLineData.h"
#include "model/TMarket.h"
#include "model/TMarketList.h"
#include "platform/core/Formats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>

namespace {

// Runs f once per round with the round index, and returns the mean milliseconds per round from one
// timer around the whole loop. For example, 20 rounds taking 300,000,000 ns in all give 15 ms.
double timeMs(int rounds, const std::function<void(int)> &f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return double(t.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set only when the caller has not chosen one, so the bench also
    // runs on a display. It must come before QApplication is constructed, because Qt picks the
    // platform then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SharedInstances::Scope shared;

    // Chart: 5,000 minute bars, newest first.
    TKLineList bars;
    const double start = Formats::toDays(QDateTime(QDate(2024, 3, 15), QTime(16, 0)));
    for (int i = 0; i < 5000; ++i) {
        auto b = std::make_unique<TKLineData>();
        // KTime is in days, and 5.0 / 1440 days is five minutes. Bar 0 sits at the start time and
        // each later index lies further back.
        b->KTime = start - i * 5.0 / 1440;
        b->Price3 = 7.2 + 0.01 * std::sin(i / 7.0);
        b->Price4 = b->Price3 + 0.003 * std::cos(i / 3.0);
        // Price1 is set above both Price3 and Price4, and Price2 below both, so each bar's outer
        // values enclose the two inner ones.
        b->Price1 = std::max(b->Price3, b->Price4) + 0.002;
        b->Price2 = std::min(b->Price3, b->Price4) - 0.002;
        bars.Add(std::move(b));
    }
    KLineChart chart;
    chart.resize(900, 500);
    chart.show();
    chart.SetBars(bars, 2, QStringLiteral("美元/人民币"));
    QPixmap target(chart.size());
    const double page = timeMs(20, [&](int i) {
        // The page alternates between the last and the one before it (i = 0 shows Pages() - 1, i =
        // 1 shows Pages() - 2), so each round draws a page change rather than the same page again.
        chart.ShowPage(chart.Pages() - 1 - (i % 2));
        // render paints into the pixmap synchronously, so the measured time includes the painting.
        static_cast<QWidget &>(chart).render(&target);
    });
    const double cross = timeMs(100, [&](int i) {
        // x runs 100 + (i * 7) % 700, staying within 100..799 of the 900-pixel width. For example,
        // i = 101 gives 707 % 700 = 7, so x = 107.
        chart.MoveCrosshair(QPoint(100 + (i * 7) % 700, 250));
        static_cast<QWidget &>(chart).render(&target);
    });

    // Tables: 50 pairs in both lists, 23 indices.
    std::deque<TCurrency> currencies;
    // There are 51 currencies because pair i uses entries i and i + 1, and i reaches 49. A deque
    // keeps the addresses of earlier elements valid across push_back, so the pointers taken below
    // stay good.
    for (int i = 0; i < 51; ++i)
        currencies.push_back(TCurrency{QString::number(10 + i), QStringLiteral("币%1").arg(i)});
    std::deque<TIndexInfo> indices;
    for (int i = 0; i < 23; ++i) {
        TIndexInfo info;
        info.Code = QStringLiteral("I%1").arg(i);
        info.Name = QStringLiteral("指数%1").arg(i);
        info.Decimals = 2;
        indices.push_back(info);
    }
    for (int i = 0; i < 50; ++i) {
        // Each pair gets its own TMarket in both lists, so the bank and international tables hold
        // 50 rows each.
        for (TMarketList *list : {BankMarketList, IntlMarketList}) {
            auto m = std::make_unique<TMarket>();
            m->Currency1 = &currencies[size_t(i)];
            m->Currency2 = &currencies[size_t(i + 1)];
            m->SellPrice0 = 1 + i * 0.1;
            // UpValue cycles through -1, 0 and 1 (i = 0, 1, 2).
            m->UpValue = (i % 3) - 1;
            list->Add(std::move(m));
        }
    }
    for (int i = 0; i < 23; ++i) {
        auto m = std::make_unique<TMarket>();
        m->IndexInfo = &indices[size_t(i)];
        m->SellPrice0 = 1000 + i;
        IndexMarketList->Add(std::move(m));
    }
    Tmarketfm window;
    window.resize(1000, 700);
    window.show();
    // Each hand-over is drawn on the tab it fills (bank, international,
    // indices in turn).
    QPixmap windowTarget(window.size());
    const double tables = timeMs(60, [&](int i) {
        // The page cycles through 1, 2, 3 and back.
        window.ActivatePage(1 + i % 3);
        // One price changes each round, so every refresh carries a changed value. i % 50 stays
        // within the 50 bank entries.
        BankMarketList->Item(i % 50)->SellPrice0 += 0.0001;
        window.RefreshBankTable();
        window.RefreshInterTables();
        static_cast<QWidget &>(window).render(&windowTarget);
    });

    std::printf("chart page of 100 bars drawn:      %8.2f ms (budget 50)\n", page);
    std::printf("crosshair move redrawn:            %8.2f ms (budget 16)\n", cross);
    std::printf("hand-over into the three tables:   %8.2f ms (budget 10; 50 pairs, 23 indices, drawn)\n", tables);
    return 0;
}
