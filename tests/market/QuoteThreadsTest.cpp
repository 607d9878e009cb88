// The quote threads against the sandbox's quote servers: every branch's
// formats into the lists, the hand-over, a stop in the middle of a hanging
// request, an account that moves to another branch mid-poll, the stale
// state with a dropping feed, and a proxy that asks for credentials.

#include "BankTestSupport.h"
#include "SandboxProcess.h"
#include "TestHttpServer.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/branches/TBeiJingBranchController.h"
#include "bank/branches/TChongQingBranchController.h"
#include "bank/branches/THuBeiBranchController.h"
#include "bank/branches/TLiaoNingBranchController.h"
#include "bank/branches/TShangHaiBranchController.h"
#include "bank/branches/TZheJiangBranchController.h"
#include "bank/core/TGetData.h"
#include "market/core/MarketFeedHub.h"
#include "market/core/QuoteSnapshot.h"
#include "market/core/TITMarketThread.h"
#include "market/core/TRTMarketThread.h"
#include "model/BackgroundThreads.h"
#include "model/TCurrencyList.h"
#include "model/TIndexInfo.h"
#include "model/TKLineData.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QMutexLocker>
#include <QThread>
#include <functional>

namespace {

// Short polls for the tests.
constexpr int kPollMs = 40;

// Fixture for the quote-thread tests. It builds a fixed currency table, shortens the polls and
// timeouts, and counts every hand-over the hub reports. Those counters are what each test waits
// on.
class QuoteThreadsTest : public SandboxBankTest
{
protected:
    // Prepares each test. The quote statics set here are process-wide, so every test starts from
    // the same short polls and clean feed health.
    void SetUp() override
    {
        SandboxBankTest::SetUp();
        // A skipped sandbox leaves nothing to set up. Returning early keeps the statics at the
        // values TearDown writes.
        if (IsSkipped())
            return;
        // Entries are code=name|symbol|English name||flag. Currency 90 is deliberately left out,
        // so the tests can watch the GUI thread add it as an unknown currency at a hand-over.
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND STERLING||1"),
                             QStringLiteral("13=港币|HKD|HONGKONG DOLLAR||1"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
                             QStringLiteral("15=瑞士法郎|CHF|SWISS FRANC||1"), QStringLiteral("18=新加坡元|SGD|SINGAPORE DOLLAR||1"),
                             QStringLiteral("27=日元|JPY|JAPANESE YEN||1"), QStringLiteral("28=加拿大元|CAD|CANADIAN DOLLAR||1"),
                             QStringLiteral("29=澳大利亚元|AUD|AUSTRALIAN DOLLAR||1"), QStringLiteral("38=欧元|EUR|EURO||1")});
        ASSERT_TRUE(bank->setQuoteWalk(1, false));
        // Both thread classes share these statics, which persist across tests. TearDown writes
        // longer values back.
        TRTMarketThread::PollIntervalMs = kPollMs;
        TITMarketThread::PollIntervalMs = kPollMs;
        TBaseMarketThread::FetchTimeoutMs = 3000;
        TGetData::FeedLoadTimeoutMs = 3000;
        // Feed health is global. Resetting it keeps a stale or last-good time from an earlier test
        // from leaking into this one.
        BankFeedHealth().Reset();
        IntlFeedHealth().Reset();
        // Every hand-over bumps the total. Adding the bool counts only those that merged, so
        // `bankMerged >= 2` means two merges, whatever failed hand-overs came between.
        QObject::connect(&hub, &MarketFeedHub::bankQuotesHandedOver, [this](bool merged) {
            ++bankHandOvers;
            bankMerged += merged;
        });
        QObject::connect(&hub, &MarketFeedHub::intlQuotesHandedOver, [this](bool merged) {
            ++intlHandOvers;
            intlMerged += merged;
        });
    }

    // Stops the hub first, so no poll thread is still running while the statics change or the
    // sandbox goes down in the base TearDown.
    void TearDown() override
    {
        hub.Stop();
        // Writes back longer intervals and timeouts after the short ones set in SetUp.
        TRTMarketThread::PollIntervalMs = 2000;
        TITMarketThread::PollIntervalMs = 1000;
        TBaseMarketThread::FetchTimeoutMs = 10000;
        TGetData::FeedLoadTimeoutMs = 15000;
        SandboxBankTest::TearDown();
    }

    // Address of the sandbox quote server for a branch key, passed to the branch controllers.
    QString server(const char *key) const { return bank->quoteServer(QLatin1String(key)); }

