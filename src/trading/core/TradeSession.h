#pragma once
// What the trade windows share for one login: the login user's trade
// journal, the check after a money request whose outcome is unknown, and
// the report of the actions found pending at start-up.

#include "Reconcile.h"

#include <QList>
#include <QString>

#include <functional>

class TAccount;
class TBargainingBase;
class TradeJournal;

namespace TradeSession {

// The journal of the logged-in user (LoginName), opened on first use and
// again when the login user changes; nullptr without a login name.
TradeJournal *Journal();
// Tests: the journal to use instead (nullptr: the login user's again).
void UseJournal(TradeJournal *journal);

// After EOutcomeUnknown for `request` sent as `txCode`: the journal's
// pending action of that request (or, when it was not journalled, one
// built from the request) is checked against today's list of `card`;
// `refresh` then fetches the account and today's deals again. Raises
// nothing; nothing is sent again.
ReconcileResult CheckUnknownOutcome(const TBargainingBase &request, const QString &txCode, TAccount &card,
                                    TradeJournal *journal, const std::function<void()> &refresh = {});

// The text shown at start-up for the actions found pending: one paragraph
// per action (what it was, then what the check found). Empty for none.
QString RecoveryReport(const QList<RecoveredAction> &found);

} // namespace TradeSession
