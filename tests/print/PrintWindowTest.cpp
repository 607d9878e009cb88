// The reports of real grids and the print window, offscreen: the account
// frame and the statement window, deal and profit grids as their pages
// will give them, sorted and filtered views, 10,000 statement lines; the
// preview, printing and saving as PDF. Every report is read back from its
// PDF with pdftotext.

#include "PdfText.h"
#include "TestWorld.h"
#include "controls/core/GridRoles.h"
#include "controls/windows/GridReport.h"
#include "controls/windows/TPrintFm.h"
#include "shell/core/StatementModel.h"
#include "shell/core/SubAccountModel.h"
#include "shell/windows/PrintHook.h"
#include "shell/windows/TAcctDetailfm.h"
#include "shell/windows/TFrameAcct.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Report;

namespace {

// A grid model as the deal and profit pages build theirs: named columns,
// the shown text and, where given, the value behind it.
struct FakeColumn {
    // name is stored under GridRoles::ColumnNameRole and caption as the header's display text.
    const char *name;
    const char *caption;
};
struct FakeCell {
    // shown becomes the cell's display text; value, when valid, goes to GridRoles::ValueRole.
    QString shown;
    QVariant value;
};

QStandardItemModel *fakeModel(const std::vector<FakeColumn> &columns, const std::vector<std::vector<FakeCell>> &rows,
                              QObject *parent)
{
    // The model is owned by parent. A row shorter than the column list leaves its last cells
    // without an item.
    auto *m = new QStandardItemModel(int(rows.size()), int(columns.size()), parent);
    for (int c = 0; c < int(columns.size()); ++c) {
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(columns[size_t(c)].caption));
        m->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(columns[size_t(c)].name), GridRoles::ColumnNameRole);
    }
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(columns.size()) && c < int(rows[size_t(r)].size()); ++c) {
            auto *item = new QStandardItem(rows[size_t(r)][size_t(c)].shown);
            // Cells given no value get no ValueRole data at all.
            if (rows[size_t(r)][size_t(c)].value.isValid())
                item->setData(rows[size_t(r)][size_t(c)].value, GridRoles::ValueRole);
            m->setItem(r, c, item);
        }
    return m;
}

// Statement lines with a memo and a balance of their own.
void statementLines(StatementModel *model, int count, double firstDay)
{
    TIncomList lines;
    for (int i = 0; i < count; ++i) {
        auto *l = lines.Emplace();
        l->CurrencyCode = QStringLiteral("14");
        l->ChangeDate = firstDay + i % 28;
        l->ChangeAmount = Fixed4::fromInt(i % 2 ? -(i + 1) : i + 1);
        // Each balance differs, so its grouped text identifies exactly one line.
        l->Balance = Fixed4::fromInt(100000 + i);
        // Every memo is "M" plus five zero-padded digits, so memos share one length and counting
        // one cannot match inside another.
        l->Memo = QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
        l->SaveType = QStringLiteral("活期");
    }
    model->takeLines(lines);
}

QString balanceText(int i)
{
    // The text the report is expected to print for line i's balance: two decimals, grouped.
    return Formats::formatGrouped(100000 + i, 2);
}

class PrintWindow : public TestWorld
{
protected:
    PrintWindow()
    {
        // Three sub-accounts with codes "14", "27" and "38", which the overview test expects as
        // the 美元, 日元 and 欧元 rows.
        bank.subs = {{"14", "0", 1000.5, 2000.25}, {"27", "1", 12345.6, 12345.6}, {"38", "1", 0, 300.75}};
        bank.statementLines = 30;
    }
    ~PrintWindow() override
    {
        // The hooks are global, and the tests' lambdas capture locals by reference, so both are
        // cleared when each test ends.
        PrintHook::Printer = {};
        TPrintFm::hooks() = {};
    }

    QString write(const QAbstractItemView *grid, int type, const ReportContext &context = {},
                  int *pageCount = nullptr)
    {
        // The file path is returned even when building or writing failed, with a test failure
        // recorded; pageCount is filled only when a document exists.
        auto doc = BuildReport(grid, type, context);
        // The running counter gives each report its own file in m_out.
        const QString file = m_out.filePath(QStringLiteral("report%1.pdf").arg(++m_files));
        EXPECT_TRUE(doc && doc->writePdf(file));
        if (pageCount && doc)
            *pageCount = doc->pageCount();
        return file;
    }

