// Figures of the instant-trade pages, offscreen:
//  - building the demand and the fixed-term page from the shipped
//    jiaoyi.xml (read, parse, lay out, create the controls), each to stay
//    under 20 ms;
//  - from "确定" in the confirmation to the deal request on the wire, against
//    the sandbox bank: the client's own work (closing the dialog, the
//    journal line flushed to disk, the busy window, the request built and
//    written), to stay under 5 ms. A relay in front of the bank notes when
//    the deal's request line arrives; the one loopback hop through it is
//    part of the figure.

#include "SandboxProcess.h"
#include "bank/branches/BranchDirectory.h"
#include "bank/core/TGetData.h"
#include "bank/core/TWebDownloader.h"
#include "model/ModelOps.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/ProgramDir.h"
#include "trading/core/QuoteCountdown.h"
#include "trading/core/TradeJournal.h"
#include "trading/core/TradeSession.h"
#include "trading/windows/TDealSuccessFm.h"
#include "trading/windows/TFrmJSTrans.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "trading/windows/TNumericEdit.h"
#include "trading/windows/TProgressFM.h"
#include "trading/windows/TTransConfirmDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback relay in front of the bank that notes when a deal request
// (TXCODE=320100) arrives.
class WireTap
{
public:
    // The address is left with port 0, so the kernel picks a free loopback port, which getsockname
    // then reads back into m_port.
    bool Start(quint16 upstream)
    {
        m_upstream = upstream;
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Start returns false if binding or listening fails. No thread is started in that case.
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0)
            return false;
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        // The accept thread is detached and lives until the process ends.
        std::thread([this] { acceptLoop(); }).detach();
        return true;
    }
    quint16 Port() const { return m_port; }
    // The time the last deal request arrived (nanoseconds of the steady
    // clock), 0 when none since the last call.
    long long TakeDealArrival() { return m_dealArrival.exchange(0); }

private:
    // Each accepted connection gets its own detached relay thread. A failed accept ends the loop.
    void acceptLoop()
    {
        for (;;) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            std::thread([this, client] { relay(client); }).detach();
        }
    }
    // Each client connection opens its own upstream connection. If that connect fails, both
    // sockets are closed at once.
    void relay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_upstream);
        if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        // poll waits without a timeout on both directions.
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buf[65536];
        for (;;) {
            if (::poll(fds, 2, -1) < 0)
                break;
            bool done = false;
            for (int i = 0; i < 2 && !done; ++i) {
                // Hang-up and error also lead to a read, which then returns 0 or less and ends the
                // relay.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    done = true;
                    break;
                }
                // Only traffic from the client toward the bank is searched. 13 is the length of
                // the marker string.
                if (i == 0 && memmem(buf, size_t(n), "TXCODE=320100", 13))
                    m_dealArrival = Clock::now().time_since_epoch().count();
                // Partial writes are retried from the offset until the whole chunk is forwarded.
                for (ssize_t off = 0; off < n;) {
                    const ssize_t w = ::write(fds[1 - i].fd, buf + off, size_t(n - off));
                    if (w <= 0) {
                        done = true;
                        break;
                    }
                    off += w;
                }
            }
            if (done)
                break;
        }
        ::close(client);
        ::close(server);
    }

    int m_listen = -1;
    quint16 m_port = 0;
    quint16 m_upstream = 0;
    // This value is exchanged to 0 by TakeDealArrival, so each deal's arrival is read once.
    std::atomic<long long> m_dealArrival{0};
};

// The environment variable, the program directory and the copied jiaoyi.xml are all set up before
// the shared instances are created. Holding them through a unique_ptr lets that creation wait
// until the constructor body runs.
struct World {
    QTemporaryDir programDir;
    QTemporaryDir temp;
    std::unique_ptr<SharedInstances::Scope> shared;

    World()
    {
        qputenv("OSTREL_TEMP_DIR", temp.path().toUtf8());
        setProgramDir(programDir.path());
        // OSTREL_SOURCE_DIR is pasted in front of the path at compile time. The shipped file is
        // copied into the temporary program directory.
        QFile::copy(QStringLiteral(OSTREL_SOURCE_DIR "/data/jiaoyi.xml"), programDir.filePath(QStringLiteral("jiaoyi.xml")));
        shared = std::make_unique<SharedInstances::Scope>();
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND||1"),
                             QStringLiteral("13=港币|HKD|HK DOLLAR||1"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
                             QStringLiteral("27=日元|JPY|JAPANESE YEN||1"), QStringLiteral("29=澳大利亚元|AUD|AUD||1"),
                             QStringLiteral("38=欧元|EUR|EURO||1")});
    }
};

