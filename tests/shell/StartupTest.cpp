/*
 * Tests the client's start-up sequence through a host that records each step's name, with the
 * settings ini files copied into a temporary program folder. It also drives the login loop through
 * a scripted flow and covers the orderly exit (waiting on a bank transaction lock, saving,
 * stopping background threads, SIGTERM) and the shutdown save. Further tests check the parsers of
 * the server-time service and run the server-time thread against a small loopback HTTP server.
 * Each test gets a fresh program folder, temp dir variable, SharedInstances scope and message-box
 * observer, and TearDown undoes them. Tests that request an orderly exit call OrderlyExit::reset
 * at their end, so later tests do not start with a pending end.
 */
#include "model/BackgroundThreads.h"
#include "model/SharedInstances.h"
#include "shell/core/OrderlyExit.h"
#include "bank/core/TransactionGuard.h"
#include <QThread>
#include <csignal>
#include "shell/core/Startup.h"
#include "model/TCurrencyList.h"
#include "shell/core/TKestrovaThread.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/GbkText.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/ProgramDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Records the steps the sequence asks for.
class RecordingHost : public StartupHost
{
public:
    // Step names in call order; a splash step carries its text after "splash:".
    QStringList steps;
    // False makes RunStartup return kExitLoginCancelled, as
    // CancelledLoginEndsWithoutTheMessageLoop checks.
    bool loginResult = true;
    void showSplash(const QString &s) override { steps << QStringLiteral("splash:") + s; }
    void hideSplash() override { steps << QStringLiteral("hideSplash"); }
    void destroySplash() override { steps << QStringLiteral("destroySplash"); }
    void createMainWindow() override { steps << QStringLiteral("mainWindow"); }
    void createHiddenBrowser() override { steps << QStringLiteral("browser"); }
    void destroyHiddenBrowser() override { steps << QStringLiteral("destroyBrowser"); }
    // False ends the sequence right after the update check, before the login.
    bool updateCheckContinues = true;
    bool runSilentUpdateCheck() override
    {
        steps << QStringLiteral("updateCheck");
        return updateCheckContinues;
    }
    bool runLogin() override { steps << QStringLiteral("login"); return loginResult; }
    void createLocalDatabase() override { steps << QStringLiteral("database"); }
    void startUpdateThread() override { steps << QStringLiteral("updateThread"); }
    void startServerTimeThread() override { steps << QStringLiteral("serverTime"); }
    void createCalendarAndProfitWindows() override { steps << QStringLiteral("calendarProfit"); }
    void startBulletinThread() override { steps << QStringLiteral("bulletin"); }
    void createPageWindows() override { steps << QStringLiteral("pages"); }
    int runMessageLoop() override { steps << QStringLiteral("loop"); return 0; }
};

class StartupTest : public ::testing::Test
{
public:
    // dir serves as the program folder and temp as the temp work dir, passed through
    // OSTREL_TEMP_DIR.
    QTemporaryDir dir;
    QTemporaryDir temp;
    std::unique_ptr<SharedInstances::Scope> shared;
    // Holds "caption|text" for each message box the code asks for.
    QStringList boxes;
    int observer = 0;

