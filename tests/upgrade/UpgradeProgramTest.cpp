// End-to-end runs of the real `upgrade` program (offscreen, unattended)
// against a loopback server with packages built at test time. After every
// failing or hostile run the installation is exactly as before (or as the
// packages before the failing one left it), the upgrade folder is empty
// and nothing new exists outside the installation.

#include "upgrade/core/CommandLine.h"
#include "UpgradeTestSupport.h"
#include "upgrade/core/UpgradeTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>

using namespace UpgradeTest;

namespace {

// finished stays false if the program did not start or did not end within kWaitMs. exitCode is -1
// for an abnormal exit, for example after kill().
struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString errors;
    QStringList boxes;
};

// Builds the "caption: text" form that runUpgrade extracts from each "MessageBox: " line on
// stderr.
QString box(const QString &caption, const QString &text)
{
    return caption + QStringLiteral(": ") + text;
}

// Used as an EXEC helper: appends "patched" to its first argument and writes "ran" into its
// second. This shows both that the program ran and what it received.
const QByteArray kPatchHelper = "#!/bin/sh\n"
                                "# Changes the file named first and leaves a marker in the second.\n"
                                "printf 'patched\\n' >> \"$1\"\n"
                                "printf 'ran\\n' > \"$2\"\n";

class ProgramTest : public ::testing::Test
{
protected:
    // readonly.dat is created without write permission for anyone, so a REPLACE must work on a
    // file it cannot write in place.
    void SetUp() override
    {
        clientLog = sb.work + "/clients.log";
        listFile = sb.work + "/upgradetask.lst";
        client = sb.install + "/Ostrel";
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_CLIENT_BINARY), client));
        ASSERT_TRUE(writeFile(sb.install + "/bin/readonly.dat", "ro before", QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        ASSERT_TRUE(writeFile(sb.install + "/data/sub/deep.txt", "deep before"));
        ASSERT_TRUE(writeFile(sb.install + "/config.ini", "config before\n"));
        ASSERT_TRUE(writeFile(sb.install + "/keep.txt", "untouched"));
    }

    // Both the upgrade program and clients started by the test get this environment. The client
    // log and its lifetime let tests see and bound every client start.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTREL_PROGRAM_DIR", sb.upgrade);
        env.insert("OSTREL_UPGRADE_WAITS", kShortWaits);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("OSTREL_UNATTENDED", "1");
        env.insert("FAKE_CLIENT_LOG", clientLog);
        env.insert("FAKE_CLIENT_LIFETIME_MS", QString::number(kWaitMs));
        return env;
    }

    // Writes the package list as version=address lines with CRLF endings, encoded as UTF-8.
    void writeList(const QList<std::pair<QString, QString>> &packages)
    {
        QByteArray text;
        for (const auto &[version, address] : packages)
            text += (version + "=" + address + "\r\n").toUtf8();
        ASSERT_TRUE(writeFile(listFile, text));
    }

    // Builds the first five hand-over fields with no proxy. The fourth field is the client command
    // line, joined so the upgrade can split it back into the same arguments.
    QStringList handOver(const QStringList &clientArguments = {}) const
    {
        return {"4", sb.install, client, CommandLine::join(QStringList{client} + clientArguments), listFile};
    }

    // The during callback runs after the process has started and before the wait, so a test can
    // act on a running upgrade. A run that does not finish in time is killed and reaped so no
    // process outlives the test.
    RunResult runUpgrade(const QStringList &arguments,
                         const std::function<void(QProcess &)> &during = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(UPGRADE_BINARY), arguments);
        RunResult r;
        if (!p.waitForStarted(kWaitMs))
            return r;
        if (during)
            during(p);
        r.finished = p.waitForFinished(kWaitMs);
        if (!r.finished) {
            p.kill();
            p.waitForFinished();
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.errors = QString::fromUtf8(p.readAllStandardError());
        // "MessageBox: " is 12 characters, so mid(12) keeps "caption: text" as box() builds it.
        for (const QString &line : r.errors.split('\n')) {
            if (line.startsWith("MessageBox: "))
                r.boxes << line.mid(12);
        }
        return r;
    }

    // The client started again by the run: its arguments; it is ended here.
    QList<QStringList> restartedClients(int alreadyLogged = 0)
    {
        QList<QStringList> out;
        // Waits until the log holds at least alreadyLogged + 1 starts. Each started client is then
        // sent SIGTERM so it does not keep running into later cases.
        const QList<ClientStart> starts = waitForClientLog(clientLog, alreadyLogged + 1);
        for (int i = alreadyLogged; i < starts.size(); ++i) {
            out << starts[i].arguments;
            ::kill(pid_t(starts[i].pid), SIGTERM);
        }
        return out;
    }

    void expectEverythingOutsideUnchanged(const QStringList &rootEntries)
    {
        // The sandbox root must list exactly the given entries, and the upgrade folder must be
        // empty, hidden entries included.
        EXPECT_EQ(QDir(sb.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), rootEntries);
        EXPECT_TRUE(QDir(sb.upgrade).isEmpty()) << qPrintable(QDir(sb.upgrade).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' '));
    }

    Sandbox sb;
    HttpServer server;
    QString clientLog;
    QString listFile;
    QString client;
};

