/*
 * Builds a Qt table model over QuoteRow values, with a column set fixed at construction by the
 * table kind. Each Column pairs a text function with an optional value function, and a column is
 * numeric (right-aligned, sorted by number) exactly when it has a value function. SetRows sorts
 * the incoming rows by the stored sort column, then either emits dataChanged when the keys match
 * the shown rows in order, or resets the model. A drag carries only the row key and this model's
 * address, so a drop is taken only on a row of the same model, and the move itself is left to
 * whoever handles rowDropped. Outside code sets upDown and upDownShown, which feed the bank
 * table's arrow column and text colour.
 */
#include "QuoteTableModel.h"

#include "controls/core/GridRoles.h"

#include <QBrush>
#include <QDataStream>
#include <QMimeData>
#include <algorithm>

namespace {

// A format private to these tables: mimeTypes offers only this type and draggedKey reads only this
// type, so a drag from any other source never yields a key.
const QString kRowMime = QStringLiteral("application/x-ostrel-quote-row");

// Every bank price cell uses four decimals; the international and index columns pass their own
// decimal count instead.
QString price(double v) { return QuoteTexts::Price(v, 4); }

} // namespace

QuoteTableModel::QuoteTableModel(Kind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind)
{
    // The helper appends one Column. bool(value) makes a column numeric only when a value function
    // is given, so the name columns (passed {}) align left and sort as text.
    auto col = [this](QString name, QString caption, QString band, std::function<QString(const QuoteRow &)> text,
                      std::function<double(const QuoteRow &)> value) {
        m_columns.push_back({name, caption, band, bool(value), std::move(text), std::move(value)});
    };
    switch (kind) {
    case Kind::Bank: {
        col("ColInCurr", "币种1", "", [](const QuoteRow &r) { return r.Name1; }, {});
        col("ColOutCurr", "币种2", "", [](const QuoteRow &r) { return r.Name2; }, {});
        // upDown defaults to 1 for a key it lacks, so a row without a value shows the dash. Only 2
        // shows the up arrow and only 0 shows the down arrow.
        col("ColUpDown", "升降", "", [this](const QuoteRow &r) {
            const int v = upDown.value(r.Key(), 1);
            return v == 2 ? QStringLiteral("↑") : v == 0 ? QStringLiteral("↓") : QStringLiteral("—");
        }, {});
        const char *names[5][2] = {{"ColInBasic", "ColOutBasic"}, {"ColInFavour", "ColOutFavour"},
                                   {"ColInLarge", "ColOutLarge"}, {"ColInGuest", "ColOutGuest"},
                                   {"ColInImperial", "ColOutImperial"}};
        const char *bands[5] = {"基本价", "优惠价", "大额价", "贵宾价", "至尊价"};
        // The price pairs start at column 3. The buy price of a level sits at column 3 + 2*level
        // and its sell price right after it, so level 2 fills columns 7 and 8 from Buy[2] and
        // Sell[2]. Tmarketfm::ApplyBranchCaptions addresses the bank columns by these positions.
        for (int level = 0; level < 5; ++level) {
            col(names[level][0], "买入", QString::fromUtf8(bands[level]),
                [level](const QuoteRow &r) { return price(r.Buy[size_t(level)]); },
                [level](const QuoteRow &r) { return r.Buy[size_t(level)]; });
            col(names[level][1], "卖出", QString::fromUtf8(bands[level]),
                [level](const QuoteRow &r) { return price(r.Sell[size_t(level)]); },
                [level](const QuoteRow &r) { return r.Sell[size_t(level)]; });
        }
        // Slots 5 and 6 of Buy and Sell hold the extension prices. They fill columns 13 to 16 (3 +
        // 5*2 = 13), which are bands 5 and 6 in ApplyBranchCaptions.
        col("ColMin", "当日最低", "扩展价格1", [](const QuoteRow &r) { return price(r.Buy[5]); },
            [](const QuoteRow &r) { return r.Buy[5]; });
        col("ColMax", "当日最高", "扩展价格1", [](const QuoteRow &r) { return price(r.Sell[5]); },
            [](const QuoteRow &r) { return r.Sell[5]; });
        col("ColLast", "昨收价", "扩展价格2", [](const QuoteRow &r) { return price(r.Buy[6]); },
            [](const QuoteRow &r) { return r.Buy[6]; });
        col("ColOpen", "开盘价", "扩展价格2", [](const QuoteRow &r) { return price(r.Sell[6]); },
            [](const QuoteRow &r) { return r.Sell[6]; });
        break;
    }
    case Kind::Intl:
    case Kind::Index: {
        // The international and index tables share the same price columns and differ only in their
        // names and captions. The index table adds a name column first and a code column last.
        const bool idx = kind == Kind::Index;
        // Index rows are formatted with their own Decimals, and international rows always with
        // four.
        auto dec = [idx](const QuoteRow &r) { return idx ? r.Decimals : 4; };
        if (idx) {
            col("TreeListIndexName", "指数名称", "", [](const QuoteRow &r) { return r.IndexName; }, {});
        } else {
            col("ColItInCurr", "币种1", "", [](const QuoteRow &r) { return r.Name1; }, {});
            col("colloutcurr", "币种2", "", [](const QuoteRow &r) { return r.Name2; }, {});
        }
        col(idx ? "TreeListIndexNew" : "Colnew_price", idx ? "最新" : "当前市价", "",
            [dec](const QuoteRow &r) { return QuoteTexts::Price(r.NewPrice(), dec(r)); },
            [](const QuoteRow &r) { return r.NewPrice(); });
        col(idx ? "TreeListIndexMax" : "ColMax_price", idx ? "最高" : "最高价", "",
            [dec](const QuoteRow &r) { return QuoteTexts::Price(r.Sell[5], dec(r)); },
            [](const QuoteRow &r) { return r.Sell[5]; });
        col(idx ? "TreeListIndexMin" : "ColMin_price", idx ? "最低" : "最低价", "",
            [dec](const QuoteRow &r) { return QuoteTexts::Price(r.Buy[5], dec(r)); },
            [](const QuoteRow &r) { return r.Buy[5]; });
        // The index table's open, last and code columns exist in the model, but Tmarketfm hides
        // them in its view.
        col(idx ? "TreeListIndexOpen" : "Colopen_price", "开盘价", "",
            [dec](const QuoteRow &r) { return QuoteTexts::Price(r.Sell[6], dec(r)); },
            [](const QuoteRow &r) { return r.Sell[6]; });
        col(idx ? "TreeListIndexLast" : "Collast_price", "昨收价", "",
            [dec](const QuoteRow &r) { return QuoteTexts::Price(r.LastPrice(), dec(r)); },
            [](const QuoteRow &r) { return r.LastPrice(); });
        col(idx ? "TreeListIndexUp" : "ColUp", "涨跌值", "",
            [dec](const QuoteRow &r) { return QuoteTexts::UpValue(r, dec(r)); },
            [](const QuoteRow &r) { return r.UpValue; });
        // The text comes from QuoteTexts::UpRatePercent, while sorting uses the raw UpRate.
        col(idx ? "TreeListIndexUpRate" : "ColUpRate", "涨跌率(%)", "",
            [](const QuoteRow &r) { return QuoteTexts::UpRatePercent(r); },
            [](const QuoteRow &r) { return r.UpRate; });
        if (idx)
            col("TreeListIndexCode", "代码", "", [](const QuoteRow &r) { return r.IndexCode; }, {});
        break;
    }
    }
}

int QuoteTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent never has rows or columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QuoteTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QuoteTableModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the current rows because views may ask during a refresh. The
    // column is taken as it stands from the valid index.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const QuoteRow &row = m_rows[size_t(index.row())];
    const Column &c = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return c.text(row);
    // Bank text is coloured from the row's up/down value (1 when the key is missing) and whether
    // arrows are shown. The other kinds are coloured from the row's UpValue.
    case Qt::ForegroundRole:
        if (m_kind == Kind::Bank)
            return QBrush(QuoteTable::BankTextColor(upDown.value(row.Key(), 1), upDownShown));
        return QBrush(QuoteTable::ChangeTextColor(row.UpValue));
    case Qt::BackgroundRole:
        // Stripes follow the view row position, not the data, so even rows stay light grey and odd
        // rows white after any sort or move.
        return QBrush(index.row() % 2 == 0 ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white));
    case Qt::TextAlignmentRole:
        return int((c.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QuoteTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].caption;
    // BandRole gives the band caption that the banded header draws above its columns. It is empty
    // for every column that was built without a band.
    if (role == GridRoles::BandRole)
        return m_columns[size_t(section)].band;
    return {};
}

void QuoteTableModel::sort(int column, Qt::SortOrder order)
{
    // The column and order are stored first, so later SetRows calls apply the same order to fresh
    // data.
    sortColumn = column;
    sortOrder = order;
    // A full reset, so the views drop their selection and current index.
    beginResetModel();
    sortRows(m_rows);
    endResetModel();
}

