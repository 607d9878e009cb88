// The GUI thread's work per hand-over in the main window: 50 bank pairs into
// the custom quote list (with the account page and the trade pages asked to
// refresh), and 50 pairs with 24 indices into the indices strip's picture.
// Budget: 2 ms per hand-over. Prints the best and the median of many.
// Run: QT_QPA_PLATFORM=offscreen build/bin/market_windows_bench

#include "bank/branches/TBeiJingBranchController.h"
#include "market/windows/MainQuoteFeeds.h"
#include "model/QuoteContext.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "model/TIndexInfoList.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "shell/core/CustomQuoteModel.h"
#include "shell/windows/CustomQuotePanel.h"
#include "shell/windows/TMainfm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fillLists(const TBranchBankController &branch)
{
    QStringList lines;
    for (int code = 10; code <= 60; ++code)
        lines << QStringLiteral("%1=货币%1|C%1|CURRENCY %1||1").arg(code);
    CurrencyList->Build(lines);
    QString bank, intl;
    for (int code = 10, n = 0; n < 50; ++code) {
        if (code == 14)
            continue;
        const int bid = 10000 + code * 137;
        QString prices;
        for (int level = 0; level < 5; ++level)
            prices += QStringLiteral(",%1,%2").arg(bid + level * 5).arg(bid + 60 - level * 5);
        bank += QStringLiteral("14%1").arg(code) + prices + QLatin1Char('$');
        intl += QStringLiteral("14/%1,%2,%3,%4,%5,%6$").arg(code).arg(bid).arg(bid + 90).arg(bid - 90).arg(bid - 12).arg(bid - 3);
        ++n;
    }
    for (const QString &entry : TIndexInfoList::FixedTable())
        intl += entry.section(QLatin1Char(','), 0, 0) + QStringLiteral(",1234567,1240000,1230000,1233000,1233500$");
    QuoteContext c = QuoteContext::ForGuiThread();
    branch.MergeBankQuotes(*BankMarketList, bank, c);
    branch.MergeInterQuotes(*IntlMarketList, intl, *IndexMarketList, *Settings, c);
}

struct Figures {
    double best, median;
};

template <typename F>
Figures measure(F work, int rounds = 400)
{
    std::vector<double> us;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us.front(), us[us.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SharedInstances::Scope shared;
    auto branch = std::make_shared<TBeiJingBranchController>(QStringLiteral("http://quotes.invalid"));
    SetBranchController(branch);
    {
        TMainfm window;
        window.resize(1024, 700);
        window.show();
        QCoreApplication::processEvents();
        // After the first show, which applied the (empty) account; the feeds
        // themselves are not started: the hand-overs are signalled here.
        MainQuoteFeeds *feeds = MarketWindows::InstallQuoteFeeds(&window);
        MarketFeedHub &hub = feeds->Hub();
        fillLists(*branch);
        emit hub.bankQuotesHandedOver(true);
        std::printf("bank quotes %d, international %d, indices %d; custom quote list rows: %d\n", BankMarketList->Count(),
                    IntlMarketList->Count(), IndexMarketList->Count(), window.Quotes->CustomQuotes->rowCount());
        const Figures bank = measure([&] { emit hub.bankQuotesHandedOver(true); });
        const Figures intl = measure([&] { emit hub.intlQuotesHandedOver(true); });
        std::printf("GUI work per bank hand-over (50 pairs): best %.0f µs, median %.0f µs (budget 2000 µs)\n",
                    bank.best, bank.median);
        std::printf("GUI work per international hand-over (50 pairs, 24 indices, strip): best %.0f µs, median %.0f µs "
                    "(budget 2000 µs)\n",
                    intl.best, intl.median);
    }
    SetBranchController(nullptr);
    return 0;
}
