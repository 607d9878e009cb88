// The keyed drop-down list without windows: the shipped pinyin table, the
// parts of an entry's text, the search, the choices and the list height.

#include "controls/core/CurrencyEntries.h"
#include "controls/core/DropDownModel.h"
#include "controls/core/PinyinTable.h"
#include "model/TCurrencyList.h"
#include "platform/core/GbkText.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// One table for the whole program, as in the client (the table holds a lock
// and is neither copied nor moved).
const TCurrencyList &currencies()
{
    // There are eight lines, but the blank search below returns seven keys without 01, so the 人民币
    // line, the only one ending in 0, does not become an entry.
    static TCurrencyList list;
    static const int built = list.Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND STERLING||1"),
                QStringLiteral("13=港币|HKD|HONGKONG DOLLAR||1"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
                QStringLiteral("15=瑞士法郎|CHF|SWISS FRANC||1"), QStringLiteral("27=日元|JPY|JAPANESE YEN||1"),
                QStringLiteral("29=澳大利亚元|AUD|AUSTRALIAN DOLLAR||1"), QStringLiteral("38=欧元|EUR|EURO||1")});
    (void)built;
    return list;
}

// Each call fills a fresh model from the shared table, so a test may change its copy freely.
DropDownModel currencyBox()
{
    DropDownModel m;
    CurrencyEntries::Fill(m, currencies());
    return m;
}

// Filter returns indexes into Entries(); they become keys in the order Filter gives them.
QList<int> keysFound(const DropDownModel &m, const QString &search)
{
    QList<int> keys;
    for (int i : m.Filter(search))
        keys << m.Entries()[i].key;
    return keys;
}

TEST(PinyinTable, ShippedTableHasTwentyFourLettersAndTheCommonReadings)
{
    const PinyinTable &t = PinyinTable::Shared();
    ASSERT_EQ(t.Lines().size(), 24);
    QString letters;
    for (const QString &line : t.Lines())
        letters += line.at(0);
    EXPECT_EQ(letters, QStringLiteral("ABCDEFGHJKLMNOPQRSTUWXYZ"));
    struct Case {
        const char *text;
        int n;
        const char *initials;
    } cases[] = {
        {"美元", 2, "MY"},
        {"美元 USD", 2, "MY"},
        {"美元 USD", 4, "MY U"},         // the blank stays
        {"银行", 2, "YH"},               // 行 read hang in a bank's name
        {"重庆", 2, "CQ"},
        {"长春", 2, "CC"},
        {"厦门", 2, "XM"},
        {"澳大利亚元", 5, "ADLYY"},
        {"【欧元】", 2, "OY"},           // the brackets are dropped
        {"us dollar", 3, "US "},
        {"日元", 9, "RY"},               // no more than the text has
        {"㐀元", 2, " Y"},               // outside GBK: a blank initial
        {"😀元", 2, " Y"},               // outside the basic plane too
        {"", 3, ""},
    };
    // n counts the characters read. With 4, 美元 USD gives M, Y, the blank and U, and lower-case
    // Latin letters come out upper-case. The emoji is two UTF-16 units yet yields one blank, which
    // leaves room for Y.
    for (const Case &c : cases)
        EXPECT_EQ(t.Initials(QString::fromUtf8(c.text), c.n).toStdString(), c.initials) << c.text;
}

TEST(PinyinTable, TheFirstLineHoldingACharacterGivesItsInitial)
{
    PinyinTable t;
    // Load takes GBK bytes with CRLF between lines. 行 sits on both the H and the X line, and 银行
    // gives YH, so the earlier line wins; the bare A line holds no character.
    t.Load(Gbk::encode(QStringLiteral("A\r\nH 行\r\nX 行 小\r\nY 银")));
    EXPECT_EQ(t.Initials(QStringLiteral("银行"), 2), QStringLiteral("YH"));
    EXPECT_EQ(t.Initials(QStringLiteral("小银"), 2), QStringLiteral("XY"));
    EXPECT_EQ(t.InitialOf(U'美'), QChar(u' ')); // a character no line holds
    PinyinTable empty;
    // An empty table gives one blank per character.
    EXPECT_EQ(empty.Initials(QStringLiteral("美元"), 2), QStringLiteral("  "));
}

