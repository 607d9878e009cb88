// The local database against temporary SQLite files: opening (missing,
// damaged, read-only files), every operation, values that used to be pasted
// into the statements, the end holding of the summary, the replacement of a
// download, notes that must survive a failed save, and deleting a user.

#include "FinanceTestSupport.h"
#include "finance/core/StatementStore.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

const QString kUser = QStringLiteral("U1001");
const QString kCard = QStringLiteral("6222020200012345678");
const QString kUsd = QStringLiteral("14");
const QString kCash = QStringLiteral("00003");       // USD 钞
const QString kRemittance = QStringLiteral("00002"); // USD 汇

// Builds a date in March 2024 unless a month and year are given, so day(10) is 2024-03-10 and
// day(2, 4) is 2024-04-02.
QDate day(int d, int m = 3, int y = 2024)
{
    return QDate(y, m, d);
}

// Builds the sub-account key as {currency, term, sign}, always with the term 活期储蓄; the currency
// defaults to kUsd.
TBSubAccountKey sub(const QString &sign, const QString &curr = kUsd)
{
    return {curr, QStringLiteral("活期储蓄"), sign};
}

// --- opening ----------------------------------------------------------------------------

TEST_F(DatabaseTest, AMissingFileIsCreatedForTheOwnerOnlyWithItsSchema)
{
    // The fixture opened a path that did not exist, so the database must report Created, not
    // Opened, and have no message for the customer.
    ASSERT_TRUE(db.IsOpen()) << db.LastError();
    EXPECT_EQ(db.State(), TMyDB::OpenState::Created);
    EXPECT_TRUE(db.OpenMessage().isEmpty());
    // The new file must be readable and writable by its owner, and no group or other bit may be
    // set.
    const QFileDevice::Permissions mode = QFile::permissions(path);
    EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (QFileDevice::Permission other : {QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ReadOther,
                                          QFileDevice::WriteOther})
        EXPECT_FALSE(mode.testFlag(other)) << int(other);
    // Selecting from each table fails if the schema was not created with the file.
    for (const char *table : {"TBUser", "TBAccount", "TBBargaining", "TBDiary"})
        EXPECT_TRUE(raw(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)))) << table;

    ASSERT_TRUE(db.SaveDiary(kUser, day(1), QStringLiteral("留着")));
    // A second connection on the same file must report Opened and see the note written by the
    // first, so the data reached the file.
    TMyDB again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.State(), TMyDB::OpenState::Opened);
    EXPECT_EQ(again.ReadDiary(kUser, day(1)), QStringLiteral("留着"));
}

TEST_F(DatabaseTest, ADamagedFileIsKeptAsideAndANewOneTakesItsPlace)
{
    // The fixture's connection is closed first so that the file can be overwritten while nothing
    // holds it.
    db.Close();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keeps the SQLite header text but fills the rest with 4096 filler bytes, so the file
        // looks like a database yet cannot be read as one.
        f.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x5a'));
    }
    TMyDB fresh;
    ASSERT_TRUE(fresh.Open(path)) << fresh.LastError();
    EXPECT_EQ(fresh.State(), TMyDB::OpenState::ReplacedCorrupt);
    // The damaged file must be renamed aside, exactly once, and the open message must name that
    // copy so the customer can find it.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("Forex.db.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(fresh.OpenMessage().contains(aside.first())) << fresh.OpenMessage().toStdString();
    EXPECT_TRUE(fresh.SaveDiary(kUser, day(2), QStringLiteral("新文件")));
    EXPECT_EQ(fresh.ReadDiary(kUser, day(2)), QStringLiteral("新文件"));
}