    // An old copy is removed first because QFile::copy does not overwrite, and SetUp runs again
    // for each case of FailuresShowTheirMessageAndEnd. The copies are made owner-writable so tests
    // can edit them. Run-from-CD is forced off.
    void SetUp() override
    {
        setProgramDir(dir.path());
        qputenv("OSTREL_TEMP_DIR", temp.path().toLocal8Bit());
        boxes.clear();
        for (const char *name : {"DededEri.ini", "model.ini"}) {
            QFile::remove(dir.filePath(QLatin1String(name)));
            QFile::copy(QStringLiteral(OSTREL_DATA_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name)));
            QFile::setPermissions(dir.filePath(QLatin1String(name)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        shared = std::make_unique<SharedInstances::Scope>();
        observer = Msg::addObserver([this](const Msg::Request &r) { boxes << r.caption + QLatin1Char('|') + r.text; });
        setRunFromCDOverride(0);
    }
    // Undoes SetUp: drops the observer, releases the run-from-CD override and the shared scope,
    // and clears the temp dir variable.
    void TearDown() override
    {
        Msg::removeObserver(observer);
        setRunFromCDOverride(-1);
        shared.reset();
        qunsetenv("OSTREL_TEMP_DIR");
    }
    QString sys() const { return dir.filePath(QStringLiteral("DededEri.ini")); }
};

TEST_F(StartupTest, MainSequenceOrder)
{
    RecordingHost host;
    EXPECT_EQ(RunStartup(host), 0);
    // The splash first shows "正在初始化..." and is shown again with empty text after the login.
    EXPECT_EQ(host.steps, (QStringList{"splash:正在初始化...", "mainWindow", "browser", "updateCheck", "hideSplash", "login",
                                       "splash:", "database", "updateThread", "serverTime", "calendarProfit", "bulletin",
                                       "pages", "destroySplash", "loop"}));
    EXPECT_TRUE(boxes.isEmpty());
    // The currency list is read from the copied ini and holds more than ten entries.
    EXPECT_GT(CurrencyList->Count(), 10);
}

TEST_F(StartupTest, ReadOnlyMediumSkipsWhatWritesToTheProgramFolder)
{
    // 1 makes the run behave as from read-only media: the steps writing to the program folder are
    // skipped, while the bulletin still starts.
    setRunFromCDOverride(1);
    RecordingHost host;
    EXPECT_EQ(RunStartup(host), 0);
    for (const char *skipped : {"updateCheck", "database", "updateThread", "serverTime", "calendarProfit"})
        EXPECT_FALSE(host.steps.contains(QLatin1String(skipped))) << skipped;
    EXPECT_TRUE(host.steps.contains(QStringLiteral("bulletin")));
}

TEST_F(StartupTest, CancelledLoginEndsWithoutTheMessageLoop)
{
    RecordingHost host;
    host.loginResult = false;
    EXPECT_EQ(RunStartup(host), kExitLoginCancelled);
    // After a cancelled login only the hidden browser is destroyed; there is no destroySplash
    // step.
    EXPECT_EQ(host.steps.mid(host.steps.indexOf(QStringLiteral("login"))), (QStringList{"login", "destroyBrowser"}));
}

// Runs `f` inside the application's event loop, as the client's start-up
// runs, so that an orderly end (which ends every event loop) leaves the
// test's own later waits alone.
template <class F>
void insideEventLoop(F f)
{
    // f is captured by reference; that is valid because exec blocks until the loop ends, and f
    // lives on the caller's stack until then. exit(0) ends the loop when f has not already done
    // so.
    QTimer::singleShot(0, [&f] {
        f();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

TEST_F(StartupTest, AnUpdateCheckThatEndsTheClientSkipsTheLogin)
{
    // The upgrade program took over (or a forced upgrade was declined); or
    // a SIGTERM arrived while the check waited.
    for (bool byRequest : {false, true}) {
        RecordingHost host;
        // In the first pass the check itself returns false. In the second the check continues, but
        // an orderly exit was requested before RunStartup. Both end with result 0 and the same
        // three steps.
        host.updateCheckContinues = byRequest;
        int result = -1;
        insideEventLoop([&] {
            if (byRequest)
                OrderlyExit::request(0);
            result = RunStartup(host);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(host.steps.mid(host.steps.indexOf(QStringLiteral("updateCheck"))),
                  (QStringList{"updateCheck", "destroySplash", "destroyBrowser"}))
            << byRequest;
        // Clears the pending request so the next pass and later tests are not ended.
        OrderlyExit::reset();
    }
}

TEST_F(StartupTest, AnOrderlyEndDuringTheLoginSkipsTheMessageLoop)
{
    // The login succeeds, yet the exit requested during it stops the sequence before the database
    // and the message loop.
    struct LoginThatEnds : RecordingHost {
        bool runLogin() override
        {
            steps << QStringLiteral("login");
            OrderlyExit::request(0); // SIGTERM while the login window is open
            return true;
        }
    } ending;
    int result = -1;
    insideEventLoop([&] { result = RunStartup(ending); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ending.steps.mid(ending.steps.indexOf(QStringLiteral("login"))),
              (QStringList{"login", "destroySplash", "destroyBrowser"}));
    OrderlyExit::reset();
}

TEST_F(StartupTest, OrderlyExitLetsTheBankFinishThenSavesStopsThreadsAndQuits)
{
    QStringList order;
    OrderlyExit::setSave([&order] { order << QStringLiteral("save"); });
    QThread worker;
    worker.start();
    BackgroundThreads::add(&worker, [&order] { order << QStringLiteral("stop threads"); });
    QTimer::singleShot(0, [&order] {
        // The held lock makes the orderly exit wait; save and thread stop run only after it is
        // deleted 50 ms later.
        auto *transaction = new TransactionGuard::Lock;
        OrderlyExit::request(3);
        OrderlyExit::request(5); // a second request (a SIGTERM meanwhile) changes nothing
        // Added after both requests and before "bank answered", which shows that requesting does
        // not save while the lock is held.
        order << QStringLiteral("requested");
        QTimer::singleShot(50, [&order, transaction] {
            order << QStringLiteral("bank answered");
            delete transaction;
        });
    });
    // exec returns 3, the first request's code; the second request's 5 is ignored.
    EXPECT_EQ(QCoreApplication::exec(), 3);
    EXPECT_EQ(order, (QStringList{"requested", "bank answered", "save", "stop threads"}));
    EXPECT_TRUE(worker.isFinished());
    // Drops the save hook, which captures this test's local list.
    OrderlyExit::setSave({});
    OrderlyExit::reset();
}

TEST_F(StartupTest, SigtermIsAnOrderlyExit)
{
    ASSERT_TRUE(OrderlyExit::installSignalHandlers());
    int saved = 0;
    OrderlyExit::setSave([&saved] { ++saved; });
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    // If the handler never runs, this fallback ends the loop with 99 so the test fails instead of
    // hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The SIGTERM ended the loop with code 0 and ran the save once.
    EXPECT_EQ(saved, 1);
    OrderlyExit::setSave({});
    OrderlyExit::reset();
}

TEST_F(StartupTest, FailuresShowTheirMessageAndEnd)
{
    struct Case {
        std::function<void(StartupTest &)> breakIt;
        QString message;
        int code;
    } cases[] = {
        {[](StartupTest &t) { QFile::remove(t.sys()); }, StartupMessages::kBadSystemIni, kExitBadSystemIni},
        {[](StartupTest &t) { Profile::writeString(t.sys(), "Server", "DataSvrIp", ""); Profile::writeString(t.dir.filePath("model.ini"), "Server", "DataSvrIp", ""); },
         StartupMessages::kBadSystemIni, kExitBadSystemIni},
        // Lines without "|" pass the system ini check but give no currency.
        {[](StartupTest &t) { Profile::writeSection(t.sys(), "CurrencyDic", {"14=美元", "27=日元"}); },
         StartupMessages::kNoCurrencies, kExitNoCurrencies},
        {[](StartupTest &) { qputenv("OSTREL_TEMP_DIR", "/proc/no-such-dir"); }, StartupMessages::kNoTempDir, kExitNoTempDir},
    };
    for (auto &c : cases) {
        // Restores fresh ini copies, variables and an empty boxes list, since the previous case
        // changed them.
        TearDown();
        SetUp();
        c.breakIt(*this);
        RecordingHost host;
        EXPECT_EQ(RunStartup(host), c.code) << c.message.toStdString();
        EXPECT_EQ(boxes, QStringList{kProductTitle + QLatin1Char('|') + c.message});
        EXPECT_FALSE(host.steps.contains(QStringLiteral("login")));
    }
}

class ScriptedLogin : public LoginFlow
{
public:
    // Each call takes the next scripted answer from the front of its list. A successful login also
    // creates CurrentUser from Settings.
    QList<bool> logins, choices;
    QStringList calls;
    bool showLoginWindow(bool reLogin) override
    {
        calls << QStringLiteral("login:%1").arg(reLogin);
        const bool ok = logins.takeFirst();
        if (ok)
            CurrentUser = std::make_unique<TUser>(Settings);
        return ok;
    }
    bool showAccountChoice(bool first) override
    {
        calls << QStringLiteral("choice:%1").arg(first);
        return choices.takeFirst();
    }
    void requestTerminate() override { calls << QStringLiteral("terminate"); }
    bool terminationRequested() const override { return endRequested; }
    // Stands for a terminate that has already been requested, which showAccountChoice's caller
    // checks.
    bool endRequested = false;
};

TEST_F(StartupTest, LoginLoop)
{
    {
        // A cancelled account choice goes back to the login, in re-login mode.
        ScriptedLogin flow;
        flow.logins = {true, true};
        flow.choices = {false, true};
        // The stale tmp.gif in the temp work dir is expected to be removed by RunLogin.
        QFile(TSettings::TempWorkDir() + QStringLiteral("tmp.gif")).open(QIODevice::WriteOnly);
        EXPECT_TRUE(RunLogin(flow, false));
        // The first choice is cancelled, so the login window opens again with reLogin 1. The
        // choice argument is 1 each time.
        EXPECT_EQ(flow.calls, (QStringList{"login:0", "choice:1", "login:1", "choice:1"}));
        EXPECT_FALSE(QFile::exists(TSettings::TempWorkDir() + QStringLiteral("tmp.gif")));
    }
    {
        // At start-up cancelling the login terminates; from the menu it does not.
        ScriptedLogin flow;
        flow.logins = {false};
        // With true, the first window gets reLogin 1, and a cancel calls requestTerminate.
        EXPECT_FALSE(RunLogin(flow, true));
        EXPECT_EQ(flow.calls, (QStringList{"login:1", "terminate"}));
        ScriptedLogin menu;
        menu.logins = {false};
        EXPECT_FALSE(RunLogin(menu, false));
        EXPECT_EQ(menu.calls, QStringList{"login:0"});
    }
    {
        // "退出" in the account choice ends the application, not the loop.
        ScriptedLogin flow;
        flow.logins = {true};
        flow.choices = {false};
        flow.endRequested = true;
        EXPECT_FALSE(RunLogin(flow, false));
        EXPECT_EQ(flow.calls, (QStringList{"login:0", "choice:1", "terminate"}));
        // The user created by the successful login is cleared when the loop ends this way.
        EXPECT_EQ(CurrentUser, nullptr);
    }
}

TEST_F(StartupTest, ShutdownSavesWhatTheOptionsSay)
{
    int collected = 0;
    QStringList deleted;
    // The first hook counts collections and the second records the user ids it is asked to delete.
    ShutdownHooks hooks{[&] { ++collected; }, [&](const QString &id) { deleted << id; }};
    EXPECT_FALSE(RunShutdownSave(hooks)); // nobody logged in
    EXPECT_EQ(collected, 0);

    CurrentUser = std::make_unique<TUser>(Settings);
    CurrentUser->UserId = QStringLiteral("U1");
    LoginName = QStringLiteral("12");
    Settings->SaveIni = true;
    Settings->SaveProfitData = false;
    Settings->UserMarketType = 4;
    // With SaveIni on and SaveProfitData off, both hooks run once and UserMarketType 4 is written
    // to EcSo.ini in the program folder.
    EXPECT_TRUE(RunShutdownSave(hooks));
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(deleted, QStringList{"U1"});
    EXPECT_EQ(Profile::readString(dir.filePath("EcSo.ini"), "Setting", "UserMarketType"), QStringLiteral("4"));

    Settings->SaveIni = false;
    Settings->SaveProfitData = true;
    // With SaveIni off and SaveProfitData on, the result is false and neither hook runs again.
    EXPECT_FALSE(RunShutdownSave(hooks));
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(deleted.size(), 1);
}

TEST(KestrovaThread, ParsesTheServiceAnswers)
{
    double days = 0;
    EXPECT_TRUE(TKestrovaThread::ParseServerTime(QStringLiteral("<ROOT><TIME>2007-08-20 12:00:00</TIME></ROOT>"), &days));
    // The whole-day part is 39314, and the 12:00:00 time adds 0.5. A TIME outside a ROOT element,
    // or text that is not XML, is refused.
    EXPECT_DOUBLE_EQ(days, 39314.5);
    EXPECT_FALSE(TKestrovaThread::ParseServerTime(QStringLiteral("<TIME>2007-08-20</TIME>"), &days));
    EXPECT_FALSE(TKestrovaThread::ParseServerTime(QStringLiteral("no time"), &days));

    QString text;
    // The escaped text of the string element is returned unescaped, whatever its namespace.
    // Another root or non-XML gives false.
    EXPECT_TRUE(TKestrovaThread::StringElement("<?xml version=\"1.0\"?><string xmlns=\"x\">&lt;a&gt;1&lt;/a&gt;</string>", &text));
    EXPECT_EQ(text, QStringLiteral("<a>1</a>"));
    EXPECT_FALSE(TKestrovaThread::StringElement("<other/>", &text));
    EXPECT_FALSE(TKestrovaThread::StringElement("not xml", &text));

    const QByteArray file = TKestrovaThread::DataFileBytes(QStringLiteral("<R>\n<C>美元</C>\n</R>"));
    // A gb2312 declaration is prepended, each \n becomes \r\n and the text is encoded as GBK.
    // Malformed XML gives an empty result.
    EXPECT_EQ(file, "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<R>\r\n<C>" + Gbk::encode(QStringLiteral("美元")) + "</C>\r\n</R>");
    EXPECT_TRUE(TKestrovaThread::DataFileBytes(QStringLiteral("<R><unclosed></R>")).isEmpty());
}

// A loopback server that answers each path with a fixed body.
class TinyHttp : public QTcpServer
{
public:
    // Maps request path to body. The server listens on a free loopback port.
    std::map<QByteArray, QByteArray> bodies;
    TinyHttp()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray req = s->readAll();
                    // The path is the second space-separated token of whatever the first read
                    // holds. An unknown path gets a 404 with an empty body, and the socket closes
                    // after writing.
                    const QByteArray path = req.split(' ').value(1);
                    const auto it = bodies.find(path);
                    const QByteArray body = it == bodies.end() ? QByteArray() : it->second;
                    s->write((it == bodies.end() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
                             QByteArray("Content-Type: text/xml\r\nConnection: close\r\nContent-Length: ") +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

QByteArray wrap(const QString &inner)
{
    // Escapes the inner XML into a string element, the form StringElement unwraps.
    QString escaped = inner.toHtmlEscaped();
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><string xmlns=\"http://tempuri.org/\">" + escaped.toUtf8() + "</string>";
}

TEST_F(StartupTest, ServerTimeThreadSetsTheClockAndWritesTheFiles)
{
    TinyHttp http;
    http.bodies[TKestrovaThread::kServerTimePath.toUtf8()] = wrap(QStringLiteral("<ROOT><TIME>2007-08-20 12:00:00</TIME></ROOT>"));
    http.bodies[TKestrovaThread::kExchangeRatePath.toUtf8()] = wrap(QStringLiteral("<ROOT>\n<RATE CUR=\"美元\">7.5</RATE>\n</ROOT>"));
    // The third document is missing: the thread stops there, keeping the rest.
    const QString saveRate = programFile(TKestrovaThread::kSaveRateFile);
    QDir().mkpath(QFileInfo(saveRate).absolutePath());
    { QFile f(saveRate); f.open(QIODevice::WriteOnly); f.write("previous"); }

    Settings->CalculatorSvr = http.base();
    TKestrovaThread *t = TKestrovaThread::Start(Settings);
    ASSERT_NE(t, nullptr);
    QSignalSpy finished(t, &QThread::finished);
    ASSERT_TRUE(finished.wait(10000));
    // Set by the thread itself, no event loop needed; running since then.
    const double clock = Settings->ServerTime.Now();
    EXPECT_GE(clock, 39314.5);
    // The upper bound allows 10 seconds, 10/86400 of a day, after the set time of 39314.5.
    EXPECT_LT(clock, 39314.5 + 10.0 / 86400.0);
    QFile rates(programFile(TKestrovaThread::kExchangeRateFile));
    ASSERT_TRUE(rates.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rates.readAll().contains(Gbk::encode(QStringLiteral("美元"))));
    QFile prev(saveRate);
    prev.open(QIODevice::ReadOnly);
    EXPECT_EQ(prev.readAll(), QByteArray("previous"));
}

TEST_F(StartupTest, TearDownStopsAThreadThatIsStillWaiting)
{
    // A server that accepts and never answers.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    // The silent server accepts and never answers, so the thread stays waiting.
    Settings->CalculatorSvr = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    QPointer<TKestrovaThread> t = TKestrovaThread::Start(Settings);
    ASSERT_TRUE(t);
    QThread::msleep(100);
    EXPECT_EQ(BackgroundThreads::count(), 1);
    QElapsedTimer timer;
    timer.start();
    // stopAll must end the waiting thread and report 0 left within 3 seconds. t may already be
    // null if the thread object was deleted.
    EXPECT_EQ(BackgroundThreads::stopAll(5000), 0);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(!t || t->isFinished());
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is needed for exec, the timers, sockets and QSignalSpy::wait.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