World *g_world = nullptr;

// A new page is constructed and destroyed in each iteration, so construction and teardown are
// timed too. A failed build marks an error but the loop continues.
template <typename Page>
void buildPage(benchmark::State &state)
{
    for (auto _ : state) {
        Page page;
        const bool built = page.BuildPage();
        benchmark::DoNotOptimize(built);
        if (!built)
            state.SkipWithError("jiaoyi.xml did not build");
    }
}

void BM_BuildDemandInstantPage(benchmark::State &state)
{
    buildPage<TFrmJSTrans>(state);
}
BENCHMARK(BM_BuildDemandInstantPage)->Unit(benchmark::kMillisecond);

void BM_BuildFixedTermInstantPage(benchmark::State &state)
{
    buildPage<TFrmJSTransDQ>(state);
}
BENCHMARK(BM_BuildFixedTermInstantPage)->Unit(benchmark::kMillisecond);

// A logged-in session with the sandbox bank behind the relay, and the
// demand page ready to trade.
struct Session {
    SandboxProcess bank;
    WireTap tap;
    // The journal starts with an empty path and is replaced after login.
    TradeJournal journal{QString()};
    QWidget *window = nullptr;
    TFrmJSTrans *page = nullptr;
    QString error;
    bool ready = false;

    // The constructor stops at the first failure, leaving ready false and error set for the
    // benchmark to report.
    Session()
    {
        if (!bank.start()) {
            error = bank.errorString();
            return;
        }
        if (!tap.Start(quint16(bank.baseUrl().port()))) {
            error = QStringLiteral("the relay did not start");
            return;
        }
        // Only the port is rewritten, so every request to the bank goes through the relay.
        auto viaTap = [this](QUrl u) {
            u.setPort(tap.Port());
            return u.toString();
        };
        Settings->DataSvrIp = viaTap(bank.transactionUrl());
        Settings->UseCert = false;
        TGetData::InstallGateway();
        TWebDownloader login;
        login.Download(viaTap(bank.loginUrl()));
        // The nonce is taken from the login page's script. If there is no match, it is empty.
        const QString nonce =
            QRegularExpression(QStringLiteral("PAGE_NONCE = \"([0-9a-f]+)\"")).match(login.GetPageText()).captured(1);
        const QString code = bank.lastVerificationCode();
        const QByteArray plain = QByteArrayLiteral("123456");
        QByteArray stream;
        // The keystream is SHA-256 of "nonce#0", "nonce#1"… joined until it is as long as the
        // password. For six bytes, the first 32-byte hash is enough.
        for (int b = 0; stream.size() < plain.size(); ++b)
            stream += QCryptographicHash::hash((nonce + QLatin1Char('#') + QString::number(b)).toUtf8(),
                                               QCryptographicHash::Sha256);
        QByteArray protectedBytes(plain.size(), '\0');
        // The password bytes are XORed with the keystream and sent as upper-case hex.
        for (qsizetype i = 0; i < plain.size(); ++i)
            protectedBytes[i] = char(plain[i] ^ stream[i]);
        const QString pw = QString::fromLatin1(protectedBytes.toHex().toUpper());
        const QString name = QStringLiteral("zhangwei");
        // The digest covers the nonce, the user name, the protected password and the verification
        // code, joined with "|".
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash((nonce + u'|' + name + u'|' + pw + u'|' + code).toUtf8(), QCryptographicHash::Sha256)
                .toHex());
        try {
            // A failure inside this block that throws a std::exception lands in the catch below as
            // an error message.
            CurrentUser = TGetData::Login(name, pw, code, digest, *Settings);
            CurrentUser->Accounts.Clear();
            TGetData::LoadAccounts(*CurrentUser);
            for (const auto &a : CurrentUser->Accounts)
                if (a->AccountNo == QLatin1String("6222020200012345678"))
                    CurrentAccount = a.get();
            if (!CurrentAccount) {
                error = QStringLiteral("no demand card");
                return;
            }
            BranchDirectory::ChooseForBranch(CurrentAccount->BranchId);
            // The three deal lists are bound to the chosen account.
            for (TBargainingBase *r : std::initializer_list<TBargainingBase *>{Bargaining, BargainingToday, BargainingHistory})
                r->Owner = CurrentAccount;
            TGetData::LoadSubAccounts(*CurrentAccount);
            OnlyDemandDeposits = IsOnlyDemand(*CurrentAccount);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            return;
        }
        journal = TradeJournal(g_world->programDir.filePath(QStringLiteral("zhangwei.journal")));
        TradeSession::UseJournal(&journal);
        QuoteCountdown::DemandQuoteDelayMs = 0;
        window = new QWidget;
        window->resize(400, 500);
        page = new TFrmJSTrans(window);
        if (!page->BuildPage()) {
            error = QStringLiteral("jiaoyi.xml did not build");
            return;
        }
        page->ResetPage();
        page->EnablePassword(true);
        TProgressFM::SetMainWindow(window);
        TProgressBusyIndicator::InstallDefault();
        window->show();
        QCoreApplication::processEvents();
        // ready is reached only when every step above succeeded.
        ready = true;
    }
};