    // The order in which the markers appear in the text (-1: absent).
    static std::vector<qsizetype> positions(const QString &text, const QStringList &markers)
    {
        // indexOf gives each marker's first position or -1, so an ascending vector with no -1
        // means the markers appear in the given order.
        std::vector<qsizetype> out;
        for (const QString &m : markers)
            out.push_back(text.indexOf(m));
        return out;
    }

    QTemporaryDir m_out;
    int m_files = 0;
};

// --- the print buttons ------------------------------------------------------------------------

TEST_F(PrintWindow, PrintButtonsHandTheirGridTypeAndPeriodToThePrintWindow)
{
    struct Call {
        QAbstractItemView *grid = nullptr;
        int type = 0;
        ReportContext context;
    } call;
    // The hook stands in for the print window and records what a print button hands over.
    PrintHook::Printer = [&call](QAbstractItemView *grid, int type, const ReportContext &context) {
        call = {grid, type, context};
    };

    TFrameAcct frame;
    ASSERT_TRUE(frame.BtnPrint->isEnabled());
    frame.BtnPrint->click();
    EXPECT_EQ(call.grid, frame.tlAcct);
    // The account frame hands type 1 and an empty context.
    EXPECT_EQ(call.type, 1);
    EXPECT_TRUE(call.context.accountNo.isEmpty()) << "the current account";
    EXPECT_FALSE(call.context.begin.isValid()) << "the overview has no period";

    bank.LoadSubAccounts(card());
    TAcctDetailfm statement(*card().SubAccounts.Item(0));
    ASSERT_TRUE(statement.BtnPrint->isEnabled());
    statement.edtBeginDate->setDate(QDate(2024, 3, 1));
    statement.edtEndDate->setDate(QDate(2024, 3, 20));
    // Query fixes the period the shown rows belong to; the context reports those dates.
    statement.Query();
    // Dates changed after the query do not name the rows shown.
    statement.edtEndDate->setDate(QDate(2024, 4, 30));
    statement.BtnPrint->click();
    EXPECT_EQ(call.grid, statement.Grid);
    EXPECT_EQ(call.type, 4);
    EXPECT_EQ(call.context.accountNo, card().SubAccounts.Item(0)->AccountNo);
    EXPECT_EQ(call.context.begin, QDate(2024, 3, 1));
    EXPECT_EQ(call.context.end, QDate(2024, 3, 20));
}

// --- the reports of the grids that exist ------------------------------------------------------------

TEST_F(PrintWindow, AccountOverviewPrintsTheSubAccountsAsTheFrameShowsThem)
{
    bank.LoadSubAccounts(card());
    TFrameAcct frame;
    // Reset and Fill build the frame's model from the loaded sub-accounts.
    frame.Reset();
    frame.Fill();
    ASSERT_EQ(frame.Model->rowCount(), 3);
    const QStringList pages = PdfPages(write(frame.tlAcct, 1));
    ASSERT_EQ(pages.size(), 1);
    const QString &page = pages[0];
    EXPECT_TRUE(page.contains(QStringLiteral("账户概况")));
    EXPECT_TRUE(page.contains(QStringLiteral("6222020200*****5678")));
    // One line per sub-account, with the texts the grid shows: names with
    // the deposit kind, grouped amounts, whole yen, "-" for nothing.
    const QString rows[] = {
        QStringLiteral("1 美元 活期储蓄 1,000.50 - 2,000.25 -"),
        QStringLiteral("2 日元 活期储蓄 - 12,346 - 12,346"),
        QStringLiteral("3 欧元 活期储蓄 - - - 300.75"),
    };
    QString lines = page;
    // Runs of blanks are collapsed so the layout columns compare as single-spaced text.
    lines.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    for (const QString &row : rows)
        EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << lines.toStdString();
    // 1000.5 must appear only grouped as 1,000.50, and 12345.6 under code "27" only as 12,346.
    EXPECT_FALSE(page.contains(QStringLiteral("1000.5"))) << "raw amounts";
    EXPECT_FALSE(page.contains(QStringLiteral("12345.6")));
}

