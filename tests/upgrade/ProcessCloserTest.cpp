// Closing the client: only processes of the client's full executable path
// are stopped, politely first and by force after the grace time.

#include "upgrade/core/ClientProcesses.h"
#include "upgrade/core/ProcessCloser.h"
#include "UpgradeTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

using namespace UpgradeTest;

namespace {

// Pairs a started copy with its path. The unique_ptr keeps the QProcess alive after startCopy
// returns, so the test can check its state and kill it later.
struct Started {
    std::unique_ptr<QProcess> process;
    QString path;
};

// Copies the fake client binary to `path` and starts it, so the copies run the same program under
// different executable paths. All copies append to the shared log, which lets the test count how
// many have started. With `ignoreTerm` set, the copy ignores the polite stop and only the forced
// stop ends it.
Started startCopy(const QString &path, const QString &log, bool ignoreTerm)
{
    Started s;
    s.path = path;
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    QFile::copy(QStringLiteral(FAKE_CLIENT_BINARY), path);
    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FAKE_CLIENT_LOG", log);
    env.insert("FAKE_CLIENT_IGNORE_TERM", ignoreTerm ? "1" : "0");
    s.process->setProcessEnvironment(env);
    s.process->start(path, {});
    s.process->waitForStarted();
    return s;
}

// Runs one ProcessCloser on `executable` and turns a local event loop until `finished` reports how
// many processes were found and how many had to be forced. If kWaitMs passes first, the result
// stays (-1, -1), which matches no expectation.
std::pair<int, int> closeAll(const QString &executable, int graceMs)
{
    ProcessCloser closer;
    closer.setGraceMs(graceMs);
    closer.setPollMs(10);
    std::pair<int, int> result{-1, -1};
    QEventLoop loop;
    QObject::connect(&closer, &ProcessCloser::finished, &loop, [&](int found, int forced) {
        result = {found, forced};
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    closer.close(executable);
    loop.exec();
    return result;
}

} // namespace

TEST(ProcessCloser, ClosesOnlyTheClientByItsFullPath)
{
    // QCoreApplication needs argc and argv to outlive it, so they are static. An application
    // object is made only when none exists, because the QEventLoop in closeAll needs one.
    static int argc = 1;
    static char name[] = "t";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);

    Sandbox box;
    const QString log = box.work + "/clients.log";
    const QString client = box.install + "/OstrelTradingClient";
    Started target = startCopy(client, log, false);
    Started sameName = startCopy(box.work + "/OstrelTradingClient", log, false);
    Started samePrefix = startCopy(box.install + "/OstrelTradingClient2", log, false);
    Started stubborn = startCopy(box.install + "/Stubborn", log, true);
    // Waits until all four copies have written to the log, so none is closed before it runs.
    ASSERT_EQ(waitForClientLog(log, 4).size(), 4);

    // Only the exact full path matches. The same file name in the work folder and the name with a
    // longer suffix are not counted.
    EXPECT_EQ(ClientProcesses::find(client).size(), 1);
    // The target honours the polite stop within the 2000 ms grace, so one is found and none is
    // forced.
    EXPECT_EQ(closeAll(client, 2000), std::make_pair(1, 0));
    target.process->waitForFinished(kWaitMs);
    EXPECT_EQ(target.process->state(), QProcess::NotRunning);
    EXPECT_EQ(target.process->exitStatus(), QProcess::CrashExit) << "ended by its signal";
    EXPECT_EQ(sameName.process->state(), QProcess::Running);
    EXPECT_EQ(samePrefix.process->state(), QProcess::Running);

    // The one that ignores the polite stop is stopped by force.
    EXPECT_EQ(closeAll(box.install + "/Stubborn", 100), std::make_pair(1, 1));
    // After the 100 ms grace, ProcessCloser kills the stubborn copy, so it is gone once
    // waitForFinished returns.
    stubborn.process->waitForFinished(kWaitMs);
    EXPECT_EQ(stubborn.process->state(), QProcess::NotRunning);

    // A path that no process runs gives (0, 0), and an empty path matches nothing.
    EXPECT_EQ(closeAll(box.install + "/NotRunning", 100), std::make_pair(0, 0));
    EXPECT_TRUE(ClientProcesses::find(QString()).isEmpty());

    // The two copies that had to survive are killed here, so they do not outlive the test.
    for (Started *s : {&sameName, &samePrefix}) {
        s->process->kill();
        s->process->waitForFinished(kWaitMs);
    }
}