// A client is started first with awkward arguments, including a space, Chinese text and an empty
// string. Its log entry confirms it runs before the upgrade begins.
TEST_F(ProgramTest, AppliesPackagesClosesAndRestartsTheClient)
{
    const QStringList clientArguments = {"--profile", "my profile", "中文 参数", ""};
    QProcess running;
    QProcessEnvironment env = environment();
    running.setProcessEnvironment(env);
    running.start(client, clientArguments);
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_EQ(waitForClientLog(clientLog, 1).size(), 1);

    // The script closes COMMON, adds a WINXP section whose item must be ignored and a LINUX
    // section, then reopens COMMON. One zip entry name uses backslashes, and patch.sh is stored
    // with mode 0755 so it can run.
    server.put("/pkgs/p1.zip", zipBytes({
        {"upgrade.xml", script(
            "<REPLACE><TARGET>$APPPATH/bin/readonly.dat</TARGET><SRC>$CURPATH/files/readonly.dat</SRC><SIZE>2048</SIZE></REPLACE>"
            "<CREATE><TARGET>$APPPATH/data/new/created.txt</TARGET><SRC>$CURPATH/files/new/created.txt</SRC></CREATE>"
            R"(<REPLACE><TARGET>$APPPATH\data\sub\deep.txt</TARGET><SRC>$CURPATH\files\sub\deep.txt</SRC></REPLACE>)"
            "</COMMON><WINXP><REPLACE><TARGET>$WINPATH\\evil.dll</TARGET><SRC>$CURPATH\\x</SRC></REPLACE></WINXP>"
            "<LINUX><PATCH><TARGET>$APPPATH/config.ini</TARGET></PATCH>"
            R"(<EXEC><TARGET>"$CURPATH/tools/patch.sh" "$APPPATH/config.ini" "$APPPATH/exec-marker.txt"</TARGET></EXEC>)"
            "</LINUX><COMMON>")},
        {"files/readonly.dat", "ro after"},
        {"files/new/created.txt", "created"},
        {R"(files\sub\deep.txt)", "deep after"},
        {"tools/patch.sh", kPatchHelper, true, S_IFREG | 0755},
    }));
    // The second package's address contains a space. It overwrites an existing file with CREATE
    // and replaces the client binary with an identical copy stored with mode 0644.
    server.put("/pkgs/second package.zip", zipBytes({
        {"upgrade.xml", script(
            "<CREATE><TARGET>$APPPATH/keep.txt</TARGET><SRC>$CURPATH/keep.txt</SRC></CREATE>"
            "<REPLACE><TARGET>$APPPATH/Ostrel</TARGET><SRC>$CURPATH/Ostrel</SRC></REPLACE>")},
        {"keep.txt", "overwritten by CREATE"},
        {"Ostrel", readFile(QStringLiteral(FAKE_CLIENT_BINARY)), true, S_IFREG | 0644},
    }));
    writeList({{"2.01", server.url("/pkgs/p1.zip")}, {"2.02", server.url("/pkgs/second package.zip")}});

    // The expected state starts from the current snapshot. readonly.dat and the client keep their
    // recorded permissions, so the replacements must keep the targets' modes. The new folder takes
    // the permissions of its parent, data, and new files get mode 0644.
    Snapshot expected = snapshot(sb.install);
    expected["bin/readonly.dat"].bytes = "ro after";
    expected["data/new"] = {true, {}, QFileInfo(sb.install + "/data").permissions()};
    expected["data/new/created.txt"] = {false, "created", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther};
    expected["data/sub/deep.txt"].bytes = "deep after";
    // The PATCH item marks config.ini for backup, and the EXEC helper then appends to it.
    expected["config.ini"].bytes = "config before\npatched\n";
    expected["exec-marker.txt"] = {false, "ran\n", expected["keep.txt"].permissions};
    expected["keep.txt"].bytes = "overwritten by CREATE";

    const RunResult r = runUpgrade(handOver(clientArguments));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.errors);
    EXPECT_EQ(r.boxes, QStringList{box(UpgradeTexts::kInfoCaption, UpgradeTexts::kSuccess)});
    EXPECT_EQ(describeDifferences(expected, snapshot(sb.install)), QString());
    // The space in the second address must be sent percent-encoded.
    EXPECT_TRUE(server.targets().contains("/pkgs/second%20package.zip")) << qPrintable(server.targets().join(' '));

    // The running client was stopped, and started again with its arguments.
    EXPECT_TRUE(running.waitForFinished(kWaitMs));
    // Log entry 0 is the client this test started. The one after it is the restart, which must
    // carry the original arguments.
    EXPECT_EQ(restartedClients(1), QList<QStringList>{clientArguments});
    // The upgrade deletes the package list it has read.
    EXPECT_FALSE(QFileInfo::exists(listFile));
    expectEverythingOutsideUnchanged({"Ostrel Home", "upg", "work"});
}

