// The news refresh and the bulletin thread against the sandbox bank's news
// documents and bulletin service, with its feed faults.

#include "BankTestSupport.h"
#include "SandboxProcess.h"
#include "market/core/Bulletin.h"
#include "market/core/NewsFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The same event-loop wait as in the server tests, with a longer eight-second default.
bool waitUntil(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// One sandbox bank is started for the whole suite and shared by its tests, and SetUp resets it
// before each one.
class NewsSandboxTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        bank = new SandboxProcess();
        // A failed start aborts the suite setup and prints the process's error text.
        ASSERT_TRUE(bank->start()) << bank->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }
    // Each test starts from a reset bank with its clock at 10:00 on 2024-03-15, so the documents
    // served do not depend on what earlier tests did.
    void SetUp() override { ASSERT_TRUE(bank->reset(QDateTime(QDate(2024, 3, 15), QTime(10, 0)), true)); }

    static SandboxProcess *bank;
};

SandboxProcess *NewsSandboxTest::bank = nullptr;

} // namespace

TEST_F(NewsSandboxTest, DailyThenOverlappingFiveMinuteDocumentsAndFaults)
{
    TForexNewsList list;
    NewsRefresh refresh(list);
    const QString server = bank->quoteServer("110000000");
    refresh.SetSourceProvider([server] {
        NewsRefresh::Source s;
        s.HasNews = true;
        s.DailyUrl = server + "/servlet/get?arg=newsData";
        s.FiveMinuteUrl = server + "/servlet/get?arg=newsData5";
        // Escaping the title in Format lets the test find escaped markup in Html, and the id
        // prefix marks each line.
        s.Format = [](const TForexNews &n) { return n.TitleId + ":" + n.Title.toHtmlEscaped() + "<br>"; };
        return s;
    });
    std::vector<int> added;
    QObject::connect(&refresh, &NewsRefresh::refreshed, [&](int n) { added.push_back(n); });
    // Unlike refreshAndWait in the server tests, this only waits for loading to stop, so a refresh
    // without a refreshed signal still counts as run.
    auto run = [&] {
        if (!refresh.Refresh())
            return false;
        return waitUntil([&] { return !refresh.IsLoading(); });
    };
    ASSERT_TRUE(run());
    ASSERT_TRUE(run());
    // Moving the clock 300 seconds, five minutes, lets the five-minute document carry one more
    // headline; the runs report 6 from the daily document, then 2, then 1.
    ASSERT_TRUE(bank->advanceClock(300));
    ASSERT_TRUE(run());
    EXPECT_EQ(added, (std::vector<int>{6, 2, 1})) << "the overlapping headline is not repeated";
    EXPECT_TRUE(list.Html.contains("&lt;非农&gt;")) << "titles are escaped";
    EXPECT_TRUE(list.Html.contains("&amp;"));

    // Faults: an HTML page, a cut body, an empty answer, a dropped
    // connection: nothing added, the text stays, nobody is told of an error.
    const QString before = list.Html;
    // Each fault is armed for three answers and cleared after its run, so the next kind starts
    // clean.
    for (const char *kind : {"html", "truncated", "empty", "drop"}) {
        ASSERT_TRUE(bank->feedFault("110000000", "news", kind, 3));
        added.clear();
        ASSERT_TRUE(run()) << kind;
        // Either no signal or one that added nothing is accepted, since the test only demands
        // silence about the error.
        EXPECT_TRUE(added.empty() || added == std::vector<int>{0}) << kind;
        EXPECT_EQ(list.Html, before) << kind;
        ASSERT_TRUE(bank->feedFault("110000000", "news", "none"));
    }
}

TEST_F(NewsSandboxTest, BulletinPerBranch)
{
    const struct {
        const char *branch;
        const char *fault;
        bool found;
    } cases[] = {
        {"110000000", nullptr, true},
        {"420106001", nullptr, false},
        {"110000000", "html", false},
        {"110000000", "truncated", false},
        {"110000000", "drop", false},
    };
    for (const auto &c : cases) {
        // Several answers spoilt: the transport may retry a dropped GET once.
        if (c.fault)
            ASSERT_TRUE(bank->feedFault(QString(c.branch).left(9), "bulletin", c.fault, 3));
        std::vector<TBulletinRec> got;
        bool ended = false;
        // Each case builds a new thread against the sandbox's base address.
        auto *thread = new TGetBulletin(bank->baseUrl().toString(), c.branch);
        QObject::connect(thread, &TGetBulletin::found, qApp, [&](const TBulletinRec &b) { got.push_back(b); });
        QObject::connect(thread, &QThread::finished, qApp, [&] { ended = true; });
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return ended; })) << c.branch;
        QCoreApplication::processEvents();
        ASSERT_EQ(got.size(), c.found ? 1u : 0u) << c.branch << " " << (c.fault ? c.fault : "");
        if (c.fault)
            ASSERT_TRUE(bank->feedFault(QString(c.branch).left(9), "bulletin", "none"));
        if (c.found) {
            // The expected record keeps the markup and the ampersand raw in Title and Depart, and
            // the page built from it shows them escaped.
            EXPECT_EQ(got[0].Id, "B110000000-17");
            EXPECT_EQ(got[0].Title, QString::fromUtf8("关于春节期间外汇交易安排的公告 <重要>"));
            EXPECT_EQ(got[0].Depart, QString::fromUtf8("个人金融部 & 外汇业务中心"));
            EXPECT_EQ(got[0].Content.count("<br>"), 2);
            EXPECT_TRUE(BulletinText::Page(got[0]).contains("&lt;重要&gt;"));
        }
    }
}
