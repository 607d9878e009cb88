/*
 * Keeps the value rows of the quote tables in step with each hand-over and with the saved ini
 * order. MergePairs and MergeIndices update a row in place or insert a new one where
 * InsertPosition puts it, measured against the key list that SavedOrder reads. DropRow and
 * FollowRowOrder carry a row order chosen in the table back into a TMarketList. The remaining
 * functions find rows by pair or index code, compare numbers for sorting, and pick the up/down
 * value and the text colours.
 */
#include "QuoteTable.h"

#include "ChartText.h"
#include "model/IntList.h"
#include "model/TMarketList.h"

#include <cmath>

namespace QuoteTable {

QStringList SavedOrder(const IntList &list)
{
    QStringList keys;
    for (int i = 0; i < list.count(); ++i)
        keys << list.at(i).name;
    return keys;
}

size_t InsertPosition(const std::vector<QuoteRow> &rows, const QString &key, const QStringList &savedOrder,
                      bool sorted)
{
    // Take saved order A,B,C, rows [A, C] and key B. A stands at 0, which is not after B's 1. C
    // stands at 2, which is, so B goes in at index 1.
    const qsizetype own = savedOrder.indexOf(key);
    if (sorted || rows.empty() || own < 0)
        return rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        const qsizetype at = savedOrder.indexOf(rows[i].Key());
        if (at < 0 || at > own)
            return i;
    }
    return rows.size();
}

void MergePairs(std::vector<QuoteRow> &rows, const std::vector<QuoteRow> &entries, const QStringList &savedOrder,
                bool sorted, const std::function<bool(const QString &)> &supported)
{
    for (const QuoteRow &entry : entries) {
        // An empty supported function counts every pair as supported.
        const bool ok = !supported || (supported(entry.Code1) && supported(entry.Code2));
        int found = -1;
        // The search runs from the last row and stops at the first hit, so only that row is
        // updated or erased. A reversed row is erased even for a supported pair, and the entry
        // then gets a new row in its own orientation.
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            const QuoteRow &r = rows[size_t(i)];
            if (r.Code1 == entry.Code1 && r.Code2 == entry.Code2) {
                if (ok)
                    found = i;
                else
                    rows.erase(rows.begin() + i);
                break;
            }
            if (r.Code1 == entry.Code2 && r.Code2 == entry.Code1) {
                rows.erase(rows.begin() + i);
                break;
            }
        }
        if (!ok)
            continue;
        if (found < 0) {
            const size_t at = InsertPosition(rows, entry.Key(), savedOrder, sorted);
            rows.insert(rows.begin() + qsizetype(at), entry);
        } else {
            // Replacing the row where it stands keeps its place, so the table's order survives
            // each merge.
            rows[size_t(found)] = entry;
        }
    }
}

void MergeIndices(std::vector<QuoteRow> &rows, const std::vector<QuoteRow> &entries, const QStringList &savedOrder,
                  bool sorted)
{
    for (const QuoteRow &entry : entries) {
        const int found = FindIndex(rows, entry.IndexCode);
        if (found >= 0) {
            rows[size_t(found)] = entry;
        } else {
            const size_t at = InsertPosition(rows, entry.Key(), savedOrder, sorted);
            rows.insert(rows.begin() + qsizetype(at), entry);
        }
    }
}

bool DropRow(std::vector<QuoteRow> &rows, int from, int onto)
{
    const int n = int(rows.size());
    if (from < 0 || from >= n || onto < 0 || onto >= n || from == onto)
        return false;
    // Taking the row out first puts it before `onto` when it came from
    // below and after it when it came from above.
    QuoteRow r = std::move(rows[size_t(from)]);
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + onto, std::move(r));
    return true;
}

void FollowRowOrder(TMarketList &list, const QStringList &keys)
{
    // Every item is taken out first, together with its rank in keys. Items without a key share the
    // rank keys.size(). The stable sort keeps list order among equal ranks, so those items stay in
    // their old order at the end.
    std::vector<std::pair<int, std::unique_ptr<TMarket>>> taken;
    while (!list.IsEmpty()) {
        auto item = list.Extract(0);
        const int rank = keys.indexOf(QuoteRow::From(*item).Key());
        taken.emplace_back(rank < 0 ? int(keys.size()) : rank, std::move(item));
    }
    std::stable_sort(taken.begin(), taken.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &t : taken)
        list.Add(std::move(t.second));
}

bool NumberBefore(double a, double b, bool ascending)
{
    // Infinities are handled like NaN here, so +inf does not sort above finite values.
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    return ascending ? a < b : a > b;
}

double PairChange(const std::vector<QuoteRow> &intl, const QString &code1, const QString &code2)
{
    for (const QuoteRow &r : intl)
        if ((r.Code1 == code1 && r.Code2 == code2) || (r.Code1 == code2 && r.Code2 == code1))
            return r.UpValue;
    // Either orientation matches and the first matching row wins; a row whose change is 0 also
    // gives 0.
    return 0;
}

int UpDown(double change)
{
    return change > 0 ? 2 : change < 0 ? 0 : 1;
}

int FindPair(const std::vector<QuoteRow> &rows, const QString &query)
{
    // Only a query that PairDigits accepts is searched. Its first two characters form one code and
    // the rest the other, so "1427" finds 14/27 or 27/14.
    const auto digits = ChartText::PairDigits(query);
    if (!digits)
        return -1;
    const QString a = digits->left(2), b = digits->mid(2);
    for (size_t i = 0; i < rows.size(); ++i)
        if ((rows[i].Code1 == a && rows[i].Code2 == b) || (rows[i].Code1 == b && rows[i].Code2 == a))
            return int(i);
    return -1;
}

int FindIndex(const std::vector<QuoteRow> &rows, const QString &code)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].IndexCode == code)
            return int(i);
    return -1;
}

QColor BankTextColor(int upDown, bool upDownShown)
{
    if (!upDownShown)
        return Qt::black;
    // Follows UpDown: 0 (down) is green, 2 (up) is red and 1 is black.
    return upDown == 0 ? QColor(0x00, 0x80, 0x00) : upDown == 2 ? QColor(0xFF, 0x00, 0x00) : QColor(Qt::black);
}

QColor ChangeTextColor(double upValue)
{
    // A rise is red and a fall green, the same colours BankTextColor gives to up and down.
    return upValue > 0 ? QColor(0xFF, 0x00, 0x00) : upValue < 0 ? QColor(0x00, 0x80, 0x00) : QColor(Qt::black);
}

} // namespace QuoteTable
