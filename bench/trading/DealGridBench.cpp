// The deal grid on the GUI thread, offscreen: filling it with 2,000 rows
// (rows built, sorted by date, the visible part painted) and re-sorting it
// on the contract number and on the status, each to stay under 50 ms.
// Prints the median of several runs.

#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TSettings.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrencyList.h"
#include "platform/core/Formats.h"
#include "trading/windows/TFrmTransDetail.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// This row count is the load that the 50 ms limits apply to.
constexpr int kRows = 2000;
constexpr int kRuns = 7;

// The list is cleared first, so each run's list holds exactly kRows rows.
void fill(TBargainDetailList &list)
{
    const char *codes[] = {"14", "27", "38", "12", "13"};
    list.Clear();
    for (int i = 0; i < kRows; ++i) {
        auto *r = list.Emplace();
        // Contract numbers are (i × 7919) % 100000, padded to six digits. i = 1 gives C007919 and
        // i = 13 gives C002947, so contract order differs from row order and the re-sort has work
        // to do.
        r->ContractNo = QStringLiteral("C%1").arg((i * 7919) % 100000, 6, 10, QLatin1Char('0'));
        // Status codes run from 1 to 6.
        r->StatusCode = QString::number(1 + i % 6);
        r->SellCurrency = CurrencyList->FindByCode(QLatin1String(codes[i % 5]));
        // The buy currency uses the next code in the five-entry ring, so it always differs from
        // the sell currency.
        r->BuyCurrency = CurrencyList->FindByCode(QLatin1String(codes[(i + 1) % 5]));
        r->SaleAmount = 100 + i;
        r->BuyAmount = 1000.5 + i;
        r->ProfitRatio = 7.1 + i * 0.0001;
        // Deal times are spread over the last 300 days, a quarter of a day past midnight.
        r->DealTime = Formats::today() - (i % 300) + 0.25;
    }
}

// v is taken by value, so sorting leaves the caller's samples alone. The upper middle is used, so
// 7 runs give index 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(TFrmTransDetail &grid, const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    // repaint paints synchronously, so the painting of the visible rows falls inside the measured
    // time.
    grid.viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SharedInstances::Scope shared;
    TAccount card(Settings, nullptr); // makes today's list
    TFrmTransDetail grid(1);
    grid.resize(1000, 600);
    grid.show();
    QApplication::processEvents();

    std::vector<double> fillMs, sortNoMs, sortStatMs;
    for (int run = 0; run < kRuns; ++run) {
        // The list is rebuilt outside the timed part in every run, and only the hand-over into the
        // grid is timed.
        TBargainDetailList fresh;
        fill(fresh);
        fillMs.push_back(timed(grid, [&] { grid.ReplaceDetails(fresh); }));
        sortNoMs.push_back(timed(grid, [&] { grid.Model->sort(ColDeleNo, Qt::DescendingOrder); }));
        sortStatMs.push_back(timed(grid, [&] { grid.Model->sort(ColStat, Qt::AscendingOrder); }));
    }
    std::printf("deal grid, %d rows, median of %d runs (limit 50 ms each):\n", kRows, kRuns);
    std::printf("  fill (swap in, sort by date, paint)   %7.2f ms\n", median(fillMs));
    std::printf("  re-sort on the contract number        %7.2f ms\n", median(sortNoMs));
    std::printf("  re-sort on the status                 %7.2f ms\n", median(sortStatMs));
    std::printf("  rows shown                            %d\n", grid.Model->rowCount());
    return 0;
}