    // Pumps events until `ready` holds or `ms` pass.
    static bool waitUntil(const std::function<bool()> &ready, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ready();
    }

    // Linear search on the ordered pair (a, b): "14","12" and "12","14" are different entries. The
    // returned pointer is owned by the list and stays valid only while the list keeps the item.
    // Returns nullptr when there is no match.
    static TMarket *find(TMarketList &list, const char *a, const char *b)
    {
        for (const auto &m : list)
            if (m->Code1() == QLatin1String(a) && m->Code2() == QLatin1String(b))
                return m.get();
        return nullptr;
    }

    // One hub per test. TearDown stops it even when the test body returned early.
    MarketFeedHub hub;
    // Reset by the tests that restart the hub within one test body.
    int bankHandOvers = 0, bankMerged = 0, intlHandOvers = 0, intlMerged = 0;
};

} // namespace

TEST_F(QuoteThreadsTest, EveryBranchFormatReachesTheLists)
{
    // The Shanghai case takes the transaction endpoint as its second address.
    const QString endpoint = bank->transactionUrl().toString();
    const struct {
        const char *what;
        std::function<std::shared_ptr<TBranchBankController>()> make;
        // Expected level-1 buy price of USD/JPY: 149.545 for feeds that carry level 1, 0 for the
        // short format.
        double level1Buy; // 0 where the feed has level 0 only
        // Expected level-6 buy price: 149.8 only for the long (Chongqing) format, 0 elsewhere.
        double level6Buy; // previous close: only the long format has it
        // False for the Hubei case, whose controller gets no international address. That case
        // checks that no international poll happens.
        bool international;
    } cases[] = {
        {"standard", [&] { return std::make_shared<TBeiJingBranchController>(server("110000000")); }, 149.545, 0, true},
        {"short", [&] { return std::make_shared<TZheJiangBranchController>(server("330000000")); }, 0, 0, true},
        {"short", [&] { return std::make_shared<TLiaoNingBranchController>(server("211000000")); }, 0, 0, true},
        {"long", [&] { return std::make_shared<TChongQingBranchController>(server("511000000")); }, 149.545, 149.8,
         true},
        {"plain decimals, no international",
         [&] { return std::make_shared<THuBeiBranchController>(server("420000000"), server("420000000chart")); },
         149.545, 0, false},
        {"R00001", [&] { return std::make_shared<TShangHaiBranchController>(server("310000000"), endpoint); }, 149.545,
         0, true},
    };
    // DJII carries 0 in the index sort list. The check further down expects it to arrive hidden,
    // because the threads read the settings copy.
    Settings->IndexShowSortList = *IntList::fromLines({QStringLiteral("DJII=0")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All three lists are cleared per case, so a pair from the previous branch cannot satisfy
        // this case's lookups.
        BankMarketList->Clear();
        IntlMarketList->Clear();
        IndexMarketList->Clear();
        // The saved custom list holds GBP/USD the usual way round.
        TMarket *gbpUsd = BankMarketList->Emplace();
        gbpUsd->Currency1 = CurrencyList->FindByCode(QStringLiteral("12"));
        gbpUsd->Currency2 = CurrencyList->FindByCode(QStringLiteral("14"));
        SetBranchController(c.make());
        // Counters are reset before each start, so the waits below see only this case's
        // hand-overs.
        bankHandOvers = intlHandOvers = bankMerged = intlMerged = 0;
        bool loaded = false;
        hub.Start([&] { loaded = true; });
        // Two merges are needed. Currency 90 only exists after the first hand-over, and the pair
        // that uses it arrives with a later merge.
        ASSERT_TRUE(waitUntil([&] { return loaded && bankMerged >= 2; }));

        // The bank thread writes this list under the same lock, so it is held while the prices are
        // read.
        QMutexLocker l(BankFeedLock);
        const TMarket *usdJpy = find(*BankMarketList, "14", "27");
        ASSERT_NE(usdJpy, nullptr);
        EXPECT_DOUBLE_EQ(usdJpy->BuyPrice0, 149.5);
        EXPECT_DOUBLE_EQ(usdJpy->SellPrice0, 150.1);
        EXPECT_DOUBLE_EQ(usdJpy->BuyPrice1, c.level1Buy);
        EXPECT_DOUBLE_EQ(usdJpy->BuyPrice6, c.level6Buy);
        // The feed sends 14/12: merged crosswise into the list's 12/14.
        EXPECT_EQ(BankMarketList->Item(0), gbpUsd);
        EXPECT_DOUBLE_EQ(gbpUsd->BuyPrice0, 1.265);
        EXPECT_DOUBLE_EQ(gbpUsd->SellPrice0, 1.272);
        EXPECT_EQ(find(*BankMarketList, "14", "12"), nullptr);
        EXPECT_NE(find(*BankMarketList, "14", "18"), nullptr);
        // Currency 90: the GUI thread added it at a hand-over, a later poll
        // brought the pair.
        const TMarket *unknown = find(*BankMarketList, "14", "90");
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown->Currency2->Name, QStringLiteral("未知货币"));
        // The lock is released before waiting for the international feed. That wait processes
        // events, and the next bank merge needs the lock.
        l.unlock();

        if (c.international) {
            ASSERT_TRUE(waitUntil([&] { return intlMerged >= 1; }));
            QMutexLocker il(IntlFeedLock);
            // Count of index entries the sandbox's international feed yields.
            EXPECT_EQ(IndexMarketList->Count(), 24);
            for (const auto &x : *IndexMarketList) {
                if (x->IndexInfo->Code == QLatin1String("DJII")) {
                    EXPECT_DOUBLE_EQ(x->NewPrice(), 39012.5);
                    EXPECT_FALSE(x->Visible) << "from the settings copy";
                }
                if (x->IndexInfo->Code == QLatin1String("KSPI")) {
                    EXPECT_FALSE(x->HasChange) << "no previous close";
                }
            }
            EXPECT_NE(find(*IntlMarketList, "14", "12"), nullptr) << "international pairs are never swapped";
        } else {
            // Four poll intervals pass with events handled. Any international hand-over would have
            // been counted by then.
            pumpEvents(4 * kPollMs);
            EXPECT_EQ(intlHandOvers, 0) << "no address, no poll";
            EXPECT_FALSE(IntlFeedHealth().IsStale()) << "a feed without address is never stale";
        }
        // Stop joins both threads before the next case sets another controller.
        EXPECT_TRUE(hub.Stop());
    }
}

