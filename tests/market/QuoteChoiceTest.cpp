// The custom quote and index dialogs' choice without windows: the moves
// between the boxes, the accepted choice written into a list (flags and
// order, entries that vanished or arrived meanwhile), the pairs a branch
// does not support, and the price levels offered.

#include "market/core/QuoteChoice.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TIndexInfo.h"
#include "model/TMarket.h"
#include "model/TMarketList.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Each key doubles as the item's text, which is enough for tests that compare keys only.
std::vector<ChoiceItem> items(std::initializer_list<const char *> keys)
{
    std::vector<ChoiceItem> out;
    for (const char *k : keys)
        out.push_back({QString::fromLatin1(k), QString::fromLatin1(k)});
    return out;
}

QStringList keysOf(const std::vector<ChoiceItem> &v)
{
    QStringList out;
    for (const auto &i : v)
        out << i.Key;
    return out;
}

// A bank list over a few currencies of its own.
struct PairWorld {
    // A deque keeps the addresses of earlier currencies when more are appended, and the pointers
    // stored in each market depend on that.
    std::deque<TCurrency> currencies;
    TMarketList list;

    // Returns the currency with the given code if one exists, so pairs sharing a code share one
    // object; the name is taken only on the first call.
    TCurrency *currency(const char *code, const char *name)
    {
        for (auto &c : currencies)
            if (c.Code == QLatin1String(code))
                return &c;
        currencies.push_back({});
        currencies.back().Code = QString::fromLatin1(code);
        currencies.back().Name = QString::fromUtf8(name);
        return &currencies.back();
    }
    // Appends a market to the list over the two currencies, visible unless told otherwise.
    TMarket *pair(const char *c1, const char *n1, const char *c2, const char *n2, bool visible = true)
    {
        TMarket *m = list.Emplace();
        m->Currency1 = currency(c1, n1);
        m->Currency2 = currency(c2, n2);
        m->Visible = visible;
        return m;
    }
    // Pair keys in list order, with a trailing "-" marking a hidden entry, so one string list
    // checks both order and flags.
    QStringList order() const
    {
        QStringList out;
        for (const auto &m : list)
            out << QuoteChoiceRules::PairKey(*m) + (m->Visible ? QString() : QStringLiteral("-"));
        return out;
    }
};

// Supports every currency except code 18.
class ExcludingController : public TBranchBankController
{
public:
    bool IsCurrencySupported(const QString &code) const override { return code != QLatin1String("18"); }
};

} // namespace

