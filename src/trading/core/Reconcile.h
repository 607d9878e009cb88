#pragma once
// After an outcome-unknown money request: today's deals (or orders) are
// fetched again from the bank and searched for the action, and the main
// window is asked to fetch the account and today's list again. Nothing is
// ever sent again.
//
// An instant deal is found by its contract number (the quote's number is
// the deal's). Without a number (a new order) it is found by pair, amount,
// direction and time: a contract of today with the same currencies and the
// typed amount, made within the time window around the send.

#include "TradeJournal.h"

#include <QString>

#include <functional>

class TAccount;
struct TBargainingDetail;

enum class ReconcileVerdict {
    Found,      // the bank carried the action out
    Absent,     // today's list does not hold it: it was not carried out
    CheckFailed // the list could not be fetched; the outcome is still unknown
};

struct ReconcileResult {
    ReconcileVerdict verdict = ReconcileVerdict::CheckFailed;
    QString contractNo; // the contract found
    QString error;      // why the check failed
    // The text the page shows.
    QString Message() const;
};

// The time window around the send in which a contract without a known
// number counts as the action's (bank clock and local clock may differ).
inline constexpr double kReconcileWindowDays = 15.0 / (24 * 60);

// Whether one contract of today's lists is the journalled action.
bool MatchesAction(const JournalEntry &action, const TBargainingDetail &contract);

// Fetches today's list for the action from the bank (deals for an instant
// deal, orders otherwise) for `card`, searches it, and writes the verdict to
// the journal when one is given. `refresh` (optional) is then called to have
// the account and today's list fetched again.
ReconcileResult Reconcile(const JournalEntry &action, TAccount &card, TradeJournal *journal = nullptr,
                          const std::function<void()> &refresh = {});

// At start-up: every action of the journal whose outcome was never known,
// checked against today's lists of the card it was made for (when that is
// `card`).
struct RecoveredAction {
    JournalEntry action;
    ReconcileResult result;
};
QList<RecoveredAction> RecoverPending(TradeJournal &journal, TAccount &card);
