// Quote threads meet currency codes the table does not know while the GUI
// thread reads the table and adds the codes they report. The threads only
// look codes up; if one of them added an entry itself, the table would grow
// under the GUI thread's reading (under AddressSanitizer: a use after free)
// and two threads could add the same code twice; without the sanitizer the
// checks below see codes that were never reported, or twice in the table.

#include "model/QuoteContext.h"
#include "model/TBranchBankController.h"
#include "model/TCurrencyList.h"
#include "model/TIndexInfoList.h"
#include "model/TMarketList.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const QStringList kKnown = {
    QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND STERLING||1"),
    QStringLiteral("13=港币|HKD|HONGKONG DOLLAR||1"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
    QStringLiteral("27=日元|JPY|JAPANESE YEN||1"), QStringLiteral("38=欧元|EUR|EURO||1"),
};

// 100 pairs: US dollar against every two-digit code.
QString feedOfEveryCode()
{
    QString text;
    for (int code = 0; code < 100; ++code)
        text += QStringLiteral("14%1,1495000,1501000,1495450,1500550,1495900,1500100,1496350,1499650,1496800,1499200$")
                    .arg(code, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

TEST(CurrencyTableStressTest, UnknownCodesArriveWhileTheGuiThreadReadsTheTable)
{
    const TBranchBankController branch;
    const QString feed = feedOfEveryCode();
    TCurrencyList table;
    TIndexInfoList indices;
    constexpr int kRounds = 25;
    constexpr int kThreads = 4;
    for (int round = 0; round < kRounds; ++round) {
        table.Build(kKnown);
        QMutex reportLock;
        QStringList reported;
        std::atomic<bool> allKnown{false};
        std::vector<TMarketList> lists(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Merge again and again until the GUI thread knows every
                // code, then once more.
                bool last = false;
                do {
                    last = allKnown.load();
                    QuoteContext context(&table, &indices, QuoteContext::Currencies::LookUpOnly);
                    branch.MergeBankQuotes(lists[size_t(t)], feed, context);
                    if (!context.UnknownCodes().isEmpty()) {
                        QMutexLocker l(&reportLock);
                        reported += context.UnknownCodes();
                    }
                } while (!last);
            });
        }
        // The GUI thread: reads the whole table all the time, adds what the
        // threads report.
        int reads = 0;
        QSet<QString> added;
        while (!allKnown.load()) {
            QStringList codes;
            {
                QMutexLocker l(&reportLock);
                codes.swap(reported);
            }
            for (const QString &code : codes) {
                table.FindByCode(code);
                added.insert(code);
            }
            for (const auto &c : table)
                reads += c->Name.size() + c->Code.size();
            reads += int(table.PickerList().size()) + table.Codes().size();
            if (table.Count() >= 100)
                allKnown.store(true);
        }
        for (std::thread &th : threads)
            th.join();

        ASSERT_EQ(table.Count(), 100) << "round " << round;
        QSet<QString> codes;
        int unknown = 0;
        for (const auto &c : table) {
            codes.insert(c->Code);
            unknown += c->Name == TCurrencyList::UnknownName();
        }
        EXPECT_EQ(codes.size(), 100) << "each code once";
        EXPECT_EQ(unknown, 100 - kKnown.size());
        EXPECT_EQ(added.size(), unknown) << "every unknown code was reported to the GUI thread, which added it";
        for (const TMarketList &list : lists) {
            ASSERT_EQ(list.Count(), 100) << "every pair merged in the end";
            for (const auto &m : list) {
                EXPECT_GE(table.IndexOf(m->Currency1), 0);
                EXPECT_GE(table.IndexOf(m->Currency2), 0);
            }
        }
        EXPECT_GT(reads, 0);
    }
}