TEST_F(ProgramTest, ASecondPackageThatFailsIsUndoneAlone)
{
    const QByteArray first = zipBytes({
        {"upgrade.xml", script("<CREATE><TARGET>$APPPATH/from-first.txt</TARGET><SRC>$CURPATH/f.txt</SRC></CREATE>")},
        {"f.txt", "first"},
    });
    // Changes several files, then fails: everything it did must go.
    auto failingApply = [](const QString &lastItem) {
        // Makes a second package that first replaces, creates in new nested folders, overwrites
        // the first package's file, patches, and runs the helper, then appends one item that
        // fails. Every change before the failure must be undone, while the first package's work
        // stays.
        return zipBytes({
            {"upgrade.xml", script(
                "<REPLACE><TARGET>$APPPATH/bin/readonly.dat</TARGET><SRC>$CURPATH/ro.dat</SRC></REPLACE>"
                "<CREATE><TARGET>$APPPATH/data/new2/deeper/x.txt</TARGET><SRC>$CURPATH/x.txt</SRC></CREATE>"
                "<CREATE><TARGET>$APPPATH/from-first.txt</TARGET><SRC>$CURPATH/x.txt</SRC></CREATE>"
                "<PATCH><TARGET>$APPPATH/config.ini</TARGET></PATCH>"
                "<PATCH><TARGET>$APPPATH/marker.txt</TARGET></PATCH>"
                R"(<EXEC><TARGET>"$CURPATH/patch.sh" "$APPPATH/config.ini" "$APPPATH/marker.txt"</TARGET></EXEC>)" + lastItem)},
            {"ro.dat", "ro after"},
            {"x.txt", "x"},
            {"patch.sh", kPatchHelper, true, S_IFREG | 0755},
        });
    };
    struct Case {
        const char *name;
        QByteArray second; // empty: not on the server
        QString message;
    };
    // An empty second package leaves its address unserved, so the download fails.
    const Case cases[] = {
        {"in download", {}, UpgradeTexts::kDownloadError},
        {"in unzip", QByteArray("PK\x03\x04 broken"), UpgradeTexts::kUnpackError},
        {"in apply: a copy fails",
         failingApply("<REPLACE><TARGET>$APPPATH/data/sub/deep.txt</TARGET><SRC>$CURPATH/missing.txt</SRC></REPLACE>"),
         UpgradeTexts::kCopyError.arg(QDir::toNativeSeparators(sb.install + "/data/sub/deep.txt"))},
        {"in apply: a program cannot run",
         failingApply("<EXEC><TARGET>$CURPATH/not-there.sh</TARGET></EXEC>"), UpgradeTexts::kDataError},
    };
    const Snapshot original = snapshot(sb.install);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first package recreates from-first.txt on each pass. Removing it gives every case
        // the same starting point.
        QFile::remove(sb.install + "/from-first.txt");
        server.put("/first.zip", first);
        // Each case gets its own server path, taken from its index in cases.
        const std::string second = std::string("/second-") + std::to_string(&c - cases) + ".zip";
        if (!c.second.isEmpty())
            server.put(second, c.second);
        writeList({{"2.01", server.url("/first.zip")}, {"2.02", server.url(QString::fromStdString(second))}});
        const int logged = int(readClientLog(clientLog).size());

        const RunResult r = runUpgrade(handOver({"--after", "an error"}));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(r.errors);
        EXPECT_EQ(r.boxes, QStringList{box(UpgradeTexts::kErrorCaption, c.message)}) << qPrintable(r.errors);

        // Only the first package's file remains. It has its own contents, and the second package's
        // overwrite of it is rolled back.
        Snapshot expected = original;
        expected["from-first.txt"] = {false, "first", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther};
        EXPECT_EQ(describeDifferences(expected, snapshot(sb.install)), QString());
        // Even after a failure, the client is restarted with its hand-over arguments.
        EXPECT_EQ(restartedClients(logged), (QList<QStringList>{{"--after", "an error"}}));
        expectEverythingOutsideUnchanged({"Ostrel Home", "upg", "work"});
    }
}

