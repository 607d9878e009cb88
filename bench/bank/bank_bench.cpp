// Figures of the bank session core:
//  - reading a 500-entry deal-list page and a 500-line statement page
//    (decode, clean, load, check, read), each to stay under 5 ms;
//  - one balance query against the sandbox bank on loopback, the plain
//    round trip of the same request, and the client's work without the
//    network; the difference of the first two is the client's own cost
//    per transaction, to stay under 2 ms;
//  - the longest stretch the GUI thread's event loop is blocked during a
//    five-page statement and a three-page deal history against the sandbox
//    bank with the bank's own pacing (2 s before each further page), to
//    stay under 50 ms.

#include "bank/core/AnswerCheck.h"
#include "bank/core/AnswerDocument.h"
#include "bank/core/AnswerReaders.h"
#include "bank/core/BankCookieJar.h"
#include "bank/core/BankNetwork.h"
#include "bank/core/BankTiming.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/core/PageText.h"
#include "SandboxProcess.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrencyList.h"
#include "bank/core/TGetData.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/core/TWebDownloader.h"
#include "bank/core/TransactionUrls.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

// Prefixes an XML declaration naming gb2312 and encodes the whole text with Gbk::encode. Each page
// therefore reaches the readers as bytes that must be decoded under the same gb2312 name, which is
// what the benchmarks do.
QByteArray gbk(const QString &s)
{
    return Gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n") + s);
}

// Builds one deal-list page of `entries` contracts with a fixed page count of 9. For i = 5 the
// contract number is 240000010005, the status code is 1 and the time is 10:05:00, because the
// minute is i % 60 padded to two digits.
QByteArray dealListPage(int entries)
{
    QString x = QStringLiteral("<ROOT><PAGECOUNT>9</PAGECOUNT><CONTRACTLIST>");
    for (int i = 0; i < entries; ++i)
        x += QStringLiteral("<CONTRACT><CONTRACTNO>2400000%1</CONTRACTNO><STATUSCODE>%2</STATUSCODE>"
                            "<CONTRACTTIME>2024/03/15 10:%3:00</CONTRACTTIME><BUYCASH>日元</BUYCASH>"
                            "<SALECASH>美元</SALECASH><BUYAMOUNT>149800</BUYAMOUNT><SALEAMOUNT>1000.00</SALEAMOUNT>"
                            "<PROFITRATIO>151.2000</PROFITRATIO><BADRATIO>147.0000</BADRATIO><BANKDEFINE1></BANKDEFINE1>"
                            "<BANKDEFINE2></BANKDEFINE2><CHAOHUI>1</CHAOHUI><ORDERTYPE>340</ORDERTYPE></CONTRACT>")
                 .arg(10000 + i)
                 .arg(i % 4)
                 .arg(i % 60, 2, 10, QLatin1Char('0'));
    return gbk(x + QStringLiteral("</CONTRACTLIST></ROOT>"));
}

QByteArray statementPage(int lines)
{
    QString x = QStringLiteral("<ROOT><PAGECOUNT>9</PAGECOUNT><A_STR>0123456789ABCDEF</A_STR><DETAILLIST>");
    for (int i = 0; i < lines; ++i)
        x += QStringLiteral("<DETAIL><CHANGEDATE>2024/03/%1</CHANGEDATE><CURRTYPE>14</CURRTYPE><CHANGEPLACE>网上银行"
                            "</CHANGEPLACE><CHANGEAMOUNT>%2.50</CHANGEAMOUNT><INOUT>%3</INOUT><MEMO>外汇买卖</MEMO>"
                            "<BALANCE>28221.00</BALANCE></DETAIL>")
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .arg(100 + i)
                 .arg(i % 2);
    return gbk(x + QStringLiteral("</DETAILLIST></ROOT>"));
}

