// ostrel-sandbox: a loopback HTTP server that plays the bank for the tests
// and the demo. Usage: ostrel-sandbox [--port N] [--seed N] --scenario FILE
// The first line of output is the base address, e.g. http://127.0.0.1:41234

#include "CalculatorDesk.h"
#include "QuoteDesk.h"
#include "Router.h"
#include "SandboxBank.h"
#include "SandboxServer.h"
#include "UpgradeService.h"

#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: ostrel-sandbox [--port N] [--seed N] --scenario FILE [--upgrade-dir DIR]\n");
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    int port = 0;
    QString scenario;
    QString upgradeDir;
    QString seed;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            port = QString::fromLocal8Bit(argv[++i]).toInt();
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--scenario") == 0 && hasValue) {
            scenario = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--upgrade-dir") == 0 && hasValue) {
            upgradeDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            usage();
            return 2;
        }
    }
    if (scenario.isEmpty()) {
        usage();
        return 2;
    }

    SandboxBank bank;
    QString error;
    if (!bank.loadFile(scenario, &error)) {
        std::fprintf(stderr, "ostrel-sandbox: %s\n", qPrintable(error));
        return 2;
    }
    UpgradeService upgrade;
    if (!upgrade.loadFolder(upgradeDir, &error)) {
        std::fprintf(stderr, "ostrel-sandbox: %s\n", qPrintable(error));
        return 2;
    }
    if (!seed.isEmpty()) {
        // The quote servers' walk, the same from run to run.
        bank.withState([&](BankState &s) {
            s.quotes.seed = seed.toUInt();
            QuoteDesk::reset(s);
        });
    }
    Router router;
    // The bank, its control path and the branches' quote servers.
    bank.registerRoutes(router);
    CalculatorDesk calculator(bank);
    calculator.registerRoutes(router);
    upgrade.registerRoutes(router);
    // Later services (news feeds, bulletins) register their routes here the
    // same way.

    SandboxServer server(router);
    const int bound = server.bind(port);
    if (bound < 0) {
        std::fprintf(stderr, "ostrel-sandbox: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(bound);
    const BankSettings settings = bank.withState([](BankState &s) { return s.book.settings; });
    std::printf("%s\n", qPrintable(base));
    std::printf("DataSvrIp=%s%s\n", qPrintable(base), qPrintable(settings.transactionPath));
    std::printf("LoginUrl=%s%s\n", qPrintable(base), qPrintable(settings.loginPath));
    std::printf("Control=%s%s\n", qPrintable(base), qPrintable(SandboxBank::kControlPrefix));
    std::printf("CalculatorSvr=%s\n", qPrintable(base));
    std::printf("UpgradeIniUrl=%s%s\n", qPrintable(base), qPrintable(UpgradeService::kServicePath));
    std::fflush(stdout);

    server.run();
    std::fflush(stdout);
    std::fflush(stderr);
    // Connection threads may still sit in keep-alive waits: leave at once.
    std::_Exit(0);
}
