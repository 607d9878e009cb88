/*
 * Serves the grid of deals and orders: column names, captions, bands and per-branch visibility,
 * plus the cell texts and raw values of each detail record. It also holds a table model over a
 * detail list and the queries that fill that list. FetchToday and RunDealQuery run one or two list
 * queries into a fresh list, sort it newest first and report errors or partial results in a
 * DealFetch. ReplaceList then swaps the fresh records into the shown list and rebuilds the rows.
 * The model keeps raw pointers into its source list, so that list may change only inside a model
 * reset.
 */
#include "DealList.h"
#include "model/TServerClock.h"

#include "TradeTexts.h"

#include "bank/branches/TBeiJingBranchController.h"
#include "bank/branches/TShangHaiBranchController.h"
#include "bank/branches/TShenZhenBranchController.h"
#include "controls/core/GridRoles.h"
#include "model/ForexErrors.h"
#include "model/SharedInstances.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

// DealColumnName indexes this array by column number, so its order has to match the column enum.
const char *const kNames[] = {"ColTransDate", "ColDeleNo",  "colTransNo",   "ColStat",    "ColOutCurr",
                              "ColInCurr",    "ColOutSum",  "ColInSum",     "ColEndWin",  "ColEndLose",
                              "ColDealPrice", "ColDeleCancel", "ColDeleAdd", "ColJsTrans"};

QString codeOf(const TCurrency *c)
{
    return c ? c->Code : QString();
}

QString currencyName(const TCurrency *c)
{
    // Prefers the record's own currency name, then a CurrencyList lookup by code, then the bare
    // code.
    if (!c)
        return QString();
    if (!c->Name.isEmpty())
        return c->Name;
    return CurrencyList ? CurrencyList->NameOf(c->Code) : c->Code;
}

// Amounts rounded to two decimals, yen to whole units, shown ",0.00".
double roundedAmount(double amount, const TCurrency *currency)
{
    // For example, 1234.567 becomes 1234.57, and a yen amount of 1234.5 becomes 1235, because
    // std::round rounds halves away from zero.
    if (Formats::isYen(codeOf(currency)))
        return std::round(amount);
    return std::round(amount * 100.0) / 100.0;
}

bool isDealRate(const TBargainingDetail &r)
{
    // Records with status "5" or "1" and a positive Ratio carry a deal rate, which the rate
    // columns show.
    return (r.StatusCode == QLatin1String("5") || r.StatusCode == QLatin1String("1")) && r.Ratio > 0;
}

