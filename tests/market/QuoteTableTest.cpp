// How hand-overs become table rows: orientation, unsupported pairs, the
// saved order, sorted tables; finding rows by query; the rows' colours.

#include "market/core/QuoteTable.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A pair row with the two codes and an optional change value, which is enough for the merge and
// colour tests.
QuoteRow pair(const char *a, const char *b, double up = 0)
{
    QuoteRow r;
    r.Code1 = a;
    r.Code2 = b;
    r.UpValue = up;
    return r;
}

QuoteRow index(const char *code)
{
    QuoteRow r;
    r.IndexCode = code;
    return r;
}

// Row keys are the two codes joined by a slash for a pair, or the code for an index.
QStringList keys(const std::vector<QuoteRow> &rows)
{
    QStringList k;
    for (const auto &r : rows)
        k << r.Key();
    return k;
}

} // namespace

TEST(QuoteTableTest, MergingPairs)
{
    // Only code 99 is unsupported.
    const auto supported = [](const QString &c) { return c != "99"; };
    // Each case holds the table before, the list's entries, the saved order, whether the table is
    // sorted, and the keys after; rows absent from the entries stay, as 14/27 in the reversed case
    // shows.
    const struct {
        std::vector<QuoteRow> rows, entries;
        QStringList saved;
        bool sorted;
        QStringList expected;
        const char *why;
    } cases[] = {
        {{}, {pair("14", "27"), pair("13", "14")}, {"13/14", "14/27"}, false, {"13/14", "14/27"},
         "the first row of an empty table is appended, the next follows the saved order"},
        {{}, {pair("14", "27"), pair("13", "14")}, {}, false, {"14/27", "13/14"},
         "without a saved order rows come in list order"},
        {{pair("14", "27")}, {pair("13", "14")}, {"13/14", "14/27"}, false, {"13/14", "14/27"},
         "a new row goes before the first row that stands later in the saved order"},
        {{pair("14", "27"), pair("38", "14")}, {pair("13", "14")}, {"14/27", "13/14"}, false,
         {"14/27", "13/14", "38/14"}, "before the first row missing from the saved order"},
        {{pair("14", "27")}, {pair("13", "14")}, {"14/27"}, false, {"14/27", "13/14"},
         "a pair missing from the saved order goes to the end"},
        {{pair("14", "27")}, {pair("13", "14")}, {"13/14", "14/27"}, true, {"14/27", "13/14"},
         "a sorted table appends"},
        {{pair("14", "27"), pair("27", "13")}, {pair("13", "27")}, {"13/27", "14/27"}, false, {"13/27", "14/27"},
         "a reversed row is deleted and a row in the list's orientation inserted"},
        {{pair("14", "27"), pair("14", "99")}, {pair("14", "99")}, {}, false, {"14/27"},
         "an unsupported pair disappears"},
        {{}, {pair("99", "14")}, {}, false, {}, "and is never inserted"},
    };
    for (const auto &c : cases) {
        auto rows = c.rows;
        QuoteTable::MergePairs(rows, c.entries, c.saved, c.sorted, supported);
        // The keys are joined into one string so a failure prints the whole order at once.
        EXPECT_EQ(keys(rows).join(' ').toStdString(), c.expected.join(' ').toStdString()) << c.why;
    }
}

TEST(QuoteTableTest, MergeKeepsValuesNotPointers)
{
    std::vector<QuoteRow> rows;
    auto e = pair("14", "27");
    e.Sell[0] = 151.2;
    // An empty predicate is passed and the row is still added; the second merge with the same key
    // updates that row instead of adding one, so the row holds 151.3.
    QuoteTable::MergePairs(rows, {e}, {}, false, {});
    e.Sell[0] = 151.3;
    QuoteTable::MergePairs(rows, {e}, {}, false, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].Sell[0], 151.3);
}

TEST(QuoteTableTest, IndexRowsAreNeverDeleted)
{
    std::vector<QuoteRow> rows{index("DJI")};
    // DJI stays while HSI and N225 take their places from the saved order N225, DJI, HSI.
    QuoteTable::MergeIndices(rows, {index("HSI"), index("N225")}, {"N225", "DJI", "HSI"}, false);
    EXPECT_EQ(keys(rows), (QStringList{"N225", "DJI", "HSI"}));
    // An empty merge leaves all three index rows.
    QuoteTable::MergeIndices(rows, {}, {}, false);
    EXPECT_EQ(rows.size(), 3u);
}