TEST_F(DatabaseTest, WritesRefusedByTheFileAreNamedAndChangeNothing)
{
    ASSERT_TRUE(db.SaveDiary(kUser, day(3), QStringLiteral("旧日记")));
    // The connection may read but not write, as with a read-only file
    // (file modes do not stop a test running as root).
    ASSERT_TRUE(raw(QStringLiteral("PRAGMA query_only = ON")));
    EXPECT_EQ(db.ReadDiary(kUser, day(3)), QStringLiteral("旧日记"));
    EXPECT_FALSE(db.SaveDiary(kUser, day(3), QStringLiteral("新日记")));
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("只读"))) << db.LastError().toStdString();
    // DeleteUser must also be refused and reported false, not succeed silently.
    EXPECT_FALSE(db.DeleteUser(kUser));
    TBMovement m = movement(kUser, kCard, kUsd, kCash, day(3), 1, 1);
    EXPECT_FALSE(db.SaveMovement(m));
    // A refused insert must leave BargainingID at 0 rather than hand out an id.
    EXPECT_EQ(m.BargainingID, 0);
    ASSERT_TRUE(raw(QStringLiteral("PRAGMA query_only = OFF")));
    // After writes are allowed again the note is still the old one, so the refused save changed
    // nothing.
    EXPECT_EQ(db.ReadDiary(kUser, day(3)), QStringLiteral("旧日记"));
}

TEST_F(DatabaseTest, AReadOnlyFileIsReadButNothingIsChangedAndTheCustomerIsTold)
{
    ASSERT_TRUE(db.SaveDiary(kUser, day(3), QStringLiteral("旧日记")));
    db.Close();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // Under an account that ignores file modes the file stays writable, and the read-only path
    // cannot be reached, so the test is skipped.
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running with rights that ignore file modes";
    TMyDB readOnly;
    ASSERT_TRUE(readOnly.Open(path)) << readOnly.LastError();
    EXPECT_TRUE(readOnly.OpenMessage().contains(QStringLiteral("只读")));
    EXPECT_EQ(readOnly.ReadDiary(kUser, day(3)), QStringLiteral("旧日记"));
    EXPECT_FALSE(readOnly.SaveDiary(kUser, day(3), QStringLiteral("新日记")));
    EXPECT_TRUE(readOnly.LastError().contains(QStringLiteral("只读"))) << readOnly.LastError().toStdString();
    EXPECT_FALSE(readOnly.DeleteUser(kUser));
    EXPECT_EQ(readOnly.ReadDiary(kUser, day(3)), QStringLiteral("旧日记"));
}

