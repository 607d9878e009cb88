/*
 * Keeps an append-only file of JSON lines, one for each event of a money request, and rebuilds
 * from it the requests that never got a final outcome. Sent gives a request a fresh id and writes
 * its full entry, and Outcome writes a short line with that id. Pending replays all lines and
 * returns the sent entries whose latest event is not final. MoneyTxCode and EntryFor turn a
 * request into the code and fields that are journalled. A write counts as done only after it has
 * been forced to disk.
 */
#include "TradeJournal.h"
#include "model/TServerClock.h"

#include "bank/core/DiagnosticLog.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TCurrency.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty strings and zero amounts are left out; fromJson reads a missing key back as the same empty
// or zero value.
QJsonObject toJson(const JournalEntry &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), e.id);
    o.insert(QStringLiteral("event"), e.event);
    // The formatted time is written for people to read; only the numeric days value is read back.
    o.insert(QStringLiteral("time"), Formats::formatDateTime(e.time));
    o.insert(QStringLiteral("days"), e.time);
    auto put = [&](const char *key, const QString &v) {
        if (!v.isEmpty())
            o.insert(QLatin1String(key), v);
    };
    put("txcode", e.txCode);
    put("account", e.accountNo);
    put("buy", e.buyCode);
    put("sell", e.sellCode);
    if (e.buyAmount != 0)
        o.insert(QStringLiteral("buyAmount"), e.buyAmount);
    if (e.sellAmount != 0)
        o.insert(QStringLiteral("sellAmount"), e.sellAmount);
    put("dir", e.transDir);
    put("flag", e.billFlag);
    put("orderType", e.orderType);
    put("contract", e.contractNo);
    put("text", e.text);
    if (!e.known.isEmpty())
        o.insert(QStringLiteral("known"), QJsonArray::fromStringList(e.known));
    return o;
}

JournalEntry fromJson(const QJsonObject &o)
{
    JournalEntry e;
    e.id = o.value(QStringLiteral("id")).toString();
    e.event = o.value(QStringLiteral("event")).toString();
    // The time comes from the numeric days key alone.
    e.time = o.value(QStringLiteral("days")).toDouble();
    e.txCode = o.value(QStringLiteral("txcode")).toString();
    e.accountNo = o.value(QStringLiteral("account")).toString();
    e.buyCode = o.value(QStringLiteral("buy")).toString();
    e.sellCode = o.value(QStringLiteral("sell")).toString();
    e.buyAmount = o.value(QStringLiteral("buyAmount")).toDouble();
    e.sellAmount = o.value(QStringLiteral("sellAmount")).toDouble();
    e.transDir = o.value(QStringLiteral("dir")).toString();
    e.billFlag = o.value(QStringLiteral("flag")).toString();
    e.orderType = o.value(QStringLiteral("orderType")).toString();
    e.contractNo = o.value(QStringLiteral("contract")).toString();
    e.text = o.value(QStringLiteral("text")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("known")).toArray())
        e.known << v.toString();
    return e;
}

void logFailure(const QString &path, const QString &what)
{
    DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\ntrade journal ") + path
                         + QStringLiteral(": ") + what);
}

QString codeOf(const TCurrency *c)
{
    return c ? c->Code : QString();
}

} // namespace

bool JournalEntry::IsFinal() const
{
    // Sent, unknown and check-failed are not final, so requests whose latest event is one of those
    // stay pending.
    return event == QLatin1String("done") || event == QLatin1String("refused") || event == QLatin1String("found")
        || event == QLatin1String("absent");
}

TradeJournal::TradeJournal(QString path) : m_path(std::move(path)) {}

QString TradeJournal::PathFor(const QString &loginName)
{
    return Settings->UserIniPath(loginName) + QStringLiteral(".journal");
}