TEST(QuoteTableTest, MovingAndDroppingRows)
{
    const std::vector<QuoteRow> start{pair("13", "14"), pair("14", "27"), pair("38", "14"), pair("12", "14")};
    // Moves by one: a neighbour swap returns true, while moving the first row up, the last row
    // down or row -1 returns false and changes nothing.
    const struct { int from, delta; bool moved; QStringList expected; } moves[] = {
        {1, -1, true, {"14/27", "13/14", "38/14", "12/14"}},
        {1, 1, true, {"13/14", "38/14", "14/27", "12/14"}},
        {0, -1, false, {"13/14", "14/27", "38/14", "12/14"}},
        {3, 1, false, {"13/14", "14/27", "38/14", "12/14"}},
        {-1, 1, false, {"13/14", "14/27", "38/14", "12/14"}},
    };
    for (const auto &c : moves) {
        auto rows = start;
        // The target row is from plus delta.
        EXPECT_EQ(QuoteTable::DropRow(rows, c.from, c.from + c.delta), c.moved) << c.from << " by " << c.delta;
        EXPECT_EQ(keys(rows), c.expected) << c.from << " by " << c.delta;
    }
    // Dropping row 0 onto row 2 takes 13/14 out and puts it after 38/14, giving 14/27, 38/14,
    // 13/14, 12/14.
    const struct { int from, onto; QStringList expected; const char *why; } drops[] = {
        {3, 1, {"13/14", "12/14", "14/27", "38/14"}, "dropped on a row above: before it"},
        {0, 2, {"14/27", "38/14", "13/14", "12/14"}, "dropped on a row below: after it"},
        {1, 3, {"13/14", "38/14", "12/14", "14/27"}, "dropped on the last row: the end"},
        {2, 2, {"13/14", "14/27", "38/14", "12/14"}, "dropped on itself: nothing moves"},
    };
    for (const auto &c : drops) {
        auto rows = start;
        QuoteTable::DropRow(rows, c.from, c.onto);
        EXPECT_EQ(keys(rows), c.expected) << c.why;
    }
}

TEST(QuoteTableTest, NumbersSortAndWhatIsNotANumberSortsEqual)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // NumberBefore answers "strictly before", so equal values give false both ways; a NaN gives
    // false on either side, and the descending inf case shows an infinity is not placed ahead of
    // 1.0 either.
    const struct { double a, b; bool ascending, before; } cases[] = {
        {1.5, 2.5, true, true}, {2.5, 1.5, true, false}, {1.5, 1.5, true, false},
        {2.5, 1.5, false, true}, {1.5, 2.5, false, false},
        {nan, 1.0, true, false}, {1.0, nan, true, false}, {nan, 1.0, false, false},
        {inf, 1.0, false, false}, {1.0, -inf, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuoteTable::NumberBefore(c.a, c.b, c.ascending), c.before) << c.a << " vs " << c.b;
}

TEST(QuoteTableTest, FindingRowsByQuery)
{
    const std::vector<QuoteRow> rows{pair("13", "14"), pair("14", "27"), pair("27", "14")};
    // Non-digits in the query are skipped, so "a14b27" reads as 1427; "2714" returns row 1 in
    // reverse ahead of row 2's exact match, so the first row matching in either orientation wins,
    // and an incomplete or unknown code gives -1.
    const struct { const char *query; int row; } cases[] = {
        {"14/27", 1}, {"1427", 1}, {"a14b27", 1}, {"2714", 1}, {"142", -1}, {"", -1}, {"3814", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuoteTable::FindPair(rows, c.query), c.row) << c.query;
    EXPECT_EQ(QuoteTable::FindIndex({index("DJI"), index("HSI")}, "HSI"), 1);
    // Index codes match exactly, letter case included.
    EXPECT_EQ(QuoteTable::FindIndex({index("DJI")}, "hsi"), -1);
}

TEST(QuoteTableTest, ChangesAndColours)
{
    const std::vector<QuoteRow> intl{pair("13", "14", 0.0012), pair("14", "27", -0.5)};
    // The row is stored as 13/14 but asked for as 14/13, and the change comes back with the same
    // sign; an unknown pair gives 0.
    EXPECT_DOUBLE_EQ(QuoteTable::PairChange(intl, "14", "13"), 0.0012);
    EXPECT_DOUBLE_EQ(QuoteTable::PairChange(intl, "38", "14"), 0);
    // UpDown maps a positive change to 2, zero to 1 and a negative change to 0; the bank colour is
    // red, black or green by that value only when its flag is set, and black otherwise.
    const struct { double change; int upDown; QColor bank, other; } cases[] = {
        {0.5, 2, QColor("#FF0000"), QColor("#FF0000")},
        {0, 1, QColor(Qt::black), QColor(Qt::black)},
        {-0.5, 0, QColor("#008000"), QColor("#008000")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuoteTable::UpDown(c.change), c.upDown) << c.change;
        EXPECT_EQ(QuoteTable::BankTextColor(c.upDown, true), c.bank) << c.change;
        EXPECT_EQ(QuoteTable::BankTextColor(c.upDown, false), QColor(Qt::black)) << c.change;
        EXPECT_EQ(QuoteTable::ChangeTextColor(c.change), c.other) << c.change;
    }
}