// Process-wide setup shared by every benchmark here: the Qt application object, a temporary
// directory, and the shared instances with a two-currency list.
struct World {
    World()
    {
        // QCoreApplication keeps references to argc and argv for its whole life, so both are
        // static rather than locals of the constructor.
        static int argc = 1;
        static char arg0[] = "ostrel_bank_bench";
        static char *argv[] = {arg0, nullptr};
        app = new QCoreApplication(argc, argv);
        // Set before SharedInstances::Create(), so the temporary directory is already in the
        // environment when the shared instances come up.
        qputenv("OSTREL_TEMP_DIR", temp.path().toUtf8());
        SharedInstances::Create();
        // Codes 14 and 27 carry what the generated pages refer to: the statement's CURRTYPE 14 and
        // the deal list's two cash names.
        CurrencyList->Build({QStringLiteral("14=美元|USD|US DOLLAR||1"), QStringLiteral("27=日元|JPY|JAPANESE YEN||1")});
    }
    QCoreApplication *app = nullptr;
    // Removed together with its contents when the static World is destroyed at exit.
    QTemporaryDir temp;
};

// Built on the first call only, as a function-local static; each benchmark calls it first so the
// application object exists before any Qt work.
World &world()
{
    static World w;
    return w;
}

void BM_ReadDealListPage500(benchmark::State &state)
{
    world();
    // The page is built once, outside the timed loop, so only decoding, cleaning, loading,
    // checking and reading are timed.
    const QByteArray body = dealListPage(500);
    TBargainingHistory query(Settings, nullptr);
    for (auto _ : state) {
        // Clearing at the start of each round means every round reads into an empty detail list.
        query.Details.Clear();
        const AnswerDocument doc = AnswerDocument::Load(PageText::Clean(PageText::Decode(body, QStringLiteral("gb2312"))));
        AnswerCheck::CheckAnswer(doc);
        AnswerReaders::DealListPage(doc, query, AnswerReaders::DealList::HistoryOrders, 1, nullptr);
        benchmark::DoNotOptimize(query.Details.Count());
    }
    // Counters come from the last round: the entry count, expected to be 500, and the raw page
    // size in bytes.
    state.counters["entries"] = double(query.Details.Count());
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ReadDealListPage500)->Unit(benchmark::kMillisecond);

void BM_ReadStatementPage500(benchmark::State &state)
{
    world();
    const QByteArray body = statementPage(500);
    TInCom query(Settings);
    for (auto _ : state) {
        query.Details.Clear();
        const AnswerDocument doc = AnswerDocument::Load(PageText::Clean(PageText::Decode(body, QStringLiteral("gb2312"))));
        AnswerCheck::CheckAnswer(doc);
        AnswerReaders::Statement(doc, query, true, nullptr);
        benchmark::DoNotOptimize(query.Details.Count());
    }
    state.counters["lines"] = double(query.Details.Count());
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ReadStatementPage500)->Unit(benchmark::kMillisecond);

// A logged-in session with the sandbox bank.
struct Session {
    SandboxProcess bank;
    bool ready = false;
    QString error;
    TAccount *card = nullptr;
    QByteArray pathAndQuery; // the balance query
    QByteArray cookie;

    // Starts the sandbox bank, logs in, and keeps the first card together with its balance query
    // path and cookie. Any failure leaves ready false with the reason in error, which the network
    // benchmarks report when they skip.
    Session()
    {
        world();
        if (!bank.start()) {
            error = bank.errorString();
            return;
        }
        // Points the settings at the sandbox's transaction URL and turns certificates off before
        // any request goes out.
        Settings->DataSvrIp = bank.transactionUrl().toString();
        Settings->UseCert = false;
        TWebDownloader page;
        // Downloads the login page and captures its PAGE_NONCE hex value; the nonce feeds both the
        // password protection and the digest below.
        page.Download(bank.loginUrl().toString());
        const QString nonce =
            QRegularExpression(QStringLiteral("PAGE_NONCE = \"([0-9a-f]+)\"")).match(page.GetPageText()).captured(1);
        const QString code = bank.lastVerificationCode();
        const QByteArray plain = QByteArrayLiteral("123456");
        QByteArray stream;
        // Builds a key stream from SHA-256 blocks of "nonce#0", "nonce#1" and so on until it is as
        // long as the password; six bytes need only the first 32-byte block.
        for (int b = 0; stream.size() < plain.size(); ++b)
            stream += QCryptographicHash::hash((nonce + QLatin1Char('#') + QString::number(b)).toUtf8(),
                                               QCryptographicHash::Sha256);
        QByteArray protectedBytes(plain.size(), '\0');
        // XORs the password with the stream byte by byte. The result goes out as upper-case hex:
        // twelve characters for six bytes.
        for (qsizetype i = 0; i < plain.size(); ++i)
            protectedBytes[i] = char(plain[i] ^ stream[i]);
        const QString pw = QString::fromLatin1(protectedBytes.toHex().toUpper());
        const QString login = QStringLiteral("zhangwei");
        // The digest is the lower-case hex SHA-256 of nonce, login, protected password and
        // verification code, joined with '|' in that order.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash((nonce + u'|' + login + u'|' + pw + u'|' + code).toUtf8(), QCryptographicHash::Sha256)
                .toHex());
        // Login and account loading throw on failure; the message is kept in error instead of
        // leaving the static constructor as an exception.
        try {
            CurrentUser = TGetData::Login(login, pw, code, digest, *Settings);
            TGetData::LoadAccounts(*CurrentUser);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            return;
        }
        if (CurrentUser->Accounts.IsEmpty()) {
            error = QStringLiteral("no accounts");
            return;
        }
        card = CurrentUser->Accounts.Item(0);
        // The balance URL is cut from "/app/" onward so the plain round trip can send just the
        // path and query to the sandbox.
        const QString url = TransactionUrls::Balance(*Settings, *card);
        pathAndQuery = url.mid(url.indexOf(QStringLiteral("/app/"))).toLatin1();
        for (const auto &c : BankNetwork::CookieJar()->AllCookies())
            cookie = c.name() + '=' + c.value();
        ready = true;
    }
};