TEST(DropEntry, TextPartsAndOnlyAFinalColourSuffix)
{
    struct Case {
        const char *raw;
        const char *main;
        const char *second;
        const char *display;
        bool colour;
        QRgb rgb;
    } cases[] = {
        {"美元 US DOLLAR\x04" "14", "美元 US DOLLAR", "14", "美元 US DOLLAR | 14", false, 0},
        {"全部`$00FF0000", "全部", "", "全部", true, qRgb(0, 0, 255)},             // blue: red in the low byte
        {"红色`255", "红色", "", "红色", true, qRgb(255, 0, 0)},
        {"美元,14`$0000FF00", "美元", "14", "美元 | 14", true, qRgb(0, 255, 0)},
        {"a`b,c", "a`b", "c", "a`b | c", false, 0},                               // a grave accent as text
        {"x`12 y", "x`12 y", "", "x`12 y", false, 0},                            // not at the end
        {"one|two", "one", "two", "one | two", false, 0},
        {"a,b|c\x04" "d", "a", "b|c\x04" "d", "a | b|c\x04" "d", false, 0},        // "," before code 4 before "|"
        {"  padded  ", "padded", "", "padded", false, 0},
        {"lead ,tail", "lead ", "tail", "lead  | tail", false, 0},                // main not trimmed
        {"", "", "", "", false, 0},
    };
    // A colour suffix is a final grave accent and a number, either decimal or $ hex, taken off
    // before the rest is split: $00FF0000 reads as blue and 255 as red. The whole text is trimmed
    // before splitting, and Display joins the parts with " | " only when there is a second part.
    for (const Case &c : cases) {
        const DropEntry e = DropEntry::Parse(QString::fromUtf8(c.raw), 1);
        EXPECT_EQ(e.main.toStdString(), c.main) << c.raw;
        EXPECT_EQ(e.second.toStdString(), c.second) << c.raw;
        EXPECT_EQ(e.Display().toStdString(), c.display) << c.raw;
        EXPECT_EQ(e.hasColour, c.colour) << c.raw;
        if (c.colour) {
            EXPECT_EQ(e.colour.rgb(), c.rgb) << c.raw;
        }
    }
}

TEST(DropDownModel, SearchFindsTextsCodesIsoCodesAndInitials)
{
    const DropDownModel m = currencyBox();
    struct Case {
        const char *search;
        QList<int> keys;
    } cases[] = {
        {"MY", {14}},                 // 美元 by its initials
        {"my", {14}},
        {"14", {14}},                 // the code (second text)
        {"USD", {14}},                // the ISO code
        {"jpy", {27}},
        {"DOLLAR", {13, 14, 29}},
        {"Y", {12, 27}},              // 英镑 by its first initial, JAPANESE YEN by its text
        {"元", {14, 27, 29, 38}},
        {"ADLY", {29}},
        {"  ", {12, 13, 14, 15, 27, 29, 38}}, // blank: everything
        {"ZZZ", {}},
        {"㐀", {}},
    };
    // Initials match only from their start: Y finds 英镑 by its first initial but neither 美元 nor 日元,
    // whose Y comes second. DOLLAR and YEN are found inside the text, and case is ignored.
    for (const Case &c : cases)
        EXPECT_EQ(keysFound(m, QString::fromUtf8(c.search)), c.keys) << c.search;
}

TEST(DropDownModel, TypedCharacterPreChoosesTheFirstEntryItStarts)
{
    const DropDownModel m = currencyBox();
    struct Case {
        char typed;
        int key; // 0: none
    } cases[] = {{'M', 14}, {'m', 14}, {'Y', 12}, {'1', 12}, {'U', 14}, {'J', 27}, {'Q', 0}};
    // PreChoose gives the index of the first entry in list order that the character starts, or -1.
    // So 1 lands on 12, Y finds 英镑 before 日元, and Q finds nothing.
    for (const Case &c : cases) {
        const int at = m.PreChoose(QChar(c.typed));
        EXPECT_EQ(at < 0 ? 0 : m.Entries()[at].key, c.key) << c.typed;
    }
    DropDownModel empty;
    EXPECT_EQ(empty.PreChoose(u'M'), -1);
}