TEST_F(DatabaseTest, AFileThatCannotBeMadeFailsEveryOperationWithAMessage)
{
    TMyDB nowhere;
    // The parent folders do not exist and Open does not create them, so opening fails with state
    // Failed.
    EXPECT_FALSE(nowhere.Open(dir.filePath(QStringLiteral("missing/folder/Forex.db"))));
    EXPECT_EQ(nowhere.State(), TMyDB::OpenState::Failed);
    EXPECT_FALSE(nowhere.OpenMessage().isEmpty());
    // ok starts true so that only ReadDiary itself can turn it false; an empty text alone would
    // not tell a failure from a missing note.
    bool ok = true;
    EXPECT_TRUE(nowhere.ReadDiary(kUser, day(1), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(nowhere.SaveDiary(kUser, day(1), QStringLiteral("x")));
    EXPECT_FALSE(nowhere.LastError().isEmpty());
}

TEST_F(DatabaseTest, AFullDiskIsNamedAndTheNoteBeforeStays)
{
    ASSERT_TRUE(db.SaveDiary(kUser, day(4), QStringLiteral("短")));
    // The file may not grow by another page.
    QSqlQuery q(QSqlDatabase::database(db.ConnectionName()));
    // The current page count becomes the limit, so any write that needs a new page fails.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    q.finish();
    ASSERT_TRUE(raw(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    // A note of kMaxNoteLength characters is far larger than the short note it replaces, so the
    // save needs new pages and runs into the limit.
    EXPECT_FALSE(db.SaveDiary(kUser, day(4), QString(TMyDB::kMaxNoteLength, QChar(0x6C47))));
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("磁盘空间已满"))) << db.LastError().toStdString();
    // The failed save must leave the earlier note readable, not a partial or empty one.
    EXPECT_EQ(db.ReadDiary(kUser, day(4)), QStringLiteral("短"));
}

// --- values are bound, never pasted into the statements ------------------------------------------

TEST_F(DatabaseTest, AwkwardTextsRoundTrip)
{
    // Quotes, backslashes, SQL fragments, a column name, the longest allowed note and control
    // characters must all come back unchanged, which only holds if they are bound as values.
    const QString texts[] = {
        QStringLiteral("他说\"你好\"'再见'"),
        QStringLiteral("C:\\temp\\新建\\"),
        QStringLiteral("x\"); DROP TABLE TBDiary; --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("UserId"),
        QString(TMyDB::kMaxNoteLength, QChar(0x7B14)), // 16,384 CJK characters
        QStringLiteral("第一行\r\n第二行\t制表"),
    };
    int n = 0;
    for (const QString &text : texts) {
        // Each text gets its own day, counting from 1 January, so no save replaces an earlier one.
        const QDate date = day(1, 1).addDays(n++);
        ASSERT_TRUE(db.SaveDiary(kUser, date, text)) << db.LastError().toStdString();
        EXPECT_EQ(db.ReadDiary(kUser, date), text);
        TBMovement m = movement(kUser, kCard, kUsd, kCash, date, 1, 1);
        // Only the first 2000 characters go into the remark, and the check below compares against
        // the same cut.
        m.Remark = text.left(2000);
        ASSERT_TRUE(db.SaveMovement(m)) << db.LastError().toStdString();
    }
    const auto rows = db.ListMovements(kCard);
    // Movements come back in date order, which here is also the order saved, so rows[i] pairs with
    // texts[i].
    ASSERT_EQ(rows.size(), std::size(texts));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Remark, texts[i].left(2000));
    // One character over kMaxNoteLength must be refused.
    EXPECT_FALSE(db.SaveDiary(kUser, day(1, 2), QString(TMyDB::kMaxNoteLength + 1, QChar(0x7B14))));
}

TEST_F(DatabaseTest, AUserIdSpelledLikeAColumnOrAQuoteMatchesOnlyItself)
{
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("alice"), day(5), QStringLiteral("alice's")));
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("bob"), day(5), QStringLiteral("bob's")));
    // "UserId" would match every row if pasted unquoted as a column name, and the other two would
    // widen a condition if quotes were pasted, so each must match nothing.
    for (const QString &intruder : {QStringLiteral("UserId"), QStringLiteral("\" OR \"\"=\""),
                                    QStringLiteral("' OR 1=1 --")}) {
        EXPECT_TRUE(db.ReadDiary(intruder, day(5)).isEmpty()) << intruder.toStdString();
        EXPECT_TRUE(db.ListDiaries(intruder, day(1), day(31)).empty()) << intruder.toStdString();
        // Deleting a user or note that matches nothing still counts as success, and alice's and
        // bob's notes must survive it.
        ASSERT_TRUE(db.DeleteUser(intruder));
        ASSERT_TRUE(db.DeleteDiary(intruder, day(5)));
    }
    EXPECT_EQ(db.ReadDiary(QStringLiteral("alice"), day(5)), QStringLiteral("alice's"));
    EXPECT_EQ(db.ReadDiary(QStringLiteral("bob"), day(5)), QStringLiteral("bob's"));
}

// --- movements ---------------------------------------------------------------------------------------

TEST_F(DatabaseTest, SaveMovementInsertsForIdsUpToZeroAndUpdatesExactlyOneRow)
{
    // Both 0 and -1 mean a new row; each save must write the id it got back into the movement.
    for (qint64 id : {0, -1}) {
        TBMovement m = movement(kUser, kCard, kUsd, kCash, day(6), 100, 1100);
        m.BargainingID = id;
        ASSERT_TRUE(db.SaveMovement(m)) << db.LastError().toStdString();
        EXPECT_GT(m.BargainingID, 0);
    }
    auto rows = db.ListMovements(kCard);
    ASSERT_EQ(rows.size(), 2u);

    TBMovement changed = rows[0];
    changed.Amount = Fixed4::parseOrZero(QStringLiteral("-12.3456"));
    changed.Remark = QStringLiteral("改过");
    ASSERT_TRUE(db.SaveMovement(changed)) << db.LastError().toStdString();
    rows = db.ListMovements(kCard);
    EXPECT_EQ(rows[0].Amount, Fixed4::parseOrZero(QStringLiteral("-12.3456")));
    EXPECT_EQ(rows[0].Remark, QStringLiteral("改过"));
    // Only the changed row took the new remark; the other still has none.
    EXPECT_EQ(rows[1].Remark, QString());

    TBMovement ghost = changed;
    // An id with no row behind it must fail rather than insert, and the count stays 2.
    ghost.BargainingID = 999999;
    EXPECT_FALSE(db.SaveMovement(ghost));
    EXPECT_FALSE(db.LastError().isEmpty());
    EXPECT_EQ(db.ListMovements(kCard).size(), 2u);
}