// Logs in once, on the first benchmark that needs the sandbox; later benchmarks reuse the same
// session and card.
Session &session()
{
    static Session s;
    return s;
}

void BM_BalanceQueryAgainstSandbox(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError(("the sandbox bank is not available: " + s.error).toStdString().c_str());
        return;
    }
    // Each round is one full balance query through the client against the sandbox on loopback.
    for (auto _ : state)
        TGetData::LoadBalance(*s.card);
}
// MinTime(1.0) makes the library keep adding rounds until at least a second has run, which
// steadies a per-query figure measured in microseconds.
BENCHMARK(BM_BalanceQueryAgainstSandbox)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_PlainRoundTripOfTheSameQuery(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError(("the sandbox bank is not available: " + s.error).toStdString().c_str());
        return;
    }
    // Sends the same path and cookie straight to the sandbox, without the client's URL building or
    // answer reading. Subtracting this figure from the previous one gives the client's own cost.
    for (auto _ : state)
        benchmark::DoNotOptimize(s.bank.get(s.pathAndQuery, s.cookie).status);
}
BENCHMARK(BM_PlainRoundTripOfTheSameQuery)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ClientWorkWithoutTheNetwork(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError(("the sandbox bank is not available: " + s.error).toStdString().c_str());
        return;
    }
    // Fetches one real answer body once, outside the timed loop, so the rounds below repeat the
    // client's work on it with no network.
    const QByteArray body = s.bank.get(s.pathAndQuery, s.cookie).body;
    for (auto _ : state) {
        // Rebuilding the URL is part of the client's cost too; its size goes to DoNotOptimize so
        // the call is not dropped.
        const QString url = TransactionUrls::Balance(*Settings, *s.card);
        benchmark::DoNotOptimize(url.size());
        const AnswerDocument doc = AnswerDocument::Load(PageText::Clean(PageText::Decode(body, QStringLiteral("gb2312"))));
        AnswerCheck::CheckAnswer(doc);
        AnswerReaders::Balance(doc, *s.card);
    }
}
BENCHMARK(BM_ClientWorkWithoutTheNetwork)->Unit(benchmark::kMicrosecond);

// The longest stretch between two turns of the GUI thread's event loop
// while `work` runs: a 1-ms timer notes the time between its ticks (its own
// millisecond included). A 0-ms timer would measure the same but keep a
// core busy, and on a shared machine the preemption that brings distorts
// the figure.
qint64 longestBlockDuring(const std::function<void()> &work)
{
    qint64 longest = 0;
    QElapsedTimer gap;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // restart() returns the time since the previous tick and starts a new gap, so longest ends up
    // as the widest gap between ticks.
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    gap.start();
    tick.start(1);
    // work runs on this thread, so the timer can tick only while work spins an event loop of its
    // own. Work that never does so shows up as one gap spanning its whole run.
    work();
    // The stretch from the last tick to the end of work is counted too; without it, a block at the
    // very end would go unseen.
    longest = std::max(longest, gap.elapsed());
    return longest;
}

