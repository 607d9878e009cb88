/*
 * Provides the fallback session bank and the process-wide slot that Current reads and Install
 * writes. The fallback does the sub-account load through TAccount::Execute and refuses the other
 * transactions. SessionBusy is a lazily created QObject singleton that relays busy changes as a
 * signal.
 */
#include "SessionBank.h"

#include "model/ForexErrors.h"
#include "model/TAccount.h"


namespace {
SessionBank *g_installed = nullptr;

[[noreturn]] void noBank()
{
    throw EResponseError(QStringLiteral("没有可用的银行连接。"));
}
} // namespace

SessionBank::~SessionBank() = default;

void SessionBank::LoadSubAccounts(TAccount &cardAccount)
{
    cardAccount.Execute();
}

void SessionBank::UpdateSubAccounts(TAccount &)
{
    noBank();
}

void SessionBank::LoadBalance(TAccount &)
{
    noBank();
}

void SessionBank::LoadStatement(TInCom &)
{
    noBank();
}

void SessionBank::KeepAliveOrders(TAccount &) {}
void SessionBank::KeepAliveSubAccounts(TAccount &) {}

bool SessionBank::IsPageUnavailable() const
{
    return false;
}

bool SessionBank::Busy() const
{
    return false;
}

SessionBank &SessionBank::Current()
{
    static SessionBank fallback;
    // The fallback is a function-local static that exists from the first call and is never
    // replaced; Install changes only the pointer consulted here.
    return g_installed ? *g_installed : fallback;
}

void SessionBank::Install(SessionBank *bank)
{
    g_installed = bank;
}

SessionBusy::SessionBusy(QObject *parent) : QObject(parent) {}

SessionBusy *SessionBusy::Instance()
{
    // Created once with no parent and never deleted, so it lives until the process exits.
    static SessionBusy *instance = new SessionBusy(nullptr);
    return instance;
}

void SessionBusy::Notify(bool busy)
{
    emit Instance()->busyChanged(busy);
}
