// The transport: page fetches with their decoding, limits and failure pages,
// the keep-alive navigations, the image fetch, the shared cookie jar,
// certificate checks and the one-transaction guard.

#include "bank/core/AnswerCheck.h"
#include "bank/core/BankBrowser.h"
#include "bank/core/BankCookieJar.h"
#include "bank/core/BankHttpRequest.h"
#include "bank/core/BankNetwork.h"
#include "bank/core/DiagnosticLog.h"
#include "BankTestSupport.h"
#include "model/ForexErrors.h"
#include "bank/core/ImageFetcher.h"
#include "bank/core/PageText.h"
#include "model/TAccount.h"
#include "bank/core/TGetData.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/core/TWebDownloader.h"
#include "TestHttpServer.h"
#include "bank/core/TransactionGuard.h"
#include "platform/core/BlockingWait.h"
#include "platform/core/GbkText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Each call uses a fresh downloader and returns its page text, which after a failure is the
// unavailable page and not empty. The outcome is copied only when asked for.
QString fetch(const QString &url, BankBrowser::Outcome *outcome = nullptr)
{
    TWebDownloader d;
    d.Download(url);
    if (outcome)
        *outcome = d.LastOutcome();
    return d.GetPageText();
}

QByteArray gzip(const QByteArray &data)
{
    z_stream zs{};
    // Window bits 15 + 16 make zlib write a gzip wrapper rather than a zlib one, which is what the
    // image tests serve.
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus slack lets a single Z_FINISH call write the whole stream; the buffer is
    // then cut to total_out.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer s;
    // Port 0 lets the system pick a free port. The server closes when it goes out of scope, so the
    // returned port has no listener.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class TransportTest : public BankTest
{
public:
    // The cookie jar is shared by every fetch, so it is emptied before each test to keep one
    // test's session cookies out of another's cookie headers.
    TransportTest() { BankNetwork::CookieJar()->Clear(); }
};

} // namespace

