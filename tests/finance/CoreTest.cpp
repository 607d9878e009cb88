// The calendar's month grid and month steps, the conversion rates and the
// profit table, the profit grids' texts and their CSV.

#include "FinanceTestSupport.h"
#include "controls/core/GridCsv.h"
#include "finance/core/CalendarLayout.h"
#include "finance/core/ProfitAnalysis.h"
#include "finance/core/ProfitModels.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"

namespace {

// --- month grid ----------------------------------------------------------------------------

TEST(CalendarLayout, RowsAndCellTexts)
{
    // firstColumn is the column of the month's first day; cells from the month before read -day
    // and cells from the month after read +day.
    struct Case {
        QDate month;
        int startOfWeek;
        int firstColumn;
        int rows;
        const char *firstText;
        const char *lastText;
    };
    // October 2022 has 6 cells before its 31 days, 37 in all, so it needs six rows; September's
    // last six days start at -25, and the five spare cells end at +5. March 2024 with Monday first
    // starts in column 4 and fills exactly 35 cells, ending on 31.
    const Case cases[] = {
        // February 2015 starts on a Sunday and has 28 days: the last row is
        // the next month's first week.
        {QDate(2015, 2, 10), 0, 0, 5, "1", "+7"},
        // A 31-day month starting in the last column needs six rows.
        {QDate(2022, 10, 1), 0, 6, 6, "-25", "+5"},
        // March 2024 starts on a Friday.
        {QDate(2024, 3, 15), 0, 5, 6, "-25", "+6"},
        {QDate(2024, 3, 15), 1, 4, 5, "-26", "31"},
        // January: the days before are December's (31 days).
        {QDate(2023, 1, 5), 0, 0, 5, "1", "+4"},
        {QDate(2021, 1, 5), 0, 5, 6, "-27", "+6"},
    };
    for (const Case &c : cases) {
        const CalendarLayout l(c.month, c.startOfWeek);
        const std::string name = c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.FirstColumn(), c.firstColumn) << name;
        EXPECT_EQ(l.WeekRows(), c.rows) << name;
        EXPECT_EQ(l.Count(), c.rows * 7) << name;
        EXPECT_EQ(l.Text(0), QLatin1String(c.firstText)) << name;
        EXPECT_EQ(l.Text(l.Count() - 1), QLatin1String(c.lastText)) << name;
        // One past the last cell gives an empty text.
        EXPECT_TRUE(l.Text(l.Count()).isEmpty()) << name;
        // Every cell's date is the day its text names, one day apart.
        for (int i = 0; i < l.Count(); ++i) {
            const QDate d = l.Date(i);
            EXPECT_EQ(l.CellOf(d), i) << name;
            EXPECT_EQ(l.Text(i).remove(QLatin1Char('+')).remove(QLatin1Char('-')).toInt(), d.day()) << name;
            EXPECT_EQ(l.InDisplayedMonth(i), d.month() == c.month.month()) << name;
            if (i > 0) {
                EXPECT_EQ(l.Date(i - 1).addDays(1), d) << name;
            }
            // QDate's dayOfWeek runs from 1 for Monday to 7 for Sunday, so modulo 7 makes Sunday 0
            // to match the columns.
            EXPECT_EQ(l.WeekdayOfColumn(i % 7), d.dayOfWeek() % 7) << name;
        }
        // The displayed cell is the given date's own cell, not just a cell in its month.
        EXPECT_EQ(l.Date(l.DisplayedCell()), c.month) << name;
    }
}

TEST(CalendarLayout, NeighbouringMonthsAcrossTheYear)
{
    // The grid reaches back into the previous year and forward into the next; a date outside the
    // grid gives -1.
    const CalendarLayout january(QDate(2021, 1, 5));
    EXPECT_EQ(january.Date(0), QDate(2020, 12, 27));
    const CalendarLayout december(QDate(2021, 12, 5));
    EXPECT_EQ(december.Date(december.Count() - 1), QDate(2022, 1, 1));
    EXPECT_EQ(december.CellOf(QDate(2022, 2, 1)), -1);
}

