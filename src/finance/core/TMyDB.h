#pragma once
// The local database: the sub-account movements the profit analysis
// downloads and evaluates, and one diary note per user and day. A SQLite
// file in the program folder (mode 0600), created with its schema when it
// is missing; a file that is not a readable database is renamed aside and a
// new one created (OpenMessage() says so).
//
// Every statement takes its values as bound parameters. Amounts and
// balances are stored exactly, as integer units of 0.0001. Each operation
// that writes more than one row runs in one transaction: it either happens
// whole or not at all. An operation reports success as its result; on
// failure LastError() holds a text ready to show. Deletes overwrite the
// freed space (secure deletion), so a deleted user's notes do not stay
// readable in the file.
//
// GUI thread only; one instance per process (Current()).

#include "platform/core/Fixed4.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One TBBargaining row.
struct TBMovement {
    qint64 BargainingID = 0; // 0 or below: not stored yet
    QString UserID;
    QString AccountID;       // the card account's number
    QString CurrType;
    QString Term;            // the sub-account's deposit kind
    QString AccSign;         // the sub-account within the card account
    QDate BargainingDate;
    int LineNo = 0;          // position in its downloaded statement
    QString Subject;         // "收入" or "支出"
    Fixed4 Amount;           // positive in, negative out
    bool IsByHand = false;
    bool IsEdit = false;
    QString BargainCode;     // the sub-account's number
    QString Remark;
    Fixed4 Balance;          // the sub-account's balance after the movement
};

// Which sub-account a downloaded movement belongs to.
struct TBSubAccountKey {
    QString CurrType;
    QString Term;
    QString AccSign;
};

// One row of the summary, per currency of the account.
struct TBSummaryRow {
    QString CurrType;
    std::optional<Fixed4> SR; // income in the range; none without income
    std::optional<Fixed4> ZC; // outgo in the range, positive; none without outgo
    int SRBS = 0;
    int ZCBS = 0;
    // The holding at the end: over the currency's sub-accounts, the balance
    // of each one's latest movement dated on or before the end (by date,
    // then statement order), summed; none when no movement is that old.
    std::optional<Fixed4> QM;
};

struct TBDiaryNote {
    QDate DiaryDate;
    QString Content;
};

class TMyDB
{
public:
    // The longest note, in characters.
    static constexpr int kMaxNoteLength = 16384;
    // How long a statement waits for a lock another connection holds.
    static constexpr int kBusyTimeoutMs = 2000;

    enum class OpenState { Closed, Opened, Created, ReplacedCorrupt, Failed };

    TMyDB();
    ~TMyDB();
    TMyDB(const TMyDB &) = delete;
    TMyDB &operator=(const TMyDB &) = delete;

    // The file in the program folder.
    static QString DefaultPath();
    // Opens (creating when missing) the file. False when it cannot be used
    // at all; every operation then fails with LastError().
    bool Open(const QString &path = DefaultPath());
    void Close();
    bool IsOpen() const;
    OpenState State() const { return m_state; }
    // What the customer is told after Open (the corrupt file renamed aside,
    // a file that cannot be opened); empty when nothing needs saying.
    QString OpenMessage() const { return m_openMessage; }
    QString Path() const { return m_path; }
    QString LastError() const { return m_error; }
    // The Qt connection's name (tests reach the same connection with it).
    QString ConnectionName() const;

    // Inserts when BargainingID is 0 or below (and sets it), otherwise
    // updates that row, which must exist. Creates the user's and the
    // account's rows when missing.
    bool SaveMovement(TBMovement &movement);
    // Deletes the rows of user, account and sub-account dated from `start`
    // to `end` (whole days) that were not entered by hand.
    bool DeleteDownloadedMovements(const QString &userId, const QString &accountId, const TBSubAccountKey &sub,
                                   const QDate &start, const QDate &end);
    // A complete downloaded statement replaces the stored downloaded rows of
    // that sub-account and range: the delete and every insert in one
    // transaction, rolled back on any failure.
    bool ReplaceDownloadedMovements(const QString &userId, const QString &accountId, const TBSubAccountKey &sub,
                                    const QDate &start, const QDate &end, std::vector<TBMovement> &lines);
    // Every row of the account, of every user and date, by date, then
    // statement order.
    std::vector<TBMovement> ListMovements(const QString &accountId, bool *ok = nullptr);
    // One row per currency that occurs in the account's movements, by code.
    std::vector<TBSummaryRow> OpenSummary(const QString &accountId, const QDate &start, const QDate &end,
                                          bool *ok = nullptr);

    // The user's note of that day; empty when there is none (and on error,
    // with *ok false).
    QString ReadDiary(const QString &userId, const QDate &date, bool *ok = nullptr);
    std::vector<TBDiaryNote> ListDiaries(const QString &userId, const QDate &first, const QDate &last,
                                         bool *ok = nullptr);
    bool DeleteDiary(const QString &userId, const QDate &date);
    // Replaces the day's note in one step; on failure the old note stays.
    // An empty text is stored as an empty note.
    bool SaveDiary(const QString &userId, const QDate &date, const QString &text);
    // Deletes the user with every account, movement and note, in one
    // transaction.
    bool DeleteUser(const QString &userId);

    // The instance the windows use; nullptr until start-up creates it.
    static TMyDB *Current();
    static void SetCurrent(TMyDB *db);

private:
    struct Impl;
    bool fail(const QString &what, const QString &detail);
    bool ready();
    bool checkDate(const QDate &date);
    bool ensureUser(const QString &userId);
    bool ensureAccount(const QString &userId, const QString &accountId);
    bool insertMovement(TBMovement &m);
    bool runInTransaction(const std::function<bool()> &work);

    Impl *d;
    QString m_path;
    QString m_error;
    QString m_openMessage;
    OpenState m_state = OpenState::Closed;
};
