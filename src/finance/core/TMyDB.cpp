/*
 * Keeps the program's local data in an SQLite file through Qt SQL: users, their accounts,
 * movements and diary notes. Each TMyDB owns its own named connection. Open creates or checks the
 * file, sets a damaged file aside and builds the schema; every other public call first checks
 * through ready() and checkDate that the database is open and the dates fit. Failures go through
 * fail(), which records the text for LastError and returns false. Writes of several statements run
 * inside runInTransaction, so they land whole or not at all. Amounts are stored as Fixed4 integer
 * units and dates as yyyy-MM-dd text.
 */
#include "TMyDB.h"

#include "platform/core/ProgramDir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

namespace {

// A file whose user_version is below this gets the schema statements run. They all use IF NOT
// EXISTS, so running them over existing tables changes nothing.
constexpr int kSchemaVersion = 1;
// The fixed width lets stored dates compare as text in date order; checkDate keeps years at four
// digits for this.
constexpr const char *kDateText = "yyyy-MM-dd";

// SQLite's result codes that need their own words.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteNotADatabase = 26;

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS TBUser (UserId TEXT NOT NULL PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS TBAccount ("
    " UserId TEXT NOT NULL REFERENCES TBUser (UserId) ON DELETE CASCADE,"
    " AccountID TEXT NOT NULL,"
    " PRIMARY KEY (UserId, AccountID))",
    "CREATE TABLE IF NOT EXISTS TBBargaining ("
    " BargainingID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " UserID TEXT NOT NULL,"
    " AccountID TEXT NOT NULL,"
    " CurrType TEXT NOT NULL,"
    " Term TEXT NOT NULL DEFAULT '',"
    " AccSign TEXT NOT NULL DEFAULT '',"
    " BargainingDate TEXT NOT NULL,"
    " LineNo INTEGER NOT NULL DEFAULT 0,"
    " Subject TEXT NOT NULL DEFAULT '',"
    " Amount INTEGER NOT NULL,"
    " IsByHand INTEGER NOT NULL DEFAULT 0 CHECK (IsByHand IN (0, 1)),"
    " IsEdit INTEGER NOT NULL DEFAULT 0 CHECK (IsEdit IN (0, 1)),"
    " BargainCode TEXT NOT NULL DEFAULT '',"
    " Remark TEXT NOT NULL DEFAULT '',"
    " Balance INTEGER NOT NULL,"
    " FOREIGN KEY (UserID, AccountID) REFERENCES TBAccount (UserId, AccountID) ON DELETE CASCADE)",
    // The summary reads an account's currencies and each sub-account's
    // latest movement; the replacement of a download deletes by
    // sub-account and range.
    "CREATE INDEX IF NOT EXISTS TBBargainingSummary ON TBBargaining"
    " (AccountID, CurrType, Term, AccSign, BargainingDate, LineNo, Amount, Balance)",
    "CREATE INDEX IF NOT EXISTS TBBargainingOwner ON TBBargaining (UserID, AccountID)",
    "CREATE TABLE IF NOT EXISTS TBDiary ("
    " UserId TEXT NOT NULL REFERENCES TBUser (UserId) ON DELETE CASCADE,"
    " DiaryDate TEXT NOT NULL,"
    " Content TEXT NOT NULL,"
    " PRIMARY KEY (UserId, DiaryDate))",
};

// This order is the one ListMovements reads back by column index 0 … 14.
const char *const kMovementColumns =
    "BargainingID, UserID, AccountID, CurrType, Term, AccSign, BargainingDate, LineNo, Subject, Amount,"
    " IsByHand, IsEdit, BargainCode, Remark, Balance";

QString dateText(const QDate &d)
{
    return d.toString(QLatin1String(kDateText));
}

QDate textDate(const QVariant &v)
{
    // A text that does not parse gives an invalid QDate.
    return QDate::fromString(v.toString(), QLatin1String(kDateText));
}

int nativeCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // Extended result codes keep the primary code in the low byte, so 1032 masks to 8. A missing
    // or non-numeric code gives -1, which matches none of the named codes.
    return ok ? (code & 0xff) : -1;
}

// The process-wide instance set by SetCurrent. It is not owned, and the destructor of the instance
// it points at clears it.
TMyDB *g_current = nullptr;
// Atomic, so instances built on different threads still get distinct connection names; Qt keys its
// connections by name.
std::atomic<int> g_connectionCounter{0};

} // namespace

