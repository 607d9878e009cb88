/*
 * Keeps one trade journal per login user in file-local state and uses it for two things: the check
 * after an unknown outcome and the start-up report. Journal() returns the test override when one
 * is set. Otherwise it returns the owned journal, reopening it when LoginName changes.
 * CheckUnknownOutcome picks the journal's matching pending action and passes it to Reconcile.
 * RecoveryReport turns recovered actions into text through describe.
 */
#include "TradeSession.h"
#include "model/TServerClock.h"

#include "TradeJournal.h"

#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"

#include <memory>

namespace {

// Owned journal of g_journalUser. When the login name changes it is replaced, and the old journal
// is destroyed.
std::unique_ptr<TradeJournal> g_journal;
QString g_journalUser;
// Not owned. While set, it wins over the login user's journal, even when there is no login.
TradeJournal *g_override = nullptr;

QString currencyName(const QString &code)
{
    // Falls back to the code itself when there is no currency list or the code is empty.
    return CurrencyList && !code.isEmpty() ? CurrencyList->NameOf(code) : code;
}

// "320100 实时交易": what kind of action a transaction code is.
QString actionName(const QString &txCode)
{
    static const struct {
        const char *code;
        const char *name;
    } names[] = {
        {"320100", "实时交易"}, {"320903", "定期实时交易"}, {"320200", "委托挂单"}, {"321002", "定期委托挂单"},
        {"321104", "追加挂单"}, {"321204", "定期追加挂单"}, {"320400", "委托撤单"},
    };
    for (const auto &n : names)
        if (txCode == QLatin1String(n.code))
            return QString::fromUtf8(n.name);
    return txCode;
}

QString describe(const JournalEntry &a)
{
    QString text = Formats::formatDateTime(a.time) + QLatin1Char(' ') + actionName(a.txCode);
    if (!a.sellCode.isEmpty() || !a.buyCode.isEmpty()) {
        // Direction "1" shows the amount sold, so a sale of 1,000.00 reads 卖出额 1,000.00; any other
        // direction shows the bought amount under 买入额.
        const bool sold = a.transDir == QLatin1String("1");
        text += QStringLiteral("：卖出%1 买入%2 %3 %4")
                    .arg(currencyName(a.sellCode), currencyName(a.buyCode), sold ? QStringLiteral("卖出额") : QStringLiteral("买入额"),
                         Formats::formatGrouped(sold ? a.sellAmount : a.buyAmount, 2));
    }
    if (!a.contractNo.isEmpty())
        text += QStringLiteral("，合同号%1").arg(a.contractNo);
    return text;
}

} // namespace

namespace TradeSession {

TradeJournal *Journal()
{
    if (g_override)
        return g_override;
    if (!Settings || LoginName.trimmed().isEmpty())
        return nullptr;
    if (!g_journal || g_journalUser != LoginName) {
        g_journal = std::make_unique<TradeJournal>(TradeJournal::PathFor(LoginName));
        g_journalUser = LoginName;
    }
    return g_journal.get();
}

void UseJournal(TradeJournal *journal)
{
    g_override = journal;
}

ReconcileResult CheckUnknownOutcome(const TBargainingBase &request, const QString &txCode, TAccount &card,
                                    TradeJournal *journal, const std::function<void()> &refresh)
{
    const JournalEntry built = TradeJournal::EntryFor(request, txCode);
    if (journal) {
        // The newest pending action of this request.
        const QList<JournalEntry> pending = journal->Pending();
        // Pending() is in file order, so walking it backwards finds the most recently sent match
        // first.
        for (auto it = pending.crbegin(); it != pending.crend(); ++it) {
            const JournalEntry &p = *it;
            if (p.txCode == txCode && p.contractNo == built.contractNo && p.buyCode == built.buyCode
                && p.sellCode == built.sellCode)
                return Reconcile(p, card, journal, refresh);
        }
    }
    // With no journalled match, the request's own entry, stamped with the current program time, is
    // checked without a journal.
    JournalEntry entry = built;
    entry.time = ProgramNow();
    return Reconcile(entry, card, nullptr, refresh);
}

QString RecoveryReport(const QList<RecoveredAction> &found)
{
    if (found.isEmpty())
        return QString();
    QStringList parts;
    // A heading with the count comes first, then one paragraph per action; paragraphs are
    // separated by an empty line.
    parts << QStringLiteral("上次运行时有%1笔交易的结果未知：").arg(found.size());
    for (const RecoveredAction &r : found)
        parts << describe(r.action) + QStringLiteral("\n") + r.result.Message();
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace TradeSession
