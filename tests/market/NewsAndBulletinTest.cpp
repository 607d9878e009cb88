// Headline documents and the news list's refresh against a small server;
// the bulletin answer and page; where links may go.

#include "BankTestSupport.h"
#include "TestHttpServer.h"
#include "market/core/Bulletin.h"
#include "market/core/LinkPolicy.h"
#include "market/core/NewsFeed.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Encodes UTF-8 text to GBK bytes through Gbk::encode, so titles placed in the documents below
// match the gb2312 encoding those documents declare.
QByteArray gbk(const char *utf8) { return Gbk::encode(QString::fromUtf8(utf8)); }

// Builds a news document with one item per (id, title) pair, in the given order, and stamps every
// item 10:30:00; an empty vector yields a root with no items.
QByteArray newsDoc(const std::vector<std::pair<const char *, const char *>> &items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?><news>";
    // Only the title goes through gbk; the id is copied as raw bytes, which is enough for the
    // ASCII ids used here.
    for (const auto &[id, title] : items)
        xml += "<item><titleid>" + QByteArray(id) + "</titleid><news_title>" + gbk(title)
               + "</news_title><date>10:30:00</date></item>";
    return xml + "</news>";
}

// Replies and signals arrive only while the Qt event loop runs, so this spins it in 10 ms slices
// until done holds or ms milliseconds pass; done is asked once more at the end, so a condition met
// on the last slice still counts.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(NewsDocumentTest, ElementsAndTimes)
{
    // 2024-03-15 12:00 local.
    const double noon = Formats::toDays(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    // Formats::toDays gives days with the time of day as a fraction, so day is midnight of the
    // loading date; 10:30 is then day + 10.5/24, while 13:00, later than the noon load, falls on
    // day - 1 + 13.0/24.
    const double day = std::floor(noon);
    // One row per document: the expected parse result and headline count, then the title, id and
    // time of the first headline, which are checked only when the count is above zero; why labels
    // each failure.
    const struct {
        const char *doc;
        NewsFeed::ParseResult result;
        int count;
        const char *title;
        const char *id;
        double time;
        const char *why;
    } cases[] = {
        {"<r><n><news_title>A &lt;b&gt; &amp; \"c\"</news_title><titleid>7</titleid><date>10:30:00</date></n></r>",
         NewsFeed::ParseResult::Read, 1, "A <b> & \"c\"", "7", day + 10.5 / 24, "a time of day is dated today"},
        {"<r><n><news_title>x</news_title><date>13:00:00</date></n></r>", NewsFeed::ParseResult::Read, 1, "x", "",
         day - 1 + 13.0 / 24, "a time still ahead belongs to yesterday"},
        {"<r><n><news_title>x</news_title><date>2024-03-14 09:00:00</date></n></r>", NewsFeed::ParseResult::Read, 1,
         "x", "", noon, "a text with a date takes the moment of loading"},
        {"<r><n><News_Title>x</News_Title><news_title>a</news_title><news_title>b</news_title></n></r>",
         NewsFeed::ParseResult::Read, 1, "b", "", 0, "names are exact; the later of two wins"},
        {"<r><n><news_title>a</news_title></n><n><news_title>b</news_title></n></r>", NewsFeed::ParseResult::Read, 2,
         "a", "", 0, "one headline per child, in order"},
        {"<r/>", NewsFeed::ParseResult::Read, 0, "", "", 0, "a root without headlines"},
        {"", NewsFeed::ParseResult::Empty, 0, "", "", 0, "empty"},
        {"<r><n><news_title>cut", NewsFeed::ParseResult::Malformed, 0, "", "", 0, "truncated"},
        {"<html><body><p>error<br></body></html>", NewsFeed::ParseResult::Malformed, 0, "", "", 0, "an HTML page"},
        {"<HTML><head><title>502</title></head><body>Bad Gateway</body></HTML>", NewsFeed::ParseResult::Malformed, 0,
         "", "", 0, "a well-formed web page"},
        {"not xml at all", NewsFeed::ParseResult::Malformed, 0, "", "", 0, "plain text"},
    };
    for (const auto &c : cases) {
        std::vector<TForexNews> items;
        // noon is handed in as the moment of loading, and the time rules in the table are measured
        // against it.
        EXPECT_EQ(NewsFeed::Parse(QByteArray(c.doc), noon, &items), c.result) << c.why;
        // ASSERT rather than EXPECT, so a wrong count ends the test before items[0] is read from a
        // shorter vector.
        ASSERT_EQ(int(items.size()), c.count) << c.why;
        if (c.count > 0) {
            EXPECT_EQ(items[0].Title, QString::fromUtf8(c.title)) << c.why;
            EXPECT_EQ(items[0].TitleId, QString::fromUtf8(c.id)) << c.why;
            // A tolerance of 1e-6 days, about 0.09 s, absorbs rounding in the fractional day
            // values.
            EXPECT_NEAR(items[0].NewsTime, c.time, 1e-6) << c.why;
        }
    }
}

TEST(NewsDocumentTest, GbkTitlesAreDecoded)
{
    std::vector<TForexNews> items;
    // The title travels as GBK bytes under a gb2312 declaration and must come back as the same
    // Unicode text.
    ASSERT_EQ(NewsFeed::Parse(newsDoc({{"1", "美元走强"}}), Formats::now(), &items), NewsFeed::ParseResult::Read);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Title, QString::fromUtf8("美元走强"));
}

