// The printed reports without any window: cell texts, page breaks, the
// heading of every page, and whole reports written as PDF files and read
// back with pdftotext.

#include "PdfText.h"
#include "QtPrinters.h"
#include "controls/core/ReportCells.h"
#include "controls/core/ReportDocument.h"
#include "controls/core/ReportLayouts.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"

#include <QDate>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace Report;

namespace {

// Members are built before the constructor body runs, so m_shared and m_dir already exist when the
// currency table is filled. Each test gets its own fixture, so every test starts from the same
// four currencies.
class ReportCore : public ::testing::Test
{
protected:
    ReportCore()
    {
        // These rows give the codes 01, 14, 27 and 38. The cell-text cases look up 14, 27, 1 and
        // 38 and expect 99 to be unknown, so those expectations rest on exactly these lines.
        const QStringList lines{QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
                                QStringLiteral("27=日元|JPY|JAPANESE YEN||1"), QStringLiteral("38=欧元|EUR|EURO||1")};
        CurrencyList->Build(lines);
    }

    // A statement report with every column and the given memos; the other
    // cells are fixed texts.
    static ReportTable statement(const QStringList &memos)
    {
        ReportTable t;
        // The columns are pointers to the ColumnLayout objects inside the layout that LayoutOf
        // returns, not copies. They stay valid only as long as that layout does.
        t.layout = LayoutOf(4);
        for (const ColumnLayout &c : t.layout->columns)
            t.columns.push_back(&c);
        // Every row has the same seven texts except the memo. The tests can therefore count rows
        // by memo, and by the fixed amounts 1,234.50 and 98,765.43, which appear 200 times in the
        // PDF test.
        for (const QString &memo : memos)
            t.rows.push_back({QStringLiteral("2024-05-03"), memo, QStringLiteral("14"), QStringLiteral("1,234.50"),
                              QStringLiteral("0.00"), QStringLiteral("98,765.43"), QStringLiteral("活期")});
        return t;
    }

    static ReportHeading heading()
    {
        // The account is already masked and the period already joined with " 至 ", in the same form
        // HeadingOf produces. The PDF test searches for these exact texts.
        return {QStringLiteral("6222020200*****5678"), QStringLiteral("2024-05-01 至 2024-05-31"),
                QStringLiteral("2024-05-31 10:11:12")};
    }

    // The PDFs go into the temporary folder, which QTemporaryDir deletes with the fixture, so
    // tests leave no files behind.
    QString pdf(const QString &name) const { return m_dir.filePath(name); }