QString errorText(const std::exception_ptr &e)
{
    // Rethrows the captured exception to pick its text. The two forex error types give their
    // message, other standard exceptions their what() text, and anything else a fixed
    // unknown-error text.
    try {
        std::rethrow_exception(e);
    } catch (const EResponseError &x) {
        return x.message();
    } catch (const EConnectError &x) {
        return x.message();
    } catch (const std::exception &x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// Runs one list query of `kind` into `into`; false with the error text.
template <typename Query>
bool fetchInto(const Query &like, const QString &transType, TBargainDetailList &into, QString *error,
               const std::function<void(Query &)> &prepare = {})
{
    // Each call makes a new query with the same settings and owner as like. prepare copies any
    // further filters onto it before Execute.
    Query q(like.Settings, like.Owner);
    q.TransType = transType;
    if (prepare)
        prepare(q);
    try {
        q.Execute();
    } catch (...) {
        *error = errorText(std::current_exception());
        return false;
    }
    // Records are moved one at a time from the query's list into into, which leaves the query's
    // list empty.
    while (!q.Details.IsEmpty())
        into.Add(q.Details.Extract(0));
    return true;
}

void sortNewestFirst(TBargainDetailList &list)
{
    auto key = [](const TBargainingDetail &d) {
        // The sort key is the contract time when it is set and later than kMissingDate, otherwise
        // the deal time. StableSort keeps equal keys in fetch order.
        return d.ContractTime > Formats::kMissingDate && d.ContractTime != 0 ? d.ContractTime : d.DealTime;
    };
    list.StableSort([&](const TBargainingDetail &a, const TBargainingDetail &b) { return key(a) > key(b); });
}

} // namespace

// --- options and columns --------------------------------------------------------------

DealGridOptions DealGridOptions::FromCurrent()
{
    DealGridOptions o;
    const auto branch = CurrentBranchController();
    // Without a branch controller, the branch flags keep their defaults. The branch kind is told
    // by the controller's dynamic type.
    if (branch) {
        o.showDealDate = branch->ShowDealDate;
        o.allowAppend = branch->AllowAppend;
        o.shanghaiCaptions = dynamic_cast<const TShangHaiBranchController *>(branch.get()) != nullptr;
        o.beijingDealColumn = dynamic_cast<const TBeiJingBranchController *>(branch.get()) != nullptr;
        o.shenzhen = dynamic_cast<const TShenZhenBranchController *>(branch.get()) != nullptr;
    }
    // useCert is false when no Settings object exists.
    o.useCert = Settings && Settings->UseCert;
    o.onlyDemand = OnlyDemandDeposits;
    return o;
}

QString DealColumnName(int column)
{
    // A column outside 0..DealColumnCount-1 gives an empty name.
    return column >= 0 && column < DealColumnCount ? QString::fromLatin1(kNames[column]) : QString();
}

QString DealColumnCaption(int column, const DealGridOptions &options)
{
    switch (column) {
    case ColTransDate: return QStringLiteral("日期");
    case ColDeleNo: return QStringLiteral("合同号");
    case colTransNo: return QStringLiteral("业务编号");
    case ColStat: return QStringLiteral("状态");
    // Each currency and amount pair shares a caption, and DealBandCaption groups the pair under a
    // band.
    case ColOutCurr:
    case ColOutSum: return QStringLiteral("卖出");
    case ColInCurr:
    case ColInSum: return QStringLiteral("买入");
    // With the Shanghai captions, the profit and stop-loss columns are renamed.
    case ColEndWin: return options.shanghaiCaptions ? QStringLiteral("成交") : QStringLiteral("获利");
    case ColEndLose: return options.shanghaiCaptions ? QStringLiteral("委托") : QStringLiteral("止损");
    case ColDealPrice: return QStringLiteral("成交");
    default: return QString();
    }
}

QString DealBandCaption(int column)
{
    switch (column) {
    case ColOutCurr:
    case ColInCurr: return QStringLiteral("交易币种");
    case ColOutSum:
    case ColInSum: return QStringLiteral("交易金额");
    case ColEndWin:
    case ColEndLose:
    case ColDealPrice: return QStringLiteral("交易价格");
    case ColDeleCancel:
    case ColDeleAdd:
    case ColJsTrans: return QStringLiteral("操作");
    default: return QString();
    }
}

bool IsAmountOrRateColumn(int column)
{
    return column == ColEndWin || column == ColEndLose || column == ColInSum || column == ColOutSum;
}

bool DealColumnSortable(int column)
{
    // Excludes the two amount columns and the two rate columns; sort ignores requests for them.
    return column >= 0 && column < DealColumnCount && !IsAmountOrRateColumn(column);
}

bool IsActionColumn(int column)
{
    return column == ColDeleCancel || column == ColDeleAdd || column == ColJsTrans;
}

bool DealColumnVisible(int column, const DealGridOptions &o, bool transNoShown)
{
    switch (column) {
    case ColTransDate: return o.showDealDate;
    case colTransNo: return transNoShown;
    case ColDealPrice: return o.beijingDealColumn;
    case ColDeleCancel:
    case ColJsTrans: return o.useCert;
    // The Shanghai branch offers no appended orders from the grid.
    case ColDeleAdd: return o.useCert && o.allowAppend && !o.shanghaiCaptions;
    // All other in-range columns are always shown.
    default: return column >= 0 && column < DealColumnCount;
    }
}

// --- cell texts ----------------------------------------------------------------------------

double DealDisplayDate(const TBargainingDetail &r, double today)
{
    // A set contract time shows its month and day in the latest year not after today. A month and
    // day still ahead in the current year falls back to the previous year.
    if (r.ContractTime != 0 && r.ContractTime > Formats::kMissingDate) {
        const QDate contract = Formats::dateOf(r.ContractTime);
        const QDate now = Formats::dateOf(today);
        auto inYear = [&](int year) {
            QDate d(year, contract.month(), contract.day());
            if (!d.isValid()) // 29 February in a year without it
                d = QDate(year, contract.month(), 28);
            return d;
        };
        QDate d = inYear(now.year());
        if (d > now)
            d = inYear(now.year() - 1);
        return Formats::toDays(d);
    }
    // Without a contract time, the deal time is used as it is, including its time of day.
    return r.DealTime;
}

QString DealDateText(const TBargainingDetail &r, double today)
{
    const double d = DealDisplayDate(r, today);
    // A contract-based date shows the date only, while a deal time shows both date and time.
    if (r.ContractTime != 0 && r.ContractTime > Formats::kMissingDate)
        return Formats::formatDate(d);
    return Formats::formatDateTime(d);
}

DealLinks LinksFor(const TBargainingDetail &r, bool onlyDemand)
{
    DealLinks l;
    // Status "4" offers cancel and append, plus conversion to an instant trade when onlyDemand is
    // set. Status "6" offers cancel only, and any other status gets no links.
    if (r.StatusCode == QLatin1String("4")) {
        l.cancel = QStringLiteral("撤单");
        l.append = QStringLiteral("追加挂单");
        if (onlyDemand)
            l.convert = QStringLiteral("转实时交易");
    } else if (r.StatusCode == QLatin1String("6")) {
        l.cancel = QStringLiteral("撤单");
    }
    return l;
}

QString DealCellText(const TBargainingDetail &r, int column, const DealGridOptions &o, double today)
{
    // Zero or negative rates and amounts show as "--", and a non-finite amount shows nothing.
    auto positiveRate = [](double v) { return v > 0 ? Formats::formatGrouped(v, 4) : QStringLiteral("--"); };
    auto amount = [](double v, const TCurrency *c) {
        if (!std::isfinite(v))
            return QString();
        const double a = roundedAmount(v, c);
        return a > 0 ? Formats::formatGrouped(a, 2) : QStringLiteral("--");
    };
    switch (column) {
    case ColTransDate: return DealDateText(r, today);
    case ColDeleNo: return r.ContractNo;
    // The business number is filled in only for the Shenzhen branch.
    case colTransNo: return o.shenzhen ? r.BankDefine1 : QString();
    case ColStat: return StatusText(r.StatusCode);
    case ColOutCurr: return currencyName(r.SellCurrency);
    case ColInCurr: return currencyName(r.BuyCurrency);
    case ColOutSum: return amount(r.SaleAmount, r.SellCurrency);
    case ColInSum: return amount(r.BuyAmount, r.BuyCurrency);
    case ColEndWin:
        // In the profit column a deal rate replaces the profit rate, unless the Beijing layout
        // gives deal rates a column of their own.
        if (isDealRate(r) && !o.beijingDealColumn)
            return positiveRate(r.Ratio);
        return positiveRate(r.ProfitRatio);
    case ColEndLose: return positiveRate(r.BadRatio);
    case ColDealPrice: return isDealRate(r) && o.beijingDealColumn ? Formats::formatGrouped(r.Ratio, 4) : QString();
    case ColDeleCancel: return LinksFor(r, o.onlyDemand).cancel;
    case ColDeleAdd: return LinksFor(r, o.onlyDemand).append;
    case ColJsTrans: return LinksFor(r, o.onlyDemand).convert;
    default: return QString();
    }
}

// --- the model -----------------------------------------------------------------------------

DealTableModel::DealTableModel(QObject *parent) : QAbstractTableModel(parent), m_today(ProgramToday()) {}

void DealTableModel::SetOptions(const DealGridOptions &options)
{
    // Options change captions and visibility, so the model is reset, and headerDataChanged also
    // refreshes the header captions.
    beginResetModel();
    m_options = options;
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, DealColumnCount - 1);
}

