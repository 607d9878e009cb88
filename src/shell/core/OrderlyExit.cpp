/*
 * Keeps the exit request in file-local flags: request records the code once, then either finishes
 * at once or waits for the transaction guard to report idle. finish runs the save hook, stops the
 * background threads and asks the application to exit, guarded so it runs at most once. Signals
 * reach request through a socket pair whose other end a socket notifier watches in the event loop.
 */
#include "OrderlyExit.h"

#include "bank/core/TransactionGuard.h"
#include "model/BackgroundThreads.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace OrderlyExit {
namespace {

std::function<void()> g_save;
bool g_requested = false;
bool g_done = false;
int g_exitCode = 0;
int g_signalPipe[2] = {-1, -1};
QMetaObject::Connection g_waitForBank;

void finish()
{
    if (g_done)
        return;
    g_done = true;
    // Dropping the wait connection keeps a later busyChanged signal from reaching finish.
    QObject::disconnect(g_waitForBank);
    if (g_save) {
        try {
            g_save();
        } catch (...) {
            qWarning("orderly exit: saving failed");
        }
    }
    BackgroundThreads::stopAll();
    QCoreApplication::exit(g_exitCode);
}

void onSignal(int)
{
    const char byte = 1;
    // Only an async-signal-safe call here; the event loop does the rest.
    (void)!::write(g_signalPipe[0], &byte, 1);
}

} // namespace

void setSave(std::function<void()> save)
{
    g_save = std::move(save);
}

void request(int code)
{
    if (g_requested)
        return;
    g_requested = true;
    g_exitCode = code;
    if (TransactionGuard::Busy()) {
        // The bank transaction that waits ends first (its wait is bounded);
        // then the rest follows.
        g_waitForBank = QObject::connect(TransactionGuard::Instance(), &TransactionGuard::busyChanged,
                                         TransactionGuard::Instance(), [](bool busy) {
                                             if (!busy)
                                                 finish();
                                         }, Qt::QueuedConnection);
        return;
    }
    finish();
}

bool requested()
{
    return g_requested;
}

int exitCode()
{
    return g_exitCode;
}

void reset()
{
    QObject::disconnect(g_waitForBank);
    // Clears the flags but keeps the save hook and any installed signal handlers.
    g_requested = false;
    g_done = false;
    g_exitCode = 0;
}

bool installSignalHandlers()
{
    // A second call returns true without creating another pair or notifier.
    if (g_signalPipe[0] >= 0)
        return true;
    if (!QCoreApplication::instance() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        (void)!::read(g_signalPipe[1], &byte, 1);
        request(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
    return true;
}

} // namespace OrderlyExit