TEST_F(QuoteThreadsTest, AStopEndsAHangingRequestAtOnceAndNothingFollows)
{
    // Sets the Beijing controller for this test.
    SetBranchController(std::make_shared<TBeiJingBranchController>(server("110000000")));
    // A delay fault with count 0 on both the bank and international feeds of Beijing: requests are
    // received but not answered.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("delay"), 0));
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("intl"), QStringLiteral("delay"), 0));
    hub.StartThreads();
    // One background thread per feed.
    EXPECT_EQ(BackgroundThreads::count(), 2);
    // Both threads wait for a server that says nothing.
    ASSERT_TRUE(waitUntil([&] {
        int waiting = 0;
        for (const auto &e : bank->requestLog())
            waiting += e.path.startsWith(QLatin1String("/quote/110000000/"));
        return waiting >= 2;
    }));
    // QPointer turns null once the QThread object is destroyed, which is how the test sees the
    // thread both joined and deleted.
    QPointer<QThread> bankThread = hub.Thread(QuoteFeed::Bank);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(hub.Stop());
    // Stop must finish under both the join timeout and one second. A stop that waited for the 3000
    // ms fetch timeout would fail the second bound.
    EXPECT_LT(t.elapsed(), BackgroundThreads::kJoinTimeoutMs);
    EXPECT_LT(t.elapsed(), 1000) << "the request is aborted, not waited for";
    EXPECT_TRUE(bankThread.isNull()) << "joined and gone";
    EXPECT_EQ(BackgroundThreads::count(), 0);
    // Gives any hand-over queued before the stop time to be delivered. None may arrive.
    pumpEvents(300);
    EXPECT_EQ(bankHandOvers + intlHandOvers, 0);
}

