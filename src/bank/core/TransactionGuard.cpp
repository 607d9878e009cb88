/*
 * Keeps one global busy flag behind Lock and announces each change through busyChanged of a guard
 * object that is created lazily and owned by the application.
 */
#include "TransactionGuard.h"

#include "model/ForexErrors.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
bool g_busy = false;
QPointer<TransactionGuard> g_guard;
} // namespace

TransactionGuard::TransactionGuard(QObject *parent) : QObject(parent) {}

TransactionGuard *TransactionGuard::Instance()
{
    // Parented to the application object; when it is destroyed the QPointer turns null, so ~Lock
    // skips the signal and a later Instance creates a new guard.
    if (!g_guard)
        g_guard = new TransactionGuard(QCoreApplication::instance());
    return g_guard;
}

bool TransactionGuard::Busy()
{
    return g_busy;
}

QString TransactionGuard::BusyMessage()
{
    return QStringLiteral("上一笔银行交易尚未完成，请稍后再试！");
}

TransactionGuard::Lock::Lock()
{
    // Throws before touching the flag, so a refused Lock never runs its destructor and leaves the
    // holder's guard taken.
    if (g_busy)
        throw EResponseError(BusyMessage());
    g_busy = true;
    emit Instance()->busyChanged(true);
}

TransactionGuard::Lock::~Lock()
{
    g_busy = false;
    if (g_guard)
        emit g_guard->busyChanged(false);
}