TEST_F(PrintWindow, StatementPrintsDatesAndAmountsAsShownAndEveryLineOnce)
{
    bank.LoadSubAccounts(card());
    TAcctDetailfm statement(*card().SubAccounts.Item(0));
    statement.edtBeginDate->setDate(QDate(2024, 5, 1));
    statement.edtEndDate->setDate(QDate(2024, 5, 31));
    statement.Query();
    ASSERT_EQ(statement.Model->rowCount(), 30);
    // The context supplies the account and the period printed in the header line.
    const QStringList pages =
        PdfPages(write(statement.Grid, 4, {card().AccountNo, QDate(2024, 5, 1), QDate(2024, 5, 31)}));
    ASSERT_FALSE(pages.isEmpty());
    const QString all = pages.join(QLatin1Char('\f'));
    EXPECT_TRUE(all.contains(QStringLiteral("子账户明细")));
    EXPECT_TRUE(all.contains(QStringLiteral("查询期间：2024-05-01 至 2024-05-31")));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Occurrences(all, Formats::formatGrouped(10000 + i, 2)), 1) << "balance of line " << i;
    EXPECT_EQ(Occurrences(all, QStringLiteral("2024-05-01")), 2 + 1) << "two lines and the period";
    // One 外汇买卖 per line. Dates in 2024 have day counts from 45292 upward, so the check below
    // treats a bare five-digit "45…" number as an unformatted date.
    EXPECT_EQ(Occurrences(all, QStringLiteral("外汇买卖")), 30);
    // No day counts: every date of the month is printed as a date.
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\b45[0-9]{3}\\b"))));
}

// --- deal and profit grids, as their pages will hand them over --------------------------------------

TEST_F(PrintWindow, DealReportMapsCurrencyAndStatusCodesAndPrintsDatesWithoutTime)
{
    // The deal date carries 14:30:05, and the report must print only the date.
    const double dealDay = Formats::toDays(QDateTime(QDate(2024, 5, 3), QTime(14, 30, 5)));
    // The expected line order differs from the model's column order, so the report picks and
    // orders columns by name; ColDeleCancel is left out.
    const std::vector<FakeColumn> columns{{"ColTransDate", "日期"}, {"ColDeleNo", "合同号"}, {"ColStat", "状态"},
                                          {"ColOutCurr", "卖出"},   {"ColInCurr", "买入"},  {"ColOutSum", "卖出"},
                                          {"ColInSum", "买入"},     {"ColEndWin", "获利"},  {"ColEndLose", "止损"},
                                          {"ColDeleCancel", ""}};
    // The date cell is given a day count, a QDate and a string in turn. Row three has no status
    // text but a value of "9", and its expected line ends without a status.
    const std::vector<std::vector<FakeCell>> rows{
        {{QStringLiteral("2024-05-03 14:30:05"), dealDay}, {QStringLiteral("C0001")}, {QStringLiteral("未成交"), QStringLiteral("4")},
         {QStringLiteral("美元"), QStringLiteral("14")}, {QStringLiteral("日元"), QStringLiteral("27")},
         {QStringLiteral("1,000.00"), 1000.0}, {QStringLiteral("--"), 0.0}, {QStringLiteral("7.1234"), 7.1234},
         {QStringLiteral("--"), 0.0}, {QStringLiteral("撤单")}},
        {{QStringLiteral("2024-05-04"), QDate(2024, 5, 4)}, {QStringLiteral("C0002")}, {QStringLiteral("已成交"), QStringLiteral("1")},
         {QStringLiteral("未知货币"), QStringLiteral("99")}, {QStringLiteral("欧元"), 38},
         {QStringLiteral("2,500.50"), 2500.5}, {QStringLiteral("2,100.00"), 2100.0}, {QStringLiteral("1.1905"), 1.1905},
         {QStringLiteral("--"), 0.0}, {QString()}},
        {{QStringLiteral("2024-05-05"), QStringLiteral("2024-05-05")}, {QStringLiteral("C0003")}, {QString(), QStringLiteral("9")},
         {QStringLiteral("人民币"), QStringLiteral("1")}, {QStringLiteral("英镑"), QStringLiteral("12")},
         {QStringLiteral("300.00"), 300.0}, {QStringLiteral("33.10"), 33.1}, {QStringLiteral("--"), 0.0},
         {QStringLiteral("--"), 0.0}, {QString()}},
    };
    QTreeView grid;
    // The model is parented to the grid and deleted with it.
    grid.setModel(fakeModel(columns, rows, &grid));
    const QStringList pages = PdfPages(write(&grid, 2));
    ASSERT_EQ(pages.size(), 1);
    QString page = pages[0];
    page.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    EXPECT_TRUE(page.contains(QStringLiteral("账户明细")));
    // Date, contract, bought and sold currency, bought and sold amount,
    // take-profit, stop-loss and status, in the report's order.
    const QString expected[] = {
        QStringLiteral("2024-05-03 C0001 日元 美元 -- 1,000.00 7.1234 -- 未成交"),
        QStringLiteral("2024-05-04 C0002 欧元 未知货币 2,100.00 2,500.50 1.1905 -- 已成交"),
        QStringLiteral("2024-05-05 C0003 英镑 人民币 33.10 300.00 -- --"),
    };
    for (const QString &row : expected)
        EXPECT_TRUE(page.contains(row)) << row.toStdString() << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("14:30"))) << "the date alone";
    // The ColDeleCancel column's 撤单 text must not reach the page.
    EXPECT_FALSE(page.contains(QStringLiteral("撤单"))) << "the action columns are not printed";
}