// The same XML is served five ways, and each must decode to the same text. The date loses its
// dashes, surrounding whitespace is trimmed, the header charset is matched regardless of case, and
// with no header charset the byte-order mark or the XML declaration decides.
TEST_F(TransportTest, PagesAreDecodedByTheirCharsetAndCleaned)
{
    const QString xml = QStringLiteral("<ROOT><D>2007-08-20</D><N>美元</N></ROOT>");
    const QString clean = QStringLiteral("<ROOT><D>20070820</D><N>美元</N></ROOT>");
    // FF FE byte-order mark followed by the string's UTF-16 units, served with no charset in
    // Content-Type.
    QByteArray utf16("\xFF\xFE", 2);
    utf16 += QByteArray(reinterpret_cast<const char *>(xml.utf16()), xml.size() * 2);
    const struct {
        const char *path;
        QByteArray contentType;
        QByteArray body;
    } cases[] = {
        {"/gb", "text/xml; charset=gb2312", Gbk::encode(xml)},
        {"/GB", "text/xml; charset=GB2312", Gbk::encode(QStringLiteral("\r\n\t ") + xml + QStringLiteral("\n "))},
        {"/u8", "text/xml; charset=utf-8", xml.toUtf8()},
        {"/u16", "text/xml", utf16},
        {"/decl", "text/xml", Gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>") + xml)},
    };
    TestHttpServer server([&](const TestRequest &r) {
        for (const auto &c : cases)
            if (r.path() == c.path)
                return reply(200, c.contentType, c.body);
        return reply(404);
    });
    for (const auto &c : cases) {
        QString page = fetch(server.base() + QLatin1String(c.path));
        // Only the /decl page keeps its declaration; it is cut off so all five compare against the
        // same text.
        if (page.startsWith(QStringLiteral("<?xml")))
            page = page.mid(page.indexOf(QStringLiteral("?>")) + 2);
        EXPECT_EQ(page, clean) << c.path;
    }
}

// Any transport failure replaces the page text with the page that cannot be displayed and sets the
// browser's unavailable flag. The outcome says which kind of failure it was.
TEST_F(TransportTest, FailuresShowThePageThatCannotBeDisplayed)
{
    TestHttpServer server([](const TestRequest &r) {
        if (r.path() == "/busy")
            return reply(500, "text/html; charset=gb2312", Gbk::encode(QStringLiteral("用户两次提交时间间隔太短")));
        return reply(404, "text/html", "<html>nothing</html>");
    });
    BankBrowser::Outcome outcome{};
    QString page = fetch(server.base() + QStringLiteral("/missing"), &outcome);
    EXPECT_EQ(outcome, BankBrowser::Outcome::HttpError);
    EXPECT_TRUE(page.contains(PageText::UnavailablePhrase()));
    EXPECT_TRUE(BankBrowser::Instance()->IsPageUnavailable());
    // For that plain failure page, TransportFailure gives its fixed message.
    EXPECT_EQ(AnswerCheck::TransportFailure(page).message(),
              QStringLiteral("返回信息为服务器暂时不能访问,原因可能是网银服务器忙或网络故障,请稍后再试!"));

    // The bank's own page behind an error status still decides the message.
    page = fetch(server.base() + QStringLiteral("/busy"));
    // The expected message is the bank's text from the 500 page with a phrase added after it.
    EXPECT_EQ(AnswerCheck::TransportFailure(page).message(), QStringLiteral("用户两次提交时间间隔太短，请稍后提交！"));

    // The SKEY and LOGPASS values in the query must not come back in the failure page.
    page = fetch(QStringLiteral("http://127.0.0.1:%1/x?SKEY=secret&LOGPASS=pw").arg(closedPort()), &outcome);
    EXPECT_EQ(outcome, BankBrowser::Outcome::NetworkError);
    EXPECT_TRUE(page.contains(PageText::UnavailablePhrase()));
    // The failure page never repeats the address with its secrets.
    EXPECT_FALSE(page.contains(QStringLiteral("secret")));
    // Even an address that cannot be parsed yields a non-empty failure page.
    EXPECT_FALSE(fetch(QStringLiteral("not a url")).isEmpty());
}

// The server hangs up on /drop without answering. Three rounds of /ok then /drop must reach it
// exactly six times, so no dropped request is retried.
TEST_F(TransportTest, ADroppedRequestIsNeverSentAgain)
{
    TestHttpServer server([](const TestRequest &r) {
        if (r.path() == "/drop")
            return reply(200).hangUp();
        return reply(200, "text/xml", "<ROOT/>");
    });
    for (int i = 0; i < 3; ++i) {
        fetch(server.base() + QStringLiteral("/ok"));
        EXPECT_TRUE(fetch(server.base() + QStringLiteral("/drop")).contains(PageText::UnavailablePhrase()));
    }
    ASSERT_EQ(server.requests().size(), 6u);
    // Request 1 is the first /drop, and it went out with "Connection: close".
    EXPECT_EQ(server.requests()[1].headers.value("connection"), QByteArray("close"));
}

// The same downloader first holds a good answer. After a time-out its text must be the failure
// page, never the earlier answer.
TEST_F(TransportTest, ATimeOutIsAFailureNeverTheEarlierAnswer)
{
    TestHttpServer server([](const TestRequest &r) {
        if (r.path() == "/slow")
            return reply(200).neverAnswer();
        return reply(200, "text/xml", "<ROOT><OLD>1</OLD></ROOT>");
    });
    TWebDownloader d;
    d.Download(server.base() + QStringLiteral("/fast"));
    EXPECT_EQ(d.GetPageText(), QStringLiteral("<ROOT><OLD>1</OLD></ROOT>"));
    QElapsedTimer t;
    t.start();
    d.Download(server.base() + QStringLiteral("/slow"));
    const qint64 elapsed = t.elapsed();
    // The wait ends at the download limit and not much later: within one second of it.
    EXPECT_GE(elapsed, kDownloadLimitMs);
    EXPECT_LT(elapsed, kDownloadLimitMs + 1000);
    EXPECT_EQ(d.LastOutcome(), BankBrowser::Outcome::TimedOut);
    EXPECT_FALSE(d.GetPageText().contains(QStringLiteral("OLD")));
    EXPECT_TRUE(d.GetPageText().contains(PageText::UnavailablePhrase()));
}

// NavigateNoWait sends a keep-alive through the browser without waiting. The trade answer comes
// after 250 ms, so one keep-alive ends before it and the late one, at 400 ms, ends after it.
TEST_F(TransportTest, AKeepAliveAnswerIsNeverReadAsTheTransactionsAnswer)
{
    TestHttpServer server([](const TestRequest &r) {
        if (r.path() == "/keepalive")
            return reply(200, "text/xml", "<ROOT><KEEPALIVE/></ROOT>").delayed(r.param("late") == "1" ? 400 : 0);
        return reply(200, "text/xml", "<ROOT><TRADE/></ROOT>").delayed(250);
    });
    BankBrowser *browser = BankBrowser::Instance();
    // The keep-alive finishes while the trade waits.
    browser->NavigateNoWait(server.base() + QStringLiteral("/keepalive"));
    EXPECT_EQ(fetch(server.base() + QStringLiteral("/trade")), QStringLiteral("<ROOT><TRADE/></ROOT>"));
    // The keep-alive finishes after the trade: the trade's text stays its own.
    browser->NavigateNoWait(server.base() + QStringLiteral("/keepalive?late=1"));
    TWebDownloader d;
    d.Download(server.base() + QStringLiteral("/trade"));
    // Lets the late keep-alive finish after the trade has returned, so the checks below see where
    // its answer went.
    pumpEvents(500);
    EXPECT_EQ(d.GetPageText(), QStringLiteral("<ROOT><TRADE/></ROOT>"));
    // The keep-alive answer lands in the browser's own page and leaves the downloader's text and
    // the unavailable flag as they were.
    EXPECT_EQ(browser->CurrentPageText(), QStringLiteral("<ROOT><KEEPALIVE/></ROOT>"));
    EXPECT_EQ(browser->PendingNavigations(), 0);
    EXPECT_FALSE(TGetData::IsPageUnavailable());
    // A keep-alive that fails does set the flag that TGetData reports.
    browser->NavigateNoWait(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    pumpEvents(300);
    EXPECT_TRUE(TGetData::IsPageUnavailable());
}

// The login answer sets a session cookie and allows caching for an hour. Both identical /tx
// fetches still reach the server, making four requests, and every later request, the picture
// included, carries the cookie.
TEST_F(TransportTest, EveryFetchGoesToTheServerWithTheSessionCookies)
{
    TestHttpServer server([](const TestRequest &r) {
        if (r.path() == "/login")
            return reply(200, "text/xml", "<ROOT/>")
                .withHeader("Set-Cookie", "JSESSIONID=abc123; Path=/")
                .withHeader("Cache-Control", "max-age=3600");
        if (r.path() == "/pic")
            return reply(200, "image/gif", "GIF89a");
        return reply(200, "text/xml", "<ROOT/>");
    });
    fetch(server.base() + QStringLiteral("/login"));
    fetch(server.base() + QStringLiteral("/tx?a=1"));
    fetch(server.base() + QStringLiteral("/tx?a=1"));
    const QString file = workDir() + QStringLiteral("tmp.jpg");
    ImageFetcher::FetchToFile(server.base() + QStringLiteral("/pic"), file);
    ASSERT_EQ(server.requests().size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(server.requests()[i].headers.value("cookie"), QByteArray("JSESSIONID=abc123")) << i;
    // Page fetches ask for no cached copy, which is why the repeated /tx is sent again.
    EXPECT_EQ(server.requests()[1].headers.value("cache-control"), QByteArray("no-cache"));
    // Request 3 is the image fetch, which sends its own User-Agent.
    EXPECT_EQ(server.requests()[3].headers.value("user-agent"), QByteArray("tiehttp"));
    EXPECT_EQ(readFile(file), QByteArray("GIF89a"));
    // The login window bridges its browser's cookies through the same jar.
    const auto cookies = BankNetwork::CookieJar()->AllCookies();
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies[0].name(), QByteArray("JSESSIONID"));
}

// The picture is a bit over 70000 bytes. Gzip bodies are unpacked with or without a
// Content-Encoding header. /trickle sends 10000-byte chunks every quarter of the stall limit,
// about twice the stall limit in total, with no single gap reaching it.
TEST_F(TransportTest, ImageFetch)
{
    const QByteArray picture = QByteArray("GIF89a") + QByteArray(70000, 'p');
    TestHttpServer server([&](const TestRequest &r) {
        if (r.path() == "/gz")
            return reply(200, "image/gif", gzip(picture));
        if (r.path() == "/gzheader")
            return reply(200, "image/gif", gzip(picture)).withHeader("Content-Encoding", "gzip");
        if (r.path() == "/broken")
            return reply(200, "image/gif", gzip(picture).left(100));
        if (r.path() == "/trickle") // slower in total than the stall limit, never stalling
            return reply(200, "image/gif", picture).chunked(10000, kStallLimitMs / 4);
        if (r.path() == "/stall")
            return reply(200).neverAnswer();
        if (r.path() == "/404")
            return reply(404, "text/html", "no");
        return reply(200, "image/gif", picture);
    });
    const QString file = workDir() + QStringLiteral("tmp.jpg");
    for (const char *path : {"/plain", "/gz", "/gzheader", "/trickle"}) {
        QFile::remove(file);
        ImageFetcher::FetchToFile(server.base() + QLatin1String(path), file);
        EXPECT_EQ(readFile(file), picture) << path;
    }
    // A truncated gzip body, a 404, a stall, an empty URL and a closed port all throw
    // EConnectError.
    for (const char *path : {"/broken", "/404", "/stall"})
        EXPECT_THROW(ImageFetcher::FetchToFile(server.base() + QLatin1String(path), file), EConnectError) << path;
    EXPECT_THROW(ImageFetcher::FetchToFile(QString(), file), EConnectError);
    EXPECT_THROW(ImageFetcher::FetchToFile(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), file),
                 EConnectError);
    // The file still holds the picture from /trickle, the last fetch that succeeded.
    EXPECT_EQ(readFile(file), picture); // a failed fetch leaves the last picture
}

TEST_F(TransportTest, WorkFolderFilesAreForTheUserOnly)
{
    // The picture and the log (whole bank answers) are readable by this user
    // only, and a link planted in their place never makes the client write
    // to the file it points at.
    auto modeOf = [](const QString &path) {
        // lstat reports on the link itself, not its target. The result is masked to the permission
        // bits, and 0 means the path does not exist.
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    };
    TestHttpServer server([](const TestRequest &) { return reply(200, "image/gif", "GIF89a"); });
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    }
    // The victim starts readable by all (0644), so a changed mode or a changed content would show
    // the client wrote through the link.
    ASSERT_TRUE(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString picture = workDir() + QStringLiteral("tmp.jpg");
    const QString log = DiagnosticLog::FilePath();
    EXPECT_EQ(modeOf(workDir()), 0700u);
    // Links to the victim are planted at both the picture path and the log path before either is
    // written.
    for (const QString &file : {picture, log})
        ASSERT_TRUE(QFile::link(victim, file));

    ImageFetcher::FetchToFile(server.base() + QStringLiteral("/pic"), picture);
    DiagnosticLog::Write(QStringLiteral("<ROOT>answer</ROOT>"));
    EXPECT_EQ(readFile(victim), QByteArray("theirs"));
    EXPECT_EQ(modeOf(victim), 0644u);
    EXPECT_FALSE(QFileInfo(picture).isSymLink()); // replaced by the picture
    EXPECT_EQ(readFile(picture), QByteArray("GIF89a"));
    EXPECT_EQ(modeOf(picture), 0600u);
    // The log write through a link is refused, and the link is left in place.
    EXPECT_TRUE(QFileInfo(log).isSymLink()); // the log refuses to write through it

    // With the link gone, the log is created fresh with mode 0600 and receives the answer.
    QFile::remove(log);
    DiagnosticLog::Write(QStringLiteral("<ROOT>answer</ROOT>"));
    EXPECT_TRUE(diagnosticLog().endsWith(QStringLiteral("<ROOT>answer</ROOT>")));
    EXPECT_EQ(modeOf(log), 0600u);
}

// Two TLS servers: one with the test server certificate and one whose certificate was made for
// another host.
TEST_F(TransportTest, CertificatesAreVerified)
{
    const QString data = QStringLiteral(OSTREL_BANK_TEST_DATA);
    TestHttpServer good([](const TestRequest &) { return reply(200, "text/xml", "<ROOT><OK/></ROOT>"); },
                        data + QStringLiteral("/test-server.crt"), data + QStringLiteral("/test-server.key"));
    TestHttpServer wrongHost([](const TestRequest &) { return reply(200, "text/xml", "<ROOT><OK/></ROOT>"); },
                             data + QStringLiteral("/wrong-host.crt"), data + QStringLiteral("/wrong-host.key"));
    const QString file = workDir() + QStringLiteral("tmp.jpg");

    // An authority the system does not know: refused, also for the picture.
    Settings->CaFile.clear();
    EXPECT_TRUE(fetch(good.base() + QStringLiteral("/")).contains(PageText::UnavailablePhrase()));
    EXPECT_THROW(ImageFetcher::FetchToFile(good.base() + QStringLiteral("/pic"), file), EConnectError);

    // The bank's private authority named in DededEri.ini (relative to the
    // program folder) is trusted.
    QFile::copy(data + QStringLiteral("/test-server.crt"), programDir() + QStringLiteral("bank-ca.pem"));
    QFile::copy(data + QStringLiteral("/wrong-host.crt"), programDir() + QStringLiteral("other-ca.pem"));
    Settings->CaFile = QStringLiteral("bank-ca.pem");
    EXPECT_EQ(fetch(good.base() + QStringLiteral("/")), QStringLiteral("<ROOT><OK/></ROOT>"));
    EXPECT_NO_THROW(ImageFetcher::FetchToFile(good.base() + QStringLiteral("/pic"), file));

    // A trusted certificate for another host is still refused.
    Settings->CaFile = QStringLiteral("other-ca.pem");
    // The certificate is trusted through other-ca.pem but does not match the host, so the page
    // still fails.
    EXPECT_TRUE(fetch(wrongHost.base() + QStringLiteral("/")).contains(PageText::UnavailablePhrase()));
    // Cleared so later tests do not inherit this authority.
    Settings->CaFile.clear();
}

TEST_F(TransportTest, OneTransactionAtATime)
{
    TUser &user = makeUser();
    TestHttpServer server([](const TestRequest &) {
        return reply(200, "text/xml",
                     "<ROOT><ACCQUERYLIST><E><BALANCE>1</BALANCE><USABLEBALANCE>1</USABLEBALANCE></E></ACCQUERYLIST>"
                     "</ROOT>")
            .delayed(300);
    });
    // Points the bank transactions at the test server. Each answer takes 300 ms, long enough for
    // the timer below to fire during the wait.
    Settings->DataSvrIp = server.base() + QStringLiteral("/app/vodMain");
    std::vector<bool> busy;
    // The lambda's connection is tied to this object and ends when the test does, so busyChanged
    // never reaches the captured vector afterwards.
    QObject listening; // the connection ends with the test
    QObject::connect(TransactionGuard::Instance(), &TransactionGuard::busyChanged, &listening,
                     [&](bool b) { busy.push_back(b); });

    // A timer that fires while the balance query waits tries a second
    // transaction and a keep-alive: the first is refused, the second skipped.
    QString refused;
    // The wait runs the event loop, so this timer fires inside LoadBalance. The refused
    // transaction throws with the busy message, and the keep-alive is dropped with no request and
    // no exception.
    QTimer::singleShot(100, [&] {
        EXPECT_TRUE(TransactionGuard::Busy());
        EXPECT_NE(CurrentDownloader(), nullptr);
        try {
            TGetData::UpdateSubAccounts(card());
        } catch (const EResponseError &e) {
            refused = e.message();
        }
        TGetData::KeepAliveOrders(card());
    });
    TGetData::LoadBalance(card());
    EXPECT_EQ(refused, TransactionGuard::BusyMessage());
    // Only the balance query reached the server, and busy went true then false exactly once.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(TransactionGuard::Busy());
    EXPECT_EQ(CurrentDownloader(), nullptr);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    // The answer was still parsed into the account: balance 1.
    EXPECT_DOUBLE_EQ(user.Accounts.Item(0)->Balance, 1);

    // Outside a transaction the keep-alive goes out, without touching the
    // tick of the last request.
    Settings->LastRequestTick = 7;
    TGetData::KeepAliveSubAccounts(card());
    // Longer than the 300 ms reply delay, so the keep-alive has been answered when the requests
    // are counted.
    pumpEvents(450);
    ASSERT_EQ(server.requests().size(), 2u);
    // The keep-alive uses the same transaction code as the sub-account update URL.
    EXPECT_EQ(server.requests()[1].param("TXCODE"), QByteArray("310700"));
    EXPECT_EQ(Settings->LastRequestTick, 7u);
}

// A timer ticks every 20 ms while a fetch waits 250 ms. At least four ticks prove timers keep
// running. Input must be blocked at every tick, and the posted input must never arrive, even after
// the fetch returns.
TEST_F(TransportTest, InputWhileAFetchWaitsIsDiscardedAndTimersRun)
{
    TestHttpServer server([](const TestRequest &r) {
        return reply(200, r.path() == "/pic" ? "image/gif" : "text/xml", "<ROOT><OK/></ROOT>").delayed(250);
    });
    const QString file = workDir() + QStringLiteral("tmp.jpg");
    const struct {
        const char *name;
        std::function<void()> fetch;
    } cases[] = {
        {"page fetch", [&] { fetch(server.base() + QStringLiteral("/page")); }},
        {"picture fetch", [&] { ImageFetcher::FetchToFile(server.base() + QStringLiteral("/pic"), file); }},
    };
    for (const auto &c : cases) {
        InputRecorder window;
        int ticks = 0, unblocked = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] {
            ++ticks;
            if (!BlockingWait::InputBlocked())
                ++unblocked;
            window.post();
        });
        clock.start(20);
        c.fetch();
        clock.stop();
        // Gives any input that was held back a chance to arrive before counting.
        pumpEvents(50);
        EXPECT_GE(ticks, 4) << c.name;
        EXPECT_EQ(unblocked, 0) << c.name;
        EXPECT_EQ(window.received, 0) << c.name;
    }
}