TEST(CalendarLayout, MonthSteps)
{
    struct Case {
        QDate selected, displayed;
        bool forward;
        QDate expected;
    };
    // A month step keeps the day when it exists and otherwise takes the month's last day, so 31
    // March goes back to 28 or 29 February; steps also cross year ends. In the last case the
    // expected result is the selected April day itself.
    const Case cases[] = {
        {QDate(2023, 3, 31), QDate(2023, 3, 31), false, QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), QDate(2024, 3, 31), false, QDate(2024, 2, 29)},
        {QDate(2024, 1, 31), QDate(2024, 1, 31), true, QDate(2024, 2, 29)},
        {QDate(2023, 12, 15), QDate(2023, 12, 15), true, QDate(2024, 1, 15)},
        {QDate(2024, 1, 15), QDate(2024, 1, 15), false, QDate(2023, 12, 15)},
        // A day of the next month was selected while March stays shown.
        {QDate(2024, 4, 2), QDate(2024, 3, 20), true, QDate(2024, 4, 2)},
    };
    for (const Case &c : cases) {
        const QDate got = c.forward ? CalendarLayout::NextMonth(c.selected, c.displayed)
                                    : CalendarLayout::PrevMonth(c.selected, c.displayed);
        EXPECT_EQ(got, c.expected) << c.selected.toString(Qt::ISODate).toStdString();
    }
}

TEST(CalendarLayout, SettingOnePart)
{
    using P = CalendarLayout::Part;
    const QDate shown(2024, 1, 31);
    struct Case {
        P part;
        int value;
        QDate expected; // invalid: ignored
    };
    // A part equal to the shown one, or out of range, gives no date. A new month keeps the day
    // when it can, so 31 January with month 2 gives 29 February.
    const Case cases[] = {
        {P::Year, 2023, QDate(2023, 1, 31)}, {P::Year, 2024, QDate()},      {P::Year, 0, QDate()},
        {P::Month, 2, QDate(2024, 2, 29)},   {P::Month, 13, QDate()},       {P::Month, 1, QDate()},
        {P::Day, 15, QDate(2024, 1, 15)},    {P::Day, 32, QDate()},         {P::Day, -1, QDate()},
    };
    for (const Case &c : cases) {
        const auto got = CalendarLayout::WithPart(shown, c.part, c.value);
        EXPECT_EQ(got.value_or(QDate()), c.expected) << int(c.part) << " " << c.value;
    }
}

// --- conversion and the profit table -----------------------------------------------------------------

class ProfitTest : public ::testing::Test
{
protected:
    // shared is a member, so it is constructed before this body runs; Google Test makes a new
    // fixture for each test, so the table is rebuilt every time.
    ProfitTest()
    {
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND||1"),
                             QStringLiteral("14=美元|USD|US DOLLAR||1"), QStringLiteral("27=日元|JPY|YEN||1"),
                             QStringLiteral("38=欧元|EUR|EURO||1")});
    }
    // Appends a market entry for the pair a/b, found by code, with the given buy and sell prices;
    // a zero price counts as having no rate.
    void quote(const char *a, const char *b, double buy, double sell)
    {
        auto *m = BankMarketList->Emplace();
        m->Currency1 = CurrencyList->FindByCode(QLatin1String(a));
        m->Currency2 = CurrencyList->FindByCode(QLatin1String(b));
        m->BuyPrice0 = buy;
        m->SellPrice0 = sell;
    }
    // Builds a summary row from whole numbers, with an empty optional staying empty. The expected
    // values below show the second and third numbers acting as income and outgo, the last as the
    // closing holding, and the two counts as movements.
    static TBSummaryRow row(const char *curr, std::optional<int> sr, std::optional<int> zc, int srbs, int zcbs,
                            std::optional<int> qm)
    {
        auto f = [](std::optional<int> v) -> std::optional<Fixed4> {
            return v ? std::optional<Fixed4>(Fixed4::fromInt(*v)) : std::nullopt;
        };
        return {QLatin1String(curr), f(sr), f(zc), srbs, zcbs, f(qm)};
    }

    SharedInstances::Scope shared;
};