TEST_F(ProgramTest, HostilePackagesChangeNothing)
{
    const QString escaped = sb.root + "/escaped.txt";
    const QByteArray okScript = script("<REPLACE><TARGET>$APPPATH/keep.txt</TARGET><SRC>$CURPATH/k.txt</SRC></REPLACE>");
    // Each hostile script item follows a valid REPLACE of keep.txt. The expected untouched
    // keep.txt shows that the whole package is refused before anything changes.
    auto withScript = [](const QString &items) {
        return zipBytes({
            {"upgrade.xml", script("<REPLACE><TARGET>$APPPATH/keep.txt</TARGET><SRC>$CURPATH/k.txt</SRC></REPLACE>" + items)},
            {"k.txt", "changed"},
        });
    };
    // Adds one extra zip entry to an otherwise valid package, so any unpack failure comes from
    // that entry alone.
    auto withEntry = [&](const ZipEntry &entry) {
        return zipBytes({{"upgrade.xml", okScript}, {"k.txt", "changed"}, entry});
    };
    struct Case {
        const char *name;
        QByteArray zip;
        QString message;
        std::function<void()> prepare;
    };
    // Unsafe entry names, a link entry leading out of the extraction folder, a size declared far
    // beyond the real 1 MiB content, and garbage bytes are all expected to give the unpack error.
    // Unsafe script items give the data error.
    const QList<Case> cases = {
        {"absolute entry", withEntry({escaped.toUtf8(), "x"}), UpgradeTexts::kUnpackError, {}},
        {"drive letter entry", withEntry({"C:/escaped.txt", "x"}), UpgradeTexts::kUnpackError, {}},
        {"dot-dot entry", withEntry({"../../escaped.txt", "x"}), UpgradeTexts::kUnpackError, {}},
        {"backslash climb", withEntry({R"(a\..\..\..\escaped.txt)", "x"}), UpgradeTexts::kUnpackError, {}},
        {"symlink entry", zipBytes({{"upgrade.xml", okScript}, {"out", sb.root.toUtf8(), true, S_IFLNK | 0777},
                                    {"out/escaped.txt", "x"}}), UpgradeTexts::kUnpackError, {}},
        {"zip bomb", withDeclaredSize(zipBytes({{"upgrade.xml", QByteArray(1 << 20, ' ')}}), 0xE0000000u),
         UpgradeTexts::kUnpackError, {}},
        {"corrupt zip", QByteArray(2000, 'Z'), UpgradeTexts::kUnpackError, {}},
        {"no upgrade.xml", zipBytes({{"k.txt", "changed"}}),
         UpgradeTexts::kFileOpenError.arg(QDir::toNativeSeparators(sb.upgrade + "/_TMP/upgrade.xml"), "No such file or directory"), {}},
        {"target climbs out", withScript("<CREATE><TARGET>$APPPATH/../escaped.txt</TARGET><SRC>$CURPATH/k.txt</SRC></CREATE>"),
         UpgradeTexts::kDataError, {}},
        {"target elsewhere", withScript(QStringLiteral("<CREATE><TARGET>%1</TARGET><SRC>$CURPATH/k.txt</SRC></CREATE>").arg(escaped)),
         UpgradeTexts::kDataError, {}},
        {"target in the upgrade folder", withScript("<CREATE><TARGET>$UPGPATH/escaped.txt</TARGET><SRC>$CURPATH/k.txt</SRC></CREATE>"),
         UpgradeTexts::kDataError, {}},
        {"target through a link", withScript("<CREATE><TARGET>$APPPATH/outlink/escaped.txt</TARGET><SRC>$CURPATH/k.txt</SRC></CREATE>"),
         UpgradeTexts::kDataError, [&] { QFile::link(sb.root, sb.install + "/outlink"); }},
        {"windows folder", withScript(R"(<REPLACE><TARGET>$SYSPATH\escaped.txt</TARGET><SRC>$CURPATH\k.txt</SRC></REPLACE>)"),
         UpgradeTexts::kDataError, {}},
        {"source outside the package", withScript("<REPLACE><TARGET>$APPPATH/keep.txt</TARGET><SRC>$APPPATH/config.ini</SRC></REPLACE>"),
         UpgradeTexts::kDataError, {}},
        {"comment among the items", withScript("<!-- stray -->"), UpgradeTexts::kDataError, {}},
    };
    // The client path names no file, so no restart is expected or logged.
    client = sb.install + "/NoClient"; // nothing to restart here
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.zip.isEmpty());
        // The "through a link" case first creates a link from the installation to the sandbox
        // root. It is removed at the end of each pass.
        if (c.prepare)
            c.prepare();
        const Snapshot before = snapshot(sb.install);
        // Captured after prepare, so expectEverythingOutsideUnchanged compares against this case's
        // own starting root listing.
        const QStringList rootEntries = QDir(sb.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const std::string path = std::string("/hostile-") + std::to_string(&c - cases.data()) + ".zip";
        server.put(path, c.zip);
        writeList({{"9.9", server.url(QString::fromStdString(path))}});

        const RunResult r = runUpgrade(handOver());
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(r.errors);
        EXPECT_EQ(r.boxes, QStringList{box(UpgradeTexts::kErrorCaption, c.message)}) << qPrintable(r.errors);
        EXPECT_EQ(describeDifferences(before, snapshot(sb.install)), QString());
        expectEverythingOutsideUnchanged(rootEntries);
        QFile::remove(sb.install + "/outlink");
    }
}