TEST_F(QuoteThreadsTest, ABusyGuiThreadIsNeverFloodedAndTheBusyFlagSpansTheHandOver)
{
    SetBranchController(std::make_shared<TBeiJingBranchController>(server("110000000")));
    hub.StartThreads();
    // Raw pointer to the hub's bank thread.
    TBaseMarketThread *bankThread = hub.Thread(QuoteFeed::Bank);
    // The GUI thread handles no event for a while: one poll, then the thread
    // waits for its hand-over to be taken.
    QElapsedTimer t;
    // Sleeping instead of processing events keeps the GUI thread busy, so the first hand-over
    // stays queued.
    t.start();
    while (bankThread->PollCount() < 1 && t.elapsed() < 5000)
        QThread::msleep(5);
    // Ten poll intervals with the GUI thread still busy. A thread that kept polling would show a
    // count above 1 here.
    QThread::msleep(10 * kPollMs);
    EXPECT_EQ(bankThread->PollCount(), 1);
    // The busy flag stays set from the merge until the GUI thread finishes the hand-over.
    EXPECT_TRUE(BankMarketBusy.load()) << "up from the merge to the end of the hand-over";
    // The poll thread finds currency 90 missing but does not add it itself; adding it is left to
    // the GUI thread at the hand-over.
    EXPECT_EQ(CurrencyList->Lookup(u"90"), nullptr) << "the thread only looked currency 90 up";
    // Processing events delivers the queued hand-over, which clears the flag and unblocks the
    // thread.
    ASSERT_TRUE(waitUntil([&] { return bankHandOvers >= 1; }));
    EXPECT_FALSE(BankMarketBusy.load());
    // The GUI thread added currency 90 at the hand-over; the next poll that
    // merges brings its pair.
    ASSERT_NE(CurrencyList->Lookup(u"90"), nullptr);
    EXPECT_EQ(CurrencyList->Lookup(u"90")->Name, QStringLiteral("未知货币"));
    {
        QMutexLocker l(BankFeedLock);
        // The pair is still missing here, because the merge that found currency 90 unknown ran
        // before the currency was added.
        EXPECT_EQ(find(*BankMarketList, "14", "90"), nullptr);
    }
    ASSERT_TRUE(waitUntil([&] { return bankMerged >= 2; })) << "polling goes on";
    QMutexLocker l(BankFeedLock);
    EXPECT_NE(find(*BankMarketList, "14", "90"), nullptr);
}

TEST_F(QuoteThreadsTest, AHandOverStillQueuedAtAStopIsDropped)
{
    SetBranchController(std::make_shared<TBeiJingBranchController>(server("110000000")));
    hub.StartThreads();
    // The thread posts its hand-over while the GUI thread handles nothing.
    QElapsedTimer t;
    t.start();
    // Lets the thread finish one poll and post its hand-over while no events are processed.
    while (hub.Thread(QuoteFeed::Bank)->PollCount() < 1 && t.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_TRUE(hub.Stop());
    // Started again at once: the old hand-over, still queued, belongs to a
    // thread that is gone and must not count for the new one.
    hub.StartThreads();
    // Delivers only the events posted to the hub, which includes the old hand-over. It must not be
    // counted.
    QCoreApplication::sendPostedEvents(&hub);
    EXPECT_EQ(bankHandOvers, 0);
    // The new threads go on to merge normally.
    ASSERT_TRUE(waitUntil([&] { return bankMerged >= 2; }));
}

TEST_F(QuoteThreadsTest, AnAccountThatMovesToAnotherBranchMidPoll)
{
    // The Zhejiang server answers slowly once; meanwhile the account moves to
    // Beijing.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("330000000"), QStringLiteral("bank"), QStringLiteral("delay"), 1, 400));
    // Holds no ownership. It only shows when the Zhejiang controller dies.
    std::weak_ptr<TBranchBankController> zhejiang;
    {
        auto c = std::make_shared<TZheJiangBranchController>(server("330000000"));
        zhejiang = c;
        // Inside this scope the local shared_ptr dies, so only the installed controller and any
        // poll in flight keep it alive.
        SetBranchController(c);
    }
    hub.StartThreads();
    // Waits until the slow Zhejiang request has been sent.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &e : bank->requestLog())
            if (e.path == QLatin1String("/quote/330000000/httpQuote/bankQuotes.txt"))
                return true;
        return false;
    }));
    // Sequence number of the last request before the switch, used at the end to check only later
    // requests.
    const qint64 switchedAt = bank->requestLog().last().seq;
    SetBranchController(std::make_shared<TBeiJingBranchController>(server("110000000")));
    // The old controller outlives the switch while its poll is still running.
    EXPECT_FALSE(zhejiang.expired()) << "the poll in flight keeps its controller alive";

    ASSERT_TRUE(waitUntil([&] { return bankHandOvers >= 1; }));
    // The first hand-over after the switch carries the Zhejiang answer and merges nothing.
    EXPECT_EQ(bankMerged, 0) << "the old branch's answer is dropped";
    {
        QMutexLocker l(BankFeedLock);
        EXPECT_EQ(BankMarketList->Count(), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return bankMerged >= 1; }));
    {
        QMutexLocker l(BankFeedLock);
        const TMarket *usdJpy = find(*BankMarketList, "14", "27");
        ASSERT_NE(usdJpy, nullptr);
        // 149.545 is the level-1 value the Beijing format carries. The short Zhejiang format would
        // give 0.
        EXPECT_DOUBLE_EQ(usdJpy->BuyPrice1, 149.545) << "read by the new branch's format";
    }
    hub.Stop();
    // Once stopped, nothing holds the old controller.
    EXPECT_TRUE(zhejiang.expired());
    // Checks that no Zhejiang bank quote request was made after the switch.
    for (const auto &e : bank->requestLog(switchedAt))
        EXPECT_FALSE(e.path.contains(QLatin1String("330000000/httpQuote/bankQuotes"))) << e.path.toStdString();
}