// Presses 确定 as soon as the quote is shown (noting the moment) and closes
// the success dialog.
class Driver : public QObject
{
public:
    long long pressed = 0;
    // Every 1 ms the driver scans the visible top-level windows. The "driven" property marks each
    // dialog, so it is handled only once.
    Driver()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->property("driven").toBool())
                    continue;
                if (auto *c = qobject_cast<TInstantConfirmDlg *>(w)) {
                    // The driver waits until the countdown reports a quote before pressing.
                    if (c->Countdown().state() != QuoteCountdown::State::Quoted)
                        continue;
                    c->setProperty("driven", true);
                    // The press time is noted just before the click, and it is the start of the
                    // measured span.
                    pressed = Clock::now().time_since_epoch().count();
                    c->BtnOk->click();
                } else if (auto *s = qobject_cast<TDealSuccessFm *>(w)) {
                    s->setProperty("driven", true);
                    // Closing is deferred to a later pass of the event loop.
                    QTimer::singleShot(0, s, [s] { s->BtnClose->click(); });
                }
            }
        });
        m_timer.start(1);
    }

private:
    QTimer m_timer;
};

Session *g_session = nullptr;

void BM_ConfirmToDealOnTheWire(benchmark::State &state)
{
    // The session is created on first use, so running only the page benchmarks never starts the
    // bank.
    if (!g_session)
        g_session = new Session;
    Session &s = *g_session;
    if (!s.ready) {
        state.SkipWithError(("the sandbox bank is not available: " + s.error).toStdString().c_str());
        return;
    }
    std::vector<double> samples;
    Driver driver;
    for (auto _ : state) {
        // With manual time, only the value given to SetIterationTime counts, so the setup here is
        // left out.
        state.PauseTiming();
        s.page->CbOutCurr->SetKey(14);
        s.page->CbInCurr->SetKey(27);
        s.page->RadBill->setChecked(true);
        s.page->RadOut->setChecked(true);
        s.page->edAmount->SetValue(10);
        s.page->edPwd->setText(QStringLiteral("888888"));
        // Any earlier arrival is cleared, so the reading below belongs to this deal.
        s.tap.TakeDealArrival();
        s.page->BtnOk->click(); // the whole flow, dialogs answered by the driver
        // The arrival is read only after the click returns, once the flow has run.
        const long long arrived = s.tap.TakeDealArrival();
        // A zero in either value means no deal was seen, and the benchmark stops with an error.
        if (!arrived || !driver.pressed) {
            state.SkipWithError("no deal request reached the bank");
            return;
        }
        // Both values are steady clock counts in nanoseconds. For example, a gap of 2,400,000
        // gives 2.4 ms, which SetIterationTime receives in seconds as 0.0024.
        const double ms = double(arrived - driver.pressed) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        state.ResumeTiming();
    }
    std::sort(samples.begin(), samples.end());
    // The upper middle is used, so 40 samples give index 20.
    const double median = samples[samples.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = samples.back();
    std::printf("from 确定 to the deal request on the wire: median %.3f ms, max %.3f ms over %zu deals (budget 5 ms)\n",
                median, samples.back(), samples.size());
}
// The iteration count is fixed because each iteration is a full deal against the bank.
BENCHMARK(BM_ConfirmToDealOnTheWire)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("OSTREL_UNATTENDED", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_world = new World;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // _exit skips the flushing of stdio buffers, so stdout is flushed by hand first.
    std::fflush(stdout);
    // A session exists only if the deal benchmark ran. Deleting the window also deletes the page,
    // which is its child.
    if (g_session) {
        delete g_session->window;
        g_session->bank.stop();
    }
    // The relay's threads go with the process.
    _exit(0);
}