void QuoteTableModel::sortRows(std::vector<QuoteRow> &rows) const
{
    // A negative or stale column leaves the rows in their incoming order. Tmarketfm::moveRow turns
    // sorting off by setting sortColumn to -1.
    if (sortColumn < 0 || size_t(sortColumn) >= m_columns.size())
        return;
    const Column &c = m_columns[size_t(sortColumn)];
    const bool asc = sortOrder == Qt::AscendingOrder;
    // stable_sort keeps rows that compare equal in the order the list gave them.
    std::stable_sort(rows.begin(), rows.end(), [&](const QuoteRow &a, const QuoteRow &b) {
        if (c.value)
            return QuoteTable::NumberBefore(c.value(a), c.value(b), asc);
        // For a descending text column the test is > 0, so equal texts compare false both ways and
        // the ordering stays strict.
        return asc ? c.text(a).localeAwareCompare(c.text(b)) < 0 : c.text(a).localeAwareCompare(c.text(b)) > 0;
    });
}

bool QuoteTableModel::SetRows(std::vector<QuoteRow> rows)
{
    // The rows are sorted before the comparison, so a feed delivering the same pairs in another
    // order still matches the sorted display.
    sortRows(rows);
    // This four-iterator std::equal compares lengths and keys only. Example: shown A,B and new A,B
    // emit dataChanged; new B,A or A,B,C reset the views.
    const bool sameRows = std::equal(m_rows.begin(), m_rows.end(), rows.begin(), rows.end(),
                                     [](const QuoteRow &a, const QuoteRow &b) { return a.Key() == b.Key(); });
    if (sameRows) {
        // New prices only: the views keep their selection and scrolling.
        m_rows = std::move(rows);
        // With no rows, index(-1, …) would be invalid, so nothing is emitted. Two empty lists
        // count as the same rows, so the call returns false without a signal.
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return false;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return true;
}

void QuoteTableModel::MoveRow(int from, int to)
{
    const int n = int(m_rows.size());
    // Out-of-range positions and a move onto itself are ignored, with no reset.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    beginResetModel();
    // QuoteTable::DropRow reorders the vector. The reset makes the views reread every row.
    QuoteTable::DropRow(m_rows, from, to);
    endResetModel();
}

int QuoteTableModel::RowOf(const QString &key) const
{
    // A linear search that returns the first row whose key matches.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Key() == key)
            return int(i);
    return -1;
}

Qt::ItemFlags QuoteTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only item indexes get drag and drop flags, so drops land on a row and never on the empty
    // area.
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

Qt::DropActions QuoteTableModel::supportedDropActions() const
{
    // A copy to the view: the row is moved by the drop itself, nothing is
    // removed afterwards.
    return Qt::CopyAction;
}

QStringList QuoteTableModel::mimeTypes() const
{
    return {kRowMime};
}

QMimeData *QuoteTableModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index's row travels. The views use single selection, so that is the selected
    // row.
    if (indexes.isEmpty() || size_t(indexes.first().row()) >= m_rows.size())
        return nullptr;
    // The row goes by its key (rows may be redrawn during the drag) and
    // names its table: rows are dropped only where they came from.
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The owner is this model's address as a 64-bit number. draggedKey compares it with its own
    // address, so another table's row is refused.
    out << quint64(quintptr(this)) << m_rows[size_t(indexes.first().row())].Key();
    // The QMimeData is returned without a parent, and by Qt's drag convention the caller takes it
    // over.
    auto *data = new QMimeData;
    data->setData(kRowMime, payload);
    return data;
}

QString QuoteTableModel::draggedKey(const QMimeData *data) const
{
    if (!data || !data->hasFormat(kRowMime))
        return {};
    QDataStream in(data->data(kRowMime));
    quint64 owner = 0;
    QString key;
    in >> owner >> key;
    // A truncated payload, or one written by another model, yields an empty key.
    if (in.status() != QDataStream::Ok || owner != quint64(quintptr(this)))
        return {};
    return key;
}

bool QuoteTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                      const QModelIndex &parent) const
{
    // A drop needs three things: a target row (overwrite mode drops onto items), the dragged key
    // still present among the rows, and either no dropAllowed hook or a hook that answers true.
    return parent.isValid() && RowOf(draggedKey(data)) >= 0 && (!dropAllowed || dropAllowed());
}

bool QuoteTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The source row is looked up again by key, since the rows may have been re-sorted or replaced
    // while the drag was under way.
    const int from = RowOf(draggedKey(data));
    if (from == parent.row())
        return false;
    // Only the signal is emitted and the rows stay as they are. Tmarketfm::moveRow performs the
    // move through MoveRow.
    emit rowDropped(from, parent.row());
    return true;
}

int QuoteTableModel::ColumnNamed(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name)
            return int(i);
    return -1;
}
