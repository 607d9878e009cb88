#pragma once
// Decisions of the main window that depend on values alone: the trade
// page and trade-area height for a trade type, the default page, the
// indices strip's texts, the caption with the server clock, the bulletin
// marquee, the calculator pages the hint pages lead to.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class TMarketList;

namespace MainWindowLogic {

struct TransLayout {
    int page = 0;   // notebook page 0..5
    int height = 0; // trade-area height without TransAreaExtra
};
// Trade type 0 (instant), 1 (order), 2 (appended) for demand or fixed-term
// deposits; the demand order page is 520 high with the add-bill box ticked.
TransLayout TransLayoutFor(int type, bool fixedTerm, bool addBillChecked);
inline constexpr int kCancelTabHeight = 340;

// The trade page a trade type leads to on the current branch: an appended
// order where the branch offers none is refused (the caller warns) and
// becomes an instant trade; fixed-term deposits are traded where the
// branch offers them and the account does not hold demand deposits only.
struct TransChoice {
    int type = 0;
    bool refused = false;
    bool fixedTerm = false;
};
TransChoice ChooseTrans(int type, bool allowAppend, bool hasFixedTerm, bool onlyDemand);

// The index of the first class name equal to DefaultForm (case ignored),
// or -1.
int DefaultPageIndex(const QString &defaultForm, const QStringList &classNames);

struct StripItem {
    QString text;
    QColor color;
};
// One item per visible index record: name, a space, NewPrice with the
// index's decimals; red for a rise, green for a fall, white otherwise.
// Call under the feed lock.
std::vector<StripItem> StripItems(const TMarketList &indices);

// The window caption: title + " [北京时间：" + server time + "]".
QString ClockCaption(const QString &title, double serverTime);

// The bulletin marquee at a step: the text after kMarqueeGap spaces,
// rotated left by `step` characters, so that it moves from right to left.
// Steps run from 0 to the text's length + kMarqueeGap - 1.
inline constexpr int kMarqueeGap = 20;
QString MarqueeFrame(const QString &text, int step);

// Where a link in a hint page leads instead: "FinanceCalculator\html\" +
// the target's file name when that names one of the calculator pages the
// hint pages link to (they open in their own window), else empty.
QString CalculatorPageFor(const QString &target);

// The trade-area width rule: on screens at most 800 pixels wide the deal
// grids get the narrow layout while the trade area shows.
inline bool NarrowDealGrids(int screenWidth, bool tradeAreaVisible)
{
    return screenWidth <= 800 && tradeAreaVisible;
}

// The branch chart modes.
inline constexpr int kChartNative = 0;
inline constexpr int kChartWebPage = 1;
inline constexpr int kChartPlugin = 2;
inline constexpr int kChartNone = 3;
// The chart plug-in's parameter: the MD5 digest of the local time as
// "yyyyMMddhhnn", 32 upper-case hexadecimal digits.
QString PluginParameter(const QDateTime &localTime);
// The chart plug-in's program in the program folder.
QString PluginProgram();
// The chart the windows offer: the plug-in's mode falls back to the
// client's own chart when the plug-in's program is not there.
int EffectiveChartMode(int branchMode, bool pluginPresent);

} // namespace MainWindowLogic