// Feeds raw answers in pieces of the given size until the parser finishes, then signals the end of
// the connection. A status of 0 skips the status check, and the body is checked only when no error
// is expected.
TEST_F(TransportTest, AnswerParser)
{
    const struct {
        const char *name;
        QByteArray bytes;
        int piece;
        BankHttpRequest::Error error;
        int status;
        QByteArray body;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 3, BankHttpRequest::Error::None, 200, "hello"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;ext\r\nhel\r\n2\r\nlo\r\n0\r\nT: 1\r\n\r\n",
         1, BankHttpRequest::Error::None, 200, "hello"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Busy\r\nContent-Length: 1\r\n\r\nx", 7,
         BankHttpRequest::Error::None, 503, "x"},
        {"until the end", "HTTP/1.0 200 OK\r\n\r\nall of it", 4, BankHttpRequest::Error::None, 200, "all of it"},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhalf", 100, BankHttpRequest::Error::Network, 200, "half"},
        {"cut in the head", "HTTP/1.1 200 OK\r\nContent-", 100, BankHttpRequest::Error::Network, 0, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 100, BankHttpRequest::Error::Protocol, 0, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 100,
         BankHttpRequest::Error::Protocol, 200, ""},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", 100, BankHttpRequest::Error::TooLarge,
         200, ""},
    };
    for (const auto &c : cases) {
        BankHttpRequest r(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        // Feeding stops once the parser reports finished, so no bytes after the answer are fed.
        for (qsizetype at = 0; at < c.bytes.size() && !r.isFinished(); at += c.piece)
            r.FeedAnswer(c.bytes.mid(at, c.piece));
        // Called in every case, even after the parser has finished, and the result must not
        // change.
        r.FeedEnd();
        EXPECT_TRUE(r.isFinished()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
        if (c.status) {
            EXPECT_EQ(r.status(), c.status) << c.name;
        }
        if (c.error == BankHttpRequest::Error::None) {
            EXPECT_EQ(r.body(), c.body) << c.name;
        }
    }
    // Cookies of an answer go to the shared jar.
    BankHttpRequest r(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    // The port is never connected to. Feeding the answer directly still stores both Set-Cookie
    // values in the shared jar, and they are found for the same host without a port.
    r.FeedAnswer("HTTP/1.1 200 OK\r\nSet-Cookie: A=1; Path=/\r\nSet-Cookie: B=2\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(BankNetwork::CookieJar()->cookiesForUrl(QUrl(QStringLiteral("http://127.0.0.1/"))).size(), 2);
}

TEST_F(TransportTest, OversizedBodiesAreRefused)
{
    TestHttpServer server([](const TestRequest &) {
        // A body just over the limit must fail with the TooLarge outcome and the unavailable page,
        // not be truncated.
        return reply(200, "text/xml", QByteArray(BankNetwork::kMaxBodyBytes + 10, 'x'));
    });
    BankBrowser::Outcome outcome{};
    EXPECT_TRUE(fetch(server.base() + QStringLiteral("/"), &outcome).contains(PageText::UnavailablePhrase()));
    EXPECT_EQ(outcome, BankBrowser::Outcome::TooLarge);
}
