// End to end: the real client, installed with the real upgrade program in a
// folder whose path has a blank, against the sandbox's upgrade service. The
// client finds the newer version at start, the customer confirms (unattended
// answer), the client writes the package list, starts the upgrade program
// and ends in order; the upgrade program applies the package and starts the
// client again with the same arguments, in the installation folder.

#include "SandboxProcess.h"

#include "platform/core/GbkText.h"

#include "QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

constexpr int kWaitMs = 60000;
const QString kNewer = QStringLiteral("2.00.2007090112");

struct Running {
    qint64 pid = 0;
    QStringList arguments;
    QString cwd;
};

// Processes whose executable is `exe`, with their arguments and folder.
QList<Running> processesOf(const QString &exe)
{
    QList<Running> out;
    const QString wanted = QFileInfo(exe).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + entry;
        if (QFileInfo(base + QStringLiteral("/exe")).symLinkTarget() != wanted)
            continue;
        QFile cmdline(base + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        Running r;
        r.pid = pid;
        QList<QByteArray> parts = cmdline.readAll().split('\0');
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        for (const QByteArray &p : parts)
            r.arguments << QString::fromLocal8Bit(p);
        r.cwd = QFileInfo(base + QStringLiteral("/cwd")).symLinkTarget();
        out << r;
    }
    return out;
}

bool waitFor(const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(50);
    return done();
}

class ClientUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        install = dir.path() + QStringLiteral("/Ostrel Program");
        ASSERT_TRUE(QDir().mkpath(install));
        client = install + QStringLiteral("/Ostrel");
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_CLIENT_BINARY), client));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_UPGRADE_BINARY), install + QStringLiteral("/upgrade")));

        // The package: a new file in the installation and a configuration
        // whose update check goes nowhere, so the restarted client does not
        // find the same upgrade again.
        const QString package = dir.path() + QStringLiteral("/service/packages/") + kNewer;
        ASSERT_TRUE(QDir().mkpath(package));
        write(package + QStringLiteral("/upgrade.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><COMMON>"
              "<CREATE><TARGET>$APPPATH/whatsnew.txt</TARGET><SRC>$CURPATH/whatsnew.txt</SRC></CREATE>"
              "<REPLACE><TARGET>$APPPATH/DededEri.ini</TARGET><SRC>$CURPATH/DededEri.ini</SRC></REPLACE>"
              "</COMMON></ROOT>\n");
        write(package + QStringLiteral("/whatsnew.txt"), "new version\n");

        bank.setUpgradeDir(dir.path() + QStringLiteral("/service"));
        ASSERT_TRUE(bank.start()) << qPrintable(bank.errorString());
        write(install + QStringLiteral("/DededEri.ini"), systemIni(bank.upgradeIniUrl().toString()));
        write(package + QStringLiteral("/DededEri.ini"),
              systemIni(bank.baseUrl().toString() + QStringLiteral("/moved/upgrade.ini")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_DATA_DIR "/model.ini"), install + QStringLiteral("/model.ini")));
        // The package's configuration needs the sandbox's address.
        ASSERT_TRUE(knobs({{"reload", "1"}}));
        QDir().mkpath(dir.path() + QStringLiteral("/tmp"));
    }

    void TearDown() override
    {
        for (const Running &r : processesOf(client))
            ::kill(pid_t(r.pid), SIGKILL);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write(bytes);
    }

    // The shipped system ini pointed at the sandbox, the update check at `upgradeUrl`.
    QByteArray systemIni(const QString &upgradeUrl) const
    {
        QFile f(QStringLiteral(OSTREL_DATA_DIR "/DededEri.ini"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = Gbk::decode(f.readAll());
        text.replace(QStringLiteral("http://127.0.0.1:18080"), bank.baseUrl().toString());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        for (QString &line : lines) {
            if (line.startsWith(QStringLiteral("UpgradeIniUrl=")))
                line = QStringLiteral("UpgradeIniUrl=") + upgradeUrl;
        }
        return Gbk::encode(lines.join(QStringLiteral("\r\n")));
    }

    bool knobs(const QList<std::pair<QString, QString>> &pairs)
    {
        QUrlQuery q;
        for (const auto &[k, v] : pairs)
            q.addQueryItem(k, v);
        return bank.control("upgrade?" + q.toString(QUrl::FullyEncoded).toLatin1())
            .value(QStringLiteral("ok"))
            .toBool();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("OSTREL_UNATTENDED"), QStringLiteral("1"));
        env.insert(QStringLiteral("OSTREL_TEMP_DIR"), dir.path() + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("OSTREL_UPGRADE_WAITS"),
                   QStringLiteral("close=0,grace=3000,exec=0,finish=0,read=5000,poll=10"));
        env.remove(QStringLiteral("OSTREL_PROGRAM_DIR"));
        return env;
    }

    QTemporaryDir dir;
    QString install;
    QString client;
    SandboxProcess bank;
};

