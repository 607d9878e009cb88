/*
 * Supplies the fixtures for the bank-core tests. BankTest creates the one QCoreApplication if
 * needed, points the temp-folder variable and the program folder at private temporary directories,
 * opens a SharedInstances scope, and fills the settings and the currency list before writing
 * DededEri.ini. Its destructor undoes these steps in reverse order. makeUser builds an in-memory
 * user whose first account card() later reads back. SandboxBankTest starts one SandboxProcess per
 * suite and resets it before each test. Its login drives the sandbox login page through TGetData,
 * with SandboxLoginScript computing the password and digest fields the page's script would
 * produce.
 */
#include "BankTestSupport.h"
#include <QRegularExpression>
#include "model/SharedInstances.h"
#include "bank/core/TWebDownloader.h"

#include <QCryptographicHash>

#include "bank/core/BankCookieJar.h"
#include "model/BankGateway.h"
#include "bank/core/BankNetwork.h"
#include "SandboxProcess.h"
#include "bank/core/TGetData.h"
#include "model/TAccount.h"
#include "model/TBranchBankController.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/core/TransactionGuard.h"
#include "bank/core/DiagnosticLog.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProgramDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {
// QCoreApplication keeps references to argc and argv for its whole life, so they live at namespace
// scope rather than on ensureTestApp's stack.
int g_argc = 1;
char g_arg0[] = "ostrel_bank_tests";
char *g_argv[] = {g_arg0, nullptr};

// The same lines go into Settings->CurrencyDic and CurrencyList->Build in the constructor.
// makeUser depends on the entry with code 14 being present here.
const char *kCurrencies[] = {
    "01=人民币|CNY|RENMINBI||0", "12=英镑|GBP|POUND STERLING||1", "13=港币|HKD|HONGKONG DOLLAR||1",
    "14=美元|USD|US DOLLAR||1",  "18=新加坡元|SGD|SINGAPORE DOLLAR||1", "27=日元|JPY|JAPANESE YEN||1",
    "29=澳大利亚元|AUD|AUSTRALIAN DOLLAR||1", "38=欧元|EUR|EURO||1",
};
} // namespace

// The events are posted, not sent, so received stays unchanged until something runs the event
// loop. A test can therefore see whether a wait lets input through.
void InputRecorder::post()
{
    QCoreApplication::postEvent(this, new QEvent(QEvent::MouseButtonPress));
    QCoreApplication::postEvent(this, new QEvent(QEvent::KeyPress));
}

// Only mouse presses and key presses are counted; every event still goes to QObject::event so
// default handling is kept. After post() and one pumpEvents, received is 2.
bool InputRecorder::event(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
        ++received;
    return QObject::event(e);
}

void ensureTestApp()
{
    // The application object is created once and never deleted, so every later fixture in the
    // process reuses it.
    if (!QCoreApplication::instance())
        new QCoreApplication(g_argc, g_argv);
}

// Each processEvents call is capped at 10 ms, so the total can run past ms by roughly one call.
// pumpEvents(0) processes nothing.
void pumpEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

BankTest::BankTest()
{
    // The application must exist before the temporary folders and shared instances below are used.
    ensureTestApp();
    // Each test gets its own temporary folder, removed with m_tempDir when the fixture is
    // destroyed.
    qputenv("OSTREL_TEMP_DIR", m_tempDir.path().toUtf8());
    setProgramDir(m_programDir.path());
    // Paired with the -1 the destructor passes back.
    setRunFromCDOverride(0);
    // Settings and CurrencyList are written only after this scope exists; the destructor resets it
    // before undoing the override.
    m_shared = std::make_unique<SharedInstances::Scope>();
    QStringList lines;
    for (const char *l : kCurrencies)
        lines << QString::fromUtf8(l);
    Settings->CurrencyDic = lines;
    CurrencyList->Build(lines);
    // Host names under .test contact no real server. SandboxBankTest::SetUp later replaces
    // DataSvrIp with the sandbox's address.
    Settings->DataSvrIp = QStringLiteral("http://bank.test/app/vodMain");
    Settings->DataSvrIpWithCer = QStringLiteral("https://bank.test/app/vodMain");
    Settings->UseCert = false;
    Settings->SessionKey = QStringLiteral("SK1");
    // Written last with the default quote servers. A test calling writeSystemIni again rewrites
    // the whole file, because it is opened with Truncate.
    writeSystemIni();
}