TEST_F(DatabaseTest, AmountsAreKeptExactly)
{
    // The amounts cover the smallest step of four decimals on both signs, a value with sixteen
    // significant digits, and zero.
    const char *amounts[] = {"0.0001", "-0.0001", "123456789012.3456", "-98765.4321", "0"};
    for (const char *a : amounts) {
        TBMovement m = movement(kUser, kCard, kUsd, kCash, day(7), 0, 0);
        m.Amount = Fixed4::parseOrZero(QLatin1String(a));
        m.Balance = Fixed4::parseOrZero(QLatin1String(a));
        ASSERT_TRUE(db.SaveMovement(m)) << db.LastError();
    }
    const auto rows = db.ListMovements(kCard);
    ASSERT_EQ(rows.size(), std::size(amounts));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Comparing the texts shows any loss in the last decimal place that a stored approximation
        // would cause.
        EXPECT_EQ(rows[i].Amount.toString(), Fixed4::parseOrZero(QLatin1String(amounts[i])).toString());
        EXPECT_EQ(rows[i].Balance, rows[i].Amount);
    }
}

TEST_F(DatabaseTest, DatesOutOfRangeAreRefused)
{
    // An invalid date must be refused before anything is stored.
    TBMovement m = movement(kUser, kCard, kUsd, kCash, QDate(), 1, 1);
    EXPECT_FALSE(db.SaveMovement(m));
    // Year 10000 is out of range, and this refusal is the one whose message is checked.
    m.BargainingDate = QDate(10000, 1, 1);
    EXPECT_FALSE(db.SaveMovement(m));
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("日期超出范围")));
    EXPECT_FALSE(db.SaveDiary(kUser, QDate(), QStringLiteral("x")));
    // Neither refused movement reached the table.
    EXPECT_TRUE(db.ListMovements(kCard).empty());
}

TEST_F(DatabaseTest, DeletingDownloadedRowsKeepsHandRowsOtherSubAccountsAndOtherDays)
{
    // gone records whether a row should be removed by deleting downloaded rows of the cash
    // sub-account for 10 March only.
    struct Row {
        const QString &sign;
        QDate date;
        bool byHand;
        bool gone;
    };
    const Row rows[] = {
        {kCash, day(10), false, true},       // the whole first day
        {kCash, QDate(2024, 3, 10), false, true},
        {kCash, day(10), true, false},       // entered by hand
        {kRemittance, day(10), false, false}, // the other USD sub-account
        {kCash, day(9), false, false},       // the day before
        {kCash, day(11), false, false},      // the day after
    };
    // All six rows are saved one by one, so the hand row and the download rows share account, day
    // and sub-account where the cases need it.
    for (const Row &r : rows) {
        TBMovement m = movement(kUser, kCard, kUsd, r.sign, r.date, 5, 5);
        m.IsByHand = r.byHand;
        ASSERT_TRUE(db.SaveMovement(m));
    }
    // The two downloaded cash rows of 10 March go; the hand row, the remittance row and the rows
    // of the 9th and 11th stay, so expected comes to 4.
    ASSERT_TRUE(db.DeleteDownloadedMovements(kUser, kCard, sub(kCash), day(10), day(10)));
    const auto left = db.ListMovements(kCard);
    int expected = 0;
    for (const Row &r : rows)
        expected += r.gone ? 0 : 1;
    EXPECT_EQ(int(left.size()), expected);
    for (const TBMovement &m : left)
        EXPECT_TRUE(m.BargainingDate != day(10) || m.IsByHand || m.AccSign == kRemittance);

    // A start after the end is refused with this exact message.
    EXPECT_FALSE(db.DeleteDownloadedMovements(kUser, kCard, sub(kCash), day(12), day(11)));
    EXPECT_EQ(db.LastError(), QStringLiteral("开始日期不能大于结束日期"));
}

