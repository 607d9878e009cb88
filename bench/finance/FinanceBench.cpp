// The finance tools' costs on the GUI thread: storing a downloaded
// statement of 5,000 lines (one transaction; target under 1 s of client
// work), the profit refresh over 50,000 stored movements (summary query and
// table; target under 100 ms), and drawing a month of the calendar (target
// under 16 ms). Prints the times; not a pass/fail test.

#include "finance/core/ProfitAnalysis.h"
#include "finance/core/ProfitModels.h"
#include "finance/core/StatementStore.h"
#include "finance/core/TMyDB.h"
#include "finance/windows/TkvCalendar.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Five currency codes; the profit benchmark gives each of them two sub-accounts by taking s % 5.
const char *kCodes[] = {"14", "27", "38", "12", "13"};

// A statement of `lines` lines over a year for one sub-account.
std::unique_ptr<TInCom> statement(TAccount &sub, int lines)
{
    auto q = std::make_unique<TInCom>(sub.Settings);
    q->Account = &sub;
    for (int i = 0; i < lines; ++i) {
        auto *l = q->Details.Emplace();
        l->CurrencyCode = sub.Currency->Code;
        l->ChangeDate = Formats::toDays(QDate(2023, 1, 1).addDays(i % 365));
        l->ChangeAmount = Fixed4::fromInt(i % 2 ? -(i % 97) : i % 89);
        l->Balance = Fixed4::fromInt(100000 + i);
        l->Memo = QStringLiteral("外汇买卖 第%1笔").arg(i);
    }
    return q;
}

struct World {
    World()
    {
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RMB||0"), QStringLiteral("12=英镑|GBP|GBP||1"),
                             QStringLiteral("13=港币|HKD|HKD||1"), QStringLiteral("14=美元|USD|USD||1"),
                             QStringLiteral("27=日元|JPY|JPY||1"), QStringLiteral("38=欧元|EUR|EUR||1")});
        // Four market pairs put code 14 against each other non-CNY currency at the same fixed
        // prices of 1.5 and 1.6.
        for (const char *c : {"27", "38", "12", "13"}) {
            auto *m = BankMarketList->Emplace();
            m->Currency1 = CurrencyList->FindByCode(QStringLiteral("14"));
            m->Currency2 = CurrencyList->FindByCode(QLatin1String(c));
            m->BuyPrice0 = 1.5;
            m->SellPrice0 = 1.6;
        }
        // The database file sits in the temporary directory, which is removed when the World is
        // destroyed at exit.
        db.Open(dir.filePath(QStringLiteral("Forex.db")));
    }
    // Declared first, so the shared instances exist before the constructor body fills the currency
    // and market lists. Members are destroyed in reverse order, so the database closes before its
    // directory goes and before the shared instances do.
    SharedInstances::Scope shared;
    QTemporaryDir dir;
    TMyDB db;
};

World &world()
{
    static World w;
    return w;
}

void BM_StoreStatement5000(benchmark::State &state)
{
    World &w = world();
    TAccount sub(Settings, nullptr);
    sub.Currency = CurrencyList->FindByCode(QStringLiteral("14"));
    sub.SaveType = QStringLiteral("活期储蓄");
    sub.AccSign = QStringLiteral("00002");
    sub.AccountNo = QStringLiteral("6222020200012345678");
    // The 5,000 lines are built once, outside the timed loop; each round stores the full year from
    // 2023-01-01 to 2023-12-31.
    auto q = statement(sub, 5000);
    for (auto _ : state) {
        // Each round replaces the previous round's rows.
        const auto r = StatementStore::Store(w.db, QStringLiteral("U1001"), sub.AccountNo, sub, QDate(2023, 1, 1),
                                             QDate(2023, 12, 31), *q);
        if (!r.ok)
            state.SkipWithError(r.error.toStdString().c_str());
        benchmark::DoNotOptimize(r.stored);
    }
    state.counters["lines"] = 5000;
}
BENCHMARK(BM_StoreStatement5000)->Unit(benchmark::kMillisecond);

void BM_ProfitRefresh50000(benchmark::State &state)
{
    World &w = world();
    const QString card = QStringLiteral("6222000000000050000");
    // 50,000 movements: five currencies, two sub-accounts each.
    for (int s = 0; s < 10; ++s) {
        TAccount sub(Settings, nullptr);
        sub.Currency = CurrencyList->FindByCode(QLatin1String(kCodes[s % 5]));
        sub.SaveType = QStringLiteral("活期储蓄");
        // AccSign is s padded to five digits, so sub-account 3 is "00003"; each sub-account gets
        // its own 5,000 lines under one card number.
        sub.AccSign = QStringLiteral("%1").arg(s, 5, 10, QLatin1Char('0'));
        auto q = statement(sub, 5000);
        // Stored under a card number of its own, kept apart from the rows of the store benchmark.
        StatementStore::Store(w.db, QStringLiteral("U1001"), card, sub, QDate(2023, 1, 1), QDate(2023, 12, 31), *q);
    }
    ProfitModel model;
    for (auto _ : state) {
        bool ok = false;
        // The summary covers March to September 2023 of that card; when the query fails, the
        // database's last error is reported.
        const auto summary = w.db.OpenSummary(card, QDate(2023, 3, 1), QDate(2023, 9, 30), &ok);
        if (!ok)
            state.SkipWithError(w.db.LastError().toStdString().c_str());
        // The profit table is worked out against code 14 from the market and currency lists, and
        // the model takes it as a view would.
        model.setTable(ProfitAnalysis::RefreshProfit(summary, QStringLiteral("14"), *BankMarketList, *CurrencyList));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["movements"] = 50000;
}
BENCHMARK(BM_ProfitRefresh50000)->Unit(benchmark::kMillisecond);

void BM_ListMovements50000(benchmark::State &state)
{
    World &w = world();
    MovementModel model;
    for (auto _ : state) {
        // Lists the rows stored under the profit benchmark's card, so it finds them only when that
        // benchmark has run earlier in the same process.
        model.setMovements(w.db.ListMovements(QStringLiteral("6222000000000050000")));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_ListMovements50000)->Unit(benchmark::kMillisecond);

void BM_CalendarMonthDraw(benchmark::State &state)
{
    TkvCalendar cal;
    cal.resize(900, 600);
    cal.SetCalendarDate(QDate(2024, 3, 15));
    // Every third cell of the month gets a note id one above its index and three schedule lines,
    // the last of them with text, so drawing has notes to show.
    for (int i = 0; i < cal.Count(); i += 3) {
        cal.SetNoteID(i, i + 1);
        cal.AddScheduleLine(i, QString(), 0);
        cal.AddScheduleLine(i, QString(), 0);
        cal.AddScheduleLine(i, QStringLiteral("日记内容 %1").arg(i), 0);
    }
    // Renders into an offscreen pixmap of the widget's size, so each round paints the whole
    // calendar.
    QPixmap target(cal.size());
    int month = 0;
    for (auto _ : state) {
        // A different month each round, so the lunar texts are worked out
        // afresh as when the customer steps through the months.
        cal.SetCalendarDate(QDate(2024, 3, 15).addMonths(month++ % 240));
        cal.render(&target);
    }
}
BENCHMARK(BM_CalendarMonthDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Chooses the offscreen platform unless one is already set; this must happen before
    // QApplication is built, since the platform is fixed at that point.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
