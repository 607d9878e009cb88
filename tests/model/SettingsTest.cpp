#include "model/TSettings.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A program folder with the shipped DededEri.ini and model.ini.
class SettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        setProgramDir(dir.path());
        for (const char *name : {"DededEri.ini", "model.ini"})
            QFile::remove(dir.filePath(QLatin1String(name)));
        for (const char *name : {"DededEri.ini", "model.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_DATA_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name))));
        for (const char *name : {"DededEri.ini", "model.ini"})
            QFile::setPermissions(dir.filePath(QLatin1String(name)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString sys() const { return dir.filePath(QStringLiteral("DededEri.ini")); }
    QString model() const { return dir.filePath(QStringLiteral("model.ini")); }
};

TEST(UserIniName, EncodesDigitsWithTheRunningValue)
{
    struct Case {
        const char *name, *file;
    } cases[] = {
        {"12", "EcSo.ini"},
        {"123456789012345678", "EsSkTmRsOkVmAsCkPmKsEkSmTsRkOmVsAkCW.ini"},
        {"a.b", "a.ini"},
        {"zhang", "zhang.ini"},
        {"", ".ini"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSettings::UserIniName(QLatin1String(c.name)), QLatin1String(c.file)) << c.name;
}

TEST(UserIniName, NamesThatCouldMakeAPathGetAFileOfTheirOwn)
{
    const QString names[] = {
        QStringLiteral("../escape"),
        QStringLiteral("..\\escape"),
        QStringLiteral("a/b"),
        QStringLiteral("a\\b"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral(".."),
        QStringLiteral("a..b"),
        QStringLiteral("1\n2"),
        QStringLiteral("tab\t"),
        QString(QChar(0)) + QStringLiteral("12"),
        QStringLiteral("del\x7f"),
        QString(QChar(0x85)) + QStringLiteral("nel"),
        QString(QChar(0xD83D)) + QStringLiteral("x"), // half of a UTF-16 pair
        QStringLiteral("x") + QChar(0xDE00),
        QString(252, QLatin1Char('a')),              // a file name of 256 bytes
        QString(84, QChar(0x5F20)),                  // 252 bytes + ".ini"
    };
    QSet<QString> files;
    const QRegularExpression hashed(QStringLiteral("^0[0-9a-f]{32}\\.ini$"));
    for (const QString &name : names) {
        const QString file = TSettings::UserIniName(name);
        SCOPED_TRACE(name.toStdString() + " -> " + file.toStdString());
        EXPECT_TRUE(hashed.match(file).hasMatch());
        EXPECT_FALSE(files.contains(file));
        files.insert(file);
        // Typing the file's name as a user name does not reach the file.
        EXPECT_NE(TSettings::UserIniName(file.chopped(4)), file);
    }
    // The same file in every version of the client.
    EXPECT_EQ(TSettings::UserIniName(QStringLiteral("../escape")), QStringLiteral("01a6a23e9e3c6f4a6e0236d4b92bad39f.ini"));

    // Plain names keep the encoding, up to the longest file name.
    struct Case {
        QString name, file;
    } plain[] = {
        {QStringLiteral("张三"), QStringLiteral("张三.ini")},
        {QStringLiteral("a.b.c"), QStringLiteral("a.b.ini")},
        {QString(251, QLatin1Char('a')), QString(251, QLatin1Char('a')) + QStringLiteral(".ini")},
        {QString(83, QChar(0x5F20)), QString(83, QChar(0x5F20)) + QStringLiteral(".ini")},
    };
    for (const auto &c : plain)
        EXPECT_EQ(TSettings::UserIniName(c.name), c.file) << c.name.toStdString();
}

TEST_F(SettingsTest, UserFileStaysInTheProgramFolder)
{
    // A program folder inside the scratch folder, so that a file written
    // above it would be seen.
    const QString program = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::copy(model(), program + QStringLiteral("/model.ini")));
    setProgramDir(program);
    TSettings s;
    for (const QString &name : {QStringLiteral("../above"), QStringLiteral("..\\above"), QStringLiteral("sub/above")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(s.LoadUserIni(name));
        s.SaveCerty = true;
        ASSERT_TRUE(s.SaveUserIni(name));
        EXPECT_EQ(QDir::cleanPath(QFileInfo(s.UserIniPath(name)).absolutePath()), program);
        EXPECT_TRUE(s.LoadUserIni(name));
        EXPECT_TRUE(s.SaveCerty); // read back from its own file
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"DededEri.ini", "model.ini"}));
    EXPECT_EQ(QDir(program).entryList(QDir::Files).size(), 4); // model.ini and one file per name
}

TEST_F(SettingsTest, ShippedFilesLoad)
{
    TSettings s;
    ASSERT_TRUE(s.LoadSystemIni());
    EXPECT_EQ(s.DefultHistoryIncode, QStringLiteral("14"));
    EXPECT_GT(s.CurrencyDic.size(), 10);
    EXPECT_EQ(s.RTRefreshInterval, 2000);
    ASSERT_TRUE(s.LoadUserIni(QStringLiteral("110101199001011234")));
    EXPECT_TRUE(QFile::exists(s.UserIniPath(QStringLiteral("110101199001011234"))));
    EXPECT_FALSE(s.CurrCustom.isEmpty());
    EXPECT_EQ(s.CurrRT, s.CurrCustom); // no [CurrRT]: the bank table takes [CurrCustom]
    EXPECT_EQ(s.PanelVisible.valueOf(QStringLiteral("pnlremind")), 1);
}

TEST_F(SettingsTest, SystemIniChecksStopAtTheFirstFailure)
{
    // Each row empties one key (in both files) and names a field read before
    // it (must be set) and one read after it (must stay at its initial value).
    struct Case {
        const char *section, *key, *badValue;
    } cases[] = {
        {"Product", "Version", "abc"},
        {"Product", "UpdateWay", "-2"},
        {"Product", "UpgradeIniUrl", ""},
        {"Server", "DefultHistoryIncode", ""},
        {"Timer", "RefreshTransItvl", "-5"},
        {"Timer", "ExitSysIdleTime", "x"},
        {"Server", "DataSvrIpWithCer", ""},
        {"Server", "FileSvrIp", ""},
        {"Server", "MarketSvrPort", "-1"},
        {"Server", "MarketSvrTimeout", "-1"},
        {"Number", "RMBRatio", "many"},
    };
    for (const auto &c : cases) {
        SetUp();
        Profile::writeString(sys(), QLatin1String(c.section), QLatin1String(c.key), QLatin1String(c.badValue));
        Profile::writeString(model(), QLatin1String(c.section), QLatin1String(c.key), QLatin1String(c.badValue));
        TSettings s;
        EXPECT_FALSE(s.LoadSystemIni()) << c.key;
        EXPECT_FALSE(s.LoginUrl.isEmpty()) << c.key; // read first, kept
    }
    // The order: a bad UpdateWay leaves the later keys unread.
    SetUp();
    Profile::writeString(sys(), QStringLiteral("Product"), QStringLiteral("UpdateWay"), QStringLiteral("-1"));
    TSettings s;
    EXPECT_FALSE(s.LoadSystemIni());
    EXPECT_DOUBLE_EQ(s.Version, 1.0);
    EXPECT_TRUE(s.DataSvrIp.isEmpty());
    // Without the file at all.
    QFile::remove(sys());
    EXPECT_FALSE(TSettings().LoadSystemIni());
}

TEST_F(SettingsTest, KeysFallBackToModelIni)
{
    Profile::writeString(sys(), QStringLiteral("Server"), QStringLiteral("FileSvrIp"), QString());
    Profile::writeString(model(), QStringLiteral("Server"), QStringLiteral("FileSvrIp"), QStringLiteral("http://from-model"));
    TSettings s;
    ASSERT_TRUE(s.LoadSystemIni());
    EXPECT_EQ(s.FileSvrIp, QStringLiteral("http://from-model"));
}

TEST_F(SettingsTest, RefreshIntervalsHaveAFloor)
{
    struct Case {
        const char *value;
        int expected;
    } cases[] = {{"500", 1000}, {"0", 1000}, {"", 1000}, {"abc", 1000}, {"1500", 1500}};
    for (const auto &c : cases) {
        Profile::writeString(sys(), QStringLiteral("Server"), QStringLiteral("RTRefreshInterval"), QLatin1String(c.value));
        TSettings s;
        ASSERT_TRUE(s.LoadSystemIni());
        EXPECT_EQ(s.RTRefreshInterval, c.expected) << c.value;
    }
}

TEST_F(SettingsTest, EmptyCurrencyDicFails)
{
    Profile::eraseSection(sys(), QStringLiteral("CurrencyDic"));
    EXPECT_FALSE(TSettings().LoadSystemIni());
}

TEST(Proxy, ParsesInternetSettingsValues)
{
    struct Case {
        const char *value, *host;
        int port;
    } cases[] = {
        {"proxy:8080", "proxy", 8080},
        {"http=proxy:3128;https=proxy:443", "proxy", 3128},
        {"http=proxy:3128", "proxy", 80},
        {"proxy", "", 80},
        {"ftp=f:21;http=web:8000;", "web", 8000},
        {"host:notaport", "host", 80},
    };
    for (const auto &c : cases) {
        TSettings s;
        s.ProxyHost.clear();
        s.ProxyPort = 80;
        s.ApplyProxyServerValue(true, QLatin1String(c.value));
        EXPECT_TRUE(s.ProxyEnabled);
        EXPECT_EQ(s.ProxyHost, QLatin1String(c.host)) << c.value;
        EXPECT_EQ(s.ProxyPort, c.port) << c.value;
    }
}

TEST(Proxy, ComesFromTheEnvironment)
{
    qputenv("http_proxy", "http://user:secret@cache.example:3129/");
    TSettings s;
    s.ReadProxyFromRegistry();
    EXPECT_TRUE(s.ProxyEnabled);
    EXPECT_EQ(s.ProxyHost, QStringLiteral("cache.example"));
    EXPECT_EQ(s.ProxyPort, 3129);
    EXPECT_TRUE(s.ProxyPassword.isEmpty());
    qunsetenv("http_proxy");
    s.ReadProxyFromRegistry();
    EXPECT_FALSE(s.ProxyEnabled);
    EXPECT_EQ(s.ProxyPort, 80);
}

TEST_F(SettingsTest, UserIniChainsAndFailures)
{
    const QString user = QStringLiteral("12");
    const QString f = dir.filePath(QStringLiteral("EcSo.ini"));
    QFile::copy(model(), f);
    Profile::writeSection(f, QStringLiteral("CurrCustom"), {QStringLiteral("14/27=1"), QStringLiteral("12/14=0")});
    Profile::writeSection(f, QStringLiteral("CurrIT"), {QStringLiteral("38/14=1")});
    TSettings s;
    ASSERT_TRUE(s.LoadUserIni(user));
    EXPECT_EQ(s.CurrRT.toLines(), (QStringList{"14/27=1", "12/14=0"}));
    EXPECT_EQ(s.CurrIT.toLines(), (QStringList{"38/14=1"}));

    // A value that is not an integer fails the load.
    Profile::writeSection(f, QStringLiteral("CurrIT"), {QStringLiteral("38/14=yes")});
    EXPECT_FALSE(TSettings().LoadUserIni(user));
    Profile::writeSection(f, QStringLiteral("CurrIT"), {QStringLiteral("38/14=1")});

    // Missing DefaultAcct fails, everywhere.
    Profile::writeString(f, QStringLiteral("Acct"), QStringLiteral("DefaultAcct"), QString());
    Profile::writeString(model(), QStringLiteral("Acct"), QStringLiteral("DefaultAcct"), QString());
    EXPECT_FALSE(TSettings().LoadUserIni(user));

    QFile::remove(model());
    EXPECT_FALSE(TSettings().LoadUserIni(user));
}

TEST_F(SettingsTest, SaveWritesPreferencesButNotAccountOrForm)
{
    const QString user = QStringLiteral("wang");
    TSettings s;
    ASSERT_TRUE(s.LoadUserIni(user));
    s.SaveProfitData = true;
    s.UserMarketType = 3;
    s.CurrRTSortColumn = QStringLiteral("买入");
    s.CurrCustom.clear();
    s.CurrCustom.append(QStringLiteral("14/27"), 0);
    s.DefaultAcct = QStringLiteral("changed");
    ASSERT_TRUE(s.SaveUserIni(user));
    const QString f = s.UserIniPath(user);
    EXPECT_EQ(Profile::readString(f, QStringLiteral("Setting"), QStringLiteral("SaveProfitData")), QStringLiteral("1"));
    EXPECT_EQ(Profile::readString(f, QStringLiteral("Setting"), QStringLiteral("CurrRTSortColumn")), QStringLiteral("买入"));
    EXPECT_EQ(Profile::readSection(f, QStringLiteral("CurrCustom")), QStringList{QStringLiteral("14/27=0")});
    EXPECT_EQ(Profile::readString(f, QStringLiteral("Acct"), QStringLiteral("DefaultAcct")), QStringLiteral("0"));

    TSettings again;
    ASSERT_TRUE(again.LoadUserIni(user));
    EXPECT_TRUE(again.SaveProfitData);
    EXPECT_EQ(again.UserMarketType, 3);
    EXPECT_FALSE(TSettings().SaveUserIni(QStringLiteral("  ")));
}

TEST_F(SettingsTest, ClosedBulletin)
{
    TSettings s;
    const QString user = QStringLiteral("li");
    EXPECT_FALSE(s.IsBulletinClosed(user, QStringLiteral("B1"))); // no per-user file yet
    s.SetBulletinClosed(user, QStringLiteral("B1"), true);
    EXPECT_TRUE(s.IsBulletinClosed(user, QStringLiteral("b1")));
    EXPECT_FALSE(s.IsBulletinClosed(user, QStringLiteral("B2")));
    s.SetBulletinClosed(user, QStringLiteral("B1"), false);
    EXPECT_FALSE(s.IsBulletinClosed(user, QStringLiteral("B1")));
    const QString f = s.UserIniPath(user);
    EXPECT_TRUE(Profile::hasKey(f, QStringLiteral("Setting"), QStringLiteral("ClosedBulletin")));
    EXPECT_TRUE(Profile::readString(f, QStringLiteral("Setting"), QStringLiteral("ClosedBulletin")).isEmpty());
}

TEST_F(SettingsTest, HostileIniFilesNeverCrash)
{
    // Truncated mid-line, binary noise, a huge line, lines without "=".
    QByteArray junk = "[Server\r\nLoginUrl\r\n[Product]\r\nVersion=1.0\r\n\x00\x01\xff\xfe[Timer]=\r\n";
    junk += QByteArray(100000, '=') + "\r\n[CurrencyDic]\r\n14=美元|USD";
    QFile f(sys());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(junk);
    f.close();
    TSettings s;
    EXPECT_FALSE(s.LoadSystemIni());
    EXPECT_TRUE(s.LoadUserIni(QStringLiteral("x"))); // model.ini is intact
}

} // namespace
