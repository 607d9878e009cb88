// The statement report of 10,000 lines: reading the grid, laying the report
// out (goal: under 2 s together), writing it as a PDF file, and the print
// window from its creation until the preview's first page is painted (goal:
// under 300 ms). Offscreen, on the GUI thread.

#include "controls/core/GridRoles.h"
#include "controls/core/ReportDocument.h"
#include "controls/windows/GridReport.h"
#include "controls/windows/TPrintFm.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "platform/core/Formats.h"
#include "shell/core/StatementModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

struct World {
    SharedInstances::Scope shared;
    StatementModel model;
    QTableView grid;
    World()
    {
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("14=美元|USD|USD||1")});
        TIncomList lines;
        const double first = Formats::toDays(QDate(2024, 1, 1));
        for (int i = 0; i < kLines; ++i) {
            auto *l = lines.Emplace();
            l->CurrencyCode = QStringLiteral("14");
            l->ChangeDate = first + i / 30;
            l->ChangeAmount = Fixed4::fromInt(i % 2 ? -(i + 1) : i + 1);
            l->Balance = Fixed4::fromInt(100000 + i);
            // Now and then a remark that wraps.
            l->Memo = i % 50 ? QStringLiteral("外汇买卖") : QStringLiteral("结息 利息税代扣 第%1期 网上银行外汇买卖账户季度结息").arg(i);
            l->SaveType = QStringLiteral("活期");
        }
        model.takeLines(lines);
        grid.setModel(&model);
    }
};

World *g_world = nullptr;

// Reading the grid and laying the report out on A4.
void BM_StatementReportLayout(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        auto doc = Report::BuildReport(&g_world->grid, 4, {});
        const QRectF area = doc->pageLayout().paintRect(QPageLayout::Inch);
        doc->layout(area.size() * Report::ReportDocument::kUnitsPerInch);
        pages = doc->pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StatementReportLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading, laying out and painting every page into a PDF file.
void BM_StatementReportPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        auto doc = Report::BuildReport(&g_world->grid, 4, {});
        benchmark::DoNotOptimize(doc->writePdf(dir.filePath(QStringLiteral("report.pdf"))));
    }
}
BENCHMARK(BM_StatementReportPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

// From the print button (reading the grid) until the preview has painted
// its first page.
void BM_PreviewFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TPrintFm window(Report::BuildReport(&g_world->grid, 4, {}));
        window.resize(1280, 900);
        window.show();
        QCoreApplication::processEvents();
        window.Preview->grab();
        state.counters["first_page_ms"] = double(t.elapsed());
        state.counters["pages"] = window.PageCount();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("OSTREL_UNATTENDED", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_world = new World;
    benchmark::RunSpecifiedBenchmarks();
    delete g_world;
    benchmark::Shutdown();
    return 0;
}
