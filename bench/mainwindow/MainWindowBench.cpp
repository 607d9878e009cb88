// Refreshing the account page with 200 sub-accounts and filling the
// statement grid with 5,000 lines, on the GUI thread, offscreen: each should
// take well under 100 ms. Prints the times and the longest single stretch
// the event loop was blocked.

#include "shell/core/AccountTotals.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/SessionBank.h"
#include "model/SharedInstances.h"
#include "shell/core/StatementModel.h"
#include "shell/core/SubAccountModel.h"
#include "model/TAccount.h"
#include "shell/windows/TAccountFm.h"
#include "shell/windows/TAcctDetailfm.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "shell/windows/TFrameAcct.h"
#include "model/TInCom.h"
#include "shell/windows/TMainfm.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/ProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char *kCodes[] = {"01", "12", "13", "14", "27", "38"};

// Serves the session's bank calls from memory: 200 sub-accounts for a card and 5,000 statement
// lines per query, with no network.
class BenchBank : public SessionBank
{
public:
    void LoadSubAccounts(TAccount &card) override
    {
        // Sub-account i takes code kCodes[i % 6], has ChaoHui "1" when odd and "0" when even, and
        // holds 1000 + i usable of 2000 + i. Sub-account 7 is therefore code 12 with 1007 of 2007.
        for (int i = 0; i < 200; ++i) {
            auto *s = card.SubAccounts.Emplace(card.Settings, card.User);
            s->Currency = CurrencyList->FindByCode(QLatin1String(kCodes[i % 6]));
            s->ChaoHui = i % 2 ? QStringLiteral("1") : QStringLiteral("0");
            s->UseBalance = 1000 + i;
            s->Balance = 2000 + i;
            s->SaveType = DemandSaveType();
            s->AccSign = QString::number(i);
        }
    }
    void LoadStatement(TInCom &q) override
    {
        for (int i = 0; i < 5000; ++i) {
            auto *l = q.Details.Emplace();
            l->CurrencyCode = QStringLiteral("14");
            l->ChangeDate = q.BeginDate + i % 30;
            l->ChangeAmount = Fixed4::fromInt(i % 2 ? -i : i);
            l->Balance = Fixed4::fromInt(100000 + i);
            l->Memo = QStringLiteral("外汇买卖");
        }
    }
};

// Member order matters: the temporary directory and shared instances are built before the bank and
// window, and destroyed after them.
struct World {
    QTemporaryDir dir;
    SharedInstances::Scope shared;
    BenchBank bank;
    TMainfm *window = nullptr;
    TAccountFm *page = nullptr;
    World()
    {
        // The program directory points at the temporary directory before anything else is set up.
        setProgramDir(dir.path());
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND||1"),
                             QStringLiteral("13=港币|HKD|HKD||1"), QStringLiteral("14=美元|USD|USD||1"),
                             QStringLiteral("27=日元|JPY|YEN||1"), QStringLiteral("38=欧元|EUR|EURO||1")});
        CurrentUser = std::make_unique<TUser>(Settings);
        CurrentAccount = CurrentUser->Accounts.Emplace(Settings, CurrentUser.get());
        CurrentAccount->AccountNo = QStringLiteral("6222020200012345678");
        // Installed before the window is built, so every bank call it makes reaches BenchBank.
        SessionBank::Install(&bank);
        // The exit confirmation always answers yes, so closing the window never waits on a dialog.
        TMainfm::Ext().confirmExit = [](QWidget *) { return true; };
        window = new TMainfm;
        page = new TAccountFm(window);
        window->AttachAccountPage(page);
        window->resize(1280, 900);
        window->show();
        // Lets the shown window handle its pending events before the market list is filled.
        QCoreApplication::processEvents();
        for (int i = 0; i < 6; ++i) {
            auto *m = BankMarketList->Emplace();
            m->Currency1 = CurrencyList->FindByCode(QLatin1String(kCodes[i]));
            m->Currency2 = CurrencyList->FindByCode(QStringLiteral("01"));
            // Pair i quotes kCodes[i] against 01 at 1 + i to buy and 1.1 + i to sell, so pair 3
            // (code 14) is 4 and 4.1.
            m->BuyPrice0 = 1 + i;
            m->SellPrice0 = 1.1 + i;
        }
        page->Frame->SetTarget(QStringLiteral("01"));
    }
    ~World()
    {
        // The window goes first, then the bank is uninstalled before the bank member itself is
        // destroyed. The exit hook and the current account are reset so no global keeps pointing
        // at freed objects.
        delete window;
        SessionBank::Install(nullptr);
        TMainfm::Ext() = {};
        CurrentAccount = nullptr;
    }
};

// Created in main after QApplication and deleted after the benchmarks have run; every benchmark
// dereferences it.
World *g_world = nullptr;

// One account refresh as the "查询" button starts it: fetch, swap, the
// posted notice, the frame's totals and grid, painted.
void BM_AccountPageRefresh(benchmark::State &state)
{
    World &w = *g_world;
    for (auto _ : state) {
        // processEvents delivers the posted notice within the timed round, so the page's refresh
        // is counted.
        w.window->Router->SendToMain(MsgAccountChanged, 0);
        QCoreApplication::processEvents();
        // repaint() paints at once rather than scheduling a paint, so drawing the grid counts in
        // the round.
        w.page->Frame->tlAcct->viewport()->repaint();
        benchmark::DoNotOptimize(w.page->Frame->Model->rowCount());
    }
    state.counters["rows"] = w.page->Frame->Model->rowCount();
}
BENCHMARK(BM_AccountPageRefresh)->Unit(benchmark::kMillisecond);

void BM_StatementFill(benchmark::State &state)
{
    World &w = *g_world;
    TAcctDetailfm dlg(*CurrentAccount->SubAccounts.Item(0), w.window);
    dlg.resize(900, 600);
    dlg.show();
    for (auto _ : state) {
        // Each round reruns the query and repaints the grid at once; the rows counter reports the
        // model after the last round.
        dlg.Query();
        dlg.Grid->viewport()->repaint();
        benchmark::DoNotOptimize(dlg.Model->rowCount());
    }
    state.counters["rows"] = dlg.Model->rowCount();
}
BENCHMARK(BM_StatementFill)->Unit(benchmark::kMillisecond);

// The longest stretch the event loop is blocked while the window runs its
// timers (clock, strip, keep-alive check) for a second.
void BM_LongestEventLoopBlock(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer total, gap;
        total.start();
        gap.start();
        qint64 longest = 0;
        // processEvents spends up to about 5 ms per call, so gaps near 5 ms are the call's own
        // bound. Longer gaps come from a single event that ran long.
        while (total.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, gap.restart());
        }
        state.counters["longest_block_ms"] = double(longest);
    }
}
BENCHMARK(BM_LongestEventLoopBlock)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before QApplication and the window are built.
    qputenv("OSTREL_UNATTENDED", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built after benchmark::Initialize has taken its arguments and before any benchmark runs.
    g_world = new World;
    benchmark::RunSpecifiedBenchmarks();
    delete g_world;
    benchmark::Shutdown();
    return 0;
}