TEST(DropDownModel, KeysAndWhatTheFieldShows)
{
    DropDownModel m = currencyBox();
    EXPECT_EQ(m.Key(), -1);
    m.SetKey(14);
    EXPECT_EQ(m.Key(), 14);
    EXPECT_EQ(m.FieldText(), QStringLiteral("美元 US DOLLAR | 14"));
    // What is shown is what a pick-or-type field compares when left.
    EXPECT_EQ(m.KeyForShownText(m.FieldText()), 14);
    // Only the full display text maps back to a key; the main text alone gives 0, as free text
    // would.
    EXPECT_EQ(m.KeyForShownText(QStringLiteral("美元 US DOLLAR")), 0);
    // No entry has key 99, so the key falls back to 0 and the field is emptied.
    m.SetKey(99);
    EXPECT_EQ(m.Key(), 0);
    EXPECT_TRUE(m.FieldText().isEmpty());

    m.AllowNone = true;
    m.DisplayNoneText = QStringLiteral("全部");
    // With AllowNone set, key 0 puts a blue key-0 entry first; repeating SetKey(0) still leaves
    // seven currencies plus that one entry.
    m.SetKey(0);
    ASSERT_EQ(m.Entries().first().key, 0);
    EXPECT_EQ(m.FieldText(), QStringLiteral("全部"));
    EXPECT_EQ(m.Entries().first().colour, QColor(Qt::blue));
    m.SetKey(0);
    EXPECT_EQ(m.Entries().size(), 8); // the none entry only once
}

TEST(DropDownModel, SeveralChoicesKeepKeysAscendingWithTheirTexts)
{
    DropDownModel m = currencyBox();
    m.Style = DropDownModel::Several;
    // Ticks given in any order come out ascending, a repeated tick adds nothing and an unknown key
    // is ignored. SetChosenKeys replaces the whole set and drops 5, which no entry has.
    m.Tick(27, true);
    m.Tick(12, true);
    m.Tick(14, true);
    m.Tick(12, true);
    EXPECT_EQ(m.ChosenKeysText(), QStringLiteral("12,14,27"));
    EXPECT_EQ(m.ChosenTexts(), QStringLiteral("英镑 POUND STERLING;美元 US DOLLAR;日元 JAPANESE YEN"));
    m.Tick(14, false);
    EXPECT_EQ(m.ChosenKeysText(), QStringLiteral("12,27"));
    m.Tick(77, true); // no such entry
    m.SetChosenKeys({38, 5, 13});
    EXPECT_EQ(m.ChosenKeysText(), QStringLiteral("13,38"));
}

TEST(DropDownModel, LoadsFromATableModelOrNamesTheMissingColumn)
{
    QStandardItemModel table(2, 2);
    // Columns are found by header text regardless of case, so id finds ID and name finds Name. A
    // missing key column is reported before a missing display column, and with AllowNone the
    // loaded list starts with key 0.
    table.setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name")});
    table.setData(table.index(0, 0), 7);
    table.setData(table.index(0, 1), QStringLiteral("七"));
    table.setData(table.index(1, 0), 9);
    table.setData(table.index(1, 1), QStringLiteral("九"));
    DropDownModel m;
    m.AllowNone = true;
    QString error;
    EXPECT_FALSE(m.LoadFromModel(table, QStringLiteral("code"), QStringLiteral("name"), &error));
    EXPECT_EQ(error, QStringLiteral("keyfield不存在"));
    EXPECT_FALSE(m.LoadFromModel(table, QStringLiteral("id"), QStringLiteral("title"), &error));
    EXPECT_EQ(error, QStringLiteral("Dispfield不存在"));
    ASSERT_TRUE(m.LoadFromModel(table, QStringLiteral("id"), QStringLiteral("name"), &error));
    EXPECT_EQ(keysFound(m, QString()), (QList<int>{0, 7, 9}));
    EXPECT_EQ(m.Key(), 0);
}

TEST(DropDownModel, ListHeightNeverPassesTwoHundredPixels)
{
    struct Case {
        int entries, height;
    } cases[] = {{0, 18 + 26}, {1, 36 + 26}, {9, 200}, {30, 200}, {3, 72 + 26}};
    // The cases expect one more row than there are entries, times the row height, plus the extra:
    // 0 entries give 44, 1 gives 62 and 3 give 98. Nine entries would reach 206 and are held to
    // 200; thirty with 16-pixel rows give 184, which is ten rows plus 24.
    for (const Case &c : cases)
        EXPECT_EQ(DropDownModel::ListHeight(c.entries, 18, 26), c.height) << c.entries;
    EXPECT_EQ(DropDownModel::ListHeight(30, 16, 24), 184);
}

} // namespace