// The application must exist before the fixture's server and loader.
struct TestApp {
    TestApp() { ensureTestApp(); }
};

// Base classes are built before members, so deriving from TestApp runs ensureTestApp before server
// and refresh exist; members then follow declaration order, which puts answers before server and
// list before refresh.
class NewsRefreshTest : public ::testing::Test, private TestApp
{
protected:
    NewsRefreshTest()
    {
        // The provider captures this, so hasNews and the server address are read whenever it is
        // called; FailuresAreSilent relies on this when it clears hasNews after construction.
        refresh.SetSourceProvider([this] {
            NewsRefresh::Source s;
            s.HasNews = hasNews;
            s.DailyUrl = server.base() + "/daily.xml";
            s.FiveMinuteUrl = server.base() + "/five.xml";
            // Each headline becomes its title plus "<br>"; the expected Html strings show the list
            // adding a newline after each such line.
            s.Format = [](const TForexNews &n) { return n.Title + "<br>"; };
            return s;
        });
        // told keeps every added count in arrival order, so a test can check both how many
        // refreshes reported and what each one added.
        QObject::connect(&refresh, &NewsRefresh::refreshed, [this](int added) { told.push_back(added); });
    }

    // Returns false when Refresh declines to start, when loading is still going after five
    // seconds, or when the load ended without a refreshed signal; an unreadable document therefore
    // shows up as false.
    bool refreshAndWait()
    {
        const size_t before = told.size();
        if (!refresh.Refresh())
            return false;
        return waitFor([&] { return !refresh.IsLoading(); }) && told.size() > before;
    }

    // Maps a request path to a canned reply; any other path gets 404, so a document a test never
    // sets counts as one that cannot be fetched.
    std::map<QByteArray, TestResponse> answers;
    TestHttpServer server{[this](const TestRequest &r) {
        const auto it = answers.find(r.path());
        return it == answers.end() ? reply(404) : it->second;
    }};
    TForexNewsList list;
    // list is declared above refresh, so it is already constructed when it is handed to refresh.
    NewsRefresh refresh{list};
    bool hasNews = true;
    std::vector<int> told;
};