TEST_F(DatabaseTest, ADownloadReplacesItsRangeWholeOrNotAtAll)
{
    // User, account, currency and sign are left empty in these movements, since the call names
    // them for every row.
    std::vector<TBMovement> first{movement({}, {}, {}, {}, day(1), 100, 100, 1),
                                  movement({}, {}, {}, {}, day(2), -40, 60, 2)};
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(kCash), day(1), day(31), first));
    auto again = first;
    // Storing the same download a second time replaces its range, so each line is kept once, not
    // twice.
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(kCash), day(1), day(31), again));
    EXPECT_EQ(db.ListMovements(kCard).size(), 2u); // one copy of each

    // The third insert fails: the delete and the two inserts before it are
    // undone.
    ASSERT_TRUE(raw(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON TBBargaining"
                                   " WHEN NEW.Remark = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    std::vector<TBMovement> failing{movement({}, {}, {}, {}, day(3), 1, 1, 1),
                                    movement({}, {}, {}, {}, day(4), 1, 2, 2),
                                    movement({}, {}, {}, {}, day(5), 1, 3, 3)};
    failing[2].Remark = QStringLiteral("boom");
    // The error from the trigger must reach LastError, and the two rows from before must be all
    // that is left, so the delete ran in the same transaction as the inserts.
    EXPECT_FALSE(db.ReplaceDownloadedMovements(kUser, kCard, sub(kCash), day(1), day(31), failing));
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("refused"))) << db.LastError().toStdString();
    const auto kept = db.ListMovements(kCard);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].BargainingDate, day(1));
    EXPECT_EQ(kept[1].BargainingDate, day(2));
}

// --- the summary ---------------------------------------------------------------------------------------

struct SummaryCase {
    // Each case names a date range and a currency code and gives the expected values for that
    // currency's row; std::nullopt means the row must carry no value there.
    const char *name;
    QDate start, end;
    const char *curr;
    std::optional<int> sr, zc, qm;
    int srbs, zcbs;
};

