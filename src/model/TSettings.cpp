#include "TSettings.h"

#include "TBranchBankController.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/ProgramDir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kSetting = QStringLiteral("Setting");

// Clears the read-only attribute (all write bits for the owner).
bool clearReadOnly(const QString &file)
{
    QFile f(file);
    if (!f.exists())
        return true;
    return f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

// Copies model.ini to a missing per-user file; false when neither exists.
bool ensureUserFile(const QString &userFile)
{
    if (QFileInfo::exists(userFile))
        return true;
    const QString model = TSettings::ModelIniFile();
    if (!QFileInfo::exists(model))
        return false;
    return QFile::copy(model, userFile);
}

// Reads a section of `file` into an IntList; `found` says whether the
// section had any line.
std::optional<IntList> sectionList(const QString &file, const QString &section, bool *found)
{
    QStringList lines;
    *found = TSettings::ReadIniSection(section, file, lines) > 0;
    return IntList::fromLines(lines);
}

// The first of `sources` (file, section) whose section has lines; false
// when none has or a value is not an integer.
bool loadChain(IntList &target, const std::initializer_list<std::pair<QString, QString>> &sources)
{
    for (const auto &[file, section] : sources) {
        bool found = false;
        auto list = sectionList(file, section, &found);
        if (!found)
            continue;
        if (!list)
            return false;
        target = *list;
        return true;
    }
    return false;
}

// Longest file name the file systems in use accept, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

// A user name whose encoded form is a plain file name: no folder separator
// of any system, no "..", no control character and no half of a UTF-16
// pair (which no file name can hold). Fixed rules, no Unicode tables, so a
// name maps to the same file with every library version.
bool isPlainUserName(const QString &name)
{
    if (name.contains(QLatin1String("..")))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return false;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 == name.size() || !QChar::isLowSurrogate(name.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        }
    }
    return true;
}

// The file of a name that is not plain (or too long): "0" and the first 32
// hexadecimal digits of the SHA-256 of the name's UTF-16 code units. The
// encoding of a plain name turns every digit into two letters, so its file
// name holds no digit 0-9 before the extension and can never be this one.
QString hashedIniName(const QString &name)
{
    QByteArray units;
    units.reserve(name.size() * 2);
    for (const QChar ch : name) {
        units += char(ch.unicode() & 0xFF);
        units += char(ch.unicode() >> 8);
    }
    const QByteArray digest = QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex().left(32);
    return QLatin1Char('0') + QString::fromLatin1(digest) + QStringLiteral(".ini");
}