struct TMyDB::Impl {
    QString connection;
    QSqlDatabase db;
};

TMyDB::TMyDB() : d(new Impl)
{
    // The first instance is named "ostrel-local-1", the next "ostrel-local-2", and so on.
    d->connection = QStringLiteral("ostrel-local-%1").arg(++g_connectionCounter);
}

TMyDB::~TMyDB()
{
    if (g_current == this)
        g_current = nullptr;
    Close();
    delete d;
}

TMyDB *TMyDB::Current()
{
    return g_current;
}

void TMyDB::SetCurrent(TMyDB *db)
{
    g_current = db;
}

QString TMyDB::DefaultPath()
{
    return programFile(QStringLiteral("Forex.db"));
}

QString TMyDB::ConnectionName() const
{
    return d->connection;
}

bool TMyDB::IsOpen() const
{
    return d->db.isValid() && d->db.isOpen();
}

void TMyDB::Close()
{
    if (d->db.isValid()) {
        d->db.close();
        // The handle is dropped before removeDatabase, because Qt expects no QSqlDatabase copy to
        // still be using a connection it removes.
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connection);
    }
    // A failed open stays Failed after Close, so the state still tells why nothing is open.
    if (m_state != OpenState::Failed)
        m_state = OpenState::Closed;
}

bool TMyDB::fail(const QString &what, const QString &detail)
{
    // Always returns false, so callers can return it directly. A detail, if any, follows a
    // full-width colon.
    m_error = detail.isEmpty() ? what : what + QStringLiteral("：") + detail;
    return false;
}

