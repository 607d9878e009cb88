// The deal grid's logic: dates, cell texts and links by branch, sorting
// refused on amounts and rates, the list swapped in only after a fetch that
// worked, the deal query's halves, period checks and client filters, the
// converted trade's fields and the CSV text.

#include "BankTestSupport.h"

#include "controls/core/GridCsv.h"
#include "controls/core/GridRoles.h"
#include "model/BankGateway.h"
#include "model/ForexErrors.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "shell/core/OverviewLayout.h"
#include "model/IntList.h"
#include "trading/core/DealList.h"

#include <QDate>
#include <QSignalSpy>

#include <functional>
#include <map>

namespace {

// Resolves a code through the shared CurrencyList, so records built here point at the same
// TCurrency objects the code under test compares with and names. The expected texts show "27" as
// 日元 and "38" as 欧元.
TCurrency *cur(const char *code)
{
    return CurrencyList->FindByCode(QLatin1String(code));
}

// Day counts in the Formats scale, where a fraction is a time of day: adding 0.5 gives noon, as
// the expected "2024-03-04 12:00:00" shows.
double day(int y, int m, int d)
{
    return Formats::toDays(QDate(y, m, d));
}

// Every record sells 100 and buys 15000, dealt at noon on 2024-03-04. Cases change only the
// number, the status and the bought currency here, and override other fields on the returned
// object afterwards.
std::unique_ptr<TBargainingDetail> record(const QString &no, const QString &status, const char *sold = "14",
                                          const char *bought = "27")
{
    auto r = std::make_unique<TBargainingDetail>();
    r->ContractNo = no;
    r->StatusCode = status;
    r->SellCurrency = cur(sold);
    r->BuyCurrency = cur(bought);
    r->SaleAmount = 100;
    r->BuyAmount = 15000;
    r->DealTime = day(2024, 3, 4) + 0.5;
    return r;
}

// Answers the list queries from tables of records per type, or fails.
class ListGateway : public BankGateway
{
public:
    std::map<QString, std::vector<QString>> contracts; // TransType -> contract numbers
    std::map<QString, QString> failures;                 // TransType -> error text
    // Collects every TransType queried across all fetches of one test, in call order, so a test
    // can slice off the queries of an earlier fetch.
    QStringList asked;

    // These tests never send anything, so the send and sub-account calls do nothing.
    void LoadSubAccounts(TAccount &) override {}
    void SendBargaining(TBargaining &) override {}
    void SendDelegate(TDelegate &) override {}
    void SendDelegateOpponent(TDelegateOpponent &) override {}
    void SendDelegateCancel(TDelegateCancel &) override {}
    // Both list loads go through answer; the today query is passed where a TBargainingHistory is
    // expected.
    void LoadHistory(TBargainingHistory &q) override { answer(q); }
    void LoadToday(TBargainingToday &q) override { answer(q); }

private:
    // The records are added before the throw, so a failing half still leaves rows in q.Details.
    // The query cases expect those rows to be dropped: when "3116" fails, O0123 must not appear.
    void answer(TBargainingHistory &q)
    {
        asked << q.TransType;
        for (const QString &no : contracts[q.TransType])
            q.Details.Add(record(no, q.TransType == QLatin1String("3115") ? QStringLiteral("1") : QStringLiteral("4")));
        // count is checked first so that the lookup used for the message never adds an empty
        // failure for a type the test did not set.
        if (failures.count(q.TransType))
            throw EResponseError(failures[q.TransType]);
    }
};

// The fake gateway is installed for each test and removed again in the destructor, so no later
// code reaches this fixture's ListGateway after it is destroyed.
class DealListTest : public BankTest
{
public:
    DealListTest() { BankGateway::Install(&bank); }
    ~DealListTest() override { BankGateway::Install(nullptr); }
    ListGateway bank;
};

// Sorted, so comparisons ignore the order in which the halves arrived.
QStringList contractsOf(const TBargainDetailList &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r->ContractNo;
    out.sort();
    return out;
}

} // namespace