// The EXEC helper writes its marker and then loops until its parent, the upgrade program, has
// exited.
TEST_F(ProgramTest, AKilledUpgradeIsUndoneByTheNextRun)
{
    const QString started = sb.work + "/exec-started";
    // The helper announces itself and waits until its parent, the upgrade
    // program, is gone.
    const QByteArray hold = "#!/bin/sh\n"
                            "printf 'started\\n' > \"$1\"\n"
                            "while kill -0 $PPID 2>/dev/null; do sleep 0.02; done\n";
    // The earlier items change the installation before the helper starts, so killing the program
    // at that point leaves half-applied changes.
    server.put("/p.zip", zipBytes({
        {"upgrade.xml", script(QStringLiteral(
            "<REPLACE><TARGET>$APPPATH/bin/readonly.dat</TARGET><SRC>$CURPATH/ro.dat</SRC></REPLACE>"
            "<CREATE><TARGET>$APPPATH/data/new/x.txt</TARGET><SRC>$CURPATH/x.txt</SRC></CREATE>"
            "<CREATE><TARGET>$APPPATH/keep.txt</TARGET><SRC>$CURPATH/x.txt</SRC></CREATE>"
            R"(<EXEC><TARGET>"$CURPATH/hold.sh" "%1"</TARGET></EXEC>)").arg(started))},
        {"ro.dat", "ro after"},
        {"x.txt", "x"},
        {"hold.sh", hold, true, S_IFREG | 0755},
    }));
    writeList({{"2.01", server.url("/p.zip")}});
    client = sb.install + "/NoClient";
    const Snapshot before = snapshot(sb.install);

    // Polls every 5 ms for the helper's marker, up to kWaitMs, then kills the upgrade while the
    // EXEC is still running.
    const RunResult killed = runUpgrade(handOver(), [&](QProcess &p) {
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(started) && t.elapsed() < kWaitMs)
            QThread::msleep(5);
        p.kill();
    });
    ASSERT_TRUE(QFileInfo::exists(started)) << qPrintable(killed.errors);
    // A killed process is an abnormal exit, so runUpgrade reports -1.
    EXPECT_EQ(killed.exitCode, -1);
    // Requires that changes were already made when the kill came; otherwise the later restore
    // would prove nothing.
    ASSERT_NE(describeDifferences(before, snapshot(sb.install)), QString()) << "the kill came too late";
    // The journal left in the backup folder is what the next run uses to find the unfinished job.
    EXPECT_TRUE(QFileInfo::exists(sb.upgrade + "/_TMP/_Backup/upgrade.journal"));

    // Any later start of the program finishes the job, even without a task.
    const RunResult next = runUpgrade({});
    // A start with no arguments at all must still roll back from the journal, show no message and
    // exit with 0.
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0) << qPrintable(next.errors);
    EXPECT_EQ(next.boxes, QStringList());
    EXPECT_EQ(describeDifferences(before, snapshot(sb.install)), QString());
    expectEverythingOutsideUnchanged({"Ostrel Home", "upg", "work"});
}

