// The client's update check against a loopback service: which answers lead
// to an upgrade, which are refused, what the customer is asked, what the
// upgrade program is started with, and that a slow or silent service never
// holds the event loop.

#include "upgrade/core/CommandLine.h"
#include "upgrade/core/RunUpgradeCheck.h"
#include "upgrade/core/TUpgrade.h"
#include "upgrade/core/TUpdateThread.h"
#include "model/BackgroundThreads.h"
#include "upgrade/core/UpgradeAnswer.h"
#include "upgrade/core/UpgradeVersion.h"
#include "upgrade/windows/TUpgradeConfirmFm.h"
#include "bank/core/TransactionGuard.h"
#include "platform/core/GbkText.h"
#include "platform/core/MessageBoxes.h"

#include "QtPrinters.h"
#include "TestHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One generous bound for every wait in this file. The deadline checks themselves expect far less.
constexpr int kWaitMs = 15000;
// kCurrent is the version the check reports as installed. kNewer differs from it only in the last
// part, which is numerically greater.
const QString kCurrent = QStringLiteral("2.00.2007082012");
const QString kNewer = QStringLiteral("2.00.2007090112");

// Builds an answer in the form UpgradeAnswer::read parses. A null hint leaves out HINT, while an
// empty one keeps it. Packages become PACKAGEURLDETAIL entries in the order given. withPackageUrl
// false drops the whole PACKAGEURL element, unlike an empty list, which keeps an empty element.
// All values are HTML-escaped, so hostile text reaches the parser as text and not as markup.
QString answerXml(const QString &latest, const QString &hint, const QList<std::pair<QString, QString>> &packages,
                  bool force = false, bool withPackageUrl = true)
{
    QString x = QStringLiteral("<ROOT><LATESTVERSION>") + latest.toHtmlEscaped() + QStringLiteral("</LATESTVERSION>");
    if (!hint.isNull())
        x += QStringLiteral("<HINT>") + hint.toHtmlEscaped() + QStringLiteral("</HINT>");
    if (withPackageUrl) {
        x += QStringLiteral("<PACKAGEURL>");
        for (const auto &[ver, address] : packages)
            x += QStringLiteral("<PACKAGEURLDETAIL VER=\"%1\">%2</PACKAGEURLDETAIL>").arg(ver.toHtmlEscaped(), address.toHtmlEscaped());
        x += QStringLiteral("</PACKAGEURL>");
    }
    // The flag is spelled "True" or "FALSE", and the usable-answer test uses "true", so the flag's
    // reading is exercised in several letter cases.
    x += QStringLiteral("<FORCEUPGRADE>") + (force ? QStringLiteral("True") : QStringLiteral("FALSE")) +
         QStringLiteral("</FORCEUPGRADE></ROOT>");
    return x;
}

// ---------------------------------------------------------------------------
// Versions