BankTest::~BankTest()
{
    // The steps run in the reverse order of the constructor: the controller first, then the shared
    // scope, then the override.
    SetBranchController(nullptr);
    m_shared.reset();
    setRunFromCDOverride(-1);
}

void BankTest::writeSystemIni(const QString &extraLines)
{
    // The entries vary on purpose: a trailing slash, an explicit port and a separate Chart key
    // beside 420000000. Lines end in CRLF and the file is written as GBK.
    QString ini = QStringLiteral("[BranchQuoteServers]\r\n"
                                 "110000000=http://q110.test\r\n"
                                 "220000000=http://q220.test/\r\n"
                                 "310000000=http://q310.test\r\n"
                                 "330000000=http://q330.test:8080\r\n"
                                 "360000000=http://q360.test\r\n"
                                 "420000000=http://q420.test\r\n"
                                 "420000000Chart=http://k420.test\r\n"
                                 "511000000=http://q511.test\r\n"
                                 "211000000=http://q211.test\r\n");
    // extraLines are appended verbatim after the section, so they must carry their own CRLF and
    // any further section header.
    ini += extraLines;
    // programDir() already ends in '/', so the file name is appended directly.
    QFile f(programDir() + QStringLiteral("DededEri.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Gbk::encode(ini));
}

QString BankTest::workDir() const
{
    return TempWorkDir();
}

QString BankTest::diagnosticLog() const
{
    QFile f(DiagnosticLog::FilePath());
    // A missing log and an unreadable one both give an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return Gbk::decode(f.readAll());
}

TUser &BankTest::makeUser()
{
    // Replaces any earlier CurrentUser, freeing the old user and its accounts. CurrentAccount is
    // then reset to the new card.
    CurrentUser = std::make_unique<TUser>(Settings);
    TUser &u = *CurrentUser;
    u.UserId = QStringLiteral("U1001");
    u.Cookies = QStringLiteral("C1");
    auto *c = u.Accounts.Emplace<TAccount>(Settings, &u);
    c->BranchId = QStringLiteral("330100000");
    c->AccountNo = QStringLiteral("6222001");
    c->AccountType = QStringLiteral("01");
    c->FlagCard = QStringLiteral("1");
    // Two USD sub-accounts that differ only in ChaoHui. For "0" the AccountNo is "6222001-14-0"
    // and the AccSign is "SIGN0".
    for (const char *chaoHui : {"0", "1"}) {
        auto *s = c->SubAccounts.Emplace<TAccount>(Settings, &u);
        s->BranchId = c->BranchId;
        // Relies on the constructor having built CurrencyList from kCurrencies.
        s->Currency = CurrencyList->FindByCode(QStringLiteral("14"));
        s->ChaoHui = QLatin1String(chaoHui);
        s->SaveType = DemandSaveType();
        s->AccountNo = QStringLiteral("6222001-14-") + QLatin1String(chaoHui);
        s->AccSign = QStringLiteral("SIGN") + QLatin1String(chaoHui);
        s->PdtCode = QStringLiteral("P1");
    }
    CurrentAccount = c;
    return u;
}

TAccount &BankTest::card() const
{
    // Item(0) is the first account makeUser or login put in. CurrentUser must already be set, or
    // this dereferences a null user.
    return *CurrentUser->Accounts.Item(0);
}

void SandboxBankTest::SetUpTestSuite()
{
    ensureTestApp();
    bank = new SandboxProcess();
    // A failed start keeps the process object and stores its error; SetUp then skips every test in
    // the suite with that reason.
    if (!bank->start())
        startError = bank->errorString();
}

void SandboxBankTest::TearDownTestSuite()
{
    delete bank;
    bank = nullptr;
}

void SandboxBankTest::SetUp()
{
    // GTEST_SKIP in SetUp skips the test body and reports why the sandbox is missing.
    if (!bank || !bank->isRunning())
        GTEST_SKIP() << "the sandbox bank did not start: " << startError.toStdString();
    // Resetting before each test keeps state from earlier tests in the suite from leaking in. The
    // ASSERT ends SetUp when the reset fails.
    ASSERT_TRUE(bank->reset()) << bank->errorString().toStdString();
    BankNetwork::CookieJar()->Clear();
    // Replaces the fake address set by BankTest's constructor with the sandbox's transaction URL.
    Settings->DataSvrIp = bank->transactionUrl().toString();
    Settings->UseCert = false;
    Settings->ExtraTransParams.clear();
    TGetData::InstallGateway();
}

void SandboxBankTest::TearDown()
{
    // Removes the gateway after each test so no later test reaches the sandbox through it.
    BankGateway::Install(nullptr);
}

TUser &SandboxBankTest::login(const QString &loginNo, const QString &password, const QString &code)
{
    TWebDownloader page;
    page.Download(bank->loginUrl().toString());
    const QString html = page.GetPageText();
    // The nonce is lowercase hex taken from the page's script. The picture URL is the src of the
    // tag after the fujiama marker.
    const auto nonce = QRegularExpression(QStringLiteral("PAGE_NONCE = \"([0-9a-f]+)\"")).match(html);
    const auto picture = QRegularExpression(QStringLiteral("fujiama\"[^>]*src=\"([^\"]+)\"")).match(html);
    // EXPECT, not ASSERT, because the function returns a reference. When either pattern misses,
    // the captures are empty and later steps fail with the first 300 characters of the page
    // printed.
    EXPECT_TRUE(nonce.hasMatch() && picture.hasMatch()) << html.left(300).toStdString();
    // The picture is fetched before the code is read from the sandbox, in the same order as the
    // login window.
    TGetData::FetchToFile(picture.captured(1), workDir() + QStringLiteral("tmp.jpg"));
    // An explicit code lets a test send a wrong one; an empty code uses the one the sandbox last
    // issued.
    const QString typed = code.isEmpty() ? bank->lastVerificationCode() : code;
    const QString protectedPassword = SandboxLoginScript::protectPassword(nonce.captured(1), password);
    CurrentUser = TGetData::Login(loginNo, protectedPassword, typed,
                                  SandboxLoginScript::digestOf(nonce.captured(1), loginNo, protectedPassword, typed),
                                  *Settings);
    // Cleared so the list holds only what LoadAccounts brings back from the bank.
    CurrentUser->Accounts.Clear();
    TGetData::LoadAccounts(*CurrentUser);
    return *CurrentUser;
}

namespace SandboxLoginScript {

// Builds a keystream from the SHA-256 of "nonce#0", "nonce#1" and so on until it covers the UTF-8
// password, then XORs and gives uppercase hex. A 40-byte password needs two 32-byte blocks and
// yields 80 hex characters. An empty password gives an empty string.
QString protectPassword(const QString &nonce, const QString &password)
{
    const QByteArray plain = password.toUtf8();
    QByteArray stream;
    for (int block = 0; stream.size() < plain.size(); ++block)
        stream += QCryptographicHash::hash((nonce + QLatin1Char('#') + QString::number(block)).toUtf8(),
                                           QCryptographicHash::Sha256);
    QByteArray out(plain.size(), '\0');
    for (qsizetype i = 0; i < plain.size(); ++i)
        out[i] = char(plain[i] ^ stream[i]);
    return QString::fromLatin1(out.toHex().toUpper());
}

// The SHA-256 of nonce|loginNo|protectedPassword|code in lowercase hex, 64 characters, while the
// protected password itself is uppercase.
QString digestOf(const QString &nonce, const QString &loginNo, const QString &protectedPassword, const QString &code)
{
    const QString text = nonce + QLatin1Char('|') + loginNo + QLatin1Char('|') + protectedPassword + QLatin1Char('|') + code;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace SandboxLoginScript