TEST_F(ProgramTest, EndsQuietlyWithoutATask)
{
    struct Case {
        const char *name;
        QStringList arguments;
        QByteArray list; // written unless null
        QStringList boxes;
    };
    // Three fields are too few to read a list, so that case ends without a message even though a
    // list was written. A missing list also ends silently, while a list with only a blank line
    // shows the no-tasks message.
    const Case cases[] = {
        {"fewer than four arguments", {"4", sb.install, client}, "2.0=http://127.0.0.1:1/x.zip", {}},
        {"no package list", handOver(), QByteArray(), {}},
        {"empty package list", handOver(), "\r\n", {box(UpgradeTexts::kInfoCaption, UpgradeTexts::kNoTasks)}},
    };
    const Snapshot before = snapshot(sb.install);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known list state. A null QByteArray means "write no list",
        // whereas the non-null "\r\n" writes a blank one.
        QFile::remove(listFile);
        if (!c.list.isNull())
            writeFile(listFile, c.list);
        const RunResult r = runUpgrade(c.arguments);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.errors);
        EXPECT_EQ(r.boxes, c.boxes);
        EXPECT_EQ(describeDifferences(before, snapshot(sb.install)), QString());
        EXPECT_TRUE(QDir(sb.upgrade).isEmpty());
    }
    // Checked after the last case, whose blank list was read and then removed.
    EXPECT_FALSE(QFileInfo::exists(listFile)) << "a read package list is deleted";
}

} // namespace
