/*
 * Holds the installed BankGateway in an atomic pointer and routes each record's Execute to the
 * matching gateway call. gateway() throws EResponseError when none is installed, so every Execute
 * here except TUser's fails without one.
 */
#include "BankGateway.h"

#include "ForexErrors.h"
#include "TAccount.h"
#include "TBargaining.h"
#include "TBargainingHistory.h"
#include "TUser.h"

#include <atomic>

namespace {
std::atomic<BankGateway *> g_gateway{nullptr};

BankGateway &gateway()
{
    // Loading once means the check and the returned reference use the same pointer even if Install
    // runs at the same time.
    BankGateway *g = g_gateway.load();
    if (!g)
        throw EResponseError(QStringLiteral("没有可用的银行连接。"));
    return *g;
}
} // namespace

BankGateway *BankGateway::Current()
{
    return g_gateway.load();
}

void BankGateway::Install(BankGateway *gateway)
{
    g_gateway.store(gateway);
}

// The records' Execute operations hand their bank transaction to the gateway.

void TAccount::Execute()
{
    gateway().LoadSubAccounts(*this);
}

// TUser has no bank transaction here; its Execute does nothing and never asks for the gateway.
void TUser::Execute() {}

void TBargaining::Execute()
{
    gateway().SendBargaining(*this);
}

void TDelegate::Execute()
{
    gateway().SendDelegate(*this);
}

void TDelegateOpponent::Execute()
{
    // The existing contract travels as the signature field (CONTRACT_NO1).
    SignStr = ContractNo;
    gateway().SendDelegateOpponent(*this);
}

void TDelegateCancel::Execute()
{
    gateway().SendDelegateCancel(*this);
}

void TBargainingHistory::Execute()
{
    gateway().LoadHistory(*this);
}

void TBargainingToday::Execute()
{
    gateway().LoadToday(*this);
}