TEST_F(ProfitTest, ConversionRates)
{
    quote("14", "27", 150.0, 152.0); // USD/JPY
    quote("38", "14", 1.08, 1.10);   // EUR/USD
    quote("12", "14", 0.0, 0.0);     // no price
    struct Case {
        const char *target, *code;
        std::optional<double> rate;
    };
    // Each pair is quoted one way only: when the quote is code/target the rate is the buy price,
    // and when it is target/code the rate is one over the sell price, so yen into dollars is
    // 1/152.
    const Case cases[] = {
        {"14", "14", 1.0},            // the same currency
        {"14", "27", 1.0 / 152.0},    // the bank quotes target/code: the inverse of its price
        {"14", "38", 1.08},           // code/target: the price itself
        {"27", "14", 150.0},
        {"14", "12", std::nullopt},   // a zero price
        {"38", "27", std::nullopt},   // no quote
    };
    for (const Case &c : cases) {
        const auto got = ProfitAnalysis::ConversionRate(QLatin1String(c.target), QLatin1String(c.code), *BankMarketList);
        ASSERT_EQ(got.has_value(), c.rate.has_value()) << c.target << "/" << c.code;
        if (c.rate) {
            EXPECT_DOUBLE_EQ(*got, *c.rate) << c.target << "/" << c.code;
        }
    }
}

TEST_F(ProfitTest, RowsTotalsCountAndPie)
{
    quote("38", "14", 1.5, 1.6);   // EUR → USD at 1.5
    quote("14", "27", 100, 125);   // JPY → USD at 1/125
    // Each row's opening is closing minus income plus outgo, and its gain is closing minus
    // opening. 美元 gives 900 − 1000 + 400 = 300 with a gain of 600; 英镑 has no closing, so 0 − 0 +
    // 50 = 50 with a gain of −50.
    const std::vector<TBSummaryRow> summary{
        row("01", 500, 200, 2, 1, 1300),                 // listed, never totalled
        row("14", 1000, 400, 3, 2, 900),                 // the conversion currency itself
        row("27", std::nullopt, std::nullopt, 0, 0, 25000), // only earlier movements
        row("38", 100, std::nullopt, 1, 0, 300),
        row("12", std::nullopt, 50, 0, 1, std::nullopt), // no rate, no balance on or before the end
    };
    const auto t = ProfitAnalysis::RefreshProfit(summary, QStringLiteral("14"), *BankMarketList, *CurrencyList);
    ASSERT_EQ(t.Rows.size(), 5u);
    struct Expected {
        const char *name, *begin, *income, *outgo, *end, *gain;
    };
    const Expected rows[] = {
        {"人民币", "1000.00", "500.00", "200.00", "1300.00", "300.00"},
        {"美元", "300.00", "1000.00", "400.00", "900.00", "600.00"},
        {"日元", "25000.00", "0.00", "0.00", "25000.00", "0.00"},
        {"欧元", "200.00", "100.00", "0.00", "300.00", "100.00"},
        {"英镑", "50.00", "0.00", "50.00", "0.00", "-50.00"},
    };
    for (size_t i = 0; i < t.Rows.size(); ++i) {
        const auto &r = t.Rows[i];
        const Expected &e = rows[i];
        EXPECT_EQ(r.Name, QString::fromUtf8(e.name));
        EXPECT_EQ(ProfitAnalysis::Amount(r.Begin), QLatin1String(e.begin)) << e.name;
        EXPECT_EQ(ProfitAnalysis::Amount(r.Income), QLatin1String(e.income)) << e.name;
        EXPECT_EQ(ProfitAnalysis::Amount(r.Outgo), QLatin1String(e.outgo)) << e.name;
        EXPECT_EQ(ProfitAnalysis::Amount(r.End), QLatin1String(e.end)) << e.name;
        EXPECT_EQ(ProfitAnalysis::Amount(r.Gain), QLatin1String(e.gain)) << e.name;
    }
    // USD 900 + JPY 25000/125 = 200 + EUR 300 × 1.5 = 450.
    EXPECT_EQ(ProfitAnalysis::Amount(t.TotalEnd), QStringLiteral("1550.00"));
    // Totals count only converted currencies that have a rate: opening 300 + 25000/125 + 200 × 1.5
    // = 800, income 1000 + 150 = 1150, outgo 400 with 英镑's 50 left out, and gain 1550 − 800 = 750.
    EXPECT_EQ(ProfitAnalysis::Amount(t.TotalBegin), QStringLiteral("800.00"));
    EXPECT_EQ(ProfitAnalysis::Amount(t.TotalIncome), QStringLiteral("1150.00"));
    EXPECT_EQ(ProfitAnalysis::Amount(t.TotalOutgo), QStringLiteral("400.00"));
    EXPECT_EQ(ProfitAnalysis::Amount(t.TotalGain), QStringLiteral("750.00"));
    // The movements sum 3 + 5 + 0 + 1 + 1 = 10.
    EXPECT_EQ(t.MovementCount, 10); // "01" counts too
    EXPECT_FALSE(t.Complete());
    // 人民币 has no quote either, yet only 英镑 is reported as missing.
    EXPECT_EQ(t.MissingRates, QStringList{QStringLiteral("英镑")});
    EXPECT_TRUE(t.Note().contains(QStringLiteral("英镑")));
    EXPECT_TRUE(t.Note().contains(QStringLiteral("不完整")));

    // There is one slice per converted holding, in row order. Each is labelled with the conversion
    // currency and the currency's own closing amount, and valued in the conversion currency.
    ASSERT_EQ(t.Slices.size(), 3u);
    EXPECT_EQ(t.Slices[0].Label, QStringLiteral("美元(美元:900.00)"));
    EXPECT_DOUBLE_EQ(t.Slices[0].Value, 900.0);
    EXPECT_EQ(t.Slices[1].Label, QStringLiteral("美元(日元:25000.00)"));
    EXPECT_DOUBLE_EQ(t.Slices[1].Value, 200.0);
    EXPECT_EQ(t.Slices[2].Label, QStringLiteral("美元(欧元:300.00)"));
    EXPECT_DOUBLE_EQ(t.Slices[2].Value, 450.0);
}