namespace {

// The words for a failed statement: a full disk and a read-only file are
// named, anything else carries SQLite's own text.
QString describe(const QSqlError &e)
{
    switch (nativeCode(e)) {
    case kSqliteFull: return QStringLiteral("磁盘空间已满");
    case kSqliteReadOnly: return QStringLiteral("本机数据文件只读");
    case kSqliteCorrupt:
    case kSqliteNotADatabase: return QStringLiteral("本机数据文件已损坏");
    default: break;
    }
    // SQLite's own message comes first, then Qt's combined text, then a fixed fallback.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.isEmpty() ? QStringLiteral("未知错误") : text;
}

// A text that was never set is stored as an empty text, not as NULL.
QVariant bindable(const QVariant &v)
{
    // The empty text keeps the NOT NULL text columns of the schema satisfied.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return v;
}

// Prepares and runs one statement with its values bound in order.
bool run(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QSqlError *error)
{
    // `error` must not be null; it is written on either failure. Values bind in the order of the ?
    // marks.
    if (!q.prepare(sql)) {
        *error = q.lastError();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

bool createEmptyFile(const QString &path)
{
    QFile f(path);
    // NewOnly refuses an existing file, so nothing is ever truncated. The new file is readable and
    // writable by its owner only.
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

bool TMyDB::Open(const QString &path)
{
    Close();
    m_path = path;
    m_error.clear();
    m_openMessage.clear();
    // Set to Failed from the start, so any early return below leaves that state.
    m_state = OpenState::Failed;

    bool created = false;
    if (!QFileInfo::exists(path)) {
        if (!createEmptyFile(path)) {
            m_openMessage = QStringLiteral("无法建立本机数据文件%1，盈亏分析和财务日历的数据不能保存。").arg(path);
            return fail(QStringLiteral("无法建立本机数据文件"), path);
        }
        created = true;
    } else {
        // Only the customer may read the file.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Kept as a lambda so the same steps can run again on a fresh file after a damaged one is set
    // aside.
    auto openConnection = [this](QSqlError *error) {
        d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connection);
        d->db.setDatabaseName(m_path);
        // Waits up to kBusyTimeoutMs for a lock held by another connection before a statement
        // reports busy.
        d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!d->db.open()) {
            *error = d->db.lastError();
            return false;
        }
        QSqlQuery q(d->db);
        // The integrity check reads every page: a file that is not a
        // database, or a damaged one, shows here and not in the middle of
        // the customer's work.
        if (!run(q, QStringLiteral("PRAGMA quick_check"), {}, error))
            return false;
        // A healthy file returns the single row "ok". Anything else is turned into an error
        // carrying the corrupt code, so the branch below replaces the file.
        if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
            *error = QSqlError(QStringLiteral("quick_check"), QStringLiteral("database disk image is malformed"),
                               QSqlError::StatementError, QString::number(kSqliteCorrupt));
            return false;
        }
        // Foreign keys are needed for the schema's cascades, and secure_delete makes SQLite
        // overwrite deleted content.
        return run(q, QStringLiteral("PRAGMA foreign_keys = ON"), {}, error) &&
               run(q, QStringLiteral("PRAGMA secure_delete = ON"), {}, error);
    };

    QSqlError error;
    if (!openConnection(&error)) {
        const int code = nativeCode(error);
        Close();
        m_state = OpenState::Failed;
        // Other errors leave the file alone. Only a file that SQLite reports as damaged or not a
        // database is replaced.
        if (code != kSqliteCorrupt && code != kSqliteNotADatabase) {
            m_openMessage = QStringLiteral("无法打开本机数据文件%1（%2），盈亏分析和财务日历的数据不能保存。")
                                .arg(path, describe(error));
            return fail(QStringLiteral("无法打开本机数据文件"), describe(error));
        }
        // A damaged file is kept aside for the customer; a new one takes
        // its place.
        const QString aside =
            path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        // All three steps must succeed: the rename, a new empty file and a clean open of it. The
        // set-aside name ends in the local time to the second.
        if (!QFile::rename(path, aside) || !createEmptyFile(path) || !openConnection(&error)) {
            Close();
            m_state = OpenState::Failed;
            m_openMessage = QStringLiteral("本机数据文件%1已损坏，且无法新建，盈亏分析和财务日历的数据不能保存。").arg(path);
            return fail(QStringLiteral("本机数据文件已损坏"), path);
        }
        m_openMessage = QStringLiteral("本机数据文件已损坏，已改名保存为%1，并新建了数据文件。").arg(aside);
        created = true;
        m_state = OpenState::ReplacedCorrupt;
    }

    QSqlQuery q(d->db);
    // A new file has user_version 0, so it gets the schema.
    if (!run(q, QStringLiteral("PRAGMA user_version"), {}, &error) || !q.next()) {
        Close();
        m_state = OpenState::Failed;
        return fail(QStringLiteral("无法读取本机数据文件"), describe(error));
    }
    const int version = q.value(0).toInt();
    // Releases the read statement before the transaction begins.
    q.finish();
    if (version < kSchemaVersion) {
        // Tables and version are written in one transaction, so a file never has the version
        // without the tables.
        const bool ok = runInTransaction([&] {
            QSqlQuery s(d->db);
            for (const char *sql : kSchema)
                if (!run(s, QString::fromLatin1(sql), {}, &error))
                    return fail(QStringLiteral("无法建立本机数据表"), describe(error));
            if (!run(s, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), {}, &error))
                return fail(QStringLiteral("无法建立本机数据表"), describe(error));
            return true;
        });
        if (!ok) {
            const QString why = m_error;
            Close();
            m_state = OpenState::Failed;
            m_error = why;
            m_openMessage = why + QStringLiteral("，盈亏分析和财务日历的数据不能保存。");
            return false;
        }
    }
    // ReplacedCorrupt wins over Created, so the caller can still report the set-aside file.
    if (m_state != OpenState::ReplacedCorrupt)
        m_state = created ? OpenState::Created : OpenState::Opened;
    // A read-only file still opens; only the message warns that saving will not work.
    if (!QFileInfo(path).isWritable())
        m_openMessage = QStringLiteral("本机数据文件%1只读，盈亏分析和财务日历的数据不能保存。").arg(path);
    return true;
}

bool TMyDB::ready()
{
    // Cleared on every public call, so LastError describes only the latest call.
    m_error.clear();
    if (IsOpen())
        return true;
    return fail(QStringLiteral("本机数据文件未打开"), m_path);
}

bool TMyDB::checkDate(const QDate &date)
{
    // Four-digit years keep the stored texts in date order.
    if (date.isValid() && date.year() >= 1000 && date.year() <= 9999)
        return true;
    // As text, "10000-01-01" would sort before "9999-12-31", so only four-digit years are
    // accepted.
    return fail(QStringLiteral("日期超出范围"), date.isValid() ? dateText(date) : QString());
}

bool TMyDB::runInTransaction(const std::function<bool()> &work)
{
    if (!d->db.transaction())
        return fail(QStringLiteral("本机数据库出错"), describe(d->db.lastError()));
    // A failing `work` has already set m_error, and that message is kept through the rollback.
    if (!work()) {
        const QString why = m_error;
        d->db.rollback();
        m_error = why;
        return false;
    }
    // A failed commit is rolled back and reported with SQLite's reason under a fixed heading.
    if (!d->db.commit()) {
        const QString why = describe(d->db.lastError());
        d->db.rollback();
        return fail(QStringLiteral("本机数据没有保存"), why);
    }
    return true;
}

bool TMyDB::ensureUser(const QString &userId)
{
    QSqlQuery q(d->db);
    QSqlError e;
    // INSERT OR IGNORE does nothing for an existing user; it runs inside the caller's transaction.
    if (!run(q, QStringLiteral("INSERT OR IGNORE INTO TBUser (UserId) VALUES (?)"), {userId}, &e))
        return fail(QStringLiteral("本机数据没有保存"), describe(e));
    return true;
}

bool TMyDB::ensureAccount(const QString &userId, const QString &accountId)
{
    // The user row must exist first, because TBAccount refers to it.
    if (!ensureUser(userId))
        return false;
    QSqlQuery q(d->db);
    QSqlError e;
    if (!run(q, QStringLiteral("INSERT OR IGNORE INTO TBAccount (UserId, AccountID) VALUES (?, ?)"),
             {userId, accountId}, &e))
        return fail(QStringLiteral("本机数据没有保存"), describe(e));
    return true;
}

bool TMyDB::insertMovement(TBMovement &m)
{
    if (!checkDate(m.BargainingDate))
        return false;
    QSqlQuery q(d->db);
    QSqlError e;
    // The booleans go in as 0 or 1 to meet the CHECK constraints.
    if (!run(q,
             QStringLiteral("INSERT INTO TBBargaining (UserID, AccountID, CurrType, Term, AccSign, BargainingDate, LineNo,"
                            " Subject, Amount, IsByHand, IsEdit, BargainCode, Remark, Balance)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {m.UserID, m.AccountID, m.CurrType, m.Term, m.AccSign, dateText(m.BargainingDate), m.LineNo, m.Subject,
              qint64(m.Amount.units()), int(m.IsByHand), int(m.IsEdit), m.BargainCode, m.Remark,
              qint64(m.Balance.units())},
             &e))
        return fail(QStringLiteral("本机数据没有保存"), describe(e));
    // The new row's ID is written back into the caller's movement.
    m.BargainingID = q.lastInsertId().toLongLong();
    return true;
}

bool TMyDB::SaveMovement(TBMovement &m)
{
    if (!ready() || !checkDate(m.BargainingDate))
        return false;
    // An insert writes the new ID into m before the commit. If anything fails, the old ID (0 or
    // below) is put back so that a retry inserts again.
    const qint64 before = m.BargainingID;
    const bool ok = runInTransaction([&] {
        if (!ensureAccount(m.UserID, m.AccountID))
            return false;
        // An ID of 0 or below means a new row; any other ID updates that row.
        if (m.BargainingID <= 0)
            return insertMovement(m);
        QSqlQuery q(d->db);
        QSqlError e;
        if (!run(q,
                 QStringLiteral("UPDATE TBBargaining SET UserID = ?, AccountID = ?, CurrType = ?, Term = ?, AccSign = ?,"
                                " BargainingDate = ?, LineNo = ?, Subject = ?, Amount = ?, IsByHand = ?, IsEdit = ?,"
                                " BargainCode = ?, Remark = ?, Balance = ? WHERE BargainingID = ?"),
                 {m.UserID, m.AccountID, m.CurrType, m.Term, m.AccSign, dateText(m.BargainingDate), m.LineNo,
                  m.Subject, qint64(m.Amount.units()), int(m.IsByHand), int(m.IsEdit), m.BargainCode, m.Remark,
                  qint64(m.Balance.units()), m.BargainingID},
                 &e))
            return fail(QStringLiteral("本机数据没有保存"), describe(e));
        // When no row has that ID, nothing changed and the transaction rolls back.
        if (q.numRowsAffected() != 1)
            return fail(QStringLiteral("要修改的明细不存在"), QString::number(m.BargainingID));
        return true;
    });
    if (!ok)
        m.BargainingID = before;
    return ok;
}

namespace {

bool deleteDownloaded(QSqlDatabase &db, const QString &userId, const QString &accountId, const TBSubAccountKey &sub,
                      const QDate &start, const QDate &end, QSqlError *e)
{
    QSqlQuery q(db);
    // Removes only downloaded rows (IsByHand = 0) of one sub-account between the dates, both ends
    // included; hand entries stay.
    return run(q,
               QStringLiteral("DELETE FROM TBBargaining WHERE UserID = ? AND AccountID = ? AND CurrType = ? AND Term = ?"
                              " AND AccSign = ? AND BargainingDate >= ? AND BargainingDate <= ? AND IsByHand = 0"),
               {userId, accountId, sub.CurrType, sub.Term, sub.AccSign, dateText(start), dateText(end)}, e);
}

} // namespace

bool TMyDB::DeleteDownloadedMovements(const QString &userId, const QString &accountId, const TBSubAccountKey &sub,
                                      const QDate &start, const QDate &end)
{
    if (!ready() || !checkDate(start) || !checkDate(end))
        return false;
    if (start > end)
        return fail(QStringLiteral("开始日期不能大于结束日期"), QString());
    // A single statement, so it runs without a transaction.
    QSqlError e;
    if (!deleteDownloaded(d->db, userId, accountId, sub, start, end, &e))
        return fail(QStringLiteral("本机数据没有删除"), describe(e));
    return true;
}

bool TMyDB::ReplaceDownloadedMovements(const QString &userId, const QString &accountId, const TBSubAccountKey &sub,
                                       const QDate &start, const QDate &end, std::vector<TBMovement> &lines)
{
    if (!ready() || !checkDate(start) || !checkDate(end))
        return false;
    if (start > end)
        return fail(QStringLiteral("开始日期不能大于结束日期"), QString());
    // Every line's date is checked before anything is written, so one bad line changes nothing.
    for (const TBMovement &m : lines)
        if (!checkDate(m.BargainingDate))
            return false;
    return runInTransaction([&] {
        if (!ensureAccount(userId, accountId))
            return false;
        QSqlError e;
        // The delete and the inserts share one transaction, so if any insert fails the deleted
        // rows come back. An empty `lines` just clears the range.
        if (!deleteDownloaded(d->db, userId, accountId, sub, start, end, &e))
            return fail(QStringLiteral("本机数据没有保存"), describe(e));
        // One prepared statement for every line.
        QSqlQuery q(d->db);
        // There are twelve ? marks; IsByHand and IsEdit are written as literal 0.
        if (!q.prepare(QStringLiteral("INSERT INTO TBBargaining (UserID, AccountID, CurrType, Term, AccSign,"
                                      " BargainingDate, LineNo, Subject, Amount, IsByHand, IsEdit, BargainCode, Remark,"
                                      " Balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?)")))
            return fail(QStringLiteral("本机数据没有保存"), describe(q.lastError()));
        for (TBMovement &m : lines) {
            // Each of the caller's lines is filled in with the owner and sub-account it was stored
            // under, and gets its new ID.
            m.UserID = userId;
            m.AccountID = accountId;
            m.CurrType = sub.CurrType;
            m.Term = sub.Term;
            m.AccSign = sub.AccSign;
            m.IsByHand = false;
            m.IsEdit = false;
            // Values are bound by position 0 … 11, in the order of the columns above.
            int i = 0;
            for (const QVariant &v : {QVariant(userId), QVariant(accountId), QVariant(sub.CurrType), QVariant(sub.Term),
                                      QVariant(sub.AccSign), QVariant(dateText(m.BargainingDate)), QVariant(m.LineNo),
                                      QVariant(m.Subject), QVariant(qint64(m.Amount.units())),
                                      QVariant(m.BargainCode), QVariant(m.Remark),
                                      QVariant(qint64(m.Balance.units()))})
                q.bindValue(i++, bindable(v));
            if (!q.exec())
                return fail(QStringLiteral("本机数据没有保存"), describe(q.lastError()));
            m.BargainingID = q.lastInsertId().toLongLong();
        }
        return true;
    });
}

std::vector<TBMovement> TMyDB::ListMovements(const QString &accountId, bool *ok)
{
    std::vector<TBMovement> out;
    bool done = ready();
    if (done) {
        QSqlQuery q(d->db);
        q.setForwardOnly(true);
        QSqlError e;
        // Filters on AccountID alone. Rows come ordered by date, then statement line, then
        // insertion ID.
        done = run(q,
                   QStringLiteral("SELECT %1 FROM TBBargaining WHERE AccountID = ?"
                                  " ORDER BY BargainingDate, LineNo, BargainingID")
                       .arg(QLatin1String(kMovementColumns)),
                   {accountId}, &e);
        if (!done) {
            fail(QStringLiteral("无法读取本机数据"), describe(e));
        } else {
            while (q.next()) {
                TBMovement m;
                m.BargainingID = q.value(0).toLongLong();
                m.UserID = q.value(1).toString();
                m.AccountID = q.value(2).toString();
                m.CurrType = q.value(3).toString();
                m.Term = q.value(4).toString();
                m.AccSign = q.value(5).toString();
                m.BargainingDate = textDate(q.value(6));
                m.LineNo = q.value(7).toInt();
                m.Subject = q.value(8).toString();
                m.Amount = Fixed4::fromUnits(q.value(9).toLongLong());
                m.IsByHand = q.value(10).toInt() != 0;
                m.IsEdit = q.value(11).toInt() != 0;
                m.BargainCode = q.value(12).toString();
                m.Remark = q.value(13).toString();
                m.Balance = Fixed4::fromUnits(q.value(14).toLongLong());
                out.push_back(std::move(m));
            }
        }
    }
    // On failure the vector is empty and *ok is false; `ok` may be null.
    if (ok)
        *ok = done;
    return out;
}

std::vector<TBSummaryRow> TMyDB::OpenSummary(const QString &accountId, const QDate &start, const QDate &end, bool *ok)
{
    std::vector<TBSummaryRow> out;
    bool done = ready() && checkDate(start) && checkDate(end);
    if (done) {
        // The eleven bound values follow the ? marks in order. Start and end come four times, then
        // the account and end for QM, then the account for the outer scan.
        const QString s = dateText(start), e = dateText(end);
        QSqlQuery q(d->db);
        q.setForwardOnly(true);
        QSqlError error;
        // The inner query makes one row per sub-account (currency, Term, AccSign). SR sums the
        // positive amounts in range and ZC negates the sum of the negative ones, so both come out
        // positive; SRBS and ZCBS count them. QM is the latest balance on or before the end,
        // possibly from before the start, and the outer query sums all these per currency. For
        // example, +50 and −20 in range with a latest balance of 130 give SR 50, ZC 20, SRBS 1,
        // ZCBS 1 and QM 130.
        done = run(q,
                   QStringLiteral(
                       // One pass over the account's rows per sub-account
                       // (the covering index holds every column needed):
                       // the range's income and outgo, and the balance of
                       // the sub-account's latest movement on or before the
                       // end, by date and then statement order; then summed
                       // per currency.
                       "SELECT CurrType, SUM(SR), SUM(ZC), SUM(SRBS), SUM(ZCBS), SUM(QM) FROM ("
                       " SELECT t.CurrType AS CurrType,"
                       "  SUM(CASE WHEN t.BargainingDate >= ? AND t.BargainingDate <= ? AND t.Amount > 0"
                       "   THEN t.Amount END) AS SR,"
                       "  -SUM(CASE WHEN t.BargainingDate >= ? AND t.BargainingDate <= ? AND t.Amount < 0"
                       "   THEN t.Amount END) AS ZC,"
                       "  SUM(t.BargainingDate >= ? AND t.BargainingDate <= ? AND t.Amount > 0) AS SRBS,"
                       "  SUM(t.BargainingDate >= ? AND t.BargainingDate <= ? AND t.Amount < 0) AS ZCBS,"
                       "  (SELECT b.Balance FROM TBBargaining b WHERE b.AccountID = ? AND b.CurrType = t.CurrType"
                       "   AND b.Term = t.Term AND b.AccSign = t.AccSign AND b.BargainingDate <= ?"
                       "   ORDER BY b.BargainingDate DESC, b.LineNo DESC, b.BargainingID DESC LIMIT 1) AS QM"
                       " FROM TBBargaining t WHERE t.AccountID = ? GROUP BY t.CurrType, t.Term, t.AccSign)"
                       " GROUP BY CurrType ORDER BY CurrType"),
                   {s, e, s, e, s, e, s, e, accountId, e, accountId}, &error);
        if (!done) {
            fail(QStringLiteral("无法读取本机数据"), describe(error));
        } else {
            // A SUM over no matching rows, and QM for a sub-account with no movement by the end,
            // come back NULL. They become an empty optional rather than zero.
            auto fixed = [](const QVariant &v) -> std::optional<Fixed4> {
                if (v.isNull())
                    return std::nullopt;
                return Fixed4::fromUnits(v.toLongLong());
            };
            while (q.next()) {
                TBSummaryRow r;
                r.CurrType = q.value(0).toString();
                r.SR = fixed(q.value(1));
                r.ZC = fixed(q.value(2));
                r.SRBS = q.value(3).toInt();
                r.ZCBS = q.value(4).toInt();
                r.QM = fixed(q.value(5));
                out.push_back(std::move(r));
            }
        }
    }
    if (ok)
        *ok = done;
    return out;
}

QString TMyDB::ReadDiary(const QString &userId, const QDate &date, bool *ok)
{
    QString text;
    bool done = ready() && checkDate(date);
    if (done) {
        QSqlQuery q(d->db);
        QSqlError e;
        done = run(q, QStringLiteral("SELECT Content FROM TBDiary WHERE UserId = ? AND DiaryDate = ?"),
                   {userId, dateText(date)}, &e);
        // A missing note gives an empty text with *ok true, the same as an empty note.
        if (!done)
            fail(QStringLiteral("无法读取日记"), describe(e));
        else if (q.next())
            text = q.value(0).toString();
    }
    if (ok)
        *ok = done;
    return text;
}

std::vector<TBDiaryNote> TMyDB::ListDiaries(const QString &userId, const QDate &first, const QDate &last, bool *ok)
{
    std::vector<TBDiaryNote> out;
    bool done = ready() && checkDate(first) && checkDate(last);
    if (done) {
        QSqlQuery q(d->db);
        q.setForwardOnly(true);
        QSqlError e;
        // Both ends are included, earliest first.
        done = run(q,
                   QStringLiteral("SELECT DiaryDate, Content FROM TBDiary WHERE UserId = ? AND DiaryDate >= ?"
                                  " AND DiaryDate <= ? ORDER BY DiaryDate"),
                   {userId, dateText(first), dateText(last)}, &e);
        if (!done)
            fail(QStringLiteral("无法读取日记"), describe(e));
        else
            while (q.next())
                out.push_back({textDate(q.value(0)), q.value(1).toString()});
    }
    if (ok)
        *ok = done;
    return out;
}

bool TMyDB::DeleteDiary(const QString &userId, const QDate &date)
{
    if (!ready() || !checkDate(date))
        return false;
    QSqlQuery q(d->db);
    QSqlError e;
    // Deleting a note that does not exist still succeeds.
    if (!run(q, QStringLiteral("DELETE FROM TBDiary WHERE UserId = ? AND DiaryDate = ?"), {userId, dateText(date)}, &e))
        return fail(QStringLiteral("日记没有删除"), describe(e));
    return true;
}

bool TMyDB::SaveDiary(const QString &userId, const QDate &date, const QString &text)
{
    if (!ready() || !checkDate(date))
        return false;
    // The limit counts QString units, not bytes.
    if (text.size() > kMaxNoteLength)
        return fail(QStringLiteral("日记不能超过%1个字").arg(kMaxNoteLength), QString());
    return runInTransaction([&] {
        // The user row is created first, because TBDiary refers to it.
        if (!ensureUser(userId))
            return false;
        QSqlQuery q(d->db);
        QSqlError e;
        // The day's note is replaced in place: there is no moment without
        // it.
        if (!run(q,
                 QStringLiteral("INSERT INTO TBDiary (UserId, DiaryDate, Content) VALUES (?, ?, ?)"
                                " ON CONFLICT (UserId, DiaryDate) DO UPDATE SET Content = excluded.Content"),
                 {userId, dateText(date), text}, &e))
            return fail(QStringLiteral("日记没有保存"), describe(e));
        return true;
    });
}

bool TMyDB::DeleteUser(const QString &userId)
{
    if (!ready())
        return false;
    return runInTransaction([&] {
        QSqlQuery q(d->db);
        QSqlError e;
        // Children go before parents, so this order works whether or not the cascades fire. The
        // single transaction deletes all of them or none.
        for (const char *sql : {"DELETE FROM TBBargaining WHERE UserID = ?", "DELETE FROM TBDiary WHERE UserId = ?",
                                "DELETE FROM TBAccount WHERE UserId = ?", "DELETE FROM TBUser WHERE UserId = ?"})
            if (!run(q, QString::fromLatin1(sql), {userId}, &e))
                return fail(QStringLiteral("本机数据没有删除"), describe(e));
        return true;
    });
}