TEST_F(ClientUpgradeTest, NewerVersionIsHandedOverAppliedAndTheClientStartsAgain)
{
    ASSERT_TRUE(knobs({{"latest", kNewer}, {"hint", QStringLiteral("修正了若干问题")}}));
    const QStringList arguments{QStringLiteral("--program-dir"), install};

    QProcess first;
    first.setProcessEnvironment(environment());
    first.setWorkingDirectory(dir.path());
    // A file, not a pipe: the upgrade program inherits it and writes on
    // after the client has ended.
    const QString output = dir.path() + QStringLiteral("/output.log");
    first.setStandardOutputFile(output);
    first.setStandardErrorFile(output);
    first.start(client, arguments);
    ASSERT_TRUE(first.waitForStarted(kWaitMs));
    // The client ends by itself, in order, once the upgrade program runs.
    ASSERT_TRUE(first.waitForFinished(kWaitMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    auto outputText = [&output] {
        QFile f(output);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    EXPECT_TRUE(outputText().contains(QStringLiteral("MessageBox: 升级确认: 当前版本：2.00.2007082012\\n最新版本：") + kNewer))
        << qPrintable(outputText());

    // The upgrade program applied the package into the folder as spelled
    // and consumed the package list.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(install + QStringLiteral("/whatsnew.txt")); }))
        << qPrintable(QDir(install).entryList().join(' ') + QLatin1Char('\n') + outputText());
    QFile news(install + QStringLiteral("/whatsnew.txt"));
    ASSERT_TRUE(news.open(QIODevice::ReadOnly));
    EXPECT_EQ(news.readAll(), QByteArray("new version\n"));
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/upgradetask.lst")));

    // The client runs again with the same arguments, in its installation.
    std::optional<Running> again;
    ASSERT_TRUE(waitFor([&] {
        const QList<Running> found = processesOf(client);
        if (!found.isEmpty())
            again = found.first();
        return again.has_value();
    }));
    EXPECT_EQ(again->arguments, QStringList{client} + arguments);
    EXPECT_EQ(again->cwd, QFileInfo(install).canonicalFilePath());
    EXPECT_TRUE(waitFor([&] { return !QDir(install + QStringLiteral("/_TMP")).exists(); }));
    EXPECT_TRUE(outputText().contains(QStringLiteral("MessageBox: 提示信息: 版本升级成功！"))) << qPrintable(outputText());
    EXPECT_EQ(outputText().count(QStringLiteral("升级确认")), 1) << "the restarted client finds nothing new";

    // The service saw one version query with the client's values.
    const QJsonArray log = bank.control("upgrade").value(QStringLiteral("log")).toArray();
    ASSERT_GE(log.size(), 2);
    const QString query = log.at(0).toString();
    EXPECT_TRUE(query.startsWith(QStringLiteral("answer /upgrade/upgrade.ini?ProductID=4&ExeName="))) << qPrintable(query);
    EXPECT_TRUE(query.contains(QStringLiteral("&OldVersion=2.00.2007082012&"))) << qPrintable(query);
    EXPECT_TRUE(log.at(1).toString().startsWith(QStringLiteral("package /upgrade/packages/") + kNewer));

    // The restarted client ends in order on SIGTERM.
    ::kill(pid_t(again->pid), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return processesOf(client).isEmpty(); }, 20000));
}

TEST_F(ClientUpgradeTest, NothingNewerStartsNoUpgrade)
{
    ASSERT_TRUE(knobs({{"latest", QStringLiteral("2.00.2007082012")}, {"hint", QStringLiteral("同一版本")}, {"force", "1"}}));
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(client, {QStringLiteral("--program-dir"), install});
    ASSERT_TRUE(p.waitForStarted(kWaitMs));
    // The check is done once the service saw it; the client goes on to the
    // login and stays.
    ASSERT_TRUE(waitFor([&] { return !bank.control("upgrade").value(QStringLiteral("log")).toArray().isEmpty(); }));
    EXPECT_FALSE(p.waitForFinished(1500)) << qPrintable(QString::fromUtf8(p.readAllStandardError()));
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/upgradetask.lst")));
    EXPECT_FALSE(QDir(install + QStringLiteral("/_TMP")).exists());
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("升级确认")));
}

} // namespace