TEST_F(DatabaseTest, SummaryPerCurrency)
{
    // USD: two sub-accounts; the cash one's March was downloaded after its
    // April (ids out of date order), and two lines of 10 March are kept in
    // statement order. EUR lies entirely in May; JPY entirely in January.
    std::vector<TBMovement> cashApril{movement({}, {}, {}, {}, day(2, 4), 50, 350, 1)};
    std::vector<TBMovement> cashMarch{movement({}, {}, {}, {}, day(5), 200, 200, 1),
                                      movement({}, {}, {}, {}, day(10), 150, 350, 2),
                                      movement({}, {}, {}, {}, day(10), -50, 300, 3)};
    std::vector<TBMovement> remittance{movement({}, {}, {}, {}, day(1), 1000, 1000, 1),
                                       movement({}, {}, {}, {}, day(20), -400, 600, 2)};
    std::vector<TBMovement> euro{movement({}, {}, {}, {}, day(5, 5), 70, 70, 1)};
    std::vector<TBMovement> yen{movement({}, {}, {}, {}, day(5, 1), 9000, 9000, 1),
                                movement({}, {}, {}, {}, day(6, 1), -1000, 8000, 2)};
    // April is stored before March, so the April row has the lower id, and only dates can tell
    // which balance comes last.
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(kCash), day(1, 4), day(30, 4), cashApril));
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(kCash), day(1), day(31), cashMarch));
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(kRemittance), day(1), day(31), remittance));
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(QStringLiteral("00005"), QStringLiteral("38")),
                                              day(1, 5), day(31, 5), euro));
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, kCard, sub(QStringLiteral("00004"), QStringLiteral("27")),
                                              day(1, 1), day(31, 1), yen));
    // Another account's rows stay out.
    std::vector<TBMovement> other{movement({}, {}, {}, {}, day(5), 5, 5, 1)};
    // Rows of the account "OTHER" must not add to this account's totals.
    ASSERT_TRUE(db.ReplaceDownloadedMovements(kUser, QStringLiteral("OTHER"), sub(kCash), day(1), day(31), other));

    const SummaryCase cases[] = {
        {"march, both USD sub-accounts", day(1), day(31), "14", 1350, 450, 300 + 600, 3, 2},
        {"tenth: statement order decides", day(10), day(10), "14", 150, 50, 300 + 1000, 1, 1},
        {"whole spring: April's balance is the latest", day(1), day(30, 4), "14", 1400, 450, 350 + 600, 4, 2},
        {"euro only after the end", day(1), day(31), "38", std::nullopt, std::nullopt, std::nullopt, 0, 0},
        {"yen only before the start", day(1), day(31), "27", std::nullopt, std::nullopt, 8000, 0, 0},
    };
    for (const SummaryCase &c : cases) {
        bool ok = false;
        const auto rows = db.OpenSummary(kCard, c.start, c.end, &ok);
        ASSERT_TRUE(ok) << c.name << db.LastError().toStdString();
        // The row count is 3 in every case, one per currency the account has, sorted by code, even
        // when the range holds none of its rows.
        ASSERT_EQ(rows.size(), 3u) << c.name; // every currency of the account, by code
        EXPECT_EQ(rows[0].CurrType, QStringLiteral("14"));
        EXPECT_EQ(rows[1].CurrType, QStringLiteral("27"));
        EXPECT_EQ(rows[2].CurrType, QStringLiteral("38"));
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const TBSummaryRow &r) { return r.CurrType == QLatin1String(c.curr); });
        ASSERT_NE(it, rows.end()) << c.name;
        // Counts as equal only when both are empty, or both are set and the amounts match.
        auto same = [](const std::optional<Fixed4> &got, const std::optional<int> &want) {
            return got.has_value() == want.has_value() && (!want || *got == Fixed4::fromInt(*want));
        };
        EXPECT_TRUE(same(it->SR, c.sr)) << c.name;
        EXPECT_TRUE(same(it->ZC, c.zc)) << c.name;
        EXPECT_TRUE(same(it->QM, c.qm)) << c.name;
        EXPECT_EQ(it->SRBS, c.srbs) << c.name;
        EXPECT_EQ(it->ZCBS, c.zcbs) << c.name;
    }
}

// --- notes --------------------------------------------------------------------------------------------------

TEST_F(DatabaseTest, NotesOnePerUserAndDay)
{
    // The second save on the same day replaces the first.
    ASSERT_TRUE(db.SaveDiary(kUser, day(1), QStringLiteral("第一版")));
    ASSERT_TRUE(db.SaveDiary(kUser, day(1), QStringLiteral("第二版")));
    ASSERT_TRUE(db.SaveDiary(kUser, day(31), QString()));
    ASSERT_TRUE(db.SaveDiary(kUser, day(1, 4), QStringLiteral("下个月")));
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("other"), day(2), QStringLiteral("别人的")));
    EXPECT_EQ(db.ReadDiary(kUser, day(1)), QStringLiteral("第二版"));
    const auto march = db.ListDiaries(kUser, day(1), day(31));
    // The empty note of the 31st is listed, the April note is outside the range, and the other
    // user's note is not included.
    ASSERT_EQ(march.size(), 2u); // the empty note is a note
    EXPECT_EQ(march[0].DiaryDate, day(1));
    EXPECT_EQ(march[1].DiaryDate, day(31));
    EXPECT_EQ(march[1].Content, QString());

    ASSERT_TRUE(db.DeleteDiary(kUser, day(1)));
    EXPECT_TRUE(db.ReadDiary(kUser, day(1)).isEmpty());
    // Only the note of the 31st is left.
    EXPECT_EQ(db.ListDiaries(kUser, day(1), day(31)).size(), 1u);
}

