/*
 * Forwards every SessionBank call to the matching static TGetData function and takes the busy
 * state from TransactionGuard. InstallForClient makes one static instance current. It connects the
 * guard's busyChanged to SessionBusy only once, so repeated calls reinstall the bank without
 * duplicating the forwarding.
 */
#include "TGetDataSessionBank.h"

#include "bank/core/TGetData.h"
#include "bank/core/TransactionGuard.h"

#include <QObject>

void TGetDataSessionBank::LoadSubAccounts(TAccount &card)
{
    TGetData::LoadSubAccounts(card);
}

void TGetDataSessionBank::UpdateSubAccounts(TAccount &card)
{
    TGetData::UpdateSubAccounts(card);
}

void TGetDataSessionBank::LoadBalance(TAccount &account)
{
    TGetData::LoadBalance(account);
}

void TGetDataSessionBank::LoadStatement(TInCom &query)
{
    TGetData::LoadStatement(query);
}

void TGetDataSessionBank::KeepAliveOrders(TAccount &account)
{
    TGetData::KeepAliveOrders(account);
}

void TGetDataSessionBank::KeepAliveSubAccounts(TAccount &account)
{
    TGetData::KeepAliveSubAccounts(account);
}

bool TGetDataSessionBank::IsPageUnavailable() const
{
    return TGetData::IsPageUnavailable();
}

bool TGetDataSessionBank::Busy() const
{
    return TransactionGuard::Busy();
}

void TGetDataSessionBank::InstallForClient()
{
    static TGetDataSessionBank bank;
    static bool connected = false;
    // Installed on every call, so it also replaces any bank installed elsewhere in between.
    SessionBank::Install(&bank);
    if (!connected) {
        connected = true;
        QObject::connect(TransactionGuard::Instance(), &TransactionGuard::busyChanged, SessionBusy::Instance(),
                         [](bool busy) { SessionBusy::Notify(busy); });
    }
}
