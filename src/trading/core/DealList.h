#pragma once
// The deal grid's logic: which columns the current branch shows and how they
// are captioned, the texts of a deal record's cells (built when a view asks
// for them), the row actions each record offers, the table model over one
// deal list, the fetches of today's list and of a deal query into a fresh
// list (swapped in only on success), the query's checks and the client-side
// filters, and the fields of the instant trade that replaces an order.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

class TAccount;
class TBargaining;
class TBargainingHistory;
class TBargainingToday;
class TBargainDetailList;
struct TBargainingDetail;

// The grid's columns, in their order on the screen.
enum DealColumn : int {
    ColTransDate,
    ColDeleNo,
    colTransNo,
    ColStat,
    ColOutCurr,
    ColInCurr,
    ColOutSum,
    ColInSum,
    ColEndWin,
    ColEndLose,
    ColDealPrice,
    ColDeleCancel,
    ColDeleAdd,
    ColJsTrans,
    DealColumnCount
};

// What the current branch and session make of the grid.
struct DealGridOptions {
    bool showDealDate = true;      // ColTransDate shown
    bool shanghaiCaptions = false; // 成交 / 委托 over the two rate columns, no 追加挂单
    bool beijingDealColumn = false; // ColDealPrice shown, the deal rate goes there
    bool shenzhen = false;          // colTransNo carries BankDefine1
    bool allowAppend = true;        // ColDeleAdd shown
    bool useCert = false;           // the 操作 band shown
    bool onlyDemand = false;        // 转实时交易 offered

    // From the current branch controller, Settings and OnlyDemandDeposits.
    static DealGridOptions FromCurrent();
};

QString DealColumnName(int column);
QString DealColumnCaption(int column, const DealGridOptions &options);
QString DealBandCaption(int column);
// Clicking the header sorts every column but the two amounts and two rates.
bool DealColumnSortable(int column);
bool IsActionColumn(int column);
bool IsAmountOrRateColumn(int column);
// Whether a column is shown (colTransNo by `transNoShown`).
bool DealColumnVisible(int column, const DealGridOptions &options, bool transNoShown);

// The date shown for a record: with a ContractTime, its month and day in
// the current year, or in the previous year when that lies after today (29
// February in a year without it becomes 28 February); else DealTime with
// its time of day.
double DealDisplayDate(const TBargainingDetail &record, double today);
QString DealDateText(const TBargainingDetail &record, double today);

// The action links of a record: 撤单 and 追加挂单 for an open order ("4"),
// with 转实时交易 too on an account of demand deposits only; 撤单 alone for
// an open appended order ("6").
struct DealLinks {
    QString cancel;
    QString append;
    QString convert;
};
DealLinks LinksFor(const TBargainingDetail &record, bool onlyDemand);

// The text of a cell (what the grid draws and what is printed or exported).
QString DealCellText(const TBargainingDetail &record, int column, const DealGridOptions &options, double today);

// The grid's model over one deal list. Rows refer to the list's records;
// the list is only ever replaced through ReplaceList, which resets the
// model around the swap, so no row outlives its record.
class DealTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DealTableModel(QObject *parent = nullptr);

    void SetOptions(const DealGridOptions &options);
    const DealGridOptions &Options() const { return m_options; }
    // The list the rows come from (nullptr: none).
    void SetSource(TBargainDetailList *list);
    TBargainDetailList *Source() const { return m_source; }
    // Rebuilds the rows from the source list in list order, then sorts on
    // ColTransDate ascending. Processes no events.
    void ShowDetails();
    // Empties the grid (the list is kept).
    void Clear();
    // Swaps `fresh` into `target` (the source or any list) inside a model
    // reset and refills the rows; `fresh` then holds the old records, which
    // the caller frees.
    void ReplaceList(TBargainDetailList &target, TBargainDetailList &fresh);

    TBargainingDetail *Record(int row) const;
    int RowOf(const QString &contractNo) const;
    // "today" for the date column (tests set it).
    void SetToday(double today) { m_today = today; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Sorting on an amount or rate column is refused.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

private:
    void rebuild();
    void sortRows();
    QVariant value(const TBargainingDetail &r, int column) const;

    DealGridOptions m_options;
    TBargainDetailList *m_source = nullptr;
    std::vector<TBargainingDetail *> m_rows;
    double m_today = 0;
    int m_sortColumn = ColTransDate;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// --- fetching ---------------------------------------------------------------

// What a fetch brought.
struct DealFetch {
    bool ok = false;   // something was fetched and may be swapped in
    QString error;     // the failure reported (empty when ok)
    QString warning;   // a half that is missing (ok is still true)
    int records = 0;
};

// Today's deals ("3115") then today's orders ("3116") of `today`'s owner
// into `fresh`. Both must arrive; on a failure `fresh` is emptied and
// today's list is untouched.
DealFetch FetchToday(const TBargainingToday &today, TBargainDetailList &fresh);

// The deal query page's choice.
struct DealQuery {
    bool today = true;     // 当天全部; else the period below
    double begin = 0;      // whole days
    double end = 0;
    int status = 0;        // 0 全部, 1 已成交, 2 未成交
    QString contractNo;    // as typed
    int transFlag = 0;     // 0 实时, 1 委托 (the Shenzhen contract query)
    int inCode = 0;        // bought currency (0: any)
    int outCode = 0;       // sold currency (0: any)
};

// The period's check: empty when it may be queried, else the message. A
// begin before one year back gets the one-year warning naming that date;
// a begin after the end is refused too. `*focusBegin` tells which date
// field the message is about.
QString CheckQueryPeriod(const DealQuery &query, double today, bool *focusBegin = nullptr);

// The period actually queried: today for 当天全部.
void QueryPeriod(const DealQuery &query, double today, double *begin, double *end);

// Runs the query into `fresh`: sets the history record's period, contract
// number and flag, fetches (one contract on the Shenzhen branch; deals,
// orders or both), and filters on the client. With both halves a failed
// one leaves the other shown and names what is missing in `warning`.
DealFetch RunDealQuery(TBargainingHistory &history, const DealQuery &query, bool shenzhen, double today,
                       TBargainDetailList &fresh, bool *noRecords = nullptr);

// The client's filters: contract number text (not on the Shenzhen branch),
// sold and bought currency. Removes from the last record to the first.
void FilterDeals(TBargainDetailList &list, const DealQuery &query, bool shenzhen);

// --- order to instant trade ------------------------------------------------

// Every field of the instant trade that replaces an open order: the order's
// pair and amounts (sold when it sells an amount), the chosen cash or
// remittance flag, the trade password, a demand deposit, step "0001", no
// repeats; nothing is left from an earlier request.
void FillConvertTrade(TBargaining &trade, const TBargainingDetail &order, const QString &billFlag,
                      const QString &password, TAccount *owner);