TEST_F(NewsRefreshTest, DailyFirstThenFiveMinuteNewestFirstWithoutRepeats)
{
    answers["/daily.xml"] = reply(200, "text/xml", newsDoc({{"1", "a"}, {"2", "b"}, {"3", "c"}}));
    answers["/five.xml"] = reply(200, "text/xml", newsDoc({{"3", "c"}, {"4", "d"}}));
    // The first refresh reads the daily document's three headlines in document order, and
    // FirstLoad turns false once it is read.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_FALSE(list.FirstLoad);
    EXPECT_EQ(list.Html, "a<br>\nb<br>\nc<br>\n");
    // The second refresh reads the five-minute document; headline 3 is already known, so only 4 is
    // added, in front of the older text.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(list.Count(), 1) << "the overlapping headline 3 is not repeated";
    EXPECT_EQ(list.Html, "d<br>\na<br>\nb<br>\nc<br>\n");
    // An empty five-minute document still counts as a refresh, is reported as 0 added, and leaves
    // the text as it was.
    answers["/five.xml"] = reply(200, "text/xml", newsDoc({}));
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(list.Html, "d<br>\na<br>\nb<br>\nc<br>\n");
    EXPECT_EQ(told, (std::vector<int>{3, 1, 0}));
    // Three requests for three refreshes: the daily document only on the first, then the
    // five-minute one.
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[0].path(), "/daily.xml");
    EXPECT_EQ(server.requests()[1].path(), "/five.xml");
}

