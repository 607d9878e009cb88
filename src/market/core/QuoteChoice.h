#pragma once
// The choice of the custom quote and index dialogs, without windows: the
// items of the two boxes "不显示" and "显示", the moves between them, and the
// accepted choice written into a quote list.
//
// Items are keyed by code ("14/27" for a pair as the list holds it, the
// index code for an index), never by pointers into the list: the feeds keep
// merging while a dialog is open and may change the list.

#include <QString>
#include <vector>

class TMarket;
class TMarketList;
class TBranchBankController;

struct ChoiceItem {
    QString Key;
    QString Text;
    bool operator==(const ChoiceItem &o) const { return Key == o.Key && Text == o.Text; }
};

struct QuoteChoice {
    std::vector<ChoiceItem> Unshown; // "不显示", top to bottom
    std::vector<ChoiceItem> Shown;   // "显示", top to bottom

    // "增 加": the selected items of "不显示", from the last to the first,
    // appended to "显示". Rows out of range are ignored.
    void Add(std::vector<int> selectedUnshown);
    // "删 除": the same from "显示" to "不显示".
    void Del(std::vector<int> selectedShown);
    // "全部>>" / "<<全部": every item, from the last to the first.
    void AddAll();
    void DelAll();
    // Alt+↑ / Alt+↓ on the selected row of "显示": the new row of the
    // selection (unchanged when nothing moves; -1 stays -1).
    int Up(int selectedShown);
    int Down(int selectedShown);
};

namespace QuoteChoiceRules {
// Keys and texts as the boxes show them: "美元/日元" and "DJII 道琼工业".
QString PairKey(const TMarket &quote);
QString PairText(const TMarket &quote);
QString IndexKey(const TMarket &quote);
QString IndexText(const TMarket &quote);

// The boxes of the pair dialog: the pairs the branch supports (both
// currencies), in list order. Call under the list's lock.
QuoteChoice ForPairs(const TMarketList &bank, const TBranchBankController *controller);
// The boxes of the index dialog: every entry, in list order.
QuoteChoice ForIndices(const TMarketList &indices);

// Writes an accepted choice: flags first, then the shown entries exchanged
// to the front in the order of "显示". An item whose entry is gone takes the
// first entry with the same text; without one its place is left as it is.
// Entries in neither box keep their flag. Call under the list's lock.
void ApplyPairs(TMarketList &bank, const QuoteChoice &choice);
void ApplyIndices(TMarketList &indices, const QuoteChoice &choice);

// The price levels the pair dialog offers: level 0, then each offered level
// 1–6, with their names.
struct PriceLevel {
    int Level = 0;
    QString Name;
};
std::vector<PriceLevel> PriceLevels(const TBranchBankController *controller);
// The row preselected for `userMarketType`: the row carrying it, else 0.
int PreselectedRow(const std::vector<PriceLevel> &levels, int userMarketType);
} // namespace QuoteChoiceRules