TEST(QuoteChoiceTest, MovesBetweenTheBoxes)
{
    // Each case gives both boxes, a move, and the boxes expected after it: AddAll on A, B, C
    // behind D gives D, C, B, A, and Add with rows 0 and 2 takes C before A.
    const struct {
        const char *what;
        std::vector<ChoiceItem> unshown, shown;
        std::function<void(QuoteChoice &)> move;
        QStringList unshownAfter, shownAfter;
    } cases[] = {
        {"all in arrive reversed behind the shown", items({"A", "B", "C"}), items({"D"}),
         [](QuoteChoice &c) { c.AddAll(); }, {}, {"D", "C", "B", "A"}},
        {"all out arrive reversed", items({"X"}), items({"A", "B"}), [](QuoteChoice &c) { c.DelAll(); },
         {"X", "B", "A"}, {}},
        {"add the selected one", items({"A", "B", "C"}), items({"D"}), [](QuoteChoice &c) { c.Add({1}); },
         {"A", "C"}, {"D", "B"}},
        {"several selected go from the last to the first", items({"A", "B", "C"}), {},
         [](QuoteChoice &c) { c.Add({0, 2}); }, {"B"}, {"C", "A"}},
        {"delete the selected one", items({"A"}), items({"B", "C"}), [](QuoteChoice &c) { c.Del({0}); },
         {"A", "B"}, {"C"}},
        {"nothing selected moves nothing", items({"A"}), items({"B"}),
         [](QuoteChoice &c) {
             // An empty selection, -1 and an index past the end are all ignored.
             c.Add({});
             c.Del({-1});
             c.Add({5});
         },
         {"A"}, {"B"}},
        {"all from an empty box", {}, items({"A"}), [](QuoteChoice &c) { c.AddAll(); }, {}, {"A"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The choice is built from the two lists, unshown first.
        QuoteChoice choice{c.unshown, c.shown};
        c.move(choice);
        EXPECT_EQ(keysOf(choice.Unshown), c.unshownAfter);
        EXPECT_EQ(keysOf(choice.Shown), c.shownAfter);
    }
}

TEST(QuoteChoiceTest, UpAndDownKeepTheSelectionAndStopAtTheEnds)
{
    // Up and Down return the row selected after the move; at either end, or with -1, both the row
    // and the order stay.
    const struct {
        const char *what;
        bool up;
        int selected;
        int selectedAfter;
        QStringList shownAfter;
    } cases[] = {
        {"up from the middle", true, 1, 0, {"B", "A", "C"}},
        {"down from the middle", false, 1, 2, {"A", "C", "B"}},
        {"up on the first", true, 0, 0, {"A", "B", "C"}},
        {"down on the last", false, 2, 2, {"A", "B", "C"}},
        {"up with nothing selected", true, -1, -1, {"A", "B", "C"}},
        {"down with nothing selected", false, -1, -1, {"A", "B", "C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QuoteChoice choice{{}, items({"A", "B", "C"})};
        EXPECT_EQ(c.up ? choice.Up(c.selected) : choice.Down(c.selected), c.selectedAfter);
        EXPECT_EQ(keysOf(choice.Shown), c.shownAfter);
    }
}

TEST(QuoteChoiceTest, AcceptingPutsTheShownFirstInTheirOrder)
{
    PairWorld w;
    w.pair("14", "美元", "27", "日元");
    w.pair("12", "英镑", "14", "美元");
    w.pair("38", "欧元", "14", "美元", false);
    w.pair("14", "美元", "13", "港币");
    // A null controller is passed because there is no branch to consult; ForPairs puts the visible
    // pairs into Shown in list order, keyed by the two codes and labelled by the two names.
    QuoteChoice choice = QuoteChoiceRules::ForPairs(w.list, nullptr);
    EXPECT_EQ(keysOf(choice.Shown), (QStringList{"14/27", "12/14", "14/13"}));
    EXPECT_EQ(choice.Shown[0].Text, QStringLiteral("美元/日元"));
    // Shown becomes EUR/USD, USD/HKD; the rest is not shown.
    choice.Unshown = {choice.Shown[0], choice.Shown[1]};
    choice.Shown = {{QStringLiteral("38/14"), QStringLiteral("欧元/美元")}, {QStringLiteral("14/13"), QStringLiteral("美元/港币")}};
    QuoteChoiceRules::ApplyPairs(w.list, choice);
    // The shown pairs move to the front in their chosen order and become visible; the others
    // follow hidden, keeping their earlier relative order.
    EXPECT_EQ(w.order(), (QStringList{"38/14", "14/13", "14/27-", "12/14-"}));
}

TEST(QuoteChoiceTest, AcceptingCopesWithWhatTheFeedsDidMeanwhile)
{
    PairWorld w;
    w.pair("14", "美元", "27", "日元");
    w.pair("12", "英镑", "14", "美元");
    const QuoteChoice choice{{}, {{QStringLiteral("12/14"), QStringLiteral("英镑/美元")},
                                  {QStringLiteral("15/14"), QStringLiteral("瑞士法郎/美元")},
                                  {QStringLiteral("14/27"), QStringLiteral("美元/日元")}}};
    // While the dialog was open the list was emptied and refilled: the
    // Swiss franc pair came back under another code form, and a new pair
    // arrived (shown, behind the choice).
    w.list.Clear();
    // In the refilled list 29/14 is new and visible, 14/27 comes back hidden, the Swiss franc
    // returns under code 015, and 12/14 is unchanged.
    w.pair("29", "澳大利亚元", "14", "美元");
    w.pair("14", "美元", "27", "日元", false);
    w.pair("015", "瑞士法郎", "14", "美元", false);
    w.pair("12", "英镑", "14", "美元");
    // Tracing the choice: 12/14 is found by key, 15/14 only by its text and so takes 015/14, and
    // 14/27 is found by key and turns visible; 29/14 was in neither box and goes last.
    QuoteChoiceRules::ApplyPairs(w.list, choice);
    EXPECT_EQ(w.order(), (QStringList{"12/14", "015/14-", "14/27", "29/14"}))
        << "the vanished key's place goes to the entry with its text (whose flag is its own); the newcomer "
           "keeps its flag";
    // An item with neither key nor text in the list leaves its place alone.
    QuoteChoiceRules::ApplyPairs(w.list, {{}, {{QStringLiteral("99/98"), QStringLiteral("?/?")}}});
    EXPECT_EQ(w.order(), (QStringList{"12/14", "015/14-", "14/27", "29/14"}));
}

TEST(QuoteChoiceTest, PairsOfUnsupportedCurrenciesAreInNeitherBoxAndKeepTheirFlag)
{
    PairWorld w;
    // ExcludingController refuses currency 18, so 18/14 stays out of both boxes.
    w.pair("18", "新加坡元", "14", "美元", false);
    w.pair("14", "美元", "27", "日元");
    ExcludingController c;
    QuoteChoice choice = QuoteChoiceRules::ForPairs(w.list, &c);
    EXPECT_EQ(keysOf(choice.Shown), QStringList{"14/27"});
    EXPECT_TRUE(choice.Unshown.empty());
    // DelAll empties Shown, so applying hides 14/27, while 18/14 keeps its place and its hidden
    // flag.
    choice.DelAll();
    QuoteChoiceRules::ApplyPairs(w.list, choice);
    EXPECT_EQ(w.order(), (QStringList{"18/14-", "14/27-"}));
}

TEST(QuoteChoiceTest, IndicesAreKeyedByCodeAndShownWithTheirName)
{
    TIndexInfo dj{QStringLiteral("DJII"), QStringLiteral("道琼工业"), 1};
    TIndexInfo nk{QStringLiteral("N225"), QStringLiteral("日经指数"), 2};
    TMarketList list;
    // The markets point at TIndexInfo objects declared before the list, so those objects outlive
    // it.
    list.Emplace()->IndexInfo = &dj;
    TMarket *n = list.Emplace();
    n->IndexInfo = &nk;
    n->Visible = false;
    // Only visible indices are shown, each labelled as its code, a space and its name.
    QuoteChoice choice = QuoteChoiceRules::ForIndices(list);
    ASSERT_EQ(choice.Shown.size(), 1u);
    EXPECT_EQ(choice.Shown[0].Text, QStringLiteral("DJII 道琼工业"));
    // AddAll brings N225 into the shown box behind DJII, so the order stays and N225 becomes
    // visible.
    choice.AddAll();
    QuoteChoiceRules::ApplyIndices(list, choice);
    EXPECT_EQ(list.Item(0)->IndexInfo, &dj);
    EXPECT_EQ(list.Item(1)->IndexInfo, &nk);
    EXPECT_TRUE(list.Item(1)->Visible);
}

TEST(QuoteChoiceTest, PriceLevelsOfTheBranch)
{
    TBranchBankController c;
    // Seven levels named L0 to L6, none of them offered.
    for (int l = 0; l < 7; ++l) {
        c.Levels[size_t(l)].LevelName = QStringLiteral("L%1").arg(l);
        c.Levels[size_t(l)].LevelOffered = false;
    }
    auto levels = QuoteChoiceRules::PriceLevels(&c);
    // Level 0 is listed though not offered, so the list is not empty and any user type falls to
    // row 0.
    ASSERT_EQ(levels.size(), 1u) << "level 0 alone: the box is hidden";
    EXPECT_EQ(QuoteChoiceRules::PreselectedRow(levels, 3), 0);
    c.Levels[2].LevelOffered = c.Levels[5].LevelOffered = true;
    // Offering levels 2 and 5 gives rows for levels 0, 2 and 5, in level order.
    levels = QuoteChoiceRules::PriceLevels(&c);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[2].Level, 5);
    EXPECT_EQ(levels[2].Name, QStringLiteral("L5"));
    const struct {
        int userMarketType, row;
    } picks[] = {{5, 2}, {2, 1}, {3, 0}, {0, 0}, {-1, 0}};
    // A type whose level is listed selects its row, so 5 gives row 2 and 2 gives row 1; 3 is not
    // offered, and it falls back to row 0 along with 0 and -1.
    for (const auto &p : picks)
        EXPECT_EQ(QuoteChoiceRules::PreselectedRow(levels, p.userMarketType), p.row) << p.userMarketType;
}