TEST_F(PrintWindow, ProfitReportsPrintTheirColumnsAndLeaveOutAMissingOne)
{
    const std::vector<FakeColumn> summaryColumns{{"clNo", "No."},        {"clCurrType", "币种"}, {"clBeginSum", "期初持有量"},
                                                 {"clIncom", "收入"},     {"clOutcom", "支出"},  {"clEndSum", "期末持有量"},
                                                 {"clProfit", "账面收益"}};
    const std::vector<std::vector<FakeCell>> summaryRows{
        {{QStringLiteral("1")}, {QStringLiteral("美元")}, {QStringLiteral("100.00")}, {QStringLiteral("50.00")},
         {QStringLiteral("20.00")}, {QStringLiteral("130.00")}, {QStringLiteral("30.00")}},
        {{QString()}, {QStringLiteral("合计")}, {QStringLiteral("700.00")}, {QStringLiteral("350.00")},
         {QStringLiteral("140.00")}, {QStringLiteral("910.00")}, {QStringLiteral("210.00")}},
        {{QString()}, {QStringLiteral("交易总笔数")}, {QStringLiteral("7")}, {QString()}, {QString()}, {QString()}, {QString()}},
    };
    QTreeView summary;
    summary.setModel(fakeModel(summaryColumns, summaryRows, &summary));
    // value(0) gives an empty page when pdftotext returned none, so the checks fail instead of
    // crashing.
    QString page = PdfPages(write(&summary, 3)).value(0);
    page.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    EXPECT_TRUE(page.contains(QStringLiteral("盈亏分析")));
    EXPECT_TRUE(page.contains(QStringLiteral("美元 100.00 50.00 20.00 130.00 30.00")));
    EXPECT_TRUE(page.contains(QStringLiteral("合计 700.00 350.00 140.00 910.00 210.00")));
    EXPECT_TRUE(page.contains(QStringLiteral("交易总笔数 7")));

    // The detail grid without its remark column.
    const std::vector<FakeColumn> detailColumns{{"Coldate", "发生日期"}, {"ColCurrtype", "币种"}, {"ColSubject", "科目"},
                                                {"ColAmount", "金额"},   {"ColBalance", "余额"},  {"ColCunqi", "存期"},
                                                {"Coldata", ""}};
    const std::vector<std::vector<FakeCell>> detailRows{
        {{QStringLiteral("2024-05-02")}, {QStringLiteral("美元")}, {QStringLiteral("收入")}, {QStringLiteral("1,200.00")},
         {QStringLiteral("5,200.00")}, {QStringLiteral("活期")}, {QStringLiteral("17")}},
        {{QStringLiteral("2024-05-09")}, {QStringLiteral("美元")}, {QStringLiteral("支出")}, {QStringLiteral("-300.00")},
         {QStringLiteral("4,900.00")}, {QStringLiteral("活期")}, {QStringLiteral("18")}},
    };
    QTreeView detail;
    detail.setModel(fakeModel(detailColumns, detailRows, &detail));
    // The detail report, type 5, is printed from a model without a remark column, and no 备注 header
    // appears.
    page = PdfPages(write(&detail, 5)).value(0);
    page.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    EXPECT_TRUE(page.contains(QStringLiteral("子账户明细")));
    EXPECT_FALSE(page.contains(QStringLiteral("备注"))) << "the missing column is left out";
    EXPECT_TRUE(page.contains(QStringLiteral("2024-05-02 美元 收入 1,200.00 5,200.00 活期")));
    EXPECT_TRUE(page.contains(QStringLiteral("2024-05-09 美元 支出 -300.00 4,900.00 活期")));
}

// --- the view's order ---------------------------------------------------------------------------------

