/*
 * Holds the five report layouts in one table that is built on first use and then reused, and hands
 * out pointers into it by report type. col() turns each column's names and caption into a
 * ColumnLayout. build() fills the table in type order, so type n sits at index n − kFirstType.
 * LayoutOf only checks the range and indexes the table. The pointers it returns stay valid for the
 * rest of the program, because the static table is never rebuilt.
 */
#include "ReportLayouts.h"

#include <array>

namespace Report {

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;
constexpr Qt::Alignment C = Qt::AlignHCenter;

// The field and grid names are read as Latin-1 and the caption as UTF-8, because the captions hold
// Chinese text. A column whose source is not given prints the grid's display text.
ColumnLayout col(const char *object, const char *grid, const char *caption, int width, Qt::Alignment align,
                 CellSource source = CellSource::Display)
{
    return {QString::fromLatin1(object), QString::fromLatin1(grid), QString::fromUtf8(caption), width, align, source};
}

// The slot decides the type. LayoutOf indexes by position and never reads the `type` field, so
// r[k] must carry type k + 1.
std::array<ReportLayout, 5> build()
{
    std::array<ReportLayout, 5> r;
    r[0] = {1, QStringLiteral("账户概况"), QStringLiteral("TileMe"), QStringLiteral("MasterData"), QPageLayout::Portrait,
            {col("D1", "ColNo", "No.", 6, C), col("D2", "ColCurr", "子账户", 22, L),
             col("D3", "ColCashCurr", "可用余额(钞)", 18, R), col("D4", "ColBillCurr", "可用余额(汇)", 18, R),
             col("D5", "ColCashTotal", "总余额(钞)", 18, R), col("D6", "ColBillTotal", "总余额(汇)", 18, R)}};
    // Widths are relative shares, not fixed sizes. Here they add up to 98
    // (11+14+9+9+13+13+10+10+9), so the date column gets 11/98 of the width. This is the only
    // landscape layout.
    r[1] = {2, QStringLiteral("账户明细"), QStringLiteral("TileMe1"), QStringLiteral("MasterData1"), QPageLayout::Landscape,
            {col("MD1", "ColTransDate", "日期", 11, L, CellSource::Date), col("MD2", "ColDeleNo", "合同号", 14, L),
             col("MD3", "ColInCurr", "买入币种", 9, L, CellSource::CurrencyName),
             col("MD4", "ColOutCurr", "卖出币种", 9, L, CellSource::CurrencyName),
             col("MD5", "ColInSum", "买入金额", 13, R), col("MD6", "ColOutSum", "卖出金额", 13, R),
             col("MD7", "ColEndWin", "获利价格", 10, R), col("MD8", "ColEndLose", "止损价格", 10, R),
             col("MD9", "ColStat", "状态", 9, L, CellSource::StatusText)}};
    r[2] = {3, QStringLiteral("盈亏分析"), QStringLiteral("TileMe2"), QStringLiteral("MasterData2"), QPageLayout::Portrait,
            {col("Me1", "clCurrType", "币种", 16, L), col("Me2", "clBeginSum", "期初持有量", 17, R),
             col("Me3", "clIncom", "收入", 17, R), col("Me4", "clOutcom", "支出", 17, R),
             col("Me5", "clEndSum", "期末持有量", 17, R), col("Me6", "clProfit", "账面收益", 17, R)}};
    // Types 4 and 5 read the same grid column names for date, remark and term, and share one
    // title. They differ in their title field, their band and the middle columns.
    r[3] = {4, QStringLiteral("子账户明细"), QStringLiteral("titleChild"), QStringLiteral("MasterData3"), QPageLayout::Portrait,
            {col("CD1", "Coldate", "发生日期", 13, L), col("CD2", "ColMark", "摘要", 22, L),
             col("CD3", "ColCurrtype", "币种代码", 9, C), col("CD4", "ColIn", "收入", 15, R),
             col("CD5", "ColOut", "支出", 15, R), col("CD6", "ColRemain", "余额", 16, R),
             col("CD7", "ColCunqi", "存期", 10, L)}};
    r[4] = {5, QStringLiteral("子账户明细"), QStringLiteral("titleChild1"), QStringLiteral("MasterData5"), QPageLayout::Portrait,
            {col("DCD1", "Coldate", "发生日期", 13, L), col("DCD2", "ColMark", "备注", 22, L),
             col("DCD3", "ColCurrtype", "币种", 10, L), col("DCD4", "ColSubject", "科目", 8, C),
             col("DCD5", "ColAmount", "金额", 16, R), col("DCD6", "ColBalance", "余额", 16, R),
             col("DCD7", "ColCunqi", "存期", 10, L)}};
    return r;
}

} // namespace

// The function-local static is initialised once, even when the first calls come from several
// threads. Example: type 3 maps to index 2; types 0 and 6 return nullptr.
const ReportLayout *LayoutOf(int type)
{
    static const std::array<ReportLayout, 5> layouts = build();
    if (type < kFirstType || type > kLastType)
        return nullptr;
    return &layouts[size_t(type - kFirstType)];
}

} // namespace Report