void DealTableModel::SetSource(TBargainDetailList *list)
{
    // The rows are emptied but not rebuilt, so ShowDetails has to follow to list the new source.
    beginResetModel();
    m_source = list;
    m_rows.clear();
    endResetModel();
}

void DealTableModel::rebuild()
{
    // m_rows holds raw pointers to m_source's records, in display order.
    m_rows.clear();
    if (!m_source)
        return;
    m_rows.reserve(size_t(m_source->Count()));
    for (const auto &r : *m_source)
        m_rows.push_back(r.get());
}

void DealTableModel::ShowDetails()
{
    // Rebuilds from the source, refreshes today's date for the date column and resets the sort to
    // ascending display date.
    beginResetModel();
    m_today = ProgramToday();
    rebuild();
    m_sortColumn = ColTransDate;
    m_sortOrder = Qt::AscendingOrder;
    sortRows();
    endResetModel();
}

void DealTableModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // Only the shown rows are cleared; the source list keeps its records.
    endResetModel();
}

void DealTableModel::ReplaceList(TBargainDetailList &target, TBargainDetailList &fresh)
{
    beginResetModel();
    // The rows are dropped inside the reset and before Swap, so no row points at records that Swap
    // hands over to fresh.
    m_rows.clear();
    target.Swap(fresh);
    m_today = ProgramToday();
    rebuild();
    m_sortColumn = ColTransDate;
    m_sortOrder = Qt::AscendingOrder;
    sortRows();
    endResetModel();
}