// A contract time is shown as a date moved into a year chosen from today. Seen on 2024-01-05, 31
// December goes to 2023, and an earlier day goes to 2024. A 29 February falls back to the 28th in
// a year without it. With no contract time, the deal time is shown with its time of day.
TEST_F(DealListTest, DateShownForARecord)
{
    const struct {
        const char *what;
        double contract, deal, today;
        QString text;
    } cases[] = {
        {"31 December seen on 5 January is last year's", day(2020, 12, 31), 0, day(2024, 1, 5), "2023-12-31"},
        {"a day before today stays in this year", day(2019, 3, 1), 0, day(2024, 6, 1), "2024-03-01"},
        {"29 February moved into a year without it", day(2020, 2, 29), 0, day(2023, 6, 1), "2023-02-28"},
        {"no contract time: the deal time with its time of day", 0, day(2024, 3, 4) + 0.5, day(2024, 6, 1),
         "2024-03-04 12:00:00"},
        {"a missing contract time reads as none", Formats::kMissingDate, day(2024, 3, 4) + 0.5, day(2024, 6, 1),
         "2024-03-04 12:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TBargainingDetail r;
        // Both 0 and Formats::kMissingDate count as no contract time and lead to the same
        // deal-time text.
        r.ContractTime = c.contract;
        r.DealTime = c.deal;
        EXPECT_EQ(DealDateText(r, c.today), c.text);
    }
}

TEST_F(DealListTest, CellTextsAndLinksByBranch)
{
    // The default options are plain; beijing differs only in moving a deal's rate into its own
    // ColDealPrice column.
    DealGridOptions plain;
    DealGridOptions beijing;
    beijing.beijingDealColumn = true;
    struct Case {
        const char *what;
        const char *status;
        const char *bought;
        double buy, ratio, profit, bad;
        DealGridOptions options;
        bool onlyDemand;
        std::map<int, QString> texts;
    };
    // Worked example: yen bought, 12345.6 is shown as "12,346.00", rounded to a whole unit but
    // still with two decimals. Another currency, 1234.567, is shown as "1,234.57".
    const Case cases[] = {
        {"yen bought is rounded to whole units", "1", "27", 12345.6, 0, 0, 0, plain, true,
         {{ColInSum, "12,346.00"}, {ColEndLose, "--"}}},
        {"other amounts to two decimals", "1", "38", 1234.567, 0, 0, 0, plain, true, {{ColInSum, "1,234.57"}}},
        {"a deal's rate replaces the take-profit", "1", "38", 10, 7.1234, 1.5, 0, plain, true,
         {{ColEndWin, "7.1234"}, {ColEndLose, "--"}, {ColDealPrice, ""}}},
        {"on the Beijing branch the rate has its own column", "1", "38", 10, 7.1234, 1.5, 0, beijing, true,
         {{ColEndWin, "1.5000"}, {ColDealPrice, "7.1234"}}},
        {"an open order on demand deposits offers all three", "4", "38", 10, 0, 1.5, 1.2, plain, true,
         {{ColDeleCancel, "撤单"}, {ColDeleAdd, "追加挂单"}, {ColJsTrans, "转实时交易"}, {ColStat, "未成交"}}},
        {"with a fixed-term deposit no conversion", "4", "38", 10, 0, 1.5, 1.2, plain, false,
         {{ColDeleCancel, "撤单"}, {ColJsTrans, ""}}},
        {"an open appended order is only cancelled", "6", "38", 10, 0, 1.5, 1.2, plain, true,
         {{ColDeleCancel, "撤单"}, {ColDeleAdd, ""}, {ColJsTrans, ""}}},
        {"a cancelled order offers nothing", "2", "38", 10, 0, 1.5, 1.2, plain, true,
         {{ColDeleCancel, ""}, {ColStat, "已撤单"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = record(QStringLiteral("C1"), QLatin1String(c.status), "14", c.bought);
        r->BuyAmount = c.buy;
        r->Ratio = c.ratio;
        r->ProfitRatio = c.profit;
        r->BadRatio = c.bad;
        // The options are copied per case, so setting onlyDemand never changes the shared plain or
        // beijing objects used by later cases.
        DealGridOptions o = c.options;
        o.onlyDemand = c.onlyDemand;
        // Only the columns a case lists are checked. The column's name is streamed so that a
        // failure says which cell differed.
        for (const auto &[column, text] : c.texts)
            EXPECT_EQ(DealCellText(*r, column, o, day(2024, 6, 1)), text) << DealColumnName(column).toStdString();
    }
}

TEST_F(DealListTest, ColumnsShownAndCaptionedByBranch)
{
    // With Shanghai captions the two rate columns are headed 成交 and 委托. With useCert, cancelling
    // is offered but appending is not.
    DealGridOptions shanghai;
    shanghai.shanghaiCaptions = true;
    shanghai.useCert = true;
    EXPECT_EQ(DealColumnCaption(ColEndWin, shanghai), QStringLiteral("成交"));
    EXPECT_EQ(DealColumnCaption(ColEndLose, shanghai), QStringLiteral("委托"));
    EXPECT_FALSE(DealColumnVisible(ColDeleAdd, shanghai, false));
    EXPECT_TRUE(DealColumnVisible(ColDeleCancel, shanghai, false));

    // Without useCert all link columns are hidden. colTransNo depends only on the last argument.
    DealGridOptions noCert;
    EXPECT_FALSE(DealColumnVisible(ColDeleCancel, noCert, false));
    EXPECT_FALSE(DealColumnVisible(ColJsTrans, noCert, false));
    EXPECT_FALSE(DealColumnVisible(colTransNo, noCert, false));
    EXPECT_TRUE(DealColumnVisible(colTransNo, noCert, true));
    noCert.showDealDate = false;
    EXPECT_FALSE(DealColumnVisible(ColTransDate, noCert, false));
}

// Dates run B2, A1, C3 while bought amounts fall 300, 299, 298. Sorting by amount would therefore
// reorder the rows, so an unchanged order proves the sort was refused.
TEST_F(DealListTest, SortingRefusedOnAmountsAndRates)
{
    TBargainDetailList list;
    const char *numbers[] = {"B2", "A1", "C3"};
    for (int i = 0; i < 3; ++i) {
        auto r = record(QLatin1String(numbers[i]), QStringLiteral("1"));
        r->DealTime = day(2024, 3, 1 + i);
        r->BuyAmount = 300 - i;
        list.Add(std::move(r));
    }
    DealTableModel model;
    model.SetSource(&list);
    model.ShowDetails();
    auto order = [&] {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.Record(i)->ContractNo;
        return out;
    };
    EXPECT_EQ(order(), (QStringList{"B2", "A1", "C3"})); // by date
    // An ascending sort on amount would give C3, A1, B2. Each refused column must leave the date
    // order in place.
    for (int column : {ColInSum, ColOutSum, ColEndWin, ColEndLose}) {
        model.sort(column, Qt::AscendingOrder);
        EXPECT_EQ(order(), (QStringList{"B2", "A1", "C3"})) << DealColumnName(column).toStdString();
    }
    // The contract-number column does sort, in both directions.
    model.sort(ColDeleNo, Qt::AscendingOrder);
    EXPECT_EQ(order(), (QStringList{"A1", "B2", "C3"}));
    model.sort(ColDeleNo, Qt::DescendingOrder);
    EXPECT_EQ(order(), (QStringList{"C3", "B2", "A1"}));
    // The print and export names and the code values behind the names.
    EXPECT_EQ(model.headerData(ColInCurr, Qt::Horizontal, GridRoles::ColumnNameRole).toString(), "ColInCurr");
    // ValueRole carries the raw code ("27", status "1") rather than the shown name, for print and
    // export.
    EXPECT_EQ(model.data(model.index(0, ColInCurr), GridRoles::ValueRole).toString(), "27");
    EXPECT_EQ(model.data(model.index(0, ColStat), GridRoles::ValueRole).toString(), "1");
}

TEST_F(DealListTest, FetchedListSwappedInOnlyWhenItArrived)
{
    makeUser();
    TBargainingToday today(Settings, &card());
    // The model shows the one old record before any fetch.
    today.Details.Add(record(QStringLiteral("OLD"), QStringLiteral("4")));
    DealTableModel model;
    model.SetSource(&today.Details);
    model.ShowDetails();

    bank.contracts[QStringLiteral("3115")] = {QStringLiteral("D1")};
    bank.contracts[QStringLiteral("3116")] = {QStringLiteral("O1")};
    bank.failures[QStringLiteral("3116")] = QStringLiteral("通讯故障");
    TBargainDetailList fresh;
    // The fake adds O1 before failing on "3116". FetchToday must still leave fresh empty and leave
    // today.Details and the model's rows untouched.
    DealFetch f = FetchToday(today, fresh);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.error, QStringLiteral("通讯故障"));
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_EQ(contractsOf(today.Details), QStringList{"OLD"});
    EXPECT_EQ(model.Record(0)->ContractNo, QStringLiteral("OLD"));

    bank.failures.clear();
    f = FetchToday(today, fresh);
    ASSERT_TRUE(f.ok);
    // The failed fetch asked for both types first, so mid(2) leaves only this fetch's queries:
    // deals, then orders.
    EXPECT_EQ(bank.asked.mid(2), (QStringList{"3115", "3116"}));
    // The rows are dropped before the old records go.
    QSignalSpy reset(&model, &QAbstractItemModel::modelAboutToBeReset);
    // ReplaceList swaps the contents: today.Details takes the new records and fresh takes the old
    // ones. The single reset announces this before the old records can be destroyed.
    model.ReplaceList(today.Details, fresh);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(contractsOf(today.Details), (QStringList{"D1", "O1"}));
    EXPECT_EQ(contractsOf(fresh), QStringList{"OLD"});
    // Destroying the old records must not touch the model, whose rows are now records owned by
    // today.Details, as IndexOf below confirms.
    fresh.Clear();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_GE(today.Details.IndexOf(model.Record(0)), 0);
    EXPECT_GE(today.Details.IndexOf(model.Record(1)), 0);
}

TEST_F(DealListTest, QueryHalvesAndFilters)
{
    makeUser();
    TBargainingHistory history(Settings, &card());
    bank.contracts[QStringLiteral("3115")] = {QStringLiteral("D0123"), QStringLiteral("D9")};
    bank.contracts[QStringLiteral("3116")] = {QStringLiteral("O0123")};
    // status 0, 1 and 2 are all, deals only and orders only, per the case texts. failing names one
    // TransType to break, or "both".
    struct Case {
        const char *what;
        int status;
        QString failing;
        QString contract;
        bool shenzhen;
        bool ok;
        QStringList shown;
        bool warned;
        bool noRecords;
    };
    const Case cases[] = {
        {"全部 brings both halves", 0, "", "", false, true, {"D0123", "D9", "O0123"}, false, false},
        {"已成交 asks for deals only", 1, "", "", false, true, {"D0123", "D9"}, false, false},
        {"未成交 asks for orders only", 2, "", "", false, true, {"O0123"}, false, false},
        {"全部 with the orders failing shows the deals and says so", 0, "3116", "", false, true, {"D0123", "D9"},
         true, false},
        {"全部 with the deals failing shows the orders and says so", 0, "3115", "", false, true, {"O0123"}, true,
         false},
        {"全部 with both failing reports the error", 0, "both", "", false, false, {}, false, false},
        {"a contract number with spaces narrows on the client", 0, "", " 0123 ", false, true, {"D0123", "O0123"},
         false, false},
        {"a filter that removes every record is not 'no records'", 0, "", "ZZZ", false, true, {}, false, false},
        {"GBK text in the contract field matches nothing, safely", 0, "", "合同", false, true, {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bank.failures.clear();
        if (c.failing == QLatin1String("both")) {
            bank.failures[QStringLiteral("3115")] = QStringLiteral("错误一");
            bank.failures[QStringLiteral("3116")] = QStringLiteral("错误二");
        } else if (!c.failing.isEmpty()) {
            bank.failures[c.failing] = QStringLiteral("通讯故障");
        }
        DealQuery q;
        q.status = c.status;
        q.contractNo = c.contract;
        TBargainDetailList fresh;
        // noRecords starts true so the test sees it being cleared. It is expected false in every
        // case, even when a filter removes all rows.
        bool noRecords = true;
        const DealFetch f = RunDealQuery(history, q, c.shenzhen, day(2024, 6, 1), fresh, &noRecords);
        EXPECT_EQ(f.ok, c.ok);
        EXPECT_EQ(contractsOf(fresh), c.shown);
        EXPECT_EQ(!f.warning.isEmpty(), c.warned) << f.warning.toStdString();
        EXPECT_EQ(noRecords, c.noRecords);
        // With both halves failing, the reported error is the text of the "3116" half.
        if (!c.ok)
            EXPECT_EQ(f.error, QStringLiteral("错误二"));
    }
    bank.failures.clear();
    DealQuery byCurrency;
    // Selling code 14 matches the records, but 38 does not match the bought 27, so nothing is
    // shown.
    byCurrency.outCode = 14;
    byCurrency.inCode = 38; // the records buy yen
    TBargainDetailList fresh;
    EXPECT_TRUE(RunDealQuery(history, byCurrency, false, day(2024, 6, 1), fresh).ok);
    EXPECT_TRUE(fresh.IsEmpty());
    // With 27 both codes match, and all three records of both halves are kept.
    byCurrency.inCode = 27;
    RunDealQuery(history, byCurrency, false, day(2024, 6, 1), fresh);
    EXPECT_EQ(fresh.Count(), 3);
}

TEST_F(DealListTest, QueryPeriodChecks)
{
    // Worked example: with today 2024-06-15, a begin of 2023-05-15 is more than a year back. The
    // message names 2023-06-15 as the earliest allowed begin, and that exact day passes. An empty
    // message means accepted; a today-only query skips every date check.
    const double today = day(2024, 6, 15);
    const struct {
        const char *what;
        bool todayOnly;
        double begin, end;
        QString message;
    } cases[] = {
        {"today needs no dates", true, day(2020, 1, 1), day(2019, 1, 1), ""},
        {"thirteen months back is refused", false, day(2023, 5, 15), day(2024, 6, 1),
         "系统只能查询一年内的交易记录，请调整开始日期到2023-06-15之后。"},
        {"exactly one year back is allowed", false, day(2023, 6, 15), day(2024, 6, 15), ""},
        {"a begin after the end is refused", false, day(2024, 6, 10), day(2024, 6, 1),
         "开始日期不能晚于结束日期，请调整查询日期。"},
        {"one empty day is a period", false, day(2024, 6, 2), day(2024, 6, 2), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DealQuery q;
        q.today = c.todayOnly;
        q.begin = c.begin;
        q.end = c.end;
        EXPECT_EQ(CheckQueryPeriod(q, today), c.message);
    }
}

TEST_F(DealListTest, ConvertedTradeKeepsNothingFromEarlierRequests)
{
    // One trade object is reused for both cases, so the second case also proves the fill clears
    // what the first one set.
    TBargaining trade(Settings, nullptr);
    // What a failed fixed-term send and an earlier page left behind.
    trade.IsFixedTerm = true;
    trade.SubAcc = QStringLiteral("00002");
    trade.ProId = QStringLiteral("03");
    trade.TransPassword = QStringLiteral("stale");
    trade.RepeatFlag = true;
    trade.ContractNo = QStringLiteral("Q9");
    const struct {
        const char *what;
        double sale, buy;
        const char *dir;
    } cases[] = {{"an order selling an amount", 100, 0, "1"}, {"an order buying an amount", 0, 500, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto order = record(QStringLiteral("C7"), QStringLiteral("4"));
        order->SaleAmount = c.sale;
        order->BuyAmount = c.buy;
        // The "1" and "888888" given here come back as BillFlag and TransPassword. Step is always
        // "0001".
        FillConvertTrade(trade, *order, QStringLiteral("1"), QStringLiteral("888888"), nullptr);
        EXPECT_EQ(trade.TransDir, QLatin1String(c.dir));
        EXPECT_FALSE(trade.IsFixedTerm);
        EXPECT_TRUE(trade.SubAcc.isEmpty() && trade.ProId.isEmpty() && trade.ContractNo.isEmpty());
        EXPECT_FALSE(trade.RepeatFlag);
        EXPECT_EQ(trade.TransPassword, QStringLiteral("888888"));
        EXPECT_EQ(trade.Step, QStringLiteral("0001"));
        EXPECT_EQ(trade.BillFlag, QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(trade.SellAmount, c.sale);
        EXPECT_DOUBLE_EQ(trade.BuyAmount, c.buy);
    }
}

TEST_F(DealListTest, CsvOfTheShownGrid)
{
    TBargainDetailList list;
    // The contract number holds a comma and a quote, to test CSV quoting.
    auto r = record(QStringLiteral("A,1\"x"), QStringLiteral("1"));
    r->BuyAmount = 1234.5;
    list.Add(std::move(r));
    DealTableModel model;
    model.SetSource(&list);
    model.ShowDetails();
    // The header row comes from BandRole, here the band and caption joined by "-".
    const QByteArray csv = GridCsv::Write(model, {ColDeleNo, ColInCurr, ColInSum}, GridRoles::BandRole);
    // UTF-8 byte order mark first, then CRLF-ended lines. The trailing CRLF makes the split end
    // with an empty string.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("合同号,交易币种-买入,交易金额-买入"));
    // Embedded quotes are doubled and fields with commas are quoted. The yen amount 1234.5 is
    // rounded to "1,235.00".
    EXPECT_EQ(lines[1], QStringLiteral("\"A,1\"\"x\",日元,\"1,235.00\""));
    EXPECT_EQ(lines[2], QString());
}

// Worked example for a 1000 high page: news takes 25%, 250 at 750; deals take 28%, 280 at 470; the
// account gets the remaining 470 from the top. A top of -1 in the cases means the panel is hidden.
TEST_F(DealListTest, OverviewPanelLayout)
{
    const struct {
        const char *what;
        int acct, trans, info;
        bool hasNews;
        int acctTop, acctHeight, transTop, transHeight, infoTop, infoHeight;
        bool emptyMenu;
    } cases[] = {
        {"all three: news 25%, deals 28% above it, the account the rest", 1, 1, 1, true, 0, 470, 470, 280, 750,
         250, false},
        {"only the news fills the page", 0, 0, 1, true, -1, 0, -1, 0, 0, 1000, false},
        {"deals and news: the deals fill what the news leaves", 0, 1, 1, true, -1, 0, 0, 750, 750, 250, false},
        {"a branch without news hides the chosen news pane", 0, 1, 1, false, -1, 0, 0, 1000, -1, 0, false},
        {"nothing chosen: the empty page offers the menu", 0, 0, 0, true, -1, 0, -1, 0, -1, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        IntList v;
        v.append(QStringLiteral("PnlAcct"), c.acct);
        v.append(QStringLiteral("PnlTrans"), c.trans);
        v.append(QStringLiteral("PnlInfo"), c.info);
        // hasNews false hides the news pane without changing the saved choice in v.
        const OverviewLayout::Layout l = OverviewLayout::Compute(v, c.hasNews, 1000);
        auto check = [](const OverviewLayout::Panel &p, int top, int height) {
            // A panel counts as shown exactly when its expected top is not -1; position and height
            // are only checked then.
            EXPECT_EQ(p.shown, top >= 0);
            if (top >= 0) {
                EXPECT_EQ(p.top, top);
                EXPECT_EQ(p.height, height);
            }
        };
        check(l.acct, c.acctTop, c.acctHeight);
        check(l.trans, c.transTop, c.transHeight);
        check(l.info, c.infoTop, c.infoHeight);
        EXPECT_EQ(l.emptyMenu, c.emptyMenu);
        // The saved choice is never changed by the branch.
        EXPECT_EQ(OverviewLayout::Chosen(v, QStringLiteral("PnlInfo")), c.info == 1);
    }
    IntList none;
    EXPECT_FALSE(OverviewLayout::Chosen(none, QStringLiteral("PnlAcct"))); // missing counts as hidden
}