bool TradeJournal::append(const JournalEntry &entry)
{
    const QByteArray line = QJsonDocument(toJson(entry)).toJson(QJsonDocument::Compact) + '\n';
    const QByteArray path = QFile::encodeName(m_path);
    // O_APPEND puts each line at the current end of the file; a new file is created readable and
    // writable by the user only.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        logFailure(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // fchmod also narrows the rights of a file that already existed.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    // Writes until the whole line is out: a short write goes on from where it stopped, an
    // interrupted one is retried, and an error or a zero-byte write ends with failure.
    while (ok && done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    // fsync runs only after a complete write, so true means the line has reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // errno is saved before close can change it, so the log names the error of the write or fsync.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok)
        logFailure(m_path, QString::fromLocal8Bit(std::strerror(savedErrno)));
    return ok;
}

QString TradeJournal::Sent(JournalEntry entry)
{
    // The id has the form milliseconds-counter-random, with the random part below one million.
    entry.id = QStringLiteral("%1-%2-%3")
                   .arg(QDateTime::currentMSecsSinceEpoch())
                   .arg(++m_counter)
                   .arg(QRandomGenerator::global()->bounded(1000000));
    entry.event = QStringLiteral("sent");
    entry.time = ProgramNow();
    // A failed write returns an empty id, which Outcome refuses.
    return append(entry) ? entry.id : QString();
}

bool TradeJournal::Outcome(const QString &id, const QString &event, const QString &contractNo, const QString &text)
{
    if (id.isEmpty())
        return false;
    // Outcome lines carry only id, event, time, contract and text; Pending takes everything else
    // from the sent line.
    JournalEntry e;
    e.id = id;
    e.event = event;
    e.time = ProgramNow();
    e.contractNo = contractNo;
    e.text = text;
    return append(e);
}

QList<JournalEntry> TradeJournal::Entries() const
{
    QList<JournalEntry> out;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // Blank lines are skipped, as are parsed lines without an id.
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject())
            continue; // a line cut by a crash
        const JournalEntry e = fromJson(doc.object());
        if (!e.id.isEmpty())
            out.append(e);
    }
    return out;
}

QList<JournalEntry> TradeJournal::Pending() const
{
    const QList<JournalEntry> all = Entries();
    QHash<QString, JournalEntry> last;
    QHash<QString, QString> contract;
    QList<QString> order;
    QHash<QString, JournalEntry> sent;
    // Single pass: sent entries are kept in file order, each later line of an id replaces the last
    // one seen, and any non-empty contract number overwrites the previous one.
    for (const JournalEntry &e : all) {
        if (e.event == QLatin1String("sent")) {
            sent.insert(e.id, e);
            order.append(e.id);
        }
        last.insert(e.id, e);
        if (!e.contractNo.isEmpty())
            contract.insert(e.id, e.contractNo);
    }
    QList<JournalEntry> out;
    for (const QString &id : order) {
        // For example, the events sent then unknown leave the request pending, while sent,
        // unknown, found drop it. An id that has outcome lines but no sent line is never listed.
        if (last.value(id).IsFinal())
            continue;
        JournalEntry e = sent.value(id);
        // The returned entry is the sent one, carrying the contract number from the latest line
        // that had one.
        e.contractNo = contract.value(id);
        out.append(e);
    }
    return out;
}

QString TradeJournal::MoneyTxCode(const TBargainingBase &request)
{
    // The most derived type is tested first: TDelegateOpponent is a TDelegate and TDelegate is a
    // TBargaining, so the reverse order would give an appended order the plain order's code.
    if (dynamic_cast<const TDelegateCancel *>(&request))
        return QStringLiteral("320400");
    if (auto *o = dynamic_cast<const TDelegateOpponent *>(&request))
        return o->IsFixedTerm ? QStringLiteral("321204") : QStringLiteral("321104");
    if (auto *d = dynamic_cast<const TDelegate *>(&request))
        return d->IsFixedTerm ? QStringLiteral("321002") : QStringLiteral("320200");
    // Only step 0003 of a plain trade is a money request; any other step gets an empty code and is
    // not journalled.
    if (auto *t = dynamic_cast<const TBargaining *>(&request))
        if (t->Step == QLatin1String("0003"))
            return t->IsFixedTerm ? QStringLiteral("320903") : QStringLiteral("320100");
    return QString();
}

JournalEntry TradeJournal::EntryFor(const TBargainingBase &request, const QString &txCode)
{
    JournalEntry e;
    e.txCode = txCode;
    // Without an owner the account stays empty, and RecoverPending then checks the entry against
    // any card.
    if (request.Owner)
        e.accountNo = request.Owner->AccountNo;
    if (auto *c = dynamic_cast<const TDelegateCancel *>(&request)) {
        // A cancel needs only the number of the order it cancels.
        e.contractNo = c->ContractNo;
        return e;
    }
    if (auto *t = dynamic_cast<const TBargaining *>(&request)) {
        e.buyCode = codeOf(t->BuyCurrency);
        e.sellCode = codeOf(t->SellCurrency);
        e.buyAmount = t->BuyAmount;
        e.sellAmount = t->SellAmount;
        e.transDir = t->TransDir;
        e.billFlag = t->BillFlag;
        // An instant deal confirms the quote's contract; an order gets its
        // number from the answer; an appended order names its parent.
        if (!dynamic_cast<const TDelegate *>(t))
            e.contractNo = t->ContractNo;
        else if (dynamic_cast<const TDelegateOpponent *>(t))
            e.text = QStringLiteral("parent ") + t->ContractNo;
        // The order type is kept for orders and appended orders alike.
        if (auto *d = dynamic_cast<const TDelegate *>(t))
            e.orderType = d->OrderType;
    }
    return e;
}