TBargainingDetail *DealTableModel::Record(int row) const
{
    // A row out of range gives nullptr.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

int DealTableModel::RowOf(const QString &contractNo) const
{
    // A linear search for an exact contract number: the first match wins, and -1 means none.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->ContractNo == contractNo)
            return int(i);
    return -1;
}

int DealTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DealTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : DealColumnCount;
}

// These are the raw values behind ValueRole and sorting: dates as day numbers, currency columns as
// codes, and amounts and rates as numbers. The action columns fall back to their link texts.
QVariant DealTableModel::value(const TBargainingDetail &r, int column) const
{
    switch (column) {
    case ColTransDate: return DealDisplayDate(r, m_today);
    case ColDeleNo: return r.ContractNo;
    case colTransNo: return r.BankDefine1;
    case ColStat: return r.StatusCode;
    case ColOutCurr: return codeOf(r.SellCurrency);
    case ColInCurr: return codeOf(r.BuyCurrency);
    case ColOutSum: return r.SaleAmount;
    case ColInSum: return r.BuyAmount;
    case ColEndWin: return isDealRate(r) && !m_options.beijingDealColumn ? r.Ratio : r.ProfitRatio;
    case ColEndLose: return r.BadRatio;
    // Zero when the record has no deal rate.
    case ColDealPrice: return isDealRate(r) ? r.Ratio : 0.0;
    default: return DealCellText(r, column, m_options, m_today);
    }
}

QVariant DealTableModel::data(const QModelIndex &index, int role) const
{
    const TBargainingDetail *r = index.isValid() ? Record(index.row()) : nullptr;
    if (!r)
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return DealCellText(*r, c, m_options, m_today);
    case GridRoles::ValueRole: return value(*r, c);
    case Qt::TextAlignmentRole:
        // Every column from ColOutSum to ColDealPrice is right-aligned, which depends on their
        // order in the enum.
        return int(((c >= ColOutSum && c <= ColDealPrice) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // The bank's text, escaped: a tool tip would render markup.
        return c == ColDeleNo && m_options.shenzhen && !r->BankDefine1.isEmpty() ? QVariant(r->BankDefine1.toHtmlEscaped())
                                                                                : QVariant();
    default: return {};
    }
}

QVariant DealTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole: return DealColumnCaption(section, m_options);
    case GridRoles::ColumnNameRole: return DealColumnName(section);
    case GridRoles::BandRole: {
        const QString band = DealBandCaption(section);
        // A column without a band gives an invalid QVariant rather than an empty string.
        return band.isEmpty() ? QVariant() : QVariant(band);
    }
    default: return {};
    }
}