TEST_F(ProfitTest, WithoutQuotesTheTotalsSaySo)
{
    const auto t = ProfitAnalysis::RefreshProfit({row("14", 10, std::nullopt, 1, 0, 10), row("38", 5, std::nullopt, 1, 0, 5)},
                                                 QStringLiteral("27"), *BankMarketList, *CurrencyList);
    // With no bank quotes at all, every currency other than the conversion one is missing and
    // nothing is totalled or sliced.
    EXPECT_TRUE(t.NoQuotes);
    EXPECT_EQ(t.MissingRates, (QStringList{QStringLiteral("美元"), QStringLiteral("欧元")}));
    EXPECT_TRUE(t.Note().contains(QStringLiteral("没有银行报价")));
    EXPECT_TRUE(t.Slices.empty());
    EXPECT_EQ(t.TotalEnd, 0.0);
    // Only the conversion currency itself needs no quote.
    const auto own = ProfitAnalysis::RefreshProfit({row("27", 10, std::nullopt, 1, 0, 10)}, QStringLiteral("27"),
                                                   *BankMarketList, *CurrencyList);
    EXPECT_TRUE(own.Complete());
    EXPECT_TRUE(own.Note().isEmpty());
}

TEST_F(ProfitTest, PieValuesRoundHalvesToEven)
{
    // A 1:1 quote makes the converted value equal the holding, so the slice shows the rounding
    // alone.
    quote("14", "27", 1, 1);
    const auto t = ProfitAnalysis::RefreshProfit(
        {row("14", std::nullopt, std::nullopt, 0, 0, std::nullopt)}, QStringLiteral("27"), *BankMarketList,
        *CurrencyList);
    EXPECT_TRUE(t.Slices.empty()); // nothing held: no slice
    std::vector<TBSummaryRow> odd{row("14", std::nullopt, std::nullopt, 0, 0, 0)};
    odd[0].QM = Fixed4::parseOrZero(QStringLiteral("2.125"));
    const auto u = ProfitAnalysis::RefreshProfit(odd, QStringLiteral("27"), *BankMarketList, *CurrencyList);
    ASSERT_EQ(u.Slices.size(), 1u);
    // 2.125 lies halfway and rounds to the even 2.12, not up to 2.13.
    EXPECT_DOUBLE_EQ(u.Slices[0].Value, 2.12);
}

