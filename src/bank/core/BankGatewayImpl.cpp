/*
 * Forwards each BankGateway operation unchanged to the TGetData function of the same name, passing
 * the caller's record by reference. Any result written into the record, and any exception, comes
 * from TGetData, since nothing here adds handling.
 */
#include "BankGatewayImpl.h"

#include "TGetData.h"

void BankGatewayImpl::LoadSubAccounts(TAccount &cardAccount)
{
    TGetData::LoadSubAccounts(cardAccount);
}

void BankGatewayImpl::SendBargaining(TBargaining &trade)
{
    TGetData::SendBargaining(trade);
}

void BankGatewayImpl::SendDelegate(TDelegate &order)
{
    TGetData::SendDelegate(order);
}

void BankGatewayImpl::SendDelegateOpponent(TDelegateOpponent &order)
{
    TGetData::SendDelegateOpponent(order);
}

void BankGatewayImpl::SendDelegateCancel(TDelegateCancel &cancel)
{
    TGetData::SendDelegateCancel(cancel);
}

void BankGatewayImpl::LoadHistory(TBargainingHistory &query)
{
    TGetData::LoadHistory(query);
}

void BankGatewayImpl::LoadToday(TBargainingToday &query)
{
    TGetData::LoadToday(query);
}