    SharedInstances::Scope m_shared;
    QTemporaryDir m_dir;
};

// --- cell texts ------------------------------------------------------------------------

TEST_F(ReportCore, CodesBecomeTheirTextsAndOtherCellsPrintWhatTheGridShows)
{
    // 2024-05-03 14:30 as a day count. As a Display value it must be ignored in favour of the
    // shown text, and as a Date value its time part must be dropped.
    const double day = Formats::toDays(QDateTime(QDate(2024, 5, 3), QTime(14, 30)));
    // value is what the model holds, display is what the grid shows, and expected is what CellText
    // must return for that source.
    struct Case {
        const char *what;
        CellSource source;
        QVariant value;
        QString display;
        QString expected;
    } cases[] = {
        {"shown text, not the raw amount", CellSource::Display, 1234.5, QStringLiteral("1,234.50"), QStringLiteral("1,234.50")},
        {"shown dash, not the zero behind it", CellSource::Display, 0.0, QStringLiteral("-"), QStringLiteral("-")},
        {"shown date, not the day count", CellSource::Display, day, QStringLiteral("2024-05-03"), QStringLiteral("2024-05-03")},
        {"currency code as text", CellSource::CurrencyName, QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("美元")},
        {"currency code as number", CellSource::CurrencyName, 27, QString(), QStringLiteral("日元")},
        {"one-digit currency number", CellSource::CurrencyName, QStringLiteral("1"), QString(), QStringLiteral("人民币")},
        {"unknown currency", CellSource::CurrencyName, QStringLiteral("99"), QString(), QStringLiteral("未知货币")},
        {"no value: the shown code", CellSource::CurrencyName, QVariant(), QStringLiteral("38"), QStringLiteral("欧元")},
        {"no value: the shown name stays", CellSource::CurrencyName, QVariant(), QStringLiteral("美元"), QStringLiteral("美元")},
        {"no currency at all", CellSource::CurrencyName, QVariant(), QString(), QString()},
        {"open order", CellSource::StatusText, QStringLiteral("4"), QString(), QStringLiteral("未成交")},
        {"completed deal", CellSource::StatusText, QStringLiteral("1"), QString(), QStringLiteral("已成交")},
        {"appended order", CellSource::StatusText, QStringLiteral("6"), QString(), QStringLiteral("已追单")},
        {"status outside the table", CellSource::StatusText, QStringLiteral("9"), QString(), QString()},
        {"no value: the shown status stays", CellSource::StatusText, QVariant(), QStringLiteral("实时成交"), QStringLiteral("实时成交")},
        {"date-time day count", CellSource::Date, day, QStringLiteral("2024-05-03 14:30:00"), QStringLiteral("2024-05-03")},
        {"date", CellSource::Date, QDate(2023, 12, 31), QString(), QStringLiteral("2023-12-31")},
        {"date-time", CellSource::Date, QDateTime(QDate(2024, 2, 29), QTime(23, 59)), QString(), QStringLiteral("2024-02-29")},
        {"date-time text", CellSource::Date, QStringLiteral("2024-01-05 09:08:07"), QString(), QStringLiteral("2024-01-05")},
        {"missing date", CellSource::Date, Formats::kMissingDate, QString(), QString()},
        {"not a date", CellSource::Date, QStringLiteral("--"), QString(), QStringLiteral("--")},
    };
    // Every case runs even after a failure, and the streamed description names the case that
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(CellText(c.source, c.value, c.display), c.expected) << c.what;
    // Looking codes up leaves the currency table as it was.
    EXPECT_EQ(CurrencyList->Count(), 4);
}

// --- page breaks ------------------------------------------------------------------------

TEST_F(ReportCore, RowsBreakOntoANewPageWhenTheirHeightNoLongerFits)
{
    using Spans = std::vector<std::pair<int, int>>;
    // heights holds one entry per row and available is the height of a page. expected lists the
    // half-open row spans [first, end) of each page.
    struct Case {
        const char *what;
        std::vector<double> heights;
        double available;
        Spans expected;
    } cases[] = {
        {"no rows: one empty page", {}, 100, {{0, 0}}},
        {"rows filling the page exactly", {25, 25, 25, 25}, 100, {{0, 4}}},
        {"one row too many", {25, 25, 25, 25, 1}, 100, {{0, 4}, {4, 5}}},
        {"a tall row moves whole to the next page", {30, 30, 30, 45, 10}, 100, {{0, 3}, {3, 5}}},
        {"a row taller than a page gets one of its own", {10, 150, 10}, 100, {{0, 1}, {1, 2}, {2, 3}}},
        {"the first row taller than a page", {150, 10, 10}, 100, {{0, 1}, {1, 3}}},
    };
    for (const Case &c : cases) {
        Spans got;
        // The spans are turned into plain pairs so that EXPECT_EQ compares the whole page list at
        // once and prints both lists on failure.
        for (const PageSpan &s : Paginate(c.heights, c.available))
            got.emplace_back(s.first, s.end);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(ReportCore, WrappedRowsAreMeasuredAndNoPageOverflows)
{
    // Memos long enough to wrap onto several lines, among short ones.
    QStringList memos;
    // Rows whose index is divisible by 3 (0, 3, 6, …) get a prefix, 60 repeated characters and a
    // suffix; the rest are short. Row 0 is therefore long and row 1 short, which the height check
    // below relies on.
    for (int i = 0; i < 120; ++i)
        memos << (i % 3 ? QStringLiteral("短%1").arg(i)
                        : QStringLiteral("长摘要%1：").arg(i) + QString(60, QChar(0x6C47)) + QStringLiteral("完%1").arg(i));
    ReportDocument doc(statement(memos), heading());
    // A fixed size makes the measurement independent of any printer's page.
    doc.layout(QSizeF(5000, 7000));
    EXPECT_GT(doc.rowHeight(0), 2 * doc.rowHeight(1)) << "a long memo wraps";
    // On every page, the measured heights of the page's rows must add up to no more than
    // rowArea().
    for (int page = 0; page < doc.pageCount(); ++page) {
        double used = 0;
        for (int r = doc.pageRows(page).first; r < doc.pageRows(page).end; ++r)
            used += doc.rowHeight(r);
        EXPECT_LE(used, doc.rowArea()) << "page " << page;
    }
    // The last page ends at row 120, so every row was placed on some page.
    EXPECT_EQ(doc.pageRows(doc.pageCount() - 1).end, 120);
}

// --- the heading ------------------------------------------------------------------------

TEST_F(ReportCore, EveryReportNamesTheMaskedAccountThePeriodAndTheBeijingTime)
{
    // The printed time must come from the server time set here (2024-06-01 00:05). The prefix
    // check leaves the last minute digit and the seconds free. A context with no period falls back
    // to this same date.
    const double beijing = Formats::toDays(QDateTime(QDate(2024, 6, 1), QTime(0, 5, 0)));
    Settings->ServerTime.Set(beijing);
    // The account is owned by the user inside the unique_ptr, and CurrentAccount points into it.
    // That pointer is cleared at the end, while the user still exists.
    auto user = std::make_unique<TUser>(Settings);
    TAccount *card = user->Accounts.Emplace(Settings, user.get());
    card->AccountNo = QStringLiteral("1234567890123456789");
    CurrentAccount = card;

    // Masking example: the 19 digits 1234567890123456789 keep their first 10 and last 4 digits,
    // and the 5 in between become stars. An 8-digit number is printed unchanged. A start date with
    // no end date prints only that date.
    struct Case {
        const char *what;
        ReportContext context;
        QString account, period;
    } cases[] = {
        {"the current account, no period", {}, QStringLiteral("1234567890*****6789"), QStringLiteral("2024-06-01")},
        {"a given account and period", {QStringLiteral("6222020200012345678"), QDate(2024, 5, 1), QDate(2024, 5, 31)},
         QStringLiteral("6222020200*****5678"), QStringLiteral("2024-05-01 至 2024-05-31")},
        {"a short number stays", {QStringLiteral("12345678"), QDate(2024, 5, 2), QDate()}, QStringLiteral("12345678"),
         QStringLiteral("2024-05-02")},
    };
    for (const Case &c : cases) {
        const ReportHeading h = HeadingOf(c.context);
        EXPECT_EQ(h.accountNo, c.account) << c.what;
        EXPECT_EQ(h.period, c.period) << c.what;
        EXPECT_TRUE(h.printTime.startsWith(QStringLiteral("2024-06-01 00:0"))) << c.what << ": " << h.printTime.toStdString();
    }
    // Without this, the global would keep pointing into an account that is destroyed when user
    // goes out of scope.
    CurrentAccount = nullptr;
}

// --- whole reports in PDF ------------------------------------------------------------------

TEST_F(ReportCore, EveryPageRepeatsTitleHeadingAndHeaderAndEveryRowIsPrintedOnce)
{
    // Memos are padded to four digits so that no memo is contained in another; an unpadded "摘要R1"
    // would also be counted inside "摘要R10".
    QStringList memos;
    for (int i = 1; i <= 200; ++i)
        memos << QStringLiteral("摘要R%1").arg(i, 4, 10, QLatin1Char('0'));
    ReportDocument doc(statement(memos), heading());
    // ASSERT ends the test here, because nothing can be read back if the file was not written.
    ASSERT_TRUE(doc.writePdf(pdf(QStringLiteral("statement.pdf"))));
    const QStringList pages = PdfPages(pdf(QStringLiteral("statement.pdf")));
    ASSERT_GT(pages.size(), 2);
    // The PDF must have exactly as many pages as the layout counted.
    ASSERT_EQ(pages.size(), doc.pageCount());
    // The pages are joined with form feeds so that a count over the whole document cannot match
    // text that spans two pages.
    const QString all = pages.join(QLatin1Char('\f'));
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_TRUE(page.contains(QStringLiteral("子账户明细")));
        // This is the same layout statement() uses, so every caption of the table must be repeated
        // on each page.
        for (const ColumnLayout &c : LayoutOf(4)->columns)
            EXPECT_TRUE(page.contains(c.caption)) << c.caption.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("账号：6222020200*****5678")));
        EXPECT_TRUE(page.contains(QStringLiteral("查询期间：2024-05-01 至 2024-05-31")));
        EXPECT_TRUE(page.contains(QStringLiteral("打印时间：2024-05-31 10:11:12")));
        // Pages are numbered from 1, together with the total page count.
        EXPECT_TRUE(HasText(page, ReportDocument::PageNumberText(p + 1, int(pages.size()))));
        // The page holds the rows the layout gave it.
        const PageSpan span = doc.pageRows(p);
        // The number of memo hits on a page must equal the rows the layout assigned to it, so no
        // row is lost or repeated at a page break.
        EXPECT_EQ(Occurrences(page, QStringLiteral("摘要R")), span.end - span.first);
    }
    // Each memo occurs exactly once in the whole document.
    for (int i = 1; i <= 200; ++i)
        EXPECT_EQ(Occurrences(all, QStringLiteral("摘要R%1").arg(i, 4, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_EQ(Occurrences(all, QStringLiteral("1,234.50")), 200);
    EXPECT_EQ(Occurrences(all, QStringLiteral("98,765.43")), 200);
}

TEST_F(ReportCore, AWrappedRowIsNeverCutAtThePageFoot)
{
    // Tall rows at every position of the page: each one's first and last
    // words end up on the same page.
    QStringList memos;
    // Every fourth row holds a start marker, 70 repeated characters and an end marker. The spaces
    // keep the markers separate words, and the three-digit padding keeps one marker from matching
    // inside another.
    for (int i = 0; i < 150; ++i)
        memos << (i % 4 == 0 ? QStringLiteral("始%1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(70, QChar(0x6C47)) +
                                   QStringLiteral(" 终%1").arg(i, 3, 10, QLatin1Char('0'))
                             : QStringLiteral("行%1").arg(i, 3, 10, QLatin1Char('0')));
    ReportDocument doc(statement(memos), heading());
    ASSERT_TRUE(doc.writePdf(pdf(QStringLiteral("tall.pdf"))));
    const QStringList pages = PdfPages(pdf(QStringLiteral("tall.pdf")), false);
    ASSERT_EQ(pages.size(), doc.pageCount());
    ASSERT_GT(pages.size(), 2);
    // Stepping by 4 visits exactly the tall rows.
    for (int i = 0; i < 150; i += 4) {
        const QString first = QStringLiteral("始%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString last = QStringLiteral("终%1").arg(i, 3, 10, QLatin1Char('0'));
        // Only one page may contain the row's start marker, and that page must also contain its
        // end marker.
        int found = 0;
        for (const QString &page : pages)
            if (page.contains(first)) {
                ++found;
                EXPECT_TRUE(page.contains(last)) << "row " << i << " is cut at the page foot";
            }
        EXPECT_EQ(found, 1) << "row " << i;
    }
}

TEST_F(ReportCore, AnEmptyReportIsOnePageWithTitleAndHeader)
{
    // Both ends of the range are included, so every report type is checked.
    for (int type = kFirstType; type <= kLastType; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The table has columns but no rows, the same case as Paginate's empty input, which still
        // yields one page {0, 0}.
        ReportTable t;
        t.layout = LayoutOf(type);
        for (const ColumnLayout &c : t.layout->columns)
            t.columns.push_back(&c);
        ReportDocument doc(t, heading());
        const QString file = pdf(QStringLiteral("empty%1.pdf").arg(type));
        ASSERT_TRUE(doc.writePdf(file));
        const QStringList pages = PdfPages(file);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(t.layout->title));
        for (const ColumnLayout &c : t.layout->columns)
            EXPECT_TRUE(pages[0].contains(c.caption)) << c.caption.toStdString();
        EXPECT_TRUE(HasText(pages[0], QStringLiteral("第 1 页 共 1 页")));
    }
}

TEST_F(ReportCore, AnUnwritablePdfFileIsReported)
{
    ReportDocument doc(statement({QStringLiteral("x")}), heading());
    // The parent folder does not exist inside the temporary directory, so the file cannot be
    // created and writePdf must return false.
    EXPECT_FALSE(doc.writePdf(m_dir.filePath(QStringLiteral("no-such-folder/report.pdf"))));
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the tests lay out and paint without a display. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication has to exist before fonts are measured or pages painted. It also removes
    // Qt's own options from argc and argv before Google Test parses them.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