TEST_F(DatabaseTest, AFailedSaveKeepsTheOldNote)
{
    ASSERT_TRUE(db.SaveDiary(kUser, day(8), QStringLiteral("原来的")));
    // The trigger fires only on UPDATE, so the save of a day that already has a note must go
    // through an update and be aborted by it.
    ASSERT_TRUE(raw(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON TBDiary"
                                   " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    EXPECT_FALSE(db.SaveDiary(kUser, day(8), QStringLiteral("新的")));
    EXPECT_FALSE(db.LastError().isEmpty());
    // The old text must survive the aborted update.
    EXPECT_EQ(db.ReadDiary(kUser, day(8)), QStringLiteral("原来的"));
}

// --- deleting a user ------------------------------------------------------------------------------------------

TEST_F(DatabaseTest, DeleteUserTakesEveryRowOfTheUserAndLeavesNoTextInTheFile)
{
    const QString secretNote = QStringLiteral("SECRETNOTE-7f3a");
    ASSERT_TRUE(db.SaveDiary(kUser, day(1), secretNote));
    TBMovement m = movement(kUser, kCard, kUsd, kCash, day(1), 1, 1);
    m.Remark = QStringLiteral("SECRETREMARK-91c2");
    ASSERT_TRUE(db.SaveMovement(m));
    // The other user's note and movement must survive the deletion.
    ASSERT_TRUE(db.SaveDiary(QStringLiteral("other"), day(1), QStringLiteral("keep")));
    TBMovement o = movement(QStringLiteral("other"), QStringLiteral("OTHERCARD"), kUsd, kCash, day(1), 1, 1);
    ASSERT_TRUE(db.SaveMovement(o));

    ASSERT_TRUE(db.DeleteUser(kUser));
    for (const char *table : {"TBUser", "TBAccount", "TBBargaining", "TBDiary"}) {
        QSqlQuery q(QSqlDatabase::database(db.ConnectionName()));
        // Counts the rows left for kUser in each of the four tables; every one must be zero.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UserId = 'U1001'").arg(QLatin1String(table))));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0) << table;
    }
    EXPECT_EQ(db.ReadDiary(QStringLiteral("other"), day(1)), QStringLiteral("keep"));
    EXPECT_EQ(db.ListMovements(QStringLiteral("OTHERCARD")).size(), 1u);
    // The connection is closed so the file and journal are complete before their bytes are read.
    db.Close();
    const QByteArray bytes = fileBytes();
    // Neither secret may remain anywhere in the bytes, freed pages included, not only in live
    // rows.
    EXPECT_FALSE(bytes.contains(secretNote.toUtf8()));
    EXPECT_FALSE(bytes.contains("SECRETREMARK-91c2"));
}

// --- storing a downloaded statement ----------------------------------------------------------------------------

class StatementStoreTest : public DatabaseTest
{
protected:
    // Each fixture builds a currency list with code 14, a user with both passwords set, and a USD
    // cash account on kCard owned by that user.
    StatementStoreTest()
    {
        CurrencyList->Build({QStringLiteral("14=美元|USD|US DOLLAR||1")});
        user = std::make_unique<TUser>(Settings);
        user->UserId = kUser;
        user->LoginPassword = QStringLiteral("LOGINPW-5e1d");
        user->TransPassword = QStringLiteral("TRADEPW-22b9");
        cash = std::make_unique<TAccount>(Settings, user.get());
        cash->Currency = CurrencyList->FindByCode(kUsd);
        cash->SaveType = QStringLiteral("活期储蓄");
        cash->AccSign = kCash;
        cash->ChaoHui = QStringLiteral("0");
        cash->AccountNo = kCard;
    }
    // The account holds a raw pointer to the user, so it is released first.
    ~StatementStoreTest() override
    {
        cash.reset();
        user.reset();
    }

    // A statement of `n` lines dated from the 1st of March on.
    std::unique_ptr<TInCom> statement(int n)
    {
        auto q = std::make_unique<TInCom>(Settings);
        q->Account = cash.get();
        // Line i is dated i days after 1 March; its amount alternates +1, -2, +3, -4 and so on,
        // and its balance is 1000 + i.
        for (int i = 0; i < n; ++i) {
            auto *l = q->Details.Emplace();
            l->CurrencyCode = kUsd;
            l->ChangeDate = Formats::toDays(day(1).addDays(i));
            l->ChangeAmount = Fixed4::fromInt(i % 2 ? -(i + 1) : i + 1);
            l->Balance = Fixed4::fromInt(1000 + i);
            l->Memo = QStringLiteral("外汇买卖");
        }
        return q;
    }

    SharedInstances::Scope shared;
    std::unique_ptr<TUser> user;
    std::unique_ptr<TAccount> cash;
};

TEST_F(StatementStoreTest, ACompleteStatementReplacesItsRange)
{
    auto q = statement(4);
    // The range covers all four lines, so all four are stored.
    const auto r = StatementStore::Store(db, kUser, kCard, *cash, day(1), day(31), *q);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.stored, 4);
    const auto rows = db.ListMovements(kCard);
    ASSERT_EQ(rows.size(), 4u);
    // A positive amount gives 收入 and the negative -2 of the second line gives 支出.
    EXPECT_EQ(rows[0].Subject, QStringLiteral("收入"));
    EXPECT_EQ(rows[1].Subject, QStringLiteral("支出"));
    EXPECT_EQ(rows[1].Amount, Fixed4::fromInt(-2));
    EXPECT_EQ(rows[0].AccSign, kCash);
    EXPECT_EQ(rows[0].BargainCode, kCard);
    // Line numbers count from 1, so the fourth line has LineNo 4.
    EXPECT_EQ(rows[3].LineNo, 4);
    EXPECT_EQ(rows[0].Remark, QStringLiteral("外汇买卖"));
}

TEST_F(StatementStoreTest, AnIncompleteStatementChangesNothing)
{
    auto good = statement(3);
    ASSERT_TRUE(StatementStore::Store(db, kUser, kCard, *cash, day(1), day(31), *good).ok);
    // A statement flagged Incomplete, with no lines, would empty the range if stored, so it must
    // fail and leave the earlier three rows.
    auto failed = statement(0);
    failed->Incomplete = true; // a later page failed
    const auto r = StatementStore::Store(db, kUser, kCard, *cash, day(1), day(31), *failed);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(db.ListMovements(kCard).size(), 3u);
}

TEST_F(StatementStoreTest, LinesOutsideTheRangeAreNotKept)
{
    auto q = statement(10); // 1 … 10 March
    // Of lines dated 1 to 10 March only the 3rd, 4th and 5th lie inside the range.
    const auto r = StatementStore::Store(db, kUser, kCard, *cash, day(3), day(5), *q);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stored, 3);
    EXPECT_EQ(db.ListMovements(kCard).size(), 3u);
}

