/*
 * Implements the record-only model operations: sub-account lookup, cross rates from the bank quote
 * list, and local balance updates after a deal. ApplyDealToBalances dispatches on the record's
 * dynamic type to applyCancel, applyOrder or applyTrade. These find the affected sub-account with
 * FindSubAccount and, when an amount is missing, derive it through lockedCrossRate and
 * ConvertWithRate. The hand-over functions merge feed text into the shared market lists under
 * their feed locks.
 */
#include "ModelOps.h"

#include "SharedInstances.h"
#include "TAccount.h"
#include "TBargaining.h"
#include "TBargainingHistory.h"
#include "TBranchBankController.h"
#include "TCurrency.h"
#include "TCurrencyList.h"
#include "TMarketList.h"
#include "TSettings.h"

#include <QMutexLocker>

bool IsOnlyDemand(const TAccount &cardAccount)
{
    // An empty list would pass the loop below vacuously, so it is checked first and counts as not
    // demand-only.
    if (cardAccount.SubAccounts.IsEmpty())
        return false;
    for (const auto &sub : cardAccount.SubAccounts)
        if (sub->SaveType != DemandSaveType())
            return false;
    return true;
}

TAccount *FindSubAccount(const TAccount &cardAccount, const QString &currencyCode, const QString &billFlag)
{
    for (const auto &sub : cardAccount.SubAccounts)
        if (sub->Currency && sub->ChaoHui == billFlag && sub->Currency->Code == currencyCode)
            return sub.get();
    return nullptr;
}

namespace {

bool codeIs(const TCurrency *c, int code)
{
    if (!c)
        return false;
    bool ok = false;
    const int v = c->Code.toInt(&ok);
    // A currency whose code is not an integer never matches.
    return ok && v == code;
}

int asInt(const QString &code, bool *ok)
{
    return code.trimmed().toInt(ok);
}

} // namespace

CrossRateResult CrossRate(const QString &codeA, const QString &codeB, const TMarketList &quotes, double previousRate)
{
    bool okA = false, okB = false;
    const int a = asInt(codeA, &okA);
    const int b = asInt(codeB, &okB);
    // Equal codes give kind -1 with rate 1 and no search. Codes that do not parse, or a pair with
    // no quote, fall through to kind 0 with previousRate.
    if (okA && okB && a == b)
        return {-1, 1.0};
    if (okA && okB) {
        // The direct record (A as Currency1, B as Currency2) wins with its SellPrice0 as kind 2.
        // Only when there is none is the reversed record searched, giving BuyPrice0 as kind 1.
        for (const auto &m : quotes)
            if (codeIs(m->Currency1, a) && codeIs(m->Currency2, b))
                return {2, m->SellPrice0};
        for (const auto &m : quotes)
            if (codeIs(m->Currency1, b) && codeIs(m->Currency2, a))
                return {1, m->BuyPrice0};
    }
    return {0, previousRate};
}

double ConvertWithRate(double amount, int kind, double rate)
{
    // ConvertWithRate(700, 1, 7) is 100 and ConvertBackWithRate(100, 1, 7) is 700 again; for any
    // other kind the multiply and divide swap places.
    if (kind == 1)
        return rate == 0 ? 0 : amount / rate;
    return amount * rate;
}

double ConvertBackWithRate(double amount, int kind, double rate)
{
    if (kind == 1)
        return amount * rate;
    return rate == 0 ? 0 : amount / rate;
}

double PairRate(const QString &codeA, const QString &codeB, const TMarketList &quotes)
{
    bool okA = false, okB = false;
    const int a = asInt(codeA, &okA);
    const int b = asInt(codeB, &okB);
    if (okA && okB && a == b)
        return 1.0;
    if (!okA || !okB)
        return 0;
    for (const auto &m : quotes)
        if (codeIs(m->Currency1, a) && codeIs(m->Currency2, b)) {
            // A direct record with SellPrice0 of 0 counts as unquoted and the reversed pair is
            // tried. The first direct match ends this loop either way.
            if (m->SellPrice0 != 0)
                return m->SellPrice0;
            break;
        }
    for (const auto &m : quotes)
        if (codeIs(m->Currency1, b) && codeIs(m->Currency2, a))
            return m->BuyPrice0;
    return 0;
}