bool isDecimal(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace

TSettings::TSettings()
{
    UseCert = true;
    SaveIni = true;
    SaveProfitData = false;
    SaveCerty = false;
    CurrRTSortColumn.clear();
    CurrITSortColumn.clear();
    IndexSortColumn.clear();
    CurrRTSorted = CurrITSorted = IndexSorted = 0;
    ResetUserOptions();
}

QString TSettings::SystemIniFile()
{
    return ProgramDir() + QStringLiteral("DededEri.ini");
}

QString TSettings::ModelIniFile()
{
    return ProgramDir() + QStringLiteral("model.ini");
}

QString TSettings::ReadIniString(const QString &section, const QString &key, const QString &file)
{
    QString v = Profile::readString(file, section, key);
    if (v.isEmpty()) {
        const QString model = ModelIniFile();
        if (QFileInfo(model) != QFileInfo(file))
            v = Profile::readString(model, section, key);
    }
    return v;
}

int TSettings::ReadIniInt(const QString &section, const QString &key, const QString &file)
{
    bool ok = false;
    const int v = ReadIniString(section, key, file).trimmed().toInt(&ok);
    return ok ? v : -1;
}

int TSettings::ReadIniSection(const QString &section, const QString &file, QStringList &list)
{
    list = Profile::readSection(file, section);
    return int(list.size());
}

bool TSettings::EraseIniSection(const QString &section, const QString &file)
{
    return Profile::eraseSection(file, section);
}

bool TSettings::WriteIniSection(const QString &file, const QString &section, const QStringList &list)
{
    return Profile::writeSection(file, section, list);
}

bool TSettings::LoadSystemIni()
{
    const QString f = SystemIniFile();
    if (!QFileInfo::exists(f))
        return false;
    const QString server = QStringLiteral("Server");
    const QString product = QStringLiteral("Product");
    const QString timer = QStringLiteral("Timer");

    LoginUrl = ReadIniString(server, QStringLiteral("LoginUrl"), f);
    if (!isDecimal(ReadIniString(product, QStringLiteral("Version"), f), &Version))
        return false;
    UpdateWay = ReadIniInt(product, QStringLiteral("UpdateWay"), f);
    if (UpdateWay < 0)
        return false;
    UpgradeIniUrl = ReadIniString(product, QStringLiteral("UpgradeIniUrl"), f);
    if (UpgradeIniUrl.isEmpty())
        return false;
    DefultHistoryIncode = ReadIniString(server, QStringLiteral("DefultHistoryIncode"), f);
    if (DefultHistoryIncode.isEmpty())
        return false;
    DefultHistoryOutcode = ReadIniString(server, QStringLiteral("DefultHistoryOutcode"), f);
    if (DefultHistoryOutcode.isEmpty())
        return false;

    const std::pair<const char *, int *> timers[] = {
        {"RefreshAcctItvl", &RefreshAcctItvl},   {"RefreshTransItvl", &RefreshTransItvl},
        {"RefreshMarketItvl", &RefreshMarketItvl}, {"RefreshNewsItvl", &RefreshNewsItvl},
        {"ExitSysIdleTime", &ExitSysIdleTime},
    };
    for (const auto &[key, field] : timers) {
        *field = ReadIniInt(timer, QLatin1String(key), f);
        if (*field < 0)
            return false;
    }

    DataSvrIp = ReadIniString(server, QStringLiteral("DataSvrIp"), f);
    if (DataSvrIp.isEmpty())
        return false;
    DataSvrIpWithCer = ReadIniString(server, QStringLiteral("DataSvrIpWithCer"), f);
    if (DataSvrIpWithCer.isEmpty())
        return false;
    DataSvrPort = ReadIniInt(server, QStringLiteral("DataSvrPort"), f);
    if (DataSvrPort < 0)
        return false;
    DataSvrTimeout = ReadIniInt(server, QStringLiteral("DataSvrTimeout"), f);
    if (DataSvrTimeout < 0)
        return false;
    FileSvrIp = ReadIniString(server, QStringLiteral("FileSvrIp"), f);
    if (FileSvrIp.isEmpty())
        return false;
    FileSvrPort = ReadIniInt(server, QStringLiteral("FileSvrPort"), f);
    if (FileSvrPort < 0)
        return false;
    FileSvrTimeout = ReadIniInt(server, QStringLiteral("FileSvrTimeout"), f);
    if (FileSvrTimeout < 0)
        return false;
    MarketSvrPort = ReadIniInt(server, QStringLiteral("MarketSvrPort"), f);
    if (MarketSvrPort < 0)
        return false;

    RTRefreshInterval = std::max(1000, ReadIniInt(server, QStringLiteral("RTRefreshInterval"), f));
    ITRefreshInterval = std::max(1000, ReadIniInt(server, QStringLiteral("ITRefreshInterval"), f));

    ReadProxyFromRegistry();

    MarketSvrTimeout = ReadIniInt(server, QStringLiteral("MarketSvrTimeout"), f);
    if (!isDecimal(ReadIniString(QStringLiteral("Number"), QStringLiteral("RMBRatio"), f).trimmed(), &RMBRatio))
        return false;

    // Optional keys of this client.
    CaFile = ReadIniString(server, QStringLiteral("CaFile"), f);
    CalculatorSvr = ReadIniString(server, QStringLiteral("CalculatorSvr"), f);

    if (MarketSvrTimeout < 0)
        return false;
    return ReadIniSection(QStringLiteral("CurrencyDic"), f, CurrencyDic) > 0;
}

QString TSettings::UserIniName(const QString &userName)
{
    if (!isPlainUserName(userName))
        return hashedIniName(userName);
    static const char kTable[] = "KESTROVACP";
    int32_t a = int32_t(userName.size());
    QString out;
    out.reserve(userName.size() * 2 + 4);
    for (const QChar ch : userName) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9') {
            out += QLatin1Char(kTable[u - u'0']);
            // Remainder of truncating division: negative once a has wrapped.
            out += QChar(char16_t(97 + (a % 26)));
        } else {
            out += ch;
        }
        a = int32_t(uint32_t(a) * 3u + 8u);
    }
    // Change the extension the way a file name's extension is changed (a
    // plain name holds no folder separator).
    const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        out.truncate(dot);
    out += QStringLiteral(".ini");
    if (QFile::encodeName(out).size() > kMaxFileNameBytes)
        return hashedIniName(userName);
    return out;
}

QString TSettings::UserIniPath(const QString &userName) const
{
    return ProgramDir() + UserIniName(userName);
}