TEST_F(StatementStoreTest, NoPasswordReachesTheFile)
{
    auto q = statement(5);
    ASSERT_TRUE(StatementStore::Store(db, kUser, kCard, *cash, day(1), day(31), *q).ok);
    ASSERT_TRUE(db.SaveDiary(kUser, day(1), QStringLiteral("日记")));
    db.Close();
    const QByteArray bytes = fileBytes();
    // kUser appears in the bytes, which shows the file was read, so the absence of the passwords
    // means something.
    EXPECT_TRUE(bytes.contains(kUser.toUtf8())); // the file was read
    for (const QString &secret : {user->LoginPassword, user->TransPassword})
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
}

TEST(SubAccountText, NamesCurrencyKindAndCashOrRemittance)
{
    SharedInstances::Scope shared;
    CurrencyList->Build({QStringLiteral("14=美元|USD|US DOLLAR||1")});
    // The account has no user, since only its currency, term and flag go into the text.
    TAccount s(Settings, nullptr);
    s.Currency = CurrencyList->FindByCode(QStringLiteral("14"));
    s.SaveType = QStringLiteral("活期储蓄");
    const std::pair<const char *, const char *> cases[] = {
        {"0", "美元 活期储蓄 钞"}, {"1", "美元 活期储蓄 汇"}, {"", "美元 活期储蓄"}};
    for (const auto &[flag, text] : cases) {
        s.ChaoHui = QLatin1String(flag);
        EXPECT_EQ(StatementStore::SubAccountText(s), QString::fromUtf8(text));
    }
}

} // namespace
