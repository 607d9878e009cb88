/*
 * Keeps the choice of the custom quote and index dialogs as two item lists and writes an accepted
 * choice back into a TMarketList. The For functions build the boxes from the list, and the
 * QuoteChoice methods move items between and within the boxes. The Apply functions set the Visible
 * flags, then exchange the shown entries to the front, finding each entry by key and falling back
 * to its text. Price levels for the pair dialog are listed separately.
 */
#include "QuoteChoice.h"

#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TIndexInfo.h"
#include "model/TMarket.h"
#include "model/TMarketList.h"

#include <algorithm>
#include <functional>

namespace {

void moveSelected(std::vector<ChoiceItem> &from, std::vector<ChoiceItem> &to, std::vector<int> rows)
{
    // Rows are sorted and deduplicated, then taken from the highest, so each erase leaves the rows
    // still to move in place. Example: rows {2, 0} of [A, B, C] append C then A, leaving [B].
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        if (r < 0 || r >= int(from.size()))
            continue;
        to.push_back(from[size_t(r)]);
        from.erase(from.begin() + r);
    }
}

void moveAll(std::vector<ChoiceItem> &from, std::vector<ChoiceItem> &to)
{
    // Example: [A, B, C] appends C, B, A, the same reversed order as moving every row one by one.
    for (auto it = from.rbegin(); it != from.rend(); ++it)
        to.push_back(*it);
    from.clear();
}

// Exchanges the entries at i and j with the list's own moves.
void exchange(TMarketList &list, int i, int j)
{
    if (i == j)
        return;
    if (i > j)
        std::swap(i, j);
    // Example, taking Move as the comments beside it describe: i = 1 and j = 3 in [a, b, c, d]
    // gives [a, d, b, c], then [a, d, c, b].
    list.Move(j, i);     // j's entry to i, i's entry now at i + 1
    list.Move(i + 1, j); // and back to j
}

using KeyOf = std::function<QString(const TMarket &)>;

int find(const TMarketList &list, const KeyOf &of, const QString &value)
{
    for (int i = 0; i < list.Count(); ++i)
        if (of(*list.Item(i)) == value)
            return i;
    return -1;
}

void apply(TMarketList &list, const QuoteChoice &choice, const KeyOf &keyOf, const KeyOf &textOf)
{
    auto setVisible = [&](const std::vector<ChoiceItem> &items, bool visible) {
        for (const ChoiceItem &item : items) {
            const int i = find(list, keyOf, item.Key);
            if (i >= 0)
                list.Item(i)->Visible = visible;
        }
    };
    // Hidden items are set first, then shown ones, so an item in both boxes ends visible.
    setVisible(choice.Unshown, false);
    setVisible(choice.Shown, true);
    // Position p stops at the list's size. Each item's entry is found by key, else by text, and
    // brought to p, which pushes whatever stood at p to the entry's old place.
    for (size_t p = 0; p < choice.Shown.size() && int(p) < list.Count(); ++p) {
        const ChoiceItem &item = choice.Shown[p];
        int i = find(list, keyOf, item.Key);
        if (i < 0)
            i = find(list, textOf, item.Text);
        if (i >= 0)
            exchange(list, i, int(p));
    }
}

QString nameOf(const TCurrency *c)
{
    return c ? c->Name : QString();
}

} // namespace

void QuoteChoice::Add(std::vector<int> selectedUnshown)
{
    moveSelected(Unshown, Shown, std::move(selectedUnshown));
}

void QuoteChoice::Del(std::vector<int> selectedShown)
{
    moveSelected(Shown, Unshown, std::move(selectedShown));
}

void QuoteChoice::AddAll()
{
    moveAll(Unshown, Shown);
}

void QuoteChoice::DelAll()
{
    moveAll(Shown, Unshown);
}

int QuoteChoice::Up(int row)
{
    if (row <= 0 || row >= int(Shown.size()))
        return row;
    std::swap(Shown[size_t(row)], Shown[size_t(row - 1)]);
    return row - 1;
}

int QuoteChoice::Down(int row)
{
    if (row < 0 || row + 1 >= int(Shown.size()))
        return row;
    std::swap(Shown[size_t(row)], Shown[size_t(row + 1)]);
    return row + 1;
}

namespace QuoteChoiceRules {

QString PairKey(const TMarket &q)
{
    return q.Code1() + QLatin1Char('/') + q.Code2();
}

QString PairText(const TMarket &q)
{
    return nameOf(q.Currency1) + QLatin1Char('/') + nameOf(q.Currency2);
}

QString IndexKey(const TMarket &q)
{
    return q.IndexInfo ? q.IndexInfo->Code : QString();
}

QString IndexText(const TMarket &q)
{
    return q.IndexInfo ? q.IndexInfo->Code + QLatin1Char(' ') + q.IndexInfo->Name : QString();
}

QuoteChoice ForPairs(const TMarketList &bank, const TBranchBankController *controller)
{
    QuoteChoice c;
    for (const auto &q : bank) {
        if (!q->Currency1 || !q->Currency2)
            continue;
        // Without a controller every pair with both currencies is offered.
        if (controller && !(controller->IsCurrencySupported(q->Code1()) && controller->IsCurrencySupported(q->Code2())))
            continue;
        (q->Visible ? c.Shown : c.Unshown).push_back({PairKey(*q), PairText(*q)});
    }
    return c;
}

QuoteChoice ForIndices(const TMarketList &indices)
{
    QuoteChoice c;
    for (const auto &q : indices) {
        if (!q->IndexInfo)
            continue;
        (q->Visible ? c.Shown : c.Unshown).push_back({IndexKey(*q), IndexText(*q)});
    }
    return c;
}

void ApplyPairs(TMarketList &bank, const QuoteChoice &choice)
{
    apply(bank, choice, PairKey, PairText);
}

void ApplyIndices(TMarketList &indices, const QuoteChoice &choice)
{
    apply(indices, choice, IndexKey, IndexText);
}

std::vector<PriceLevel> PriceLevels(const TBranchBankController *controller)
{
    std::vector<PriceLevel> out;
    // Row 0 is always present, named by the controller or by the default name when there is no
    // controller.
    out.push_back({0, controller ? controller->Levels[0].LevelName : QStringLiteral("基本")});
    if (!controller)
        return out;
    for (int level = 1; level <= 6; ++level)
        if (controller->Levels[size_t(level)].LevelOffered)
            out.push_back({level, controller->Levels[size_t(level)].LevelName});
    return out;
}

int PreselectedRow(const std::vector<PriceLevel> &levels, int userMarketType)
{
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].Level == userMarketType)
            return int(i);
    // Row 0 holds level 0, so a type not found among the rows falls back to level 0.
    return 0;
}

} // namespace QuoteChoiceRules
