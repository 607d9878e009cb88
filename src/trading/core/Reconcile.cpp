/*
 * Decides whether an action whose answer never arrived was carried out, by fetching today's list
 * from the bank and searching it. Reconcile picks the list by the action's code, skips contracts
 * that were already in today's list before the send, and tests each remaining one with
 * MatchesAction (or, for a cancel, the cancelled status of the named order). It then journals the
 * verdict and runs the optional refresh. RecoverPending applies this at start-up to each pending
 * journal entry of today whose account is empty or the card's, and marks older entries as
 * unchecked.
 */
#include "Reconcile.h"
#include "model/TServerClock.h"

#include "OrderTrade.h"

#include "bank/core/DiagnosticLog.h"
#include "model/ForexErrors.h"
#include "model/TAccount.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "platform/core/Formats.h"

#include <cmath>

namespace {

// These are the two codes MoneyTxCode gives a step-0003 deal (non-fixed-term and fixed-term);
// every other action is searched among today's deals and orders.
bool isInstantDeal(const JournalEntry &a)
{
    return a.txCode == QLatin1String("320100") || a.txCode == QLatin1String("320903");
}

bool isCancel(const JournalEntry &a)
{
    // A cancel is matched by the order's own number and status, not by MatchesAction.
    return a.txCode == QLatin1String("320400");
}

// Amounts agree within half a cent: 100.00 and 100.004 match, 100.00 and 100.01 do not.
bool sameAmount(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

} // namespace

QString ReconcileResult::Message() const
{
    switch (verdict) {
    case ReconcileVerdict::Found:
        return QStringLiteral("经向银行查询，该笔交易已经成交，合同号为：%1。请勿重复提交。").arg(contractNo);
    case ReconcileVerdict::Absent:
        return QStringLiteral("经向银行查询，今日成交中没有该笔交易，交易未成交。");
    case ReconcileVerdict::CheckFailed:
        break;
    }
    return QStringLiteral("向银行查询交易结果失败，交易结果仍然未知，请稍后查看今日成交，请勿重复提交。");
}

bool MatchesAction(const JournalEntry &action, const TBargainingDetail &contract)
{
    // A known number decides alone: pair, amount and time are then not looked at.
    if (!action.contractNo.isEmpty())
        return contract.ContractNo == action.contractNo;
    // Without a number, a contract missing either currency can never match.
    if (!contract.BuyCurrency || !contract.SellCurrency || contract.BuyCurrency->Code != action.buyCode
        || contract.SellCurrency->Code != action.sellCode)
        return false;
    // Direction "1" compares the sold amounts; any other value compares the bought ones.
    const bool sold = action.transDir == QLatin1String("1");
    if (!sameAmount(sold ? contract.SaleAmount : contract.BuyAmount, sold ? action.sellAmount : action.buyAmount))
        return false;
    // The contract time is used when set, else the deal time. The window is 15 minutes in days, so
    // a contract 0.01 days (14.4 minutes) from the send matches and one 0.011 days (15.84 minutes)
    // away does not. A record with no time at all is never excluded by time.
    const double when = contract.ContractTime > Formats::kMissingDate ? contract.ContractTime : contract.DealTime;
    return when <= 0 || std::fabs(when - action.time) <= kReconcileWindowDays;
}

ReconcileResult Reconcile(const JournalEntry &action, TAccount &card, TradeJournal *journal,
                          const std::function<void()> &refresh)
{
    // The default verdict is CheckFailed; it becomes Absent only once the list was fetched without
    // an exception.
    ReconcileResult r;
    try {
        TBargainingToday list(card.Settings, &card);
        // An order the bank has executed meanwhile is among the deals only.
        if (isInstantDeal(action)) {
            list.TransType = QStringLiteral("3115");
            list.Execute();
        } else {
            LoadTodayDealsAndOrders(list);
        }
        r.verdict = ReconcileVerdict::Absent;
        for (const auto &d : list.Details) {
            // Numbers in action.known were in today's list before the send, so an older deal of
            // the same pair and amount is not taken for this one.
            if (action.known.contains(d->ContractNo))
                continue; // there before the action left
            // A cancel is done when its order shows as cancelled.
            if (isCancel(action) ? (d->ContractNo == action.contractNo && d->StatusCode == QLatin1String("2"))
                                 : MatchesAction(action, *d)) {
                // The first match wins.
                r.verdict = ReconcileVerdict::Found;
                r.contractNo = d->ContractNo;
                break;
            }
        }
    } catch (const EForexError &e) {
        // Bank errors and other exceptions both leave the outcome unknown, and the error text is
        // kept for the journal and the caller.
        r.verdict = ReconcileVerdict::CheckFailed;
        r.error = e.message();
    } catch (const std::exception &e) {
        r.verdict = ReconcileVerdict::CheckFailed;
        r.error = QString::fromLocal8Bit(e.what());
    }
    if (journal) {
        // Indexed by the enum's value, so this order must follow ReconcileVerdict: Found, Absent,
        // CheckFailed.
        static const char *events[] = {"found", "absent", "check-failed"};
        journal->Outcome(action.id, QString::fromLatin1(events[int(r.verdict)]), r.contractNo, r.error);
    }
    if (refresh) {
        try {
            // The refresh runs whatever the verdict, and its failure is only logged, so it cannot
            // change the result.
            refresh();
        } catch (...) {
            DiagnosticLog::Write(Formats::formatDateTime(Formats::now())
                                 + QStringLiteral("\r\nrefresh after checking a trade failed"));
        }
    }
    return r;
}

QList<RecoveredAction> RecoverPending(TradeJournal &journal, TAccount &card)
{
    QList<RecoveredAction> out;
    for (const JournalEntry &action : journal.Pending()) {
        // Entries without an account number are checked against this card too.
        if (!action.accountNo.isEmpty() && action.accountNo != card.AccountNo)
            continue;
        // Today's lists say nothing about an action of an earlier day.
        if (Formats::dateOf(action.time) != Formats::dateOf(ProgramNow())) {
            RecoveredAction old;
            old.action = action;
            old.result.verdict = ReconcileVerdict::CheckFailed;
            old.result.error = QStringLiteral("not of today");
            out.append(old);
            continue;
        }
        // Found and absent are final events, so those entries are not pending at the next start; a
        // failed check stays pending.
        out.append({action, Reconcile(action, card, &journal)});
    }
    return out;
}