TEST_F(PrintWindow, SortedAndFilteredGridsPrintInViewOrderWithoutHiddenRows)
{
    // A statement sorted by balance, newest first, filtered to even memos,
    // one more row hidden in the view.
    StatementModel model;
    // Twenty lines starting 2024-05-01, with balances rising with the line number.
    statementLines(&model, 20, Formats::toDays(QDate(2024, 5, 1)));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Sorting on ValueRole compares balances as numbers, not as grouped text.
    proxy.setSortRole(GridRoles::ValueRole);
    proxy.setFilterKeyColumn(StatementModel::ColMark);
    // The regular expression keeps memos ending in an even digit: M00000, M00002 … M00018.
    proxy.setFilterRegularExpression(QStringLiteral("[02468]$"));
    QTableView table;
    table.setModel(&proxy);
    table.setSortingEnabled(true);
    // Descending balance puts the highest line first, so the view shows M00018, M00016, M00014 and
    // so on.
    table.sortByColumn(StatementModel::ColRemain, Qt::DescendingOrder);
    table.setRowHidden(1, true); // M00016, the second row shown

    QStringList expected, absent;
    // The expected order is M00018, M00014, M00012 … M00000; odd memos and the hidden M00016 must
    // be absent.
    for (int i = 19; i >= 0; --i)
        (i % 2 == 0 && i != 16 ? expected : absent) << QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
    const QString table1 = PdfPages(write(&table, 4)).join(QLatin1Char('\f'));
    const auto pos = positions(table1, expected);
    for (size_t i = 0; i < pos.size(); ++i)
        EXPECT_GE(pos[i], 0) << expected[qsizetype(i)].toStdString();
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end())) << "printed in the view's order";
    for (const QString &m : absent)
        EXPECT_FALSE(table1.contains(m)) << m.toStdString() << " is filtered out or hidden";

    // A tree list sorted by its header, one row hidden.
    const std::vector<FakeColumn> columns{{"ColDeleNo", "合同号"}, {"ColInSum", "买入"}};
    std::vector<std::vector<FakeCell>> rows;
    for (const char *no : {"C3", "C1", "C4", "C2"})
        rows.push_back({{QString::fromLatin1(no)}, {QStringLiteral("1.00")}});
    QTreeView tree;
    tree.setModel(fakeModel(columns, rows, &tree));
    tree.setSortingEnabled(true);
    tree.sortByColumn(0, Qt::DescendingOrder);
    // Descending by contract shows C4, C3, C2, C1, so row 1 is C3.
    tree.setRowHidden(1, QModelIndex(), true); // C3
    const QString text = PdfPages(write(&tree, 2)).join(QLatin1Char('\f'));
    const auto treePos = positions(text, {QStringLiteral("C4"), QStringLiteral("C2"), QStringLiteral("C1")});
    // Sorted positions with a non-negative first entry mean every marker is present, since -1
    // would sort first.
    EXPECT_TRUE(std::is_sorted(treePos.begin(), treePos.end()) && treePos.front() >= 0) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("C3")));
}

// --- a long statement ---------------------------------------------------------------------------------

