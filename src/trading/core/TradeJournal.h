#pragma once
// The local journal of money actions (deals, orders, appended orders,
// cancels): one append-only file per login user, beside the user's ini
// file, readable by the user alone (mode 0600). An action is written, and
// flushed to the disk, before its request is sent, and again when its
// outcome is known: done, refused (with the bank's text), unknown, then
// found or absent after checking today's deals. After a crash the next
// start finds the actions whose outcome was never known (Pending) and
// checks them against today's deals.
//
// Written: the time, the transaction code, the account, the pair, the
// amounts, direction and flag, the contract number, the bank's text. Never
// a password.

#include <QList>
#include <QString>
#include <QStringList>

class TBargainingBase;

struct JournalEntry {
    QString id;     // one action: its "sent" line and its outcome lines share it
    QString event;  // "sent", "done", "refused", "unknown", "found", "absent", "check-failed"
    double time = 0; // local date-time (days)
    QString txCode;
    QString accountNo;
    QString buyCode;
    QString sellCode;
    double buyAmount = 0;
    double sellAmount = 0;
    QString transDir;
    QString billFlag;
    QString orderType;
    QString contractNo;
    QString text; // the bank's text of a refusal, what a check found
    // Contracts today's list held before the action left: a check never
    // takes one of them for the action (an earlier order of the same pair
    // and amount, an earlier appended order).
    QStringList known;

    // An outcome after which nothing is left to check.
    bool IsFinal() const;
};

class TradeJournal
{
public:
    explicit TradeJournal(QString path);

    // The journal of a login user: the user's ini file path + ".journal".
    static QString PathFor(const QString &loginName);

    const QString &Path() const { return m_path; }

    // Writes the "sent" line of an action and returns its id; empty when the
    // line could not be written to the disk (logged).
    QString Sent(JournalEntry entry);
    // Writes an outcome line of the action `id`; false when it could not be
    // written (logged).
    bool Outcome(const QString &id, const QString &event, const QString &contractNo = QString(),
                 const QString &text = QString());

    // Every line in file order (unreadable lines are skipped).
    QList<JournalEntry> Entries() const;
    // The "sent" lines of the actions whose last line is not final, with the
    // contract number of the latest line that named one.
    QList<JournalEntry> Pending() const;

    // The journal line of a request about to be sent (no password).
    static JournalEntry EntryFor(const TBargainingBase &request, const QString &txCode);
    // The transaction code a money request goes out with; empty for a
    // request that moves no money (a quote, giving a quote up, a query).
    static QString MoneyTxCode(const TBargainingBase &request);

private:
    bool append(const JournalEntry &entry);

    QString m_path;
    int m_counter = 0;
};
