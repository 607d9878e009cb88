#pragma once
// The rows of the quote tables, kept as value copies keyed by pair (or
// index code): how a hand-over's entries are merged into them, where a new
// row goes, how a query finds a row and which colour a row's text takes.

#include "QuoteSnapshot.h"

#include <QColor>
#include <QStringList>
#include <functional>
#include <vector>

class IntList;
class TMarketList;

namespace QuoteTable {

// The saved row order of an ini list ("14/27", … or index codes).
QStringList SavedOrder(const IntList &list);

// Where a new row with `key` goes among `rows`: before the first row that
// is missing from the saved order or stands later in it; at the end when
// there is none, when the key itself is not in the saved order, or when a
// column is sorted.
size_t InsertPosition(const std::vector<QuoteRow> &rows, const QString &key, const QStringList &savedOrder,
                      bool sorted);

// Merges the entries of a hand-over (list order) into pair rows: a row in
// the entry's orientation takes its values; a reversed row, or the row of a
// pair the branch does not support, is deleted; a supported pair without
// a row gets one.
void MergePairs(std::vector<QuoteRow> &rows, const std::vector<QuoteRow> &entries, const QStringList &savedOrder,
                bool sorted, const std::function<bool(const QString &code)> &supported);
// Index rows: found by code, inserted by the saved order, never deleted.
void MergeIndices(std::vector<QuoteRow> &rows, const std::vector<QuoteRow> &entries, const QStringList &savedOrder,
                  bool sorted);

// A row moved from `from` onto row `onto` (dropped on it, or one place up
// or down): it goes before that row when it lies above, after it when it
// lies below (the end when that row is the last). False when nothing
// moves (the same row, or either out of range).
bool DropRow(std::vector<QuoteRow> &rows, int from, int onto);

// Rearranges a quote list into the order of a table's rows (`keys`: pairs
// "A/B" or index codes), so list order follows row order; entries without
// a row keep their order after the others.
void FollowRowOrder(TMarketList &list, const QStringList &keys);

// Sorting a numeric column: whether `a` goes before `b`. A value that is
// not a number sorts equal to any other.
bool NumberBefore(double a, double b, bool ascending);

// The change of a pair as the international list has it (either
// orientation), 0 when it has none.
double PairChange(const std::vector<QuoteRow> &intl, const QString &code1, const QString &code2);
// The up/down column: 2 above 0, 0 below, 1 at 0.
int UpDown(double change);

// The first row whose pair is the query's four digits in either
// orientation, or -1.
int FindPair(const std::vector<QuoteRow> &rows, const QString &query);
int FindIndex(const std::vector<QuoteRow> &rows, const QString &code);

// Text colours: bank rows by the up/down column (when shown), the others
// by their change.
QColor BankTextColor(int upDown, bool upDownShown);
QColor ChangeTextColor(double upValue);

} // namespace QuoteTable