bool TSettings::LoadUserIni(const QString &userName)
{
    const QString model = ModelIniFile();
    if (!QFileInfo::exists(model))
        return false;
    QString f = model;
    if (!userName.trimmed().isEmpty()) {
        f = UserIniPath(userName);
        if (!QFileInfo::exists(f))
            QFile::copy(model, f); // when it cannot be written, model.ini serves below
    }
    SaveIni = ReadIniInt(kSetting, QStringLiteral("SaveIni"), f) == 1;
    SaveProfitData = ReadIniInt(kSetting, QStringLiteral("SaveProfitData"), f) == 1;
    SaveCerty = ReadIniInt(kSetting, QStringLiteral("SaveCerty"), f) == 1;
    UserMarketType = ReadIniInt(kSetting, QStringLiteral("UserMarketType"), f);

    DefaultAcct = ReadIniString(QStringLiteral("Acct"), QStringLiteral("DefaultAcct"), f);
    if (DefaultAcct.isEmpty())
        return false;
    DefaultForm = ReadIniString(QStringLiteral("Form"), QStringLiteral("DefaultForm"), f);
    if (DefaultForm.isEmpty())
        return false;

    const QString funcCustom = QStringLiteral("FuncCustom");
    const QString panelVisible = QStringLiteral("PanelVisible");
    const QString currCustom = QStringLiteral("CurrCustom");
    if (!loadChain(FuncCustom, {{f, funcCustom}, {model, funcCustom}}))
        return false;
    if (!loadChain(PanelVisible, {{f, panelVisible}, {model, panelVisible}}))
        return false;
    if (!loadChain(CurrCustom, {{f, currCustom}, {model, currCustom}}))
        return false;
    if (!loadChain(CurrRT, {{f, QStringLiteral("CurrRT")}, {f, currCustom}, {model, currCustom}}))
        return false;
    CurrRTSortColumn = ReadIniString(kSetting, QStringLiteral("CurrRTSortColumn"), f);
    CurrRTSorted = ReadIniInt(kSetting, QStringLiteral("CurrRTSorted"), f);
    if (!loadChain(CurrIT, {{f, QStringLiteral("CurrIT")}, {f, currCustom}, {model, currCustom}}))
        return false;
    CurrITSortColumn = ReadIniString(kSetting, QStringLiteral("CurrITSortColumn"), f);
    CurrITSorted = ReadIniInt(kSetting, QStringLiteral("CurrITSorted"), f);

    for (auto [name, target] : {std::pair{QStringLiteral("IndexShowSortList"), &IndexShowSortList},
                                std::pair{QStringLiteral("IndexListSortList"), &IndexListSortList}}) {
        target->clear();
        if (!loadChain(*target, {{f, name}, {model, name}})) {
            // Absent everywhere is an empty list; a bad value is a failure.
            bool found = false;
            if (sectionList(f, name, &found), found)
                return false;
            if (sectionList(model, name, &found), found)
                return false;
            target->clear();
        }
    }
    IndexSortColumn = ReadIniString(kSetting, QStringLiteral("IndexSortColumn"), f);
    IndexSorted = ReadIniInt(kSetting, QStringLiteral("IndexSorted"), f);
    return true;
}

bool TSettings::SaveUserIni(const QString &userName)
{
    if (userName.trimmed().isEmpty())
        return false;
    const QString f = UserIniPath(userName);
    if (!ensureUserFile(f))
        return false;
    clearReadOnly(f);
    Profile::writeBool(f, kSetting, QStringLiteral("SaveIni"), SaveIni);
    Profile::writeBool(f, kSetting, QStringLiteral("SaveProfitData"), SaveProfitData);
    Profile::writeBool(f, kSetting, QStringLiteral("SaveCerty"), SaveCerty);
    Profile::writeInt(f, kSetting, QStringLiteral("UserMarketType"), UserMarketType);
    Profile::writeString(f, kSetting, QStringLiteral("CurrRTSortColumn"), CurrRTSortColumn);
    Profile::writeInt(f, kSetting, QStringLiteral("CurrRTSorted"), CurrRTSorted);
    Profile::writeString(f, kSetting, QStringLiteral("CurrITSortColumn"), CurrITSortColumn);
    Profile::writeInt(f, kSetting, QStringLiteral("CurrITSorted"), CurrITSorted);
    Profile::writeString(f, kSetting, QStringLiteral("IndexSortColumn"), IndexSortColumn);
    Profile::writeInt(f, kSetting, QStringLiteral("IndexSorted"), IndexSorted);
    WriteIniSection(f, QStringLiteral("PanelVisible"), PanelVisible.toLines());
    WriteIniSection(f, QStringLiteral("CurrCustom"), CurrCustom.toLines());
    WriteIniSection(f, QStringLiteral("CurrRT"), CurrRT.toLines());
    WriteIniSection(f, QStringLiteral("CurrIT"), CurrIT.toLines());
    WriteIniSection(f, QStringLiteral("IndexShowSortList"), IndexShowSortList.toLines());
    WriteIniSection(f, QStringLiteral("IndexListSortList"), IndexListSortList.toLines());
    return true;
}