TEST_F(NewsRefreshTest, FailuresAreSilent)
{
    // A document that cannot be read is retried: FirstLoad stays, nobody is told.
    answers["/daily.xml"] = reply(200, "text/xml", "<news><item><news_title>cut");
    // A truncated body sends no refreshed signal, so refreshAndWait returns false.
    EXPECT_FALSE(refreshAndWait());
    EXPECT_TRUE(list.FirstLoad);
    EXPECT_TRUE(list.Html.isEmpty());
    answers["/daily.xml"] = reply(200, "text/xml", newsDoc({{"1", "a"}}));
    // Because FirstLoad stayed true, the next refresh asks for the daily document again and this
    // time reads it.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(server.requests().back().path(), "/daily.xml");
    // A five-minute document that cannot be fetched adds nothing, keeps the text.
    answers["/five.xml"] = reply(500);
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(list.Html, "a<br>\n");
    // A document is read by what it holds, whatever its label says.
    answers["/five.xml"] = reply(200, "text/html", newsDoc({{"2", "b"}}));
    ASSERT_TRUE(refreshAndWait());
    // The headline from the text/html reply is read and put in front of the old line.
    EXPECT_EQ(list.Html, "b<br>\na<br>\n");
    // Without news nothing is fetched.
    hasNews = false;
    const size_t requests = server.requests().size();
    // With HasNews false, Refresh returns false at once and the request count stays the same.
    EXPECT_FALSE(refresh.Refresh());
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(NewsRefreshTest, DailyDocumentThatCannotBeFetchedIsNotAskedAgain)
{
    answers["/five.xml"] = reply(200, "text/xml", newsDoc({{"9", "z"}}));
    ASSERT_TRUE(refreshAndWait()); // daily: 404
    // The daily document got a 404, yet the second refresh asks for five.xml, so a fetch failure,
    // unlike an unreadable document, ends the first load; Html then holds only the five-minute
    // headline.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(server.requests().back().path(), "/five.xml");
    EXPECT_EQ(list.Html, "z<br>\n");
}

TEST_F(NewsRefreshTest, OneLoadInFlightAndResetDropsTheOldLoad)
{
    // The 300 ms delay keeps the first load in flight while the next calls are made.
    answers["/daily.xml"] = reply(200, "text/xml", newsDoc({{"1", "old branch"}})).delayed(300);
    ASSERT_TRUE(refresh.Refresh());
    EXPECT_FALSE(refresh.Refresh()) << "a second load while one is in flight";
    // Reset lets a new Refresh start while the delayed reply is still pending.
    refresh.Reset();
    answers["/daily.xml"] = reply(200, "text/xml", newsDoc({{"2", "new branch"}}));
    ASSERT_TRUE(refreshAndWait());
    QElapsedTimer t;
    t.start();
    // 500 ms exceeds the 300 ms delay; the checks below then show that the late reply changed
    // neither Html nor told.
    waitFor([] { return false; }, 500); // the old answer would have come by now
    EXPECT_EQ(list.Html, "new branch<br>\n");
    EXPECT_EQ(told, (std::vector<int>{1}));
    EXPECT_FALSE(list.FirstLoad);
}

TEST_F(NewsRefreshTest, AccumulatedTextIsCapped)
{
    // MaxHtmlChars is a shared static, so it is saved here and put back after the refreshes for
    // the tests that run later.
    const int saved = NewsRefresh::MaxHtmlChars;
    NewsRefresh::MaxHtmlChars = 40;
    // Each line is ten letters, "<br>" and a newline, 15 characters; the daily load leaves 30, the
    // five-minute line in front makes 45 against the cap of 40, and dropping the oldest line
    // brings it back to 30.
    answers["/daily.xml"] = reply(200, "text/xml", newsDoc({{"1", "aaaaaaaaaa"}, {"2", "bbbbbbbbbb"}}));
    answers["/five.xml"] = reply(200, "text/xml", newsDoc({{"3", "cccccccccc"}}));
    ASSERT_TRUE(refreshAndWait());
    ASSERT_TRUE(refreshAndWait());
    NewsRefresh::MaxHtmlChars = saved;
    EXPECT_EQ(list.Html, "cccccccccc<br>\naaaaaaaaaa<br>\n") << "the oldest whole line went";
}

TEST(BulletinTest, AnswerIsReadFromTheFirstChildOnly)
{
    const struct {
        const char *doc;
        const char *id, *title, *content, *depart;
        const char *why;
    } cases[] = {
        {"<r><b><id>17</id><thetitle>T</thetitle><depart>D</depart><content>one\\b\\two</content></b>"
         "<b><id>18</id></b></r>",
         "17", "T", "one<br>two", "D", "the second child is not read; \\b\\ is a line break"},
        {"<r><b><ID>17</ID><id>5</id><x>y</x></b></r>", "5", "", "", "", "exact names, others ignored"},
        {"<r><b><id>5</id><thetitle>T</thetitle><content>broken", "5", "T", "", "", "fields before a fault stay"},
        {"", "", "", "", "", "empty answer"},
        {"<html><body>Server error</body></html>", "", "", "", "", "an HTML page"},
    };
    for (const auto &c : cases) {
        // Parse returns a record with no result code, so an empty answer, an HTML page and missing
        // fields all show up as empty strings; the backslash-b-backslash marker is written with
        // doubled backslashes in the C++ source.
        const TBulletinRec b = BulletinText::Parse(QByteArray(c.doc));
        EXPECT_EQ(b.Id, QString::fromUtf8(c.id)) << c.why;
        EXPECT_EQ(b.Title, QString::fromUtf8(c.title)) << c.why;
        EXPECT_EQ(b.Content, QString::fromUtf8(c.content)) << c.why;
        EXPECT_EQ(b.Depart, QString::fromUtf8(c.depart)) << c.why;
    }
}

TEST(BulletinTest, PageEscapesTitleAndDepartmentAndFillsOnce)
{
    TBulletinRec b;
    b.Id = "1";
    b.Title = "<script>alert(1)</script> %s";
    b.Content = "第一行<br>%s";
    b.Depart = "A&B \"部\"";
    // Title and Depart are HTML-escaped while Content goes in as HTML; the "%s" left in both shows
    // each value is placed once and not scanned for further placeholders, and the template's own
    // 100% sizes survive.
    const QString page = BulletinText::Page(b);
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt; %s"));
    EXPECT_TRUE(page.contains("<td>第一行<br>%s</td>")) << "content is the bank's HTML, placeholders inside stay";
    EXPECT_TRUE(page.contains("A&amp;B &quot;部&quot;"));
    EXPECT_TRUE(page.contains("height=100% width=100%"));
}

TEST(BulletinTest, ThreadHandsOverAFoundBulletinOnly)
{
    ensureTestApp();
    // The answer is GBK bytes under a gb2312 declaration.
    QByteArray answer = gbk("<?xml version=\"1.0\" encoding=\"gb2312\"?><r><b><id>17</id><thetitle>春节安排</thetitle></b></r>");
    TestHttpServer server([&](const TestRequest &r) {
        // Any other path, or a BankCode other than 110, gets 404, so a found bulletin also shows
        // that the thread built its request from the base address and bank code it was given.
        if (r.path() != "/ForeBulletin/Bulletin/GetBulletin.aspx" || r.param("BankCode") != "110")
            return reply(404);
        return reply(200, "text/xml", answer);
    });
    // The second round swaps answer for an empty root; the server's handler captured answer by
    // reference and so sees the change.
    for (const bool withBulletin : {true, false}) {
        if (!withBulletin)
            answer = "<r/>";
        std::vector<TBulletinRec> got;
        bool ended = false;
        auto *thread = new TGetBulletin(server.base() + "/", "110");
        // With qApp as context the slots run on the main thread as queued calls, and they are
        // delivered only while events are processed.
        QObject::connect(thread, &TGetBulletin::found, qApp, [&](const TBulletinRec &b) { got.push_back(b); });
        QObject::connect(thread, &QThread::finished, qApp, [&] { ended = true; });
        thread->start();
        ASSERT_TRUE(waitFor([&] { return ended; }));
        // One more pass delivers any queued found call still pending after finished arrived.
        QCoreApplication::processEvents();
        // An answer without a bulletin must emit no found signal at all.
        ASSERT_EQ(got.size(), withBulletin ? 1u : 0u);
        if (withBulletin)
            EXPECT_EQ(got[0].Title, QString::fromUtf8("春节安排"));
    }
}

TEST(LinkPolicyTest, WhereLinksGo)
{
    // dir plays the program folder; outside is a second temporary folder holding a file the policy
    // must not reach.
    QTemporaryDir dir, outside;
    QDir(dir.path()).mkpath("hinthtml");
    // The files are written so that the refusals below come from where the files lie, not from
    // their absence; missing.htm is the one case of a file that does not exist.
    for (const QString &f : {dir.path() + "/ForexNews.htm", dir.path() + "/hinthtml/a.htm", outside.path() + "/x.htm"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p>x</p>");
    }
    using LinkPolicy::Target;
    // Both temporary folders sit in the same temporary directory, so the "../" case names the real
    // file in outside and is refused for leaving the program folder.
    const struct {
        QString link;
        Target target;
        const char *why;
    } cases[] = {
        {"http://example.test/a?b=1", Target::Browser, "plain web address"},
        {"HTTP://EXAMPLE.TEST/", Target::Browser, "scheme in upper case"},
        {"https://example.test/news", Target::Browser, "secure web address goes to the browser too"},
        {"http://", Target::Refused, "no host"},
        {"ForexNews.htm", Target::LocalPage, "a plain file name in the program folder"},
        {"hinthtml/a.htm", Target::LocalPage, "below the program folder"},
        {dir.path() + "/ForexNews.htm", Target::LocalPage, "absolute path inside"},
        {"file://" + dir.path() + "/ForexNews.htm", Target::LocalPage, "file address inside"},
        {"file://" + outside.path() + "/x.htm", Target::Refused, "file address outside the program folder"},
        {outside.path() + "/x.htm", Target::Refused, "absolute path outside"},
        {"../" + QFileInfo(outside.path()).fileName() + "/x.htm", Target::Refused, "climbing out"},
        {"missing.htm", Target::Refused, "no such file"},
        {"hinthtml", Target::Refused, "a folder"},
        {"javascript:alert(1)", Target::Refused, "script"},
        {"ftp://example.test/a", Target::Refused, "other scheme"},
        {"", Target::Refused, "empty"},
    };
    // The program folder is passed with a trailing slash, and only the target of the
    // classification is compared.
    for (const auto &c : cases)
        EXPECT_EQ(LinkPolicy::Classify(c.link, dir.path() + "/").target, c.target) << c.why << ": " << c.link;
}