void DealTableModel::sortRows()
{
    const int c = m_sortColumn;
    auto key = [&](const TBargainingDetail *r) { return value(*r, c); };
    // There are three comparisons: the date column numerically, the currency and status columns by
    // integer code, and every other column by its display text.
    const bool numeric = c == ColTransDate;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TBargainingDetail *a, const TBargainingDetail *b) {
        bool less;
        if (numeric) {
            const double x = key(a).toDouble(), y = key(b).toDouble();
            less = m_sortOrder == Qt::AscendingOrder ? x < y : y < x;
        } else if (c == ColOutCurr || c == ColInCurr || c == ColStat) {
            // Codes are compared as integers, and a non-numeric code counts as 0.
            const int x = key(a).toString().toInt(), y = key(b).toString().toInt();
            less = m_sortOrder == Qt::AscendingOrder ? x < y : y < x;
        } else {
            const int cmp = QString::compare(DealCellText(*a, c, m_options, m_today),
                                             DealCellText(*b, c, m_options, m_today));
            less = m_sortOrder == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
        }
        return less;
    });
}

void DealTableModel::sort(int column, Qt::SortOrder order)
{
    // Amount, rate and out-of-range columns are ignored, and the row order stays as it was.
    if (!DealColumnSortable(column))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the selection and the current cell, are remapped by record
    // pointer so that they follow their records through the sort. A record that is no longer found
    // gets an invalid index.
    const QModelIndexList before = persistentIndexList();
    std::vector<TBargainingDetail *> held;
    for (const QModelIndex &i : before)
        held.push_back(Record(i.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    QModelIndexList after;
    for (size_t i = 0; i < held.size(); ++i) {
        const auto it = std::find(m_rows.begin(), m_rows.end(), held[i]);
        after << (it == m_rows.end() ? QModelIndex() : index(int(it - m_rows.begin()), before[int(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- fetching ------------------------------------------------------------------------------

DealFetch FetchToday(const TBargainingToday &today, TBargainDetailList &fresh)
{
    DealFetch f;
    fresh.Clear();
    // Both queries must succeed. If either one fails, fresh is emptied and that query's error is
    // returned.
    for (const char *type : {"3115", "3116"}) {
        if (!fetchInto<TBargainingToday>(today, QLatin1String(type), fresh, &f.error)) {
            fresh.Clear();
            return f;
        }
    }
    sortNewestFirst(fresh);
    f.ok = true;
    f.records = fresh.Count();
    return f;
}

QString CheckQueryPeriod(const DealQuery &q, double today, bool *focusBegin)
{
    // focusBegin is set to true on every path, including the one with no error.
    if (focusBegin)
        *focusBegin = true;
    // A query for today needs no period check.
    if (q.today)
        return QString();
    const QDate now = Formats::dateOf(today);
    const QDate limit = now.addYears(-1);
    const QDate begin = Formats::dateOf(q.begin);
    const QDate end = Formats::dateOf(q.end);
    // The start may be at most one year before today, and the message names the earliest date
    // allowed.
    if (begin < limit)
        return QStringLiteral("系统只能查询一年内的交易记录，请调整开始日期到") + Formats::formatDate(Formats::toDays(limit))
            + QStringLiteral("之后。");
    // This order check runs only after the start has passed the one-year limit.
    if (begin > end)
        return QStringLiteral("开始日期不能晚于结束日期，请调整查询日期。");
    return QString();
}

void QueryPeriod(const DealQuery &q, double today, double *begin, double *end)
{
    // std::floor drops the time part of the day numbers, leaving whole days.
    if (q.today) {
        *begin = *end = std::floor(today);
    } else {
        *begin = std::floor(q.begin);
        *end = std::floor(q.end);
    }
}

void FilterDeals(TBargainDetailList &list, const DealQuery &q, bool shenzhen)
{
    const QString typed = q.contractNo.trimmed();
    // For Shenzhen the typed contract number does not filter the list here.
    const bool byContract = !shenzhen && !typed.isEmpty();
    // With no criterion at all, the list is kept whole.
    if (!byContract && q.outCode <= 0 && q.inCode <= 0)
        return;
    // The walk runs backwards so that Delete does not shift records still to be checked.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TBargainingDetail *r = list.Item(i);
        // The contract match is a substring test on trimmed numbers, so typing "123" keeps the
        // contract "A12345".
        const bool contractMiss = byContract && !r->ContractNo.trimmed().contains(typed);
        // A currency code of 0 or less means any currency, and codes are compared as integers.
        const bool outMiss = q.outCode > 0 && codeOf(r->SellCurrency).toInt() != q.outCode;
        const bool inMiss = q.inCode > 0 && codeOf(r->BuyCurrency).toInt() != q.inCode;
        if (contractMiss || outMiss || inMiss)
            list.Delete(i);
    }
}

DealFetch RunDealQuery(TBargainingHistory &history, const DealQuery &q, bool shenzhen, double today,
                       TBargainDetailList &fresh, bool *noRecords)
{
    DealFetch f;
    fresh.Clear();
    if (noRecords)
        *noRecords = false;
    // The period and filters are stored on history itself, and prepare copies them onto each query
    // made from it.
    QueryPeriod(q, today, &history.BeginDate, &history.EndDate);
    history.ContractNo = q.contractNo.trimmed();
    history.TransFlag = q.transFlag;
    auto prepare = std::function<void(TBargainingHistory &)>([&history](TBargainingHistory &h) {
        h.BeginDate = history.BeginDate;
        h.EndDate = history.EndDate;
        h.ContractNo = history.ContractNo;
        h.TransFlag = history.TransFlag;
    });
    // Shenzhen with a contract number runs only 3115. Status 1 or 2 runs 3115 or 3116. Otherwise
    // both run, and one success is enough.
    if (shenzhen && !history.ContractNo.isEmpty()) {
        if (!fetchInto<TBargainingHistory>(history, QStringLiteral("3115"), fresh, &f.error, prepare))
            return f;
    } else if (q.status == 1 || q.status == 2) {
        if (!fetchInto<TBargainingHistory>(history, q.status == 1 ? QStringLiteral("3115") : QStringLiteral("3116"),
                                           fresh, &f.error, prepare))
            return f;
    } else {
        QString dealError, orderError;
        TBargainDetailList orders;
        const bool deals = fetchInto<TBargainingHistory>(history, QStringLiteral("3115"), fresh, &dealError, prepare);
        // If the first query fails, fresh is cleared so that only the second query's records
        // remain.
        if (!deals)
            fresh.Clear();
        const bool gotOrders =
            fetchInto<TBargainingHistory>(history, QStringLiteral("3116"), orders, &orderError, prepare);
        // When both fail, the second query's error is the one reported.
        if (!deals && !gotOrders) {
            f.error = orderError;
            return f;
        }
        while (!orders.IsEmpty())
            fresh.Add(orders.Extract(0));
        // A single failure becomes a warning that carries its error text, while f.ok still turns
        // true.
        if (!deals)
            f.warning = QStringLiteral("成交记录没有取到，列表中只有委托记录：") + dealError;
        else if (!gotOrders)
            f.warning = QStringLiteral("委托记录没有取到，列表中只有成交记录：") + orderError;
    }
    sortNewestFirst(fresh);
    f.ok = true;
    // noRecords tells whether the server returned nothing, before the local filter. records counts
    // what remains after it.
    if (noRecords)
        *noRecords = fresh.IsEmpty();
    FilterDeals(fresh, q, shenzhen);
    f.records = fresh.Count();
    return f;
}

// --- order to instant trade ------------------------------------------------------------------

void FillConvertTrade(TBargaining &trade, const TBargainingDetail &order, const QString &billFlag,
                      const QString &password, TAccount *owner)
{
    // Copies the order into an instant trade at step 0001, with direction "1" when the order has a
    // sold amount and "0" otherwise. The rate, signature, contract number, repeat flag and
    // fixed-term fields are all reset.
    trade.Owner = owner;
    trade.TransPassword = password;
    trade.ContractNo.clear();
    trade.Step = QStringLiteral("0001");
    trade.BillFlag = billFlag;
    trade.TransDir = order.SaleAmount > 0 ? QStringLiteral("1") : QStringLiteral("0");
    trade.BuyCurrency = order.BuyCurrency;
    trade.SellCurrency = order.SellCurrency;
    trade.BuyAmount = order.BuyAmount;
    trade.SellAmount = order.SaleAmount;
    trade.Ratio = 0;
    trade.SignStr.clear();
    trade.RepeatFlag = false;
    trade.IsFixedTerm = false;
    trade.SubAcc.clear();
    trade.SellCurrencyName.clear();
    trade.ProName.clear();
    trade.ProId.clear();
}