void BM_LongestBlockDuringPagedQueries(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError(("the sandbox bank is not available: " + s.error).toStdString().c_str());
        return;
    }
    // Looks the card up by number among the logged-in user's accounts and skips the benchmark when
    // the sandbox does not have it.
    TAccount *beijing = nullptr;
    for (const auto &a : CurrentUser->Accounts)
        if (a->AccountNo == QLatin1String("6222020200012345678"))
            beijing = a.get();
    if (!beijing) {
        state.SkipWithError("the sandbox has no Beijing card");
        return;
    }
    // The branch is chosen from the card's branch id before its sub-accounts are loaded.
    BranchDirectory::ChooseForBranch(beijing->BranchId);
    TGetData::LoadSubAccounts(*beijing);
    // 27 statement lines, six a page: five pages; 29 deals, ten a page: three.
    s.bank.configure(QStringLiteral("statement_page_size"), 6);
    s.bank.configure(QStringLiteral("deal_page_size"), 10);
    TInCom statement(Settings);
    // The statement asks for the card's second sub-account over the 90 days up to today.
    statement.Account = beijing->SubAccounts.Item(1);
    statement.EndDate = Formats::today();
    statement.BeginDate = statement.EndDate - 90;
    TBargainingHistory history(Settings, beijing);
    history.TransType = QStringLiteral("3115");
    history.EndDate = Formats::today();
    // The deal history covers the 70 days up to today.
    history.BeginDate = history.EndDate - 70;

    qint64 statementBlock = 0, historyBlock = 0, statementMs = 0, historyMs = 0;
    int statementPages = 0, historyPages = 0;
    // Counts the entries of requestLog(seq) whose txcode is set, taken as the transaction pages
    // requested after seq.
    auto pagesSince = [&](qint64 seq) {
        int n = 0;
        for (const auto &e : s.bank.requestLog(seq))
            n += !e.txcode.isEmpty();
        return n;
    };
    for (auto _ : state) {
        statement.Details.Clear();
        history.Details.Clear();
        QElapsedTimer t;
        // The baseline is the sequence number of the last logged request, or 0 when the log is
        // empty, so only the statement's own requests are counted.
        qint64 seq = s.bank.requestLog().isEmpty() ? 0 : s.bank.requestLog().last().seq;
        t.start();
        // With 2 s of pacing before each further page, five statement pages wait at least 8 s and
        // three history pages at least 4 s. The block figure is therefore far smaller than the
        // elapsed time beside it.
        statementBlock = longestBlockDuring([&] { TGetData::LoadStatement(statement); });
        statementMs = t.elapsed();
        statementPages = pagesSince(seq);
        // The history's count starts after the last request the statement made.
        seq = s.bank.requestLog().last().seq;
        t.restart();
        historyBlock = longestBlockDuring([&] { TGetData::LoadHistory(history); });
        historyMs = t.elapsed();
        historyPages = pagesSince(seq);
    }
    // Puts the statement page size back to 10 once the round is done.
    s.bank.configure(QStringLiteral("statement_page_size"), 10);
    // The reported figure is the worse of the two loads.
    const qint64 longest = std::max(statementBlock, historyBlock);
    state.counters["pacing_ms"] = BankTiming::PageWaitMs();
    state.counters["statement_pages"] = statementPages;
    state.counters["statement_lines"] = statement.Details.Count();
    state.counters["statement_ms"] = double(statementMs);
    state.counters["statement_block_ms"] = double(statementBlock);
    state.counters["history_pages"] = historyPages;
    state.counters["history_deals"] = history.Details.Count();
    state.counters["history_ms"] = double(historyMs);
    state.counters["history_block_ms"] = double(historyBlock);
    std::printf("longest GUI-thread block during paged queries: %lld ms "
                "(statement %d pages in %lld ms: %lld ms; deal history %d pages in %lld ms: %lld ms)\n",
                static_cast<long long>(longest), statementPages, static_cast<long long>(statementMs),
                static_cast<long long>(statementBlock), historyPages, static_cast<long long>(historyMs),
                static_cast<long long>(historyBlock));
}
// Iterations(1), because one round already takes over 12 s from pacing alone.
BENCHMARK(BM_LongestBlockDuringPagedQueries)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