TEST(ProfitRange, RefusedRanges)
{
    const QString target = QStringLiteral("14");
    // An empty result means the range is accepted; a start after the end and an empty conversion
    // currency each give their own message.
    EXPECT_EQ(ProfitAnalysis::CheckRange(QDate(2024, 3, 2), QDate(2024, 3, 1), target),
              QStringLiteral("开始日期不能大于结束日期"));
    EXPECT_EQ(ProfitAnalysis::CheckRange(QDate(2024, 3, 1), QDate(2024, 3, 1), QString()),
              QStringLiteral("请选择换算币种"));
    EXPECT_TRUE(ProfitAnalysis::CheckRange(QDate(2024, 3, 1), QDate(2024, 3, 1), target).isEmpty());
}

// --- grids and CSV ------------------------------------------------------------------------------------

TEST_F(ProfitTest, ProfitGridAndItsCsv)
{
    quote("14", "27", 100, 125);
    ProfitModel model;
    EXPECT_EQ(model.rowCount(), 0);
    // There is no GBP quote, so 英镑 is left out of the total and named in its tooltip; a total row
    // and a count row follow the two currency rows.
    model.setTable(ProfitAnalysis::RefreshProfit({row("14", 1000, 400, 3, 2, 900), row("12", 1, std::nullopt, 1, 0, 1)},
                                                 QStringLiteral("14"), *BankMarketList, *CurrencyList));
    ASSERT_EQ(model.rowCount(), 4);
    auto text = [&](int r, int c) { return model.data(model.index(r, c)).toString(); };
    EXPECT_EQ(text(2, ProfitModel::clCurrType), QStringLiteral("合计"));
    EXPECT_EQ(text(2, ProfitModel::clEndSum), QStringLiteral("900.00"));
    EXPECT_TRUE(model.data(model.index(2, ProfitModel::clEndSum), Qt::ToolTipRole).toString().contains(QStringLiteral("英镑")));
    EXPECT_EQ(text(3, ProfitModel::clCurrType), QStringLiteral("交易总笔数"));
    // The count row puts 3 + 2 + 1 = 6 in the opening column and leaves the amount columns empty.
    EXPECT_EQ(text(3, ProfitModel::clBeginSum), QStringLiteral("6"));
    EXPECT_EQ(text(3, ProfitModel::clIncom), QString());

    // Write starts with the three-byte UTF-8 byte-order mark, which mid(3) drops before decoding.
    // Lines end in CRLF, and there are five here: the header plus four rows.
    const QString csv = QString::fromUtf8(GridCsv::Write(model).mid(3));
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("No.,币种,期初持有量,收入,支出,期末持有量,账面收益"));
    EXPECT_EQ(lines[1], QStringLiteral("1,美元,300.00,1000.00,400.00,900.00,600.00"));
    EXPECT_TRUE(GridCsv::Write(model).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ProfitTest, CsvQuotesFieldsThatNeedIt)
{
    MovementModel model;
    TBMovement m;
    m.BargainingDate = QDate(2024, 3, 1);
    m.CurrType = QStringLiteral("14");
    m.Remark = QStringLiteral("说\"好\",\n下行");
    m.Amount = Fixed4::fromInt(-1234);
    m.Balance = Fixed4::fromInt(5);
    m.Subject = QStringLiteral("支出");
    m.BargainingID = 7;
    model.setMovements({m});
    // ColumnsBut drops the Coldata column. Fields holding a quote, comma or line break are wrapped
    // in quotes with inner quotes doubled, as the usual CSV rule has it, which also covers the
    // thousands comma in -1,234.00. Code 14 is written as 美元, and the empty last column leaves a
    // trailing comma.
    const QString csv = QString::fromUtf8(GridCsv::Write(model, GridCsv::ColumnsBut(model, {MovementModel::Coldata})).mid(3));
    EXPECT_EQ(csv, QStringLiteral("发生日期,备注,币种,科目,金额,余额,存期\r\n"
                                  "2024-03-01,\"说\"\"好\"\",\n下行\",美元,支出,\"-1,234.00\",5.00,\r\n"));
}

} // namespace