namespace {

QString codeOf(const TCurrency *c)
{
    return c ? c->Code : QString();
}

void subtractClamped(double &balance, double amount)
{
    balance -= amount;
    if (balance < 0)
        balance = 0;
}

void addClamped(double &balance, double amount)
{
    // The clamp matters when the amount is negative.
    balance += amount;
    if (balance < 0)
        balance = 0;
}

// CrossRate against the bank quotes, under their feed lock.
CrossRateResult lockedCrossRate(const QString &a, const QString &b)
{
    // Without a bank list the result is kind 0 and rate 0, so a conversion multiplies by 0.
    if (!BankMarketList)
        return {0, 0};
    // HandBankQuoteText merges under the same BankFeedLock, so the list is not read while it is
    // being merged.
    if (BankFeedLock) {
        QMutexLocker l(BankFeedLock);
        return CrossRate(a, b, *BankMarketList);
    }
    return CrossRate(a, b, *BankMarketList);
}

bool applyCancel(TAccount &card, const TDelegateCancel &cancel)
{
    TBargainingDetail *order = nullptr;
    // The cancelled order is looked up by contract number, in today's deals first and then in
    // history; no match changes nothing.
    if (BargainingToday)
        order = BargainingToday->FindDetail(cancel.ContractNo);
    if (!order && BargainingHistory)
        order = BargainingHistory->FindDetail(cancel.ContractNo);
    if (!order)
        return false;
    TAccount *sub = FindSubAccount(card, codeOf(order->SellCurrency), order->BillFlag);
    if (!sub)
        return false;
    double released = order->SaleAmount;
    // Without a positive sale amount, the released sum is derived from BuyAmount at ProfitRatio,
    // or BadRatio when that is not positive; only the kind comes from the quotes.
    if (!(released > 0)) {
        const double rate = order->ProfitRatio > 0 ? order->ProfitRatio : order->BadRatio;
        const auto cr = lockedCrossRate(codeOf(order->BuyCurrency), codeOf(order->SellCurrency));
        released = ConvertWithRate(order->BuyAmount, cr.kind, rate);
    }
    // Only UseBalance changes, mirroring applyOrder, which lowers only UseBalance.
    addClamped(sub->UseBalance, released);
    return true;
}

bool applyOrder(TAccount &card, const TDelegate &order)
{
    TAccount *sub = FindSubAccount(card, codeOf(order.SellCurrency), order.BillFlag);
    if (!sub)
        return false;
    double frozen = order.SellAmount;
    // Example: BuyAmount 100 and QuotePrice 7 with a direct quoted pair (kind 2) freeze 700 of the
    // sell currency.
    if (!(frozen > 0)) {
        const double rate = order.QuotePrice > 0 ? order.QuotePrice : order.ShutRate;
        const auto cr = lockedCrossRate(codeOf(order.BuyCurrency), codeOf(order.SellCurrency));
        frozen = ConvertWithRate(order.BuyAmount, cr.kind, rate);
    }
    subtractClamped(sub->UseBalance, frozen);
    return true;
}

bool applyTrade(TAccount &card, const TBargaining &trade)
{
    const QString buyCode = codeOf(trade.BuyCurrency);
    const QString sellCode = codeOf(trade.SellCurrency);
    const auto cr = lockedCrossRate(buyCode, sellCode);

    // The quote rate only fills a side whose amount is zero: SellAmount 0, BuyAmount 100, kind 2,
    // rate 7 gives sold 700.
    const double sold = trade.SellAmount != 0 ? trade.SellAmount : ConvertWithRate(trade.BuyAmount, cr.kind, cr.rate);
    // The sold currency loses from both Balance and UseBalance; a missing sell sub-account is
    // skipped.
    if (TAccount *sellSub = FindSubAccount(card, sellCode, trade.BillFlag)) {
        subtractClamped(sellSub->Balance, sold);
        subtractClamped(sellSub->UseBalance, sold);
    }

    const double bought =
        trade.BuyAmount != 0 ? trade.BuyAmount : ConvertBackWithRate(trade.SellAmount, cr.kind, cr.rate);
    if (TAccount *buySub = FindSubAccount(card, buyCode, trade.BillFlag)) {
        addClamped(buySub->Balance, bought);
        addClamped(buySub->UseBalance, bought);
    } else {
        // With no holding in the bought currency, a new sub-account is added to the card, with the
        // bought amount (clamped at 0) as both balances.
        auto sub = std::make_unique<TAccount>(card.Settings, card.User);
        // The currency comes from the shared currency table when there is one, otherwise from the
        // trade's own pointer.
        sub->Currency = CurrencyList ? CurrencyList->FindByCode(buyCode) : trade.BuyCurrency;
        sub->ChaoHui = trade.BillFlag;
        sub->Balance = bought < 0 ? 0 : bought;
        sub->UseBalance = sub->Balance;
        sub->BranchId = card.BranchId;
        // The trade was made on a demand-only account, so the new holding is
        // demand savings too; without this the account would stop counting
        // as demand-only and later local updates would be skipped.
        sub->SaveType = DemandSaveType();
        card.SubAccounts.Add(std::move(sub));
    }
    return true;
}

} // namespace

bool ApplyDealToBalances(TAccount *cardAccount, const TForexBase &record)
{
    // Nothing is applied, and false returned, without a card or a current account, or when
    // OnlyDemandDeposits is false.
    if (!cardAccount || !CurrentAccount || !OnlyDemandDeposits)
        return false;
    if (auto *cancel = dynamic_cast<const TDelegateCancel *>(&record))
        return applyCancel(*cardAccount, *cancel);
    // Opponent orders are tested before TDelegate, so they return false and change no balance even
    // if they would also cast to TDelegate.
    if (dynamic_cast<const TDelegateOpponent *>(&record))
        return false;
    if (auto *order = dynamic_cast<const TDelegate *>(&record))
        return applyOrder(*cardAccount, *order);
    if (auto *trade = dynamic_cast<const TBargaining *>(&record)) {
        // Only a trade whose Step is "0003" changes balances; any other step returns false.
        if (trade->Step == QLatin1String("0003"))
            return applyTrade(*cardAccount, *trade);
    }
    return false;
}

void HandBankQuoteText(const QString &text)
{
    const auto controller = CurrentBranchController();
    if (!controller || !BankMarketList)
        return;
    try {
        // Any exception from the merge is discarded, so the feed caller never sees a parse
        // failure.
        QMutexLocker l(BankFeedLock);
        controller->MergeBankQuotes(*BankMarketList, text);
    } catch (...) {
    }
}

void HandIntlQuoteText(const QString &text)
{
    const auto controller = CurrentBranchController();
    if (!controller || !IntlMarketList || !IndexMarketList || !Settings)
        return;
    try {
        // International quotes and indices merge under IntlFeedLock, the lock that QuoteContext's
        // notes name for index appends.
        QMutexLocker l(IntlFeedLock);
        controller->MergeInterQuotes(*IntlMarketList, text, *IndexMarketList, *Settings);
    } catch (...) {
    }
}