TEST_F(PrintWindow, TenThousandStatementLinesArePrintedEachOnceWithTheHeaderOnEveryPage)
{
    const int lines = 10000;
    StatementModel model;
    statementLines(&model, lines, Formats::toDays(QDate(2024, 1, 1)));
    QTableView grid;
    grid.setModel(&model);
    int pageCount = 0;
    const QStringList pages = PdfPages(write(&grid, 4, {}, &pageCount));
    // pdftotext must find as many pages as the document reported.
    ASSERT_EQ(pages.size(), pageCount);
    ASSERT_GT(pageCount, 100);
    QString all;
    int printed = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        // Every page repeats the title, the column headers and its own page number text, which is
        // compared with whitespace ignored.
        ASSERT_TRUE(page.contains(QStringLiteral("子账户明细")) && page.contains(QStringLiteral("发生日期")) &&
                    page.contains(QStringLiteral("余额")) && HasText(page, ReportDocument::PageNumberText(p + 1, pageCount)))
            << "page " << p + 1;
        // Each line's save type 活期 appears once, so the total over all pages counts the printed
        // lines.
        printed += Occurrences(page, QStringLiteral("活期"));
        all += page;
    }
    EXPECT_EQ(printed, lines);
    // Every 97th memo is sampled and must occur exactly once.
    for (int i = 0; i < lines; i += 97)
        EXPECT_EQ(Occurrences(all, QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'))), 1) << i;
    // The last line's balance, 109999 grouped, proves the final line was printed.
    EXPECT_EQ(Occurrences(all, balanceText(lines - 1)), 1);
}

// --- the window -----------------------------------------------------------------------------------------

TEST_F(PrintWindow, TheWindowPreviewsPrintsAndSavesTheReport)
{
    StatementModel model;
    statementLines(&model, 120, Formats::toDays(QDate(2024, 5, 1)));
    QTableView grid;
    grid.setModel(&model);
    const QString printed = m_out.filePath(QStringLiteral("printed.pdf"));
    // The suggested name is returned without ".pdf", and the saved file is expected with the
    // suffix added.
    const QString saved = m_out.filePath(QStringLiteral("saved"));
    struct Seen {
        bool shown = false, maximised = false;
        QString title, close, print, pageLabel;
        int previewPages = 0, reportPages = 0;
    } seen;
    // Printing is redirected to a PDF file, so the printed output can be read back.
    TPrintFm::hooks().choosePrinter = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    TPrintFm::hooks().choosePdfFile = [&](QWidget *, const QString &suggested) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral(".pdf")));
        return saved; // without its suffix
    };
    // Runs once the window is shown: it records its state, then prints, saves and closes. Closing
    // comes last so that PrintGrid returns.
    TPrintFm::hooks().shown = [&](TPrintFm *w) {
        seen.shown = true;
        seen.maximised = w->windowState() & Qt::WindowMaximized;
        seen.title = w->LabTitle->text();
        seen.close = w->BtnClose->text();
        seen.print = w->BtnPrint->text();
        seen.pageLabel = w->LabPage->text();
        seen.previewPages = w->PageCount();
        seen.reportPages = w->Document().pageCount();
        w->BtnPrint->click();
        w->BtnSavePdf->click();
        w->BtnClose->click();
    };
    // PrintGrid opens the window and returns after the hook closes it.
    PrintGrid(&grid, 4, {card().AccountNo, QDate(2024, 5, 1), QDate(2024, 5, 31)});
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.maximised);
    EXPECT_EQ(seen.title, QStringLiteral("打印预览"));
    EXPECT_EQ(seen.close, QStringLiteral("×"));
    EXPECT_EQ(seen.print, QStringLiteral("打印"));
    EXPECT_GT(seen.reportPages, 1);
    EXPECT_EQ(seen.previewPages, seen.reportPages);
    // The preview starts on page 1.
    EXPECT_EQ(seen.pageLabel, ReportDocument::PageNumberText(1, seen.reportPages));
    for (const QString &file : {printed, saved + QStringLiteral(".pdf")}) {
        const QStringList pages = PdfPages(file);
        EXPECT_EQ(pages.size(), seen.reportPages) << file.toStdString();
        EXPECT_EQ(Occurrences(pages.join(QString()), QStringLiteral("活期")), 120) << file.toStdString();
    }
    // boxes collects any message boxes shown; none are expected when everything succeeds.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    // A type without a report opens no window.
    seen.shown = false;
    // Type 6 has no report, so no window opens and the hook is not called.
    PrintGrid(&grid, 6);
    EXPECT_FALSE(seen.shown);
}

TEST_F(PrintWindow, WithoutAPrinterTheCustomerIsToldAndThePdfStillWorks)
{
    StatementModel model;
    statementLines(&model, 5, Formats::toDays(QDate(2024, 5, 1)));
    QTableView grid;
    grid.setModel(&model);
    const QString saved = m_out.filePath(QStringLiteral("saved.pdf"));
    TPrintFm::hooks().choosePrinter = [](QPrinter &printer, QWidget *) {
        // The named printer does not exist, so Print must fail and tell the customer.
        printer.setPrinterName(QStringLiteral("ostrel-no-such-printer"));
        return true;
    };
    TPrintFm::hooks().shown = [&](TPrintFm *w) {
        w->Print();
        // Saving into a missing folder fails with a box; the later save to a valid path succeeds.
        EXPECT_FALSE(w->SavePdf(m_out.filePath(QStringLiteral("no-such-folder/x.pdf"))));
        EXPECT_TRUE(w->SavePdf(saved));
        // reject closes the window so PrintGrid returns.
        w->reject();
    };
    PrintGrid(&grid, 4);
    // Exactly two boxes, each "caption: message": the print failure first, then the failed save.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("打印: 报表没有打印出来")));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("保存PDF: 报表无法保存到文件")));
    EXPECT_EQ(Occurrences(PdfPages(saved).join(QString()), QStringLiteral("活期")), 5);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless one is already set, so the widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is created before any test builds a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