TEST_F(QuoteThreadsTest, StaleWhileTheFeedDropsFreshAfterTheFirstGoodMerge)
{
    // Stale after 300 ms (bank) and 750 ms (international): room for a slow
    // machine between two good polls.
    TRTMarketThread::PollIntervalMs = 100;
    TITMarketThread::PollIntervalMs = 250;
    SetBranchController(std::make_shared<TBeiJingBranchController>(server("110000000")));
    // Every staleChanged signal is recorded in order, so the final check sees exactly one rise and
    // one fall.
    QList<std::pair<QuoteFeed, bool>> changes;
    QObject::connect(&hub, &MarketFeedHub::staleChanged, [&](QuoteFeed f, bool s) { changes.append({f, s}); });
    hub.StartThreads();
    ASSERT_TRUE(waitUntil([&] { return bankMerged >= 1; }));
    // After a good merge the snapshot reports the bank feed as fresh.
    EXPECT_FALSE(TakeMarketSnapshot().BankFeed.Stale);

    // A drop fault with count 0 drops every bank request, while the international feed goes on.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("drop"), 0));
    ASSERT_TRUE(waitUntil([&] { return hub.IsStale(QuoteFeed::Bank); }));
    // The last good merge time before the drop, used in the stale text and the comparison after
    // recovery.
    const QDateTime lastGood = BankFeedHealth().LastGoodMerge();
    ASSERT_TRUE(lastGood.isValid());
    const MarketSnapshot s = TakeMarketSnapshot();
    EXPECT_TRUE(s.BankFeed.Stale);
    // The stale text is "行情已中断 " followed by the last good merge time in HH:mm:ss.
    EXPECT_EQ(s.BankFeed.StaleText, QStringLiteral("行情已中断 ") + lastGood.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_FALSE(s.Bank.empty()) << "the last good prices stay";
    EXPECT_FALSE(s.IntlFeed.Stale) << "the other feed is fine";
    EXPECT_FALSE(hub.IsStale(QuoteFeed::Intl));

    // Clearing the fault lets the next bank poll merge again.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("none")));
    ASSERT_TRUE(waitUntil([&] { return !hub.IsStale(QuoteFeed::Bank); }));
    // Recovery comes from a new good merge, which has a later time than the one before the drop.
    EXPECT_GT(BankFeedHealth().LastGoodMerge(), lastGood);
    EXPECT_EQ(changes, (QList<std::pair<QuoteFeed, bool>>{{QuoteFeed::Bank, true}, {QuoteFeed::Bank, false}}));
}

TEST_F(QuoteThreadsTest, AProxyThatWantsCredentialsIsReportedOnce)
{
    // Basic proxy credentials as the proxy expects them: base64 of "user:password".
    const QByteArray expected = "Basic " + QByteArray("feeduser:feedpass").toBase64();
    TestHttpServer proxy([&](const TestRequest &r) {
        // Any request without exactly these credentials gets 407 with a Basic challenge.
        if (r.headers.value("proxy-authorization") != expected)
            return reply(407, "text/plain", "").withHeader("Proxy-Authenticate", "Basic realm=\"proxy\"");
        // Requests whose target contains "shihuaData" get this body; all others get the second
        // one.
        if (r.target.contains("shihuaData"))
            return reply(200, "text/plain", "14/27,1498000,1503992,1492008,1498000,1498074$");
        return reply(200, "text/plain", "1427,1495000,1501000,0,0,0,0,0,0,0,0$");
    });
    Settings->ProxyEnabled = true;
    Settings->ProxyHost = QStringLiteral("127.0.0.1");
    Settings->ProxyPort = proxy.port();
    Settings->ProxyUser.clear();
    Settings->ProxyPassword.clear();
    // This host is reached only through the proxy, so every quote request passes through the test
    // server.
    SetBranchController(std::make_shared<TBeiJingBranchController>(QStringLiteral("http://quotes.example")));
    int asked = 0;
    QObject::connect(&hub, &MarketFeedHub::proxyCredentialsNeeded, [&] { ++asked; });
    hub.StartThreads();
    // Three hand-overs per feed show that polling goes on after the 407.
    ASSERT_TRUE(waitUntil([&] { return asked >= 1 && bankHandOvers >= 3 && intlHandOvers >= 3; }));
    // Proxy request count after the credential request, compared after ten more poll intervals.
    const size_t requests = proxy.requests().size();
    pumpEvents(10 * kPollMs);
    EXPECT_EQ(asked, 1) << "once, not at every poll";
    // Polls after the first 407 fail without sending anything to the proxy until the settings
    // change.
    EXPECT_EQ(proxy.requests().size(), requests) << "polls fail quietly without asking the proxy again";
    EXPECT_EQ(bankMerged + intlMerged, 0);

    Settings->ProxyUser = QStringLiteral("feeduser");
    Settings->ProxyPassword = QStringLiteral("feedpass");
    // Lets the threads pick up the new proxy credentials.
    hub.RefreshSettings();
    ASSERT_TRUE(waitUntil([&] { return bankMerged >= 1 && intlMerged >= 1; }));
    EXPECT_EQ(asked, 1);
    // A request through the proxy carries the absolute URL as its target.
    EXPECT_TRUE(proxy.requests().back().target.startsWith("http://quotes.example/servlet/get?arg="));
}

TEST_F(QuoteThreadsTest, EveryDemoBranchIsReachedThroughTheShippedConfiguration)
{
    // DededEri.ini as run-demo writes it: the shipped file, the sandbox's
    // address in place of the placeholder.
    QFile shipped(QStringLiteral(OSTREL_DATA_DIR "/DededEri.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray ini = shipped.readAll();
    ini.replace("http://127.0.0.1:18080", bank->baseUrl().toString().toLatin1());
    // The rewritten file goes to the program directory, where the branch directory reads it.
    QFile installed(programDir() + QStringLiteral("DededEri.ini"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    installed.write(ini);
    installed.close();
    Settings->DataSvrIpWithCer = bank->transactionUrl().toString();

    // The branches of every card of the demo customers.
    QFile scenario(SandboxProcess::defaultScenario());
    ASSERT_TRUE(scenario.open(QIODevice::ReadOnly));
    QSet<QString> branches;
    // Collects the distinct branch ids of all accounts of all customers in the default scenario.
    for (const QJsonValue &customer : QJsonDocument::fromJson(scenario.readAll())[QLatin1String("customers")].toArray())
        for (const QJsonValue &account : customer[QLatin1String("accounts")].toArray())
            branches.insert(account[QLatin1String("branchId")].toString());
    ASSERT_GE(branches.size(), 8);

    for (const QString &id : branches) {
        SCOPED_TRACE(id.toStdString());
        // The controller comes from the branch directory, not from a hand-picked class.
        const auto controller = BranchDirectory::CreateForBranch(id);
        SetBranchController(controller);
        TMarketList quotes, pairs, indices;
        // `bars` starts at -1, so a chart callback that reports zero bars still ends the wait.
        int pending = 0, merged = 0, bars = -1;
        // Each load callback takes one off `pending` and counts a merge when its bool is true.
        auto count = [&](bool m) { --pending, merged += m; };
        // Incremented before each load starts, so `pending` reaches 0 only after every started
        // load has called back.
        ++pending;
        TGetData::LoadBankQuotes(quotes, *Settings, nullptr, count);
        if (controller->HasInterQuotes) {
            ++pending;
            TGetData::LoadInterQuotes(pairs, indices, *Settings, nullptr, count);
        }
        TKLineList chart;
        if (controller->ChartMode == 0)
            TGetData::LoadKLine(chart, QStringLiteral("1427"), 0, nullptr, [&](int n) { bars = n; });
        ASSERT_TRUE(waitUntil([&] { return pending == 0 && (controller->ChartMode != 0 || bars >= 0); }));
        // Every started load must have merged: two with international quotes, otherwise one.
        EXPECT_EQ(merged, controller->HasInterQuotes ? 2 : 1);
        EXPECT_NE(find(quotes, "14", "27"), nullptr);
        if (controller->ChartMode == 0) {
            EXPECT_EQ(bars, 60);
        }
    }
}
