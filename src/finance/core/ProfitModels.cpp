/*
 * Two table models for Qt views. ProfitModel keeps a copy of a ProfitAnalysis::Table and shows no
 * rows until setTable; after that it shows each currency row, then the total row, then the
 * movement-count row. MovementModel owns a vector of stored movements, one per row. Both build
 * texts inside data() on each request. Under GridRoles::ValueRole they give raw numbers where a
 * cell has one and the display text otherwise, and GridRoles::ColumnNameRole names their columns.
 * New content always arrives through a model reset.
 */
#include "ProfitModels.h"

#include "controls/core/GridRoles.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "platform/core/Formats.h"

#include <QColor>
#include <functional>

namespace {

QVariant alternate(int row)
{
    // Odd rows are light grey and even rows white.
    return row % 2 ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white);
}

} // namespace

// --- profit table ----------------------------------------------------------------

ProfitModel::ProfitModel(QObject *parent) : QAbstractTableModel(parent) {}

void ProfitModel::setTable(const ProfitAnalysis::Table &table)
{
    beginResetModel();
    m_table = table;
    // Set even for an empty table, so the total and count rows still appear.
    m_filled = true;
    endResetModel();
}

void ProfitModel::clear()
{
    beginResetModel();
    m_table = {};
    // Unfilled, the model has no rows at all, not even the two trailing ones.
    m_filled = false;
    endResetModel();
}

int ProfitModel::rowCount(const QModelIndex &parent) const
{
    // With 3 currencies, rows 0–2 are currencies, row 3 is "合计" and row 4 is "交易总笔数", 5 rows in
    // all.
    return parent.isValid() || !m_filled ? 0 : int(m_table.Rows.size()) + 2;
}

int ProfitModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProfitModel::data(const QModelIndex &index, int role) const
{
    using ProfitAnalysis::Amount;
    // rowCount() without an argument is the top-level count, which is 0 before setTable, so every
    // index is refused then.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row(), c = index.column();
    const int currencies = int(m_table.Rows.size());
    if (role == Qt::DisplayRole) {
        // Every row is numbered from 1, the two trailing ones included.
        if (c == ColNo)
            return QString::number(row + 1);
        if (row < currencies) {
            const ProfitAnalysis::Row &r = m_table.Rows[size_t(row)];
            switch (c) {
            case clCurrType: return r.Name;
            case clBeginSum: return Amount(r.Begin);
            case clIncom: return Amount(r.Income);
            case clOutcom: return Amount(r.Outgo);
            case clEndSum: return Amount(r.End);
            case clProfit: return Amount(r.Gain);
            default: return {};
            }
        }
        // The totals are converted doubles, so the double overload of Amount formats them.
        if (row == currencies) {
            switch (c) {
            case clCurrType: return QStringLiteral("合计");
            case clBeginSum: return Amount(m_table.TotalBegin);
            case clIncom: return Amount(m_table.TotalIncome);
            case clOutcom: return Amount(m_table.TotalOutgo);
            case clEndSum: return Amount(m_table.TotalEnd);
            case clProfit: return Amount(m_table.TotalGain);
            default: return {};
            }
        }
        // On the count row only the currency and begin columns show text; the other columns get an
        // empty text.
        switch (c) {
        case clCurrType: return QStringLiteral("交易总笔数");
        case clBeginSum: return QString::number(m_table.MovementCount);
        default: return QString();
        }
    }
    // Only the total row is marked when a rate was missing: its tooltip names what was left out
    // and its text turns dark red.
    if (role == Qt::ToolTipRole && row == currencies && !m_table.Complete())
        return m_table.Note();
    if (role == Qt::ForegroundRole && row == currencies && !m_table.Complete())
        return QColor(0xBF, 0, 0);
    // Every column from clBeginSum on holds numbers and is right-aligned.
    if (role == Qt::TextAlignmentRole)
        return c >= clBeginSum ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole)
        return alternate(row);
    // Currency rows give the currency code rather than its name, and the amounts as doubles. ColNo
    // falls through to its display text.
    if (role == GridRoles::ValueRole && row < currencies) {
        const ProfitAnalysis::Row &r = m_table.Rows[size_t(row)];
        switch (c) {
        case clCurrType: return r.CurrType;
        case clBeginSum: return r.Begin.toDouble();
        case clIncom: return r.Income.toDouble();
        case clOutcom: return r.Outgo.toDouble();
        case clEndSum: return r.End.toDouble();
        case clProfit: return r.Gain.toDouble();
        default: return data(index, Qt::DisplayRole);
        }
    }
    // The total and count rows give their display texts here.
    if (role == GridRoles::ValueRole)
        return data(index, Qt::DisplayRole);
    return {};
}

QVariant ProfitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // Both arrays are indexed by section, so they must follow the Column order with exactly
    // ColumnCount entries.
    static const char *const names[] = {"ColNo", "clCurrType", "clBeginSum", "clIncom", "clOutcom", "clEndSum",
                                        "clProfit"};
    static const char *const captions[] = {"No.", "币种", "期初持有量", "收入", "支出", "期末持有量", "账面收益"};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(captions[section]);
    if (role == GridRoles::ColumnNameRole)
        return QString::fromLatin1(names[section]);
    return {};
}

// --- stored movements -----------------------------------------------------------------

MovementModel::MovementModel(QObject *parent) : QAbstractTableModel(parent) {}

void MovementModel::setMovements(std::vector<TBMovement> movements)
{
    beginResetModel();
    // The vector is taken by value and moved in, so a caller passing an rvalue avoids a copy.
    m_rows = std::move(movements);
    endResetModel();
}

void MovementModel::clear()
{
    setMovements({});
}

int MovementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MovementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MovementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TBMovement &m = m_rows[size_t(index.row())];
    const int c = index.column();
    if (role == Qt::DisplayRole) {
        switch (c) {
        case Coldate: return m.BargainingDate.toString(QLatin1String(Formats::kDateFormat));
        case ColMark: return m.Remark;
        // Without a shared currency list, the raw currency code is shown.
        case ColCurrtype: return CurrencyList ? CurrencyList->NameOf(m.CurrType) : m.CurrType;
        case ColSubject: return m.Subject;
        // Display texts are grouped with two decimals; ValueRole gives the unformatted doubles.
        case ColAmount: return Formats::formatGrouped(m.Amount.toDouble(), 2);
        case ColBalance: return Formats::formatGrouped(m.Balance.toDouble(), 2);
        case ColCunqi: return m.Term;
        // This column shows the stored movement ID as text; ValueRole gives it as a number.
        case Coldata: return QString::number(m.BargainingID);
        default: return {};
        }
    }
    if (role == GridRoles::ValueRole) {
        switch (c) {
        case ColAmount: return m.Amount.toDouble();
        case ColBalance: return m.Balance.toDouble();
        case Coldata: return m.BargainingID;
        default: return data(index, Qt::DisplayRole);
        }
    }
    if (role == Qt::TextAlignmentRole)
        return (c == ColAmount || c == ColBalance) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole)
        return alternate(index.row());
    return {};
}

QVariant MovementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // The same rule holds here: eight entries, in Column order.
    static const char *const names[] = {"Coldate", "ColMark", "ColCurrtype", "ColSubject",
                                        "ColAmount", "ColBalance", "ColCunqi", "Coldata"};
    static const char *const captions[] = {"发生日期", "备注", "币种", "科目", "金额", "余额", "存期", "Coldata"};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(captions[section]);
    if (role == GridRoles::ColumnNameRole)
        return QString::fromLatin1(names[section]);
    return {};
}