bool TSettings::IsBulletinClosed(const QString &userName, const QString &bulletinId) const
{
    if (userName.trimmed().isEmpty())
        return false;
    const QString f = UserIniPath(userName);
    if (!QFileInfo::exists(f))
        return false;
    return ReadIniString(kSetting, QStringLiteral("ClosedBulletin"), f).compare(bulletinId, Qt::CaseInsensitive) == 0;
}

void TSettings::SetBulletinClosed(const QString &userName, const QString &bulletinId, bool closed)
{
    if (userName.trimmed().isEmpty())
        return;
    const QString f = UserIniPath(userName);
    if (!ensureUserFile(f))
        return;
    clearReadOnly(f);
    Profile::writeString(f, kSetting, QStringLiteral("ClosedBulletin"), closed ? bulletinId : QString());
}

void TSettings::ApplyProxyServerValue(bool enabled, const QString &proxyServer)
{
    ProxyEnabled = enabled;
    if (!enabled)
        return;
    QString v = proxyServer;
    const qsizetype http = v.indexOf(QLatin1String("http="));
    if (http >= 0) {
        v = v.mid(http);
        const qsizetype colon = v.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            ProxyHost = v.mid(5, colon - 5);
            const qsizetype semi = v.indexOf(QLatin1Char(';'));
            if (semi >= 0) {
                bool ok = false;
                const int port = v.mid(colon + 1, semi - colon - 1).trimmed().toInt(&ok);
                if (ok)
                    ProxyPort = port;
            }
        }
        return;
    }
    const qsizetype colon = v.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        ProxyHost = v.left(colon);
        bool ok = false;
        const int port = v.mid(colon + 1).trimmed().toInt(&ok);
        if (ok)
            ProxyPort = port;
    }
}

void TSettings::ReadProxyFromRegistry()
{
    ProxyHost.clear();
    ProxyUser.clear();
    ProxyPassword.clear();
    ProxyPort = 80;
    ProxyEnabled = false;
    // On this platform the system proxy is the environment's.
    QString value = qEnvironmentVariable("http_proxy");
    if (value.isEmpty())
        value = qEnvironmentVariable("HTTP_PROXY");
    if (value.isEmpty())
        value = qEnvironmentVariable("https_proxy");
    if (value.isEmpty())
        value = qEnvironmentVariable("HTTPS_PROXY");
    value = value.trimmed();
    if (value.isEmpty())
        return;
    // "http://user:pass@host:port/" → "host:port"
    if (value.contains(QLatin1String("://"))) {
        const QUrl url(value);
        if (!url.isValid() || url.host().isEmpty())
            return;
        value = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    }
    ApplyProxyServerValue(true, value);
}

void TSettings::SetProxy(bool enabled, const QString &host, const QString &password, const QString &user, int port)
{
    ProxyEnabled = enabled;
    ProxyHost = host;
    ProxyPassword = password;
    ProxyUser = user;
    ProxyPort = port;
}

QString TSettings::TempWorkDir()
{
    return ::TempWorkDir();
}

bool TSettings::RunFromCD()
{
    return ::RunFromCD();
}

bool TSettings::ClearReadOnlyDataFiles()
{
    const char *files[] = {"FinanceCalculator\\Data\\ExchangeRate.xml", "FinanceCalculator\\Data\\ForeignSaveRate.xml",
                           "Forex.mdb", "ForexPerson.ini"};
    bool ok = true;
    for (const char *name : files)
        ok = clearReadOnly(programFile(QLatin1String(name))) && ok;
    return ok;
}

bool TSettings::TakeBranchEndpoints()
{
    const auto c = CurrentBranchController();
    if (!c)
        return false;
    BankQuoteUrl = c->BankQuoteUrl;
    IntlQuoteUrl = c->IntlQuoteUrl;
    ChartUrl = c->ChartUrl;
    NewsUrl = c->NewsUrl;
    News5Url = c->News5Url;
    return true;
}

void TSettings::ResetUserOptions()
{
    CalendarRemind = true;
    UserMarketType = 0;
    SaveDealPwd = false;
    CurrCustom.clear();
}

uint32_t TSettings::TickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // A 32-bit millisecond counter, as the idle and keep-alive logic expects;
    // it wraps after about 49.7 days and callers compare with unsigned
    // differences.
    return uint32_t(quint64(timer.elapsed()));
}