TEST(UpgradeVersion, OnlyVersionCharactersMakeAVersion)
{
    // Accepted texts use ASCII letters, digits, '.', '-' and '_'. Each refused text carries
    // something else: nothing at all, '=', a line break, a blank, a tab, ',', ';', '/' or
    // non-ASCII letters. Several of these could split or extend a "version=address" line of the
    // package list.
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        {"2.00.2007090112", true}, {"-1", true}, {"1.2-beta_3", true}, {"", false},
        {"2.0=http://x", false},   {"2.0\r\nX=Y", false}, {"2.0 ", false}, {"2,0", false},
        {"2.0;rm", false},         {"版本2", false},      {"2.0\t", false}, {"../2", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpgradeVersion::isValid(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(UpgradeVersion, ComparesPartByPartAsNumbers)
{
    // `sign` is the expected sign of compare(a, b). Example: for "2.10" against "2.9", the first
    // parts are equal and 10 > 9, so the result is 1, although as text '1' sorts before '9'.
    struct Case {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {
        {"2.00.2007090112", "2.00.2007082012", 1},
        {"2.00.2007082012", "2.00.2007082012", 0},
        {"2.00.2007082011", "2.00.2007082012", -1},
        {"2.10", "2.9", 1},            // as numbers, not as text
        {"2.00", "2.0", 0},            // leading zeros
        {"2.1", "2.1.0", 0},           // a missing part is 0
        {"2.1.0.1", "2.1", 1},
        {"10", "9.99.99", 1},
        {"3.0", "2.99999999999999999999", 1}, // longer than any integer type
        {"2.0-1", "2.0.1", 0},         // "-" and "_" separate like "."
        {"2.0a", "2.0", 1},            // a remainder after equal numbers
        {"1.0", "-1", 1},
    };
    for (const Case &c : cases) {
        const int got = UpgradeVersion::compare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign is checked, because compare may return any magnitude. The expression (got
        // > 0) - (got < 0) maps the result to -1, 0 or 1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so each case also proves the order is
        // antisymmetric. Equal versions give 0 both ways.
        const int back = UpgradeVersion::compare(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

// ---------------------------------------------------------------------------
// The answer

TEST(UpgradeAnswerReading, HostileValuesAreRefused)
{
    // A well-formed address, used wherever the case is about another value, so each case has
    // exactly one hostile value.
    const QString good = QStringLiteral("http://h/p.zip");
    struct Case {
        const char *what;
        QString latest;
        QString ver;
        QString address;
    } cases[] = {
        {"version with =", QStringLiteral("2.1=http://evil/x.zip"), QStringLiteral("2.1"), good},
        {"version with a line break", QStringLiteral("2.1\nEVIL=1"), QStringLiteral("2.1"), good},
        {"version with a blank inside", QStringLiteral("2 1"), QStringLiteral("2.1"), good},
        {"VER with =", QStringLiteral("2.1"), QStringLiteral("2.1=x"), good},
        {"VER with a line break", QStringLiteral("2.1"), QStringLiteral("2.1&#10;X=Y"), good},
        {"empty VER", QStringLiteral("2.1"), QString(""), good},
        {"ftp address", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("ftp://h/p.zip")},
        {"file address", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("file:///etc/passwd")},
        {"script address", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("javascript:alert(1)")},
        {"relative address", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("/p.zip")},
        {"no host", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("http:///p.zip")},
        {"two lines", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("http://h/a.zip\nhttp://h/b.zip")},
        {"line break and a list line", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("http://h/a.zip\r\n9.9=http://evil/x.zip")},
        {"control character", QStringLiteral("2.1"), QStringLiteral("2.1"), QStringLiteral("http://h/a\t.zip")},
    };
    // One hostile value refuses the whole answer and leaves no packages at all, rather than
    // dropping only the bad entry.
    for (const Case &c : cases) {
        // VER values with entities are written raw so the parser sees them.
        const QString x = QStringLiteral("<ROOT><LATESTVERSION>%1</LATESTVERSION><PACKAGEURL>"
                                         "<PACKAGEURLDETAIL VER=\"%2\">%3</PACKAGEURLDETAIL></PACKAGEURL></ROOT>")
                              .arg(c.latest.toHtmlEscaped(), c.ver, c.address.toHtmlEscaped());
        const UpgradeAnswer a = UpgradeAnswer::read(x.toUtf8());
        EXPECT_EQ(a.reading, UpgradeAnswer::Reading::Refused) << c.what;
        EXPECT_TRUE(a.packages.isEmpty()) << c.what;
    }
}

TEST(UpgradeAnswerReading, UsableAnswers)
{
    // GBK with its declaration; hint escapes in any letter case; entries
    // without VER or text are left out; the list keeps document order.
    const QByteArray body = gbkXml(QStringLiteral(
        "<ROOT><LATESTVERSION> 2.1 </LATESTVERSION><HINT>新版本\\r\\N修正\\n&lt;b&gt;</HINT>"
        "<PACKAGEURL><PACKAGEURLDETAIL VER=\"2.0.5\">http://h/a b.zip</PACKAGEURLDETAIL>"
        "<PACKAGEURLDETAIL>http://h/nover.zip</PACKAGEURLDETAIL><PACKAGEURLDETAIL VER=\"2.0.6\"> </PACKAGEURLDETAIL>"
        "<PACKAGEURLDETAIL VER=\"2.1\">\n  https://h/c.zip\n</PACKAGEURLDETAIL></PACKAGEURL>"
        "<FORCEUPGRADE>true</FORCEUPGRADE></ROOT>"));
    const UpgradeAnswer a = UpgradeAnswer::read(body);
    // On failure, `refusal` explains why the answer was refused.
    ASSERT_EQ(a.reading, UpgradeAnswer::Reading::Usable) << qPrintable(a.refusal);
    // Blanks around the version are trimmed: " 2.1 " reads as "2.1".
    EXPECT_EQ(a.latestVersion, QStringLiteral("2.1"));
    // The \r, \N and \n escapes become real line breaks. &lt;b&gt; is decoded to "<b>" and kept as
    // text.
    EXPECT_EQ(a.hint, QStringLiteral("新版本\r\n修正\n<b>"));
    EXPECT_TRUE(a.force);
    // The entry without VER and the entry whose text is a blank are left out. "a b.zip" keeps its
    // inner blank, and the line breaks and indentation around the https address are trimmed.
    const QList<UpgradePackage> expected{{"2.0.5", "http://h/a b.zip"}, {"2.1", "https://h/c.zip"}};
    EXPECT_EQ(a.packages, expected);
    // Each package becomes one "version=address" line ending in CRLF, in list order.
    EXPECT_EQ(UpgradeAnswer::packageListBytes(a.packages), QByteArray("2.0.5=http://h/a b.zip\r\n2.1=https://h/c.zip\r\n"));
    // What the upgrade program reads back is what was offered.
    EXPECT_EQ(PackageList::parse(UpgradeAnswer::packageListBytes(a.packages)), expected);

    // Empty text, non-XML, a ROOT without LATESTVERSION, another root element and a cut-off
    // document all read as Unreadable, which is kept apart from Refused.
    for (const char *unreadable : {"", "not xml", "<ROOT/>", "<OTHER><LATESTVERSION>2</LATESTVERSION></OTHER>", "<ROOT><LATESTVERSION>2"})
        EXPECT_EQ(UpgradeAnswer::read(unreadable).reading, UpgradeAnswer::Reading::Unreadable) << unreadable;
}

// ---------------------------------------------------------------------------
// The check against a loopback service

// Starts the check and turns the event loop until it ends.
std::optional<TUpgrade::Outcome> run(TUpgrade &u, int *ticks = nullptr)
{
    QEventLoop loop;
    std::optional<TUpgrade::Outcome> outcome;
    // The loop is the connection's context, so the connection goes away with the loop when run
    // returns.
    QObject::connect(&u, &TUpgrade::finished, &loop, [&](TUpgrade::Outcome o) {
        outcome = o;
        loop.quit();
    });
    // The 20 ms timer counts how often the event loop turns during the check. The silent-service
    // case reads the count to show the check does not hold the loop.
    QTimer tick;
    if (ticks)
        QObject::connect(&tick, &QTimer::timeout, [ticks] { ++*ticks; });
    tick.start(20);
    // If finished never arrives, this timer ends the loop and the empty optional reports that no
    // outcome came.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    // Connected before the call, so an outcome emitted during CheckUpgrade itself is still
    // recorded.
    u.CheckUpgrade();
    loop.exec();
    return outcome;
}

// Sleeps in 10 ms steps without turning the event loop, for files written by a child process. It
// returns a final evaluation, so a condition that becomes true right at the deadline still counts.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kWaitMs)
        QThread::msleep(10);
    return done();
}

class UpgradeCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both folders contain blanks, so each path must reach the upgrade program as one
        // argument.
        program = dir.path() + QStringLiteral("/Program Files/Ostrel Client");
        upgradeFolder = dir.path() + QStringLiteral("/bin dir");
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(upgradeFolder));
        // A stand-in for the upgrade program: it writes its arguments, each
        // followed by a NUL, and the folder it was told to work in.
        QFile script(upgradeFolder + QStringLiteral("/upgrade"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes to args.part and then renames it to args.bin, so handedOver never
        // reads a half-written file. It expects OSTREL_PROGRAM_DIR to name the program folder,
        // because that is where handedOver looks.
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$OSTREL_PROGRAM_DIR/args.part\"\n"
                     "mv \"$OSTREL_PROGRAM_DIR/args.part\" \"$OSTREL_PROGRAM_DIR/args.bin\"\n");
        script.close();
        // Owner execute is enough, because the test's own user starts the script.
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Each message-box request is recorded as "caption|text". The returned id lets TearDown
        // remove the observer.
        observer = Msg::addObserver([this](const Msg::Request &r) { boxes << r.caption + QLatin1Char('|') + r.text; });
        // Each opened address is recorded in its percent-encoded form and reported as opened, so
        // no browser starts.
        TUpgrade::OpenUrl = [this](const QUrl &url) {
            opened << QString::fromLatin1(url.toEncoded());
            return true;
        };
    }
    void TearDown() override
    {
        // Both hooks capture `this`, so they are removed before the fixture is destroyed.
        Msg::removeObserver(observer);
        TUpgrade::OpenUrl = nullptr;
    }

    // A check as the client sets it up, against the loopback service.
    std::unique_ptr<TUpgrade> check(bool interactive)
    {
        auto u = std::make_unique<TUpgrade>();
        u->ProductName = QStringLiteral("产品");
        u->ProductID = QStringLiteral("4");
        u->CurrentVersion = kCurrent;
        u->PostUrl = server.base() + QStringLiteral("/svc/upgrade.aspx");
        u->InstallDir = program;
        // ShowHint decides whether the hint for status 0 or -2 and the unreachable message appear
        // as message boxes.
        u->ShowHint = interactive;
        // The deadline for the whole exchange, in milliseconds. The failure test cuts it to 500.
        u->ConnectTimeout = 2000;
        u->UpgradeFolder = upgradeFolder;
        u->ProgramFolder = program;
        // The same path as the program folder plus "/Ostrel", written out with its blanks, so the
        // request must percent-encode it.
        u->ClientExecutable = dir.path() + QStringLiteral("/Program Files/Ostrel Client/Ostrel");
        // The argument list starts with the executable and includes a value with a blank and
        // quotes. The fifth hand-over field joins these, and CommandLine::split must give them
        // back unchanged.
        u->ClientArguments = {u->ClientExecutable, QStringLiteral("--program-dir"), program, QStringLiteral("say \"hi\"")};
        // Records each confirmation as "old|new|hint|force" and answers with confirmAnswer, so no
        // dialog is shown.
        u->OnUpgradeConfirm = [this](const QString &oldV, const QString &newV, const QString &hint, bool force) {
            asked << QStringLiteral("%1|%2|%3|%4").arg(oldV, newV, hint).arg(force);
            return confirmAnswer;
        };
        // Counts OnUpgradePrepare calls. In these tests it fires only when an upgrade goes ahead
        // or is forced.
        u->OnUpgradePrepare = [this] { ++prepared; };
        return u;
    }

    void serve(const QString &xml)
    {
        // Every request gets the same answer, encoded in GBK and labelled as GBK. The handler
        // captures its own copy of `xml`.
        server.setHandler([xml](const TestRequest &) { return reply(200, "text/xml; charset=GBK", gbkXml(xml)); });
    }

    // Reads the arguments the upgrade script wrote, split on NUL. It returns an empty list if
    // args.bin never appears within kWaitMs.
    QStringList handedOver()
    {
        const QString file = program + QStringLiteral("/args.bin");
        if (!waitFor([&] { return QFile::exists(file); }))
            return {};
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QStringList out;
        for (const QByteArray &a : f.readAll().split('\0'))
            out << QString::fromUtf8(a);
        out.removeLast(); // after the last NUL
        return out;
    }

    QTemporaryDir dir;
    QString program;
    QString upgradeFolder;
    TestHttpServer server;
    QStringList boxes;
    QStringList asked;
    QStringList opened;
    bool confirmAnswer = true;
    int prepared = 0;
    int observer = 0;
};

TEST_F(UpgradeCheckTest, NewerVersionConfirmedIsHandedOverWithTheUpgradeProgramsQuoting)
{
    // The package address contains a blank, which must reach the package list file unchanged.
    serve(answerXml(kNewer, QStringLiteral("新版本"), {{kNewer, server.base() + "/pkg/new version.zip"}}));
    auto u = check(true);
    EXPECT_EQ(run(*u), TUpgrade::Outcome::HandedOver);
    // The final 0 is the force flag: this upgrade is not forced.
    EXPECT_EQ(asked, QStringList{kCurrent + "|" + kNewer + "|新版本|0"});
    EXPECT_EQ(prepared, 1);

    // The request: every value percent-encoded, the executable path too.
    ASSERT_EQ(server.requests().size(), 1u);
    const TestRequest &r = server.requests().front();
    EXPECT_EQ(r.path(), QByteArray("/svc/upgrade.aspx"));
    EXPECT_EQ(r.param("ProductID"), QByteArray("4"));
    // ExeName decodes back to the executable path's UTF-8, and no raw blank is left in it.
    EXPECT_EQ(QByteArray::fromPercentEncoding(r.param("ExeName")), u->ClientExecutable.toUtf8());
    EXPECT_FALSE(r.param("ExeName").contains(' '));
    EXPECT_EQ(r.param("OldVersion"), kCurrent.toUtf8());

    // The five fields are: product id, program folder, client executable, the joined client
    // arguments, and the package list path.
    const QStringList fields = handedOver();
    ASSERT_EQ(fields.size(), 5) << fields.join('|').toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("4"));
    EXPECT_EQ(fields[1], program); // as spelled: letter case and blanks kept
    EXPECT_EQ(fields[2], u->ClientExecutable);
    // Splitting the joined field restores the exact list, including the blank and the quotes in
    // the last argument.
    EXPECT_EQ(CommandLine::split(fields[3]), u->ClientArguments);
    EXPECT_EQ(fields[4], program + QStringLiteral("/upgradetask.lst"));
    QFile list(fields[4]);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list holds a single "version=address" line, written as UTF-8 with CRLF.
    EXPECT_EQ(list.readAll(), (kNewer + "=" + server.base() + "/pkg/new version.zip\r\n").toUtf8());
    // A successful hand-over shows no message.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(UpgradeCheckTest, AProxyMakesSevenFields)
{
    serve(answerXml(kNewer, QString(), {{kNewer, "http://h/p.zip"}}));
    auto u = check(false);
    // Setting a proxy adds its address and port as fields six and seven.
    u->ProxyIP = QStringLiteral("127.0.0.1");
    u->ProxyPort = server.port(); // the loopback server answers as the proxy too
    EXPECT_EQ(run(*u), TUpgrade::Outcome::HandedOver);
    const QStringList fields = handedOver();
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[5], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(fields[6], QString::number(server.port()));
    EXPECT_TRUE(asked.isEmpty()) << "without a hint nobody is asked";
}

TEST_F(UpgradeCheckTest, AnswersThatOfferNoUpgrade)
{
    const QString pkg = QStringLiteral("http://h/p.zip");
    struct Case {
        const char *what;
        QString xml;
        bool interactive;
        QStringList boxes;
    } cases[] = {
        {"equal version", answerXml(kCurrent, "提示", {{kCurrent, pkg}}), true, {}},
        {"older version", answerXml("2.00.2007010100", "提示", {{"2.00.2007010100", pkg}}), true, {}},
        {"older, forced", answerXml("1.9", "提示", {{"1.9", pkg}}, true), true, {}},
        {"0 with hint", answerXml("0", "已是最新版本", {}), true, {"产品|已是最新版本"}},
        {"0 with hint, silent", answerXml("0", "已是最新版本", {}), false, {}},
        {"-2 with hint", answerXml("-2", "<b>停止服务</b>", {}), true, {"产品|<b>停止服务</b>"}},
        {"-1 without hint", answerXml("-1", QString(), {{"1", "http://h/page"}}), true, {}},
        {"no PACKAGEURL", answerXml(kNewer, "提示", {}, false, false), true, {}},
        {"no package", answerXml(kNewer, "提示", {}), true, {}},
        {"hostile version", answerXml(kNewer + "=http://evil/x.zip", "提示", {{kNewer, pkg}}), true, {}},
        {"hostile address", answerXml(kNewer, "提示", {{kNewer, "file:///etc/passwd"}}), true, {}},
        {"not XML", QStringLiteral("<html>busy</html>"), true, {}},
    };
    // Each case starts with empty records and a fresh check, so expectations never see an earlier
    // case's boxes or questions.
    for (const Case &c : cases) {
        boxes.clear();
        asked.clear();
        serve(c.xml);
        auto u = check(c.interactive);
        // None of these answers leads anywhere. Only the interactive checks for status 0 and -2
        // show the hint, captioned with the product name.
        EXPECT_EQ(run(*u), TUpgrade::Outcome::Nothing) << c.what;
        EXPECT_EQ(boxes, c.boxes) << c.what;
        EXPECT_TRUE(asked.isEmpty()) << c.what;
        EXPECT_EQ(prepared, 0) << c.what;
        // No package list is written when nothing is offered.
        EXPECT_FALSE(QFile::exists(u->PackageListFile())) << c.what;
        EXPECT_TRUE(opened.isEmpty()) << c.what;
    }
    // The upgrade program never ran in any case.
    EXPECT_FALSE(QFile::exists(program + "/args.bin"));
}

TEST_F(UpgradeCheckTest, TheCustomersAnswer)
{
    const QString pkg = server.base() + QStringLiteral("/p.zip");
    struct Case {
        const char *what;
        bool force;
        bool answer;
        TUpgrade::Outcome outcome;
        int prepared;
    } cases[] = {
        {"declined", false, false, TUpgrade::Outcome::Declined, 0},
        {"forced, declined", true, false, TUpgrade::Outcome::EndProgram, 1},
        {"forced, confirmed", true, true, TUpgrade::Outcome::HandedOver, 1},
    };
    for (const Case &c : cases) {
        // Removes any leftover args.bin, so an earlier case's hand-over cannot count for this one.
        QFile::remove(program + "/args.bin");
        prepared = 0;
        asked.clear();
        confirmAnswer = c.answer;
        serve(answerXml(kNewer, QStringLiteral("说明"), {{kNewer, pkg}}, c.force));
        auto u = check(false); // the silent check asks too when it finds one
        EXPECT_EQ(run(*u), c.outcome) << c.what;
        EXPECT_EQ(asked.size(), 1) << c.what;
        EXPECT_EQ(prepared, c.prepared) << c.what;
        if (c.outcome == TUpgrade::Outcome::HandedOver) {
            EXPECT_EQ(handedOver().size(), 5) << c.what;
        } else {
            // The short pause gives a wrongly started upgrade program time to write args.bin
            // before its absence is checked.
            QThread::msleep(100);
            EXPECT_FALSE(QFile::exists(program + "/args.bin")) << c.what;
            EXPECT_FALSE(QFile::exists(u->PackageListFile())) << c.what;
        }
    }
}

TEST_F(UpgradeCheckTest, StatusMinusOneOpensOnlyWebAddresses)
{
    // With status -1, exactly one page is opened: the VER 2 entry, with its blank percent-encoded.
    // The http address of the VER 1 entry is not opened.
    serve(answerXml("-1", QStringLiteral("请到网站下载"), {{"1", "http://h/first"}, {"2", "https://h/new page"}}));
    auto u = check(true);
    EXPECT_EQ(run(*u), TUpgrade::Outcome::PageOpened);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://h/new%20page")});

    opened.clear();
    // A file address is not opened, and the check ends with Nothing.
    serve(answerXml("-1", QStringLiteral("请到网站下载"), {{"2", "file:///usr/bin/xterm"}}));
    auto refused = check(true);
    EXPECT_EQ(run(*refused), TUpgrade::Outcome::Nothing);
    EXPECT_TRUE(opened.isEmpty());

    // A forced -1 opens the page and then asks the program to end.
    serve(answerXml("-1", QStringLiteral("必须升级"), {{"2", "http://h/p"}}, true));
    auto forced = check(true);
    EXPECT_EQ(run(*forced), TUpgrade::Outcome::EndProgram);
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://h/p")});
}

TEST_F(UpgradeCheckTest, ServiceFailuresAndTheEventLoopKeepsTurning)
{
    struct Case {
        const char *what;
        TestResponse response;
    } cases[] = {
        {"silent service", TestResponse().neverAnswer()},
        {"dropped connection", TestResponse().hangUp()},
        {"server error", reply(500, "text/html", "oops")},
        {"answer over 64 KB", reply(200, "text/xml", QByteArray(TUpgrade::kMaxAnswerBytes + 1, ' '))},
        {"trickling past the deadline", reply(200, "text/xml", gbkXml(answerXml(kNewer, "x", {{kNewer, "http://h/p"}}))).chunked(16, 100)},
    };
    for (const Case &c : cases) {
        for (bool interactive : {true, false}) {
            boxes.clear();
            // The lambda captures its own copy of the response, so it does not depend on the loop
            // variable.
            const TestResponse response = c.response;
            server.setHandler([response](const TestRequest &) { return response; });
            auto u = check(interactive);
            // 500 ms caps the whole exchange. The 3000 ms bound below shows that no failure, not
            // even a trickling answer, stretches it further.
            u->ConnectTimeout = 500;
            int ticks = 0;
            QElapsedTimer t;
            t.start();
            EXPECT_EQ(run(*u, &ticks), TUpgrade::Outcome::Unreachable) << c.what;
            EXPECT_LT(t.elapsed(), 3000) << c.what << ": one overall deadline";
            // Only the silent case counts ticks. At 20 ms per tick, a 500 ms wait gives about 25,
            // so 5 is a loose floor showing the loop kept turning.
            if (QByteArray(c.what) == "silent service") {
                EXPECT_GE(ticks, 5) << "the timers ran while the service was silent";
            }
            // An interactive check shows kUnreachable once, captioned with the product name. A
            // silent check shows nothing. The answer one byte over kMaxAnswerBytes ends the same
            // way.
            EXPECT_EQ(boxes, interactive ? QStringList{"产品|" + TUpgrade::kUnreachable} : QStringList{}) << c.what;
        }
    }
}

TEST_F(UpgradeCheckTest, HandOverRefusals)
{
    // A null hint means nobody is asked, so the hand-over starts at once and its refusals are
    // reached directly.
    const QString xml = answerXml(kNewer, QString(), {{kNewer, "http://h/p.zip"}});
    struct Case {
        const char *what;
        std::function<void(TUpgrade &)> arrange;
        QString box;
    } cases[] = {
        {"no upgrade program", [](TUpgrade &u) { u.UpgradeProgram = QStringLiteral("missing"); }, TUpgrade::kNoProgram},
        {"list cannot be written",
         [this](TUpgrade &u) { QDir().mkpath(program + "/upgradetask.lst"); (void)u; }, TUpgrade::kCannotWriteList},
        {"upgrade program cannot run",
         [this](TUpgrade &u) {
             u.UpgradeProgram = QStringLiteral("broken");
             QFile f(upgradeFolder + "/broken");
             f.open(QIODevice::WriteOnly);
             // The file exists and is executable, but its interpreter does not exist, so starting
             // it fails.
             f.write("#!/nonexistent/interpreter\n");
             f.close();
             f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         TUpgrade::kCannotStart},
    };
    for (const Case &c : cases) {
        boxes.clear();
        serve(xml);
        auto u = check(false);
        c.arrange(*u);
        EXPECT_EQ(run(*u), TUpgrade::Outcome::HandOverFailed) << c.what;
        EXPECT_EQ(boxes, QStringList{"产品|" + c.box}) << c.what;
        // The pause lets a wrongly started program write args.bin before its absence is checked.
        QThread::msleep(100);
        EXPECT_FALSE(QFile::exists(program + "/args.bin")) << c.what;
        // Removes the folder made by the second case, so it cannot block the next one.
        QDir(program + "/upgradetask.lst").removeRecursively();
    }
}

TEST_F(UpgradeCheckTest, NoHandOverWhileABankTransactionWaits)
{
    serve(answerXml(kNewer, QString(), {{kNewer, "http://h/p.zip"}}));
    auto u = check(false);
    {
        // While a bank transaction lock is held, the hand-over is refused with kBankBusy. No list
        // is written, and the upgrade program is not started.
        TransactionGuard::Lock transaction;
        EXPECT_EQ(run(*u), TUpgrade::Outcome::HandOverFailed);
    }
    EXPECT_EQ(boxes, QStringList{"产品|" + TUpgrade::kBankBusy});
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(program + "/args.bin"));
    EXPECT_FALSE(QFile::exists(u->PackageListFile()));
}

TEST_F(UpgradeCheckTest, OneCheckAtATime)
{
    // Without settings the check goes to the default address; how it ends
    // does not matter here, only that a second one waits its turn.
    UpgradeCheck::SilentTimeoutMs = 2000;
    std::optional<TUpgrade::Outcome> first;
    // The first check starts, returns true and stays running. While it runs, a second
    // RunUpgradeCheck returns false, and RunUpgradeCheckAndWait gives Nothing.
    EXPECT_TRUE(UpgradeCheck::RunUpgradeCheck({}, [&](TUpgrade::Outcome o) { first = o; }));
    EXPECT_TRUE(UpgradeCheck::Running());
    EXPECT_FALSE(UpgradeCheck::RunUpgradeCheck({}, nullptr));
    EXPECT_EQ(UpgradeCheck::RunUpgradeCheckAndWait({}), TUpgrade::Outcome::Nothing);
    QElapsedTimer t;
    t.start();
    // Turning the event loop lets the first check end and its callback run.
    while (!first && t.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(first.has_value());
    EXPECT_FALSE(UpgradeCheck::Running());
    // SilentTimeoutMs is set back to 5000, so the shortened value does not carry into other tests.
    UpgradeCheck::SilentTimeoutMs = 5000;
}

// ---------------------------------------------------------------------------
// The background update

class UpdateFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/prog");
        QDir().mkpath(program);
        // The handler serves the description at /update.ini in GBK and the mapped files by their
        // decoded path. Anything else gets 404.
        server.setHandler([this](const TestRequest &r) {
            // The path is decoded, so requests for names with backslashes or ".." match their map
            // keys.
            const QByteArray path = QByteArray::fromPercentEncoding(r.path());
            if (path == "/update.ini")
                return reply(200, "text/plain", Gbk::encode(ini));
            if (files.contains(path))
                return reply(200, "application/octet-stream", files.value(path));
            return reply(404, "text/plain", "missing");
        });
        options.iniUrl = server.base() + QStringLiteral("/update.ini");
        // updateWay 1 fetches over HTTP. The folder test sets 0, which copies from a local folder
        // instead.
        options.updateWay = 1;
        // Compared with the description's Version: "1.0" is not newer, while "1.5" and "2" are.
        options.version = 1.0;
        options.programFolder = program;
    }

    // Builds the description with its Product and FileList sections. A count below 0 uses the
    // list's size. A null downloadUrl points at the server's /files, while an empty one writes an
    // empty DownloadURL. Entries are numbered from 1, and each entry is a name with an optional
    // size after a comma.
    QString description(const QString &version, const QString &runFile, const QStringList &list, int count = -1,
                        const QString &downloadUrl = QString())
    {
        QString text = QStringLiteral("[Product]\r\nVersion=%1\r\nRunFileName=%2\r\nDownloadURL=%3\r\nFileCount=%4\r\n[FileList]\r\n")
                           .arg(version, runFile, downloadUrl.isNull() ? server.base() + "/files" : downloadUrl)
                           .arg(count < 0 ? list.size() : count);
        for (int i = 0; i < list.size(); ++i)
            text += QStringLiteral("%1=%2\r\n").arg(i + 1).arg(list[i]);
        return text;
    }

    UpdateFetch fetch()
    {
        // The stop flag is never set, so the fetch runs to its own end.
        std::atomic<bool> stop{false};
        return FetchUpdateFiles(options, stop);
    }

    QStringList tempEntries() const
    {
        // Only the files in Temp, sorted by name, so comparisons do not depend on directory order.
        return QDir(program + "/Temp").entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QString program;
    TestHttpServer server;
    QString ini;
    QMap<QByteArray, QByteArray> files;
    UpdateOptions options;
};

TEST_F(UpdateFetchTest, FetchesIntoTempUnderPlainNamesAndChecksSizes)
{
    files["/files/bin/new.exe"] = QByteArray(1024, 'x');
    files["/files/readme.txt"] = "hello";
    // "bin/new.exe" is stored in Temp without its folder, and its stated size matches the 1024
    // bytes served. The description itself is kept as tmp.ini.
    ini = description("1.5", "new.exe", {"bin/new.exe,1024", "readme.txt"});
    const UpdateFetch f = fetch();
    EXPECT_EQ(f.ending, UpdateFetch::Ending::Ready) << qPrintable(f.detail);
    // runFile is the fetched RunFileName inside Temp.
    EXPECT_EQ(f.runFile, program + "/Temp/new.exe");
    EXPECT_EQ(tempEntries(), (QStringList{"new.exe", "readme.txt", "tmp.ini"}));
    // The base address already ends in "/": no second one.
    for (const TestRequest &r : server.requests())
        EXPECT_FALSE(r.target.contains("//")) << r.target.toStdString();
}

TEST_F(UpdateFetchTest, DescriptionsThatFetchOrRunNothing)
{
    const QByteArray exe(1024, 'x');
    struct Case {
        const char *what;
        QString ini;
        UpdateFetch::Ending ending;
        bool runs;
        QStringList temp;
    } cases[] = {
        {"not newer", description("1.0", "new.exe", {"new.exe"}), UpdateFetch::Ending::Nothing, false, {"tmp.ini"}},
        {"count differs", description("2", "new.exe", {"new.exe"}, 2), UpdateFetch::Ending::Failed, false, {"tmp.ini"}},
        {"size differs", description("2", "new.exe", {"new.exe,1000"}), UpdateFetch::Ending::Failed, false, {"tmp.ini"}},
        {"climbs out of Temp", description("2", "new.exe", {"sub/..", "new.exe"}), UpdateFetch::Ending::Failed, false, {"tmp.ini"}},
        {"climbs out by backslash", description("2", "x", {"..\\..\\evil"}), UpdateFetch::Ending::Ready, false, {"evil", "tmp.ini"}},
        {"run file not fetched", description("2", "other.exe", {"new.exe"}), UpdateFetch::Ending::Ready, false, {"new.exe", "tmp.ini"}},
        {"run file outside", description("2", "../new.exe", {"new.exe"}), UpdateFetch::Ending::Ready, false, {"new.exe", "tmp.ini"}},
        {"not http", description("2", "new.exe", {"new.exe"}, -1, "file:///etc/"), UpdateFetch::Ending::Failed, false, {"tmp.ini"}},
        {"no DownloadURL", description("2", "new.exe", {"new.exe"}, -1, ""), UpdateFetch::Ending::Failed, false, {"tmp.ini"}},
        {"missing file", description("2", "gone.exe", {"gone.exe"}), UpdateFetch::Ending::Failed, false, {"tmp.ini"}},
    };
    for (const Case &c : cases) {
        // Temp is removed and the served files reset before each case, so every case starts from
        // the same state.
        QDir(program + "/Temp").removeRecursively();
        files.clear();
        files["/files/new.exe"] = exe;
        // Files exist even under the odd names, so a refusal in those cases comes from the name
        // itself and not from a 404.
        files["/files/..\\..\\evil"] = "x";
        files["/files/sub/.."] = "x";
        ini = c.ini;
        const UpdateFetch f = fetch();
        EXPECT_EQ(f.ending, c.ending) << c.what << ": " << qPrintable(f.detail);
        // A run file is named only when RunFileName is one of the fetched files inside Temp.
        EXPECT_EQ(!f.runFile.isEmpty(), c.runs) << c.what;
        EXPECT_EQ(tempEntries(), c.temp) << c.what;
        // In no case is anything written beside the program folder or in it outside Temp.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"prog"}) << c.what;
        EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Temp"}) << c.what;
    }
}

TEST_F(UpdateFetchTest, CopiesFromAFolderWhenNotFetching)
{
    const QString source = dir.path() + QStringLiteral("/share");
    QDir().mkpath(source + "/bin");
    QFile ini(source + "/update.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // DownloadURL is the local source folder, and the entry uses a backslash. "bin\tool" is found
    // in the source's bin folder, and its stated size 4 matches the four bytes written.
    ini.write(Gbk::encode(description("3", "tool", {"bin\\tool,4"}, -1, source)));
    ini.close();
    QFile tool(source + "/bin/tool");
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("tool");
    tool.close();
    options.updateWay = 0;
    options.iniUrl = source + "/update.ini";
    const UpdateFetch f = fetch();
    EXPECT_EQ(f.ending, UpdateFetch::Ending::Ready) << qPrintable(f.detail);
    EXPECT_EQ(f.runFile, program + "/Temp/tool");
}

TEST_F(UpdateFetchTest, TheProgramRunsOnlyAfterTheCustomerAgreedOnTheGuiThread)
{
    files["/files/new.exe"] = "program";
    ini = description("2", "new.exe", {"new.exe"});
    for (bool agree : {false, true}) {
        QStringList opened;
        bool askedOnGui = false;
        int asked = 0;
        // AskToRun replaces the question to the customer and records whether it was asked on the
        // GUI thread.
        TUpdateThread::AskToRun = [&](const QString &) {
            ++asked;
            askedOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
            return agree;
        };
        // Open records the file instead of starting it.
        TUpdateThread::Open = [&](const QString &file) {
            opened << file;
            return true;
        };
        // The QPointer becomes null once the thread object is deleted, so the loop below waits
        // until the customer was asked and the thread has gone.
        QPointer<TUpdateThread> thread = TUpdateThread::Start(options);
        QElapsedTimer t;
        t.start();
        while ((thread || asked == 0) && t.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(asked, 1);
        // The question is asked on the GUI thread, although the fetch runs on the background
        // thread.
        EXPECT_TRUE(askedOnGui);
        // The fetched program is opened only after the customer agrees.
        EXPECT_EQ(opened, agree ? QStringList{program + "/Temp/new.exe"} : QStringList{});
    }
    // The hooks capture locals of this test, so they are cleared before it returns.
    TUpdateThread::AskToRun = nullptr;
    TUpdateThread::Open = nullptr;
}

TEST_F(UpdateFetchTest, StoppingEndsAWaitingFetch)
{
    server.setHandler([](const TestRequest &) { return TestResponse().neverAnswer(); });
    QPointer<TUpdateThread> thread = TUpdateThread::Start(options);
    // Gives the fetch time to send its request and start waiting on the silent service.
    QThread::msleep(100);
    QElapsedTimer t;
    t.start();
    // stopAll with a 3000 ms limit must give 0 and return within 2000 ms, so a fetch waiting on a
    // silent service ends on the stop rather than on its own timeout.
    EXPECT_EQ(BackgroundThreads::stopAll(3000), 0);
    EXPECT_LT(t.elapsed(), 2000);
}

// ---------------------------------------------------------------------------
// The confirmation window

TEST(TUpgradeConfirmFmTest, NormalAndForced)
{
    // The new version contains markup. The label uses plain text, so the markup shows as written.
    TUpgradeConfirmFm normal(QStringLiteral("1.0"), QStringLiteral("<b>2.0</b>"), false);
    EXPECT_EQ(normal.windowTitle(), QStringLiteral("升级确认"));
    EXPECT_EQ(normal.lbOldVersion->text(), QStringLiteral("当前版本：1.0"));
    EXPECT_EQ(normal.lbNewVersion->text(), QStringLiteral("最新版本：<b>2.0</b>"));
    EXPECT_EQ(normal.lbNewVersion->textFormat(), Qt::PlainText);
    EXPECT_EQ(normal.lbText->text(), QStringLiteral("点击确定按钮开始升级。点取消按钮继续使用当前版本。"));
    EXPECT_FALSE(normal.BtnCancel->isHidden());
    // The dialog is shown again before each click, and Answer reports how the most recent showing
    // ended.
    normal.show();
    normal.BtnCancel->click();
    EXPECT_FALSE(normal.Answer());
    normal.show();
    normal.BtnOk->click();
    EXPECT_TRUE(normal.Answer());
    normal.show();
    normal.reject(); // closed with the close box or Esc
    EXPECT_FALSE(normal.Answer());

    TUpgradeConfirmFm forced(QStringLiteral("1.0"), QStringLiteral("2.0"), true);
    forced.show();
    EXPECT_EQ(forced.lbText->text(), QStringLiteral("点击确定按钮开始升级。"));
    // A forced dialog hides Cancel, and its text leaves out the choice to continue.
    EXPECT_TRUE(forced.BtnCancel->isHidden());
    // "确定" alone sits in the middle.
    const int left = forced.BtnOk->geometry().left();
    // geometry().right() is the last pixel column, hence the extra -1. The two margins may differ
    // by at most 2 pixels.
    const int right = forced.width() - forced.BtnOk->geometry().right() - 1;
    EXPECT_LE(std::abs(left - right), 2);
    forced.reject();
    EXPECT_TRUE(forced.Answer()) << "a forced upgrade goes ahead however the dialog is closed";

    // Unattended: answered with "确定".
    EXPECT_TRUE(TUpgradeConfirmFm::Confirm(QStringLiteral("1.0"), QStringLiteral("2.0"), false));
}

} // namespace

int main(int argc, char **argv)
{
    // The confirmation-window tests create widgets, so a QApplication is needed rather than a
    // QCoreApplication. It is made before InitGoogleTest and exists for every test's event loops.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
