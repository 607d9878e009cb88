// The market window, the news page, the bulletin dialog and OpenLink,
// offscreen; charts and the quote page against a small loopback server.

#include "TestHttpServer.h"
#include "controls/core/GridRoles.h"
#include "market/core/ChartText.h"
#include "market/core/MarketFeeds.h"
#include "market/windows/KLineChart.h"
#include "market/windows/NewsViewer.h"
#include "market/windows/OpenLink.h"
#include "market/windows/QuoteTableModel.h"
#include "market/windows/TBulletinFm.h"
#include "market/windows/TjhInfoFm.h"
#include "market/windows/Tmarketfm.h"
#include "model/SharedInstances.h"
#include "model/TBargainingDetail.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TForexNews.h"
#include "model/TKLineData.h"
#include "model/TMarket.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/NotificationRouter.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// Runs the event loop in 10 ms slices until done() holds or `ms` has passed. It then asks done()
// once more, so a condition met on the last pass still counts, and it returns false on a timeout.
bool waitFor(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Sends every kline request to the loopback server and treats only currency code "99" as
// unsupported. Pairs built with gOdd are therefore expected to vanish from tables and menus.
class TestController : public TBranchBankController
{
public:
    QString base;
    QString KLineUrl(const QString &pair, int period) const override
    {
        // Pair "1427" with period 0 gives base + "/kline?pair=1427&period=0", the exact key the
        // tests put in `answers`.
        return base + QStringLiteral("/kline?pair=%1&period=%2").arg(pair).arg(period);
    }
    bool IsCurrencySupported(const QString &code) const override { return code != QLatin1String("99"); }
};

// quote() stores the addresses of these objects in each TMarket, so they must outlive every list
// entry; as globals they last the whole run.
TCurrency gUsd{"14", "美元"}, gJpy{"27", "日元"}, gGbp{"12", "英镑"}, gEur{"38", "欧元"}, gOdd{"99", "怪币"};

// Builds a quote whose buy price sits 0.01 under sell0. `up` becomes UpValue, whose sign the
// colour checks rely on.
std::unique_ptr<TMarket> quote(TCurrency &a, TCurrency &b, double sell0, double up = 0)
{
    auto m = std::make_unique<TMarket>();
    m->Currency1 = &a;
    m->Currency2 = &b;
    m->SellPrice0 = sell0;
    m->BuyPrice0 = sell0 - 0.01;
    m->UpValue = up;
    return m;
}

// Day bars, newest first as the feed gives them: `count` days back from
// 2024-03-15, each day twice when `repeat`.
QByteArray dayBars(int count, bool repeat)
{
    QByteArray text;
    const QDate last(2024, 3, 15);
    for (int i = 0; i < count; ++i) {
        // Each line is a date and four prices ended by '$'. With `repeat` every date appears
        // twice, so `count` days give 2 × count lines.
        const QByteArray line = last.addDays(-i).toString("yyyy-MM-dd").toLatin1() + ",7.3,7.1,7.2,7.25$";
        text += line;
        if (repeat)
            text += line;
    }
    return text;
}

// Each test gets a temporary program directory and a server that answers from `answers`. Message
// boxes are recorded instead of shown, so tests can assert that none appeared or check one exact
// text.
class MarketWindowTest : public ::testing::Test
{
protected:
    MarketWindowTest()
    {
        // The trailing slash matters because tests put local pages such as hq.htm and
        // ForexNews.htm directly in this directory.
        setProgramDir(m_dir.path() + "/");
        controller->base = server.base();
        controller->ChartMode = 0;
        controller->HasNews = true;
        SetBranchController(controller);
        Settings->UseCert = false;
        // Boxes are kept as "caption: text"; the no-data test compares that exact form.
        m_observer = Msg::addObserver([this](const Msg::Request &r) { boxes.push_back(r.caption + ": " + r.text); });
        // This timeout is static, so it is set again for every test; some tests lower or raise it
        // further.
        Tmarketfm::ChartLoadTimeoutMs = 1500;
        // The bank list holds USD/JPY, GBP/USD with a zero price and EUR/USD. The international
        // list gives USD/JPY a rise and USD/GBP a fall, which the bank table's colours are taken
        // from.
        BankMarketList->Add(quote(gUsd, gJpy, 151.25));
        BankMarketList->Add(quote(gGbp, gUsd, 0));
        BankMarketList->Add(quote(gEur, gUsd, 1.09));
        IntlMarketList->Add(quote(gUsd, gJpy, 151.3, 0.4));
        IntlMarketList->Add(quote(gUsd, gGbp, 0.79, -0.01));
    }
    // Removes the observer and the controller so the next test starts without this test's hooks.
    ~MarketWindowTest() override
    {
        Msg::removeObserver(m_observer);
        SetBranchController(nullptr);
    }

    // Row keys in display order, such as "14/27", for comparing whole orders at once.
    QStringList keys(QuoteTableModel *m)
    {
        QStringList k;
        for (const auto &r : m->Rows())
            k << r.Key();
        return k;
    }

    QTemporaryDir m_dir;
    SharedInstances::Scope shared;
    std::map<QByteArray, TestResponse> answers;
    // An exact path-plus-query match is tried first, then the path alone, and anything else gets a
    // 404. This is how "/hq/page" answers whatever query the window adds.
    TestHttpServer server{[this](const TestRequest &r) {
        auto it = answers.find(r.path() + "?" + r.query());
        if (it == answers.end())
            it = answers.find(r.path());
        return it == answers.end() ? reply(404) : it->second;
    }};
    std::shared_ptr<TestController> controller = std::make_shared<TestController>();
    std::vector<QString> boxes;
    int m_observer = 0;
};

} // namespace

TEST_F(MarketWindowTest, BankTableOrderColoursAndSavedLayout)
{
    // Saved order: 38/14 first, then 14/27.
    Settings->CurrRT.clear();
    Settings->CurrRT.append("38/14", 1);
    Settings->CurrRT.append("14/27", 1);
    Tmarketfm w;
    w.RefreshBankTable();
    // 14/27 is the first row (the table was empty); 12/14 is not in the saved
    // order (end); 38/14 stands before 14/27 in it.
    EXPECT_EQ(keys(w.BankModel()), (QStringList{"38/14", "14/27", "12/14"}));
    auto *m = w.BankModel();
    const int basicSell = m->ColumnNamed("ColOutBasic");
    const int gbpRow = 2, jpyRow = 1, eurRow = 0;
    // A zero price is expected as "0"; other prices get four decimals.
    EXPECT_EQ(m->index(gbpRow, basicSell).data().toString(), "0") << "a zero price";
    EXPECT_EQ(m->index(jpyRow, basicSell).data().toString(), "151.2500");
    // Colour comes from the international list. USD/JPY rises by 0.4, giving red. The bank row
    // 12/14 matches the international 14/12, which falls by 0.01, giving green. EUR/USD has no
    // international quote and stays black.
    EXPECT_EQ(m->index(jpyRow, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#FF0000"))
        << "USD/JPY rises in the international list";
    EXPECT_EQ(m->index(gbpRow, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#008000"))
        << "the change is found with the pair reversed";
    EXPECT_EQ(m->index(eurRow, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // Rows are expected to alternate, with row 0 shaded and row 1 white.
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#EFEFEF"));
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));

    // Reversed pair in the list: the row goes and one in the list's
    // orientation comes; an unsupported pair disappears.
    BankMarketList->Clear();
    // JPY/USD comes in reversed, so its row is expected under 27/14, and EUR against code 99 is
    // unsupported. The key check further down shows that 38/14 and 12/14 are still in the table
    // after the list was cleared.
    BankMarketList->Add(quote(gJpy, gUsd, 0.0066));
    BankMarketList->Add(quote(gEur, gOdd, 1));
    w.RefreshBankTable();
    EXPECT_FALSE(keys(w.BankModel()).contains("14/27"));
    EXPECT_TRUE(keys(w.BankModel()).contains("27/14"));

    // Moving a row and sorting are saved.
    w.ActivatePage(1);
    // Selects 27/14 on the bank tab so MoveSelectedRow has a current row to act on.
    w.LocatePair("27/14", 1, true);
    EXPECT_EQ(keys(w.BankModel()), (QStringList{"38/14", "12/14", "27/14"}));
    // -1 moves the selected row up one place, from index 2 to 1.
    w.MoveSelectedRow(-1);
    EXPECT_EQ(keys(w.BankModel()), (QStringList{"38/14", "27/14", "12/14"}));
    EXPECT_EQ(w.BankTable()->currentIndex().row(), 1) << "the moved row stays selected";
    QTest::keyClick(w.BankTable(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(keys(w.BankModel()), (QStringList{"38/14", "12/14", "27/14"})) << "Alt+Down moves the row down";
    EXPECT_EQ(w.BankTable()->currentIndex().row(), 2);
    // BankMarketBusy is a global flag. It is cleared right after the key press so the later Alt+Up
    // and the rest of the run are not refused too.
    BankMarketBusy = true;
    QTest::keyClick(w.BankTable(), Qt::Key_Up, Qt::AltModifier);
    BankMarketBusy = false;
    EXPECT_EQ(keys(w.BankModel()), (QStringList{"38/14", "12/14", "27/14"})) << "refused while the feed is busy";
    EXPECT_EQ(w.BankTable()->currentIndex().row(), 2) << "and the key does not move the cursor";
    // With the feed free this Alt+Up takes 27/14 back to index 1, which SaveLayout then writes
    // into CurrRT.
    QTest::keyClick(w.BankTable(), Qt::Key_Up, Qt::AltModifier);
    w.SaveLayout();
    ASSERT_EQ(Settings->CurrRT.count(), 3);
    EXPECT_EQ(Settings->CurrRT.at(1).name, "27/14");
    // Nothing is sorted yet. After the descending sort, the column is saved by its name and
    // CurrRTSorted is expected to be 2.
    EXPECT_TRUE(Settings->CurrRTSortColumn.isEmpty());
    w.BankTable()->sortByColumn(basicSell, Qt::DescendingOrder);
    w.SaveLayout();
    EXPECT_EQ(Settings->CurrRTSortColumn, "ColOutBasic");
    EXPECT_EQ(Settings->CurrRTSorted, 2);
}

TEST_F(MarketWindowTest, DraggedRowsAndTheInternationalListFollowTheTable)
{
    // EUR/USD gets a rise. The 99/14 entry stays in the list but must get no table row.
    IntlMarketList->Add(quote(gEur, gUsd, 1.09, 0.002));
    IntlMarketList->Add(quote(gOdd, gUsd, 2)); // not supported: no row
    Settings->CurrIT.clear();
    Tmarketfm w;
    w.RefreshInterTables();
    w.RefreshBankTable();
    auto *m = w.IntlModel();
    ASSERT_EQ(keys(m), (QStringList{"14/27", "14/12", "38/14"}));
    auto listKeys = [] {
        QStringList k;
        for (int i = 0; i < IntlMarketList->Count(); ++i)
            k << QuoteRow::From(*IntlMarketList->Item(i)).Key();
        return k;
    };
    // canDropMimeData is asked first, so a refused drop returns false and never reaches
    // dropMimeData. Row and column -1 with a target index mean a drop onto that row.
    auto drop = [](QuoteTableModel *into, std::unique_ptr<QMimeData> data, int onto) {
        const QModelIndex target = into->index(onto, 0);
        if (!into->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, target))
            return false;
        return into->dropMimeData(data.get(), Qt::CopyAction, -1, -1, target);
    };
    // The unique_ptr owns the QMimeData that mimeData returns, for one row of `from`.
    auto dragged = [](QuoteTableModel *from, int row) {
        return std::unique_ptr<QMimeData>(from->mimeData({from->index(row, 0)}));
    };

    // Dropped on the last row: the end of the table, and the list follows.
    w.IntlTable()->sortByColumn(m->ColumnNamed("Colnew_price"), Qt::AscendingOrder);
    ASSERT_EQ(keys(m), (QStringList{"14/12", "38/14", "14/27"}));
    // Row 0 dropped onto the last row goes to the end rather than before that row.
    ASSERT_TRUE(drop(m, dragged(m, 0), 2));
    EXPECT_EQ(keys(m), (QStringList{"38/14", "14/27", "14/12"}));
    EXPECT_EQ(m->sortColumn, -1) << "a drop clears the sort order";
    EXPECT_EQ(w.IntlTable()->currentIndex().row(), 2) << "the dropped row is selected";
    // The list follows the table's order. 99/14 has no row, so it is expected to stay behind at
    // the end.
    EXPECT_EQ(listKeys(), (QStringList{"38/14", "14/27", "14/12", "99/14"}))
        << "the list takes the table's order; an entry without a row stays behind";
    // Dropped on a row above: before it.
    ASSERT_TRUE(drop(m, dragged(m, 2), 0));
    EXPECT_EQ(keys(m), (QStringList{"14/12", "38/14", "14/27"}));

    // A row of another table, a drop while the feed merges, a drop on
    // itself: nothing moves.
    EXPECT_FALSE(drop(m, dragged(w.BankModel(), 0), 1));
    IntlMarketBusy = true;
    EXPECT_FALSE(drop(m, dragged(m, 0), 2));
    // 14/12 is selected while the feed is busy, so the Alt+Down that follows is refused. The later
    // Alt+Down, with the flag cleared, acts on the same row.
    w.ActivatePage(2);
    w.LocatePair("12/14", 2, true);
    QTest::keyClick(w.IntlTable(), Qt::Key_Down, Qt::AltModifier);
    IntlMarketBusy = false;
    EXPECT_FALSE(drop(m, dragged(m, 1), 1));
    EXPECT_EQ(keys(m), (QStringList{"14/12", "38/14", "14/27"}));

    // Alt+Down moves the row and the list with it; a redraw keeps the order.
    QTest::keyClick(w.IntlTable(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(keys(m), (QStringList{"38/14", "14/12", "14/27"}));
    EXPECT_EQ(listKeys().mid(0, 3), keys(m));
    // The rebuild reads the list, which now matches the table, so the order survives.
    w.RefreshInterTables();
    EXPECT_EQ(keys(m), (QStringList{"38/14", "14/12", "14/27"}));
}

TEST_F(MarketWindowTest, BranchCaptionsAreAppliedAtEveryShow)
{
    Tmarketfm w;
    auto *m = w.BankModel();
    const int favourBuy = m->ColumnNamed("ColInFavour"), basicBuy = m->ColumnNamed("ColInBasic");
    const int upDown = m->ColumnNamed("ColUpDown"), dayLow = m->ColumnNamed("ColMin");
    // Band captions are read through GridRoles::BandRole and column captions through DisplayRole.
    auto band = [&](int c) { return m->headerData(c, Qt::Horizontal, GridRoles::BandRole).toString(); };
    auto caption = [&](int c) { return m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
    w.show();
    EXPECT_EQ(band(favourBuy), "优惠");
    EXPECT_FALSE(w.BankTable()->isColumnHidden(favourBuy));
    EXPECT_EQ(caption(dayLow), "当日最低");

    // The branch changes between two shows (a login at another branch).
    auto other = std::make_shared<TestController>();
    // The second controller changes band captions, hides band 2 and turns the up/down and
    // open-price columns off and on. Each change is checked after the next show.
    other->Bands[0].Caption.clear();
    other->Bands[1].Caption.clear();
    other->Bands[1].BuyCaption = "最高";
    other->Bands[2].Visible = false;
    other->ShowUpDown = false;
    other->ShowOpenPrice = true;
    SetBranchController(other);
    // Hiding and showing again must apply the new controller without any table refresh.
    w.hide();
    w.show();
    EXPECT_EQ(band(basicBuy), "") << "an empty band caption leaves the columns' own";
    EXPECT_EQ(caption(favourBuy), "最高");
    EXPECT_TRUE(w.BankTable()->isColumnHidden(m->ColumnNamed("ColInLarge")));
    EXPECT_TRUE(w.BankTable()->isColumnHidden(upDown));
    EXPECT_FALSE(w.IntlTable()->isColumnHidden(w.IntlModel()->ColumnNamed("Colopen_price")));
    EXPECT_EQ(caption(dayLow), "当日最低") << "the extension bands keep their captions";
}

TEST_F(MarketWindowTest, LocatePairForms)
{
    Tmarketfm w;
    w.RefreshBankTable();
    w.RefreshInterTables();
    // Row index of USD/JPY, used to confirm that each bank-tab hit lands on the same row.
    const int usdJpy = QuoteTable::FindPair(w.BankModel()->Rows(), "1427");
    ASSERT_GE(usdJpy, 0);
    // Separators and other characters are ignored ("a14b27"), and reversed codes ("2714") still
    // find the bank row. "142" is too short to match, and 38/14 has no international row.
    const struct { const char *query; int tab; bool found; } cases[] = {
        {"14/27", 1, true}, {"1427", 1, true}, {"a14b27", 1, true}, {"2714", 1, true},
        {"142", 1, false},  {"14/27", 2, true}, {"3814", 2, false},
    };
    for (const auto &c : cases) {
        QTableView *t = c.tab == 1 ? w.BankTable() : w.IntlTable();
        // Clears any earlier hit so the validity of currentIndex reflects only this query.
        t->clearSelection();
        t->setCurrentIndex({});
        w.LocatePair(c.query, c.tab, true);
        EXPECT_EQ(w.Tabs()->currentIndex(), c.tab) << c.query;
        EXPECT_EQ(t->currentIndex().isValid(), c.found) << c.query;
        if (c.found && c.tab == 1)
            EXPECT_EQ(t->currentIndex().row(), usdJpy) << c.query;
    }
    // Without switching tabs the query box still takes the text.
    w.ActivatePage(2);
    // With false as the last argument the tab stays on 2, but the query box still receives the
    // text.
    w.LocatePair("14/27", 1, false);
    EXPECT_EQ(w.Tabs()->currentIndex(), 2);
    EXPECT_EQ(w.QueryBox()->text(), "14/27");
}

TEST_F(MarketWindowTest, ChartPagesPeriodsAndRepeatedDays)
{
    // 250 days each sent twice, plus one impossible date. The day chart is expected to drop the
    // repeats and the bad line, leaving 250 bars.
    answers["/kline?pair=1427&period=0"] = reply(200, "text/plain", dayBars(250, true) + "2024-13-45,1,1,1,1$");
    // 150 days sent twice make 300 lines. The five-minute period is expected to keep them all.
    answers["/kline?pair=1427&period=2"] = reply(200, "text/plain", dayBars(150, true));
    Tmarketfm w;
    // The three bank pairs are all supported, so each gets a menu action.
    ASSERT_EQ(w.InstrumentMenu()->actions().size(), 3);
    EXPECT_EQ(w.CurrentPeriod(), ChartText::Day);
    // -2 marks that nothing was drawn yet; -1 is what a timed-out load reports later.
    int drawn = -2;
    QObject::connect(&w, &Tmarketfm::chartDrawn, [&](int bars) { drawn = bars; });
    // Tab 0 is the chart page, and locating a pair there starts a load.
    w.LocatePair("14/27", 0, true);
    ASSERT_TRUE(waitFor([&] { return drawn != -2; }));
    EXPECT_EQ(drawn, 250) << "repeated days and the bad date are dropped";
    KLineChart *c = w.Chart();
    // 250 bars fill three pages, and the last page is shown first.
    EXPECT_EQ(c->PageText(), "Page 3 of 3");
    // The title shows the first bar added: the oldest kept.
    EXPECT_EQ(c->Title(), QString::fromUtf8("2023-07-10 开:7.2 高:7.3 底:7.1 收:7.25 美元/日元 日线"));
    EXPECT_EQ(c->AxisLabel(249), "2024-03-15");
    // One step back, then two steps forward, must stop at page 3 and go no further.
    w.findChild<QPushButton *>("btnPrevious")->click();
    EXPECT_EQ(c->PageText(), "Page 2 of 3");
    w.findChild<QPushButton *>("btnNext")->click();
    w.findChild<QPushButton *>("btnNext")->click();
    EXPECT_EQ(c->PageText(), "Page 3 of 3");

    drawn = -2;
    // SelectPeriod only changes the period; DrawChart sends the request, which here goes to
    // period=2.
    w.SelectPeriod(ChartText::Min5);
    w.DrawChart();
    ASSERT_TRUE(waitFor([&] { return drawn != -2; }));
    EXPECT_EQ(drawn, 300) << "other periods keep repeated times";
    // Neither load raised a message box.
    EXPECT_TRUE(boxes.empty());

    // The crosshair snaps to a bar.
    c->resize(800, 400);
    // The test expects the middle of an 800-pixel-wide chart to snap to a bar index of at least
    // 200.
    c->MoveCrosshair(QPoint(400, 200));
    EXPECT_GE(c->CrosshairBar(), 200);
    // The minute chart follows the live price: the bars end long ago, so
    // the price opens a new bar; older bars stay.
    BankMarketList->Clear();
    BankMarketList->Add(quote(gUsd, gJpy, 7.5));
    w.RefreshBankTable();
    // 300 loaded bars plus one opened at the live price 7.5. The bar before it keeps its close of
    // 7.25.
    ASSERT_EQ(c->BarCount(), 301);
    EXPECT_DOUBLE_EQ(c->Bar(300)->Price3, 7.5);
    EXPECT_DOUBLE_EQ(c->Bar(299)->Price4, 7.25);
    // 301 bars need a fourth page, which becomes the one shown.
    EXPECT_EQ(c->PageText(), "Page 4 of 4") << "the last page stays on show";
    // Within the newest bar's five minutes it follows; after them a bar opens.
    const double t0 = c->Bar(300)->KTime, minute = 1.0 / 1440;
    // Both prices fall inside the newest bar's five minutes, so they update that bar instead of
    // adding one.
    c->FollowPrice(7.6, t0 + minute);
    c->FollowPrice(7.55, t0 + 2 * minute);
    ASSERT_EQ(c->BarCount(), 301);
    EXPECT_DOUBLE_EQ(c->Bar(300)->Price1, 7.6) << "the high rises with it";
    EXPECT_DOUBLE_EQ(c->Bar(300)->Price4, 7.55);
    // Eleven minutes after t0 lies in the interval from 10 to 15 minutes, so the new bar's time is
    // t0 + 10 minutes.
    c->FollowPrice(7.4, t0 + 11 * minute);
    ASSERT_EQ(c->BarCount(), 302);
    EXPECT_NEAR(c->Bar(301)->KTime, t0 + 10 * minute, 1e-9) << "at the start of its interval";
    EXPECT_DOUBLE_EQ(c->Bar(301)->Price3, 7.4);
    EXPECT_DOUBLE_EQ(c->Bar(300)->Price4, 7.55);

    // Prices on the axis: grouped, four decimals, a live price beyond the
    // range widens it.
    TKLineList gold;
    // A single bar spanning 2300 to 2400 gives labels with thousands grouping and four decimals,
    // such as 2,350.0000.
    auto *bar = gold.Emplace();
    bar->KTime = t0;
    bar->Price1 = 2400, bar->Price2 = 2300, bar->Price3 = 2310, bar->Price4 = 2390;
    c->SetBars(gold, ChartText::Min5, "黄金");
    const QStringList labels = c->PriceLabels();
    ASSERT_EQ(labels.size(), 5);
    for (const QString &l : labels)
        EXPECT_TRUE(QRegularExpression("^\\d,\\d{3}\\.\\d{4}$").match(l).hasMatch()) << l.toStdString();
    // 2500 is above the bar's high of 2400, so the top label must exceed 2500 once the commas are
    // removed.
    c->FollowPrice(2500, t0 + minute);
    EXPECT_GT(c->PriceLabels().last().remove(QLatin1Char(',')).toDouble(), 2500);
}

TEST_F(MarketWindowTest, ChartTabAndInstrumentsFollowTheAccountAndTheBankList)
{
    answers["/kline?pair=1427&period=0"] = reply(200, "text/plain", dayBars(3, false));
    Settings->CurrRT.clear();
    Settings->CurrRT.append("38/14", 1);
    BankMarketList->Clear(); // the window is there before the first quotes
    Tmarketfm w;
    // With no quotes there is nothing to offer as an instrument.
    EXPECT_TRUE(w.InstrumentMenu()->actions().isEmpty());
    w.SaveLayout();
    EXPECT_EQ(Settings->CurrRT.count(), 1) << "a table never filled keeps the saved order";

    BankMarketList->Add(quote(gUsd, gJpy, 151.25));
    // Code 99 is unsupported, so USD/JPY is the only instrument.
    BankMarketList->Add(quote(gEur, gOdd, 1));
    w.RefreshBankTable();
    ASSERT_EQ(w.InstrumentMenu()->actions().size(), 1) << "the pairs the branch supports";
    EXPECT_EQ(w.CurrentPeriod(), int(ChartText::Day));
    int drawn = -2;
    QObject::connect(&w, &Tmarketfm::chartDrawn, [&](int bars) { drawn = bars; });
    w.LocatePair("14/27", 0, true);
    ASSERT_TRUE(waitFor([&] { return drawn != -2; }));
    EXPECT_EQ(drawn, 3);

    // A new account at a branch whose chart is the plug-in (whose program
    // is not here): the bank table starts empty, the own chart is offered.
    auto plugin = std::make_shared<TestController>();
    // The new controller still points kline requests at the same server.
    plugin->base = server.base();
    plugin->ChartMode = 2;
    SetBranchController(plugin);
    // ResetPage applies the new controller: the bank table empties, the chart tab stays and the
    // window's own chart is used.
    w.ResetPage();
    EXPECT_EQ(w.BankModel()->rowCount(), 0);
    EXPECT_TRUE(w.Tabs()->isTabVisible(0));
    EXPECT_TRUE(w.NativeChart());
    EXPECT_EQ(w.CurrentInstrument(), 0) << "no chart until an instrument is chosen";
    // In this mode the chart tab is hidden altogether.
    plugin->ChartMode = 3;
    w.ResetPage();
    EXPECT_FALSE(w.Tabs()->isTabVisible(0)) << "a branch without charts";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MarketWindowTest, SelectedRowsOutliveHandOversAndTheTradePairIsSelected)
{
    Tmarketfm w;
    w.RefreshInterTables();
    w.RefreshBankTable();
    // Key of the current row, or an empty string when nothing is selected.
    auto selectedKey = [](QTableView *t) {
        const QModelIndex i = t->currentIndex();
        return i.isValid() ? static_cast<QuoteTableModel *>(t->model())->Rows()[size_t(i.row())].Key() : QString();
    };
    w.ActivatePage(2);
    w.LocatePair("12/14", 2, true);
    ASSERT_EQ(selectedKey(w.IntlTable()), "14/12");
    // New prices, then a new pair: the row stays selected.
    IntlMarketList->Item(1)->SellPrice0 = 0.8;
    w.RefreshInterTables();
    EXPECT_EQ(selectedKey(w.IntlTable()), "14/12");
    EXPECT_EQ(w.IntlModel()->index(1, w.IntlModel()->ColumnNamed("Colnew_price")).data().toString(), "0.8000");
    // With CurrIT naming 38/14, EUR/USD goes first and 14/12 shifts from index 1 to 2, yet it must
    // stay selected.
    IntlMarketList->Add(quote(gEur, gUsd, 1.09)); // placed first by the saved order
    Settings->CurrIT.clear();
    Settings->CurrIT.append("38/14", 1);
    w.RefreshInterTables();
    EXPECT_EQ(selectedKey(w.IntlTable()), "14/12");
    // Alt+Up still acts on 14/12, moving it from index 2 to 1.
    QTest::keyClick(w.IntlTable(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(w.IntlModel()->RowOf("14/12"), 1) << "the keys move the row still selected";

    // The trade page's pair is selected in the table on show.
    w.SelectPairInTables(27, 14);
    EXPECT_EQ(selectedKey(w.IntlTable()), "14/27");
    w.ActivatePage(1);
    w.SelectPairInTables(14, 12);
    EXPECT_EQ(selectedKey(w.BankTable()), "12/14");
    // Code 13 has no row, so the selection is expected to stay where it was.
    w.SelectPairInTables(13, 14);
    EXPECT_EQ(selectedKey(w.BankTable()), "12/14") << "a pair without a row changes nothing";
}

TEST_F(MarketWindowTest, NoDataSilentServerAndNewerRequestWins)
{
    // An empty body counts as no data: one reminder box, and chartDrawn still fires.
    answers["/kline?pair=1427&period=0"] = reply(200, "text/plain", "");
    Tmarketfm w;
    std::vector<int> drawn;
    QObject::connect(&w, &Tmarketfm::chartDrawn, [&](int bars) { drawn.push_back(bars); });
    w.LocatePair("1427", 0, true);
    ASSERT_TRUE(waitFor([&] { return !drawn.empty(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QString::fromUtf8("提醒: 无[美元/日元]日线数据!"));

    // A server that never answers: the load ends by itself, no box.
    boxes.clear();
    drawn.clear();
    // The server never answers, so after 300 ms the load is expected to end with chartDrawn(-1),
    // no box and loading cleared.
    Tmarketfm::ChartLoadTimeoutMs = 300;
    answers["/kline?pair=1427&period=0"] = reply(200, "text/plain", "").neverAnswer();
    w.DrawChart();
    EXPECT_TRUE(w.ChartLoading());
    ASSERT_TRUE(waitFor([&] { return !drawn.empty(); }, 3000));
    EXPECT_EQ(drawn, std::vector<int>{-1});
    EXPECT_FALSE(w.ChartLoading());
    EXPECT_TRUE(boxes.empty());

    // A slow answer to an older request is dropped for a newer one.
    Tmarketfm::ChartLoadTimeoutMs = 3000;
    drawn.clear();
    // The day answer is held back 400 ms while the fifteen-minute request (period=3) is answered
    // at once. Only the two fifteen-minute bars may be drawn.
    answers["/kline?pair=1427&period=0"] = reply(200, "text/plain", dayBars(5, false)).delayed(400);
    answers["/kline?pair=1427&period=3"] = reply(200, "text/plain", dayBars(2, false));
    w.DrawChart();
    w.SelectPeriod(ChartText::Min15);
    w.DrawChart();
    // The condition is always false, so this just spins the event loop for 800 ms, long enough for
    // the delayed answer to arrive and be ignored.
    waitFor([&] { return false; }, 800);
    EXPECT_EQ(drawn, std::vector<int>{2});
    EXPECT_EQ(w.Chart()->BarCount(), 2);
}

TEST_F(MarketWindowTest, QuotePageBridge)
{
    // The branch's page: its quote object takes the client's answers and
    // shows them in the title; it reports through window.status.
    answers["/hq/page"] = reply(200, "text/html; charset=utf-8", R"(<html><head><title>start</title></head><body>
<script>
var qh = { setWriteJavaScript: function(t){ document.title = 'history:[' + t + ']'; },
           setChangeStockKLine: function(p){ document.title = 'pair:' + p; },
           focus: function(){ window.focused = true; } };
function say(t){ window.status = t; }
</script></body></html>)");
    // In this chart mode the window loads the web page at ChartUrl.
    controller->ChartMode = 1;
    Settings->ChartUrl = server.base() + "/hq/page";
    // Default pair for the history the page receives on first load.
    Settings->DefultHistoryIncode = "27";
    Settings->DefultHistoryOutcode = "14";
    auto deal = [](TCurrency &buy, TCurrency &sell, double rate, double b, double s) {
        auto d = std::make_unique<TBargainingDetail>();
        d->BuyCurrency = &buy;
        d->SellCurrency = &sell;
        d->DealTime = Formats::toDays(QDateTime(QDate(2024, 3, 14), QTime(10, 0)));
        d->Ratio = rate;
        d->BuyAmount = b;
        d->SaleAmount = s;
        return d;
    };
    // The customer's deal history, as the deal query fetched it.
    TBargainingHistory history(Settings, nullptr);
    BargainingHistory = &history;
    const std::shared_ptr<void> unset(nullptr, [](void *) { BargainingHistory = nullptr; });
    // A JPY purchase paid in USD at 0.0066 (30000 against 198), and an EUR deal the 38/27 query
    // below must not match.
    BargainingHistory->Details.Add(deal(gJpy, gUsd, 0.0066, 30000, 198));
    BargainingHistory->Details.Add(deal(gEur, gUsd, 1.09, 10, 10.9));
    std::vector<QString> trades;
    Tmarketfm w;
    w.RefreshInterTables();
    // Records requested trades instead of opening the trade page.
    w.openTrade = [&](const QString &buy, const QString &sell, const QString &req) {
        trades.push_back(buy + "/" + sell + ":" + req);
    };
    QWebEngineView *view = w.WebBrowser();
    ASSERT_NE(view, nullptr);
    // The web engine can be slow to start, so up to 20 seconds are allowed.
    ASSERT_TRUE(waitFor([&] { return view->title() == "start"; }, 20000));
    auto run = [&](const QString &js) { view->page()->runJavaScript(js); };

    // One deal per entry: date, buy/sell codes, rate and the two amounts, ended by '$'.
    const QString jpyDeal = "2024-03-14,27/14,0.0066,30000/198$";
    EXPECT_EQ(QUrl::fromPercentEncoding(view->url().query().toLatin1()), "history=" + jpyDeal)
        << "the default pair's deals, in that orientation";

    // CURRVIEW 14/27 must find the 27/14 deal, which is written in its own orientation.
    run("say('CURRSTEP=K&CURRVIEW=14/27')");
    ASSERT_TRUE(waitFor([&] { return view->title().startsWith("history:"); }));
    EXPECT_EQ(view->title(), "history:[" + jpyDeal + "]") << "either orientation, each deal's own";
    // Resets the title so the next wait cannot pick up the previous answer.
    run("document.title='x'");
    ASSERT_TRUE(waitFor([&] { return view->title() == "x"; }));
    // Lower-case keys are accepted. With no deals for 38/27 the page is expected to receive a
    // single space.
    run("say('currstep=k&currview=38/27')");
    ASSERT_TRUE(waitFor([&] { return view->title().startsWith("history:"); }));
    EXPECT_EQ(view->title(), "history:[ ]") << "no deals of the pair: a single space";

    // A well-formed trade message is expected to be ignored while UseCert is false.
    run("say('20240315,14/27,001')");
    waitFor([&] { return false; }, 300);
    EXPECT_TRUE(trades.empty()) << "no trade without the certificate session";
    Settings->UseCert = true;
    // With the certificate session on it opens a trade. Pair 14/27 becomes buy 27, sell 14, and
    // the extra field 7.1 does not stop it.
    run("say('20240315,14/27,002,7.1')");
    ASSERT_TRUE(waitFor([&] { return !trades.empty(); }));
    EXPECT_EQ(trades[0], "27/14:002");
    // Junk messages, an unlisted trade code and a window.open call must all leave a single trade.
    for (const char *junk : {"完成", "a,b", "20240315,14/27,009", ""})
        run(QString("say('%1')").arg(QString::fromUtf8(junk)));
    run("window.open('" + server.base() + "/hq/page')");
    waitFor([&] { return false; }, 300);
    EXPECT_EQ(trades.size(), 1u);

    // On the chart tab, the pair is sent to the page in the international list's orientation,
    // 14/27.
    w.LocatePair("27/14", 0, true);
    ASSERT_TRUE(waitFor([&] { return view->title().startsWith("pair:"); }));
    EXPECT_EQ(view->title(), "pair:14/27") << "the international list's orientation";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MarketWindowTest, FailedQuotePageShowsTheLocalPage)
{
    // Local fallback page, placed in the program directory.
    QFile hq(m_dir.path() + "/hq.htm");
    ASSERT_TRUE(hq.open(QIODevice::WriteOnly));
    hq.write("<html><head><title>local quotes</title></head><body>hq</body></html>");
    hq.close();
    controller->ChartMode = 1;
    // No test server answers at this address, so the load is expected to fail and the local hq.htm
    // to appear.
    Settings->ChartUrl = "http://127.0.0.1:9/none";
    Tmarketfm w;
    ASSERT_TRUE(waitFor([&] { return w.WebBrowser()->title() == "local quotes"; }, 20000));
}

TEST_F(MarketWindowTest, NewsPanesAndPage)
{
    TForexNewsList list;
    list.Html = "<b>a</b><br>";
    NewsPane pane;
    // The second argument appears to be a headline count: 0 leaves the pane as it was, and 1
    // replaces it with the list's HTML.
    pane.ShowNews(list, 1);
    EXPECT_EQ(pane.Html(), "<b>a</b><br>");
    list.Html = "c<br>" + list.Html;
    pane.ShowNews(list, 0);
    EXPECT_EQ(pane.Html(), "<b>a</b><br>") << "a refresh without headlines leaves the pane";
    pane.ShowNews(list, 1);
    EXPECT_TRUE(pane.Html().startsWith("c<br>"));

    NewsList->Html = "x<br>";
    // The page reads NewsList again when MsgNewsRefresh arrives.
    TjhInfoFm page(*NewsList);
    page.HandleNotification(MsgNewsRefresh, 0);
    EXPECT_EQ(page.Viewer()->toPlainText().trimmed(), "x");
    bool overview = false;
    page.showOverview = [&] { overview = true; };
    // A left-button release on the title label is expected to call showOverview.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(page.TitleLabel(), &click);
    EXPECT_TRUE(overview);
}

TEST_F(MarketWindowTest, BulletinDialogAndNeverShow)
{
    // An empty template file has to exist before the user's settings can be written.
    QFile model(TSettings::ModelIniFile()); // the template of the user's ini file
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.close();
    TBulletinRec b{"17", "个人金融部", "<b>春节</b>", "第一行<br>第二行"};
    const QString user = "zhangwei";
    EXPECT_TRUE(TBulletinFm::ShowsAutomatically(b, *Settings, user));
    {
        TBulletinFm dlg(b, *Settings, user);
        EXPECT_FALSE(dlg.NeverShowBox()->isChecked());
        EXPECT_TRUE(dlg.Viewer()->toPlainText().contains("<b>春节</b>")) << "the title is text, not markup";
        dlg.NeverShowBox()->setChecked(true);
        // Closing through reject records nothing, even with the box ticked.
        dlg.reject(); // closed another way: nothing recorded
    }
    EXPECT_TRUE(TBulletinFm::ShowsAutomatically(b, *Settings, user));
    {
        TBulletinFm dlg(b, *Settings, user);
        dlg.NeverShowBox()->setChecked(true);
        // The close button records "never show" for this bulletin id and this user.
        dlg.CloseButton()->click();
    }
    EXPECT_FALSE(TBulletinFm::ShowsAutomatically(b, *Settings, user));
    TBulletinRec other = b;
    other.Id = "18";
    // The record is kept per id, so another bulletin still shows.
    EXPECT_TRUE(TBulletinFm::ShowsAutomatically(other, *Settings, user));
    {
        // Opened again, the dialog shows the box ticked. Unticking it and closing clears the
        // record.
        TBulletinFm dlg(b, *Settings, user);
        EXPECT_TRUE(dlg.NeverShowBox()->isChecked()) << "opened by hand, with the box ticked";
        dlg.NeverShowBox()->setChecked(false);
        dlg.CloseButton()->click();
    }
    EXPECT_TRUE(TBulletinFm::ShowsAutomatically(b, *Settings, user));
}

TEST_F(MarketWindowTest, OpenLinkCases)
{
    // The relative link "ForexNews.htm" is expected to resolve inside the program directory.
    QFile page(m_dir.path() + "/ForexNews.htm");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>news</p>");
    page.close();
    std::vector<QString> browser, local;
    // The outlets are static, so they are saved and put back before any ASSERT could return early
    // and leave the fakes in place.
    const auto savedBrowser = OpenLinkOutlets::browser;
    const auto savedLocal = OpenLinkOutlets::localPage;
    OpenLinkOutlets::browser = [&](const QString &u) { browser.push_back(u); };
    OpenLinkOutlets::localPage = [&](const QString &p, QWidget *) { local.push_back(p); };
    // Scheme case is ignored for HTTP. file: and javascript: links are refused without calling
    // either outlet.
    const struct { const char *link; OpenLinkResult result; } cases[] = {
        {"HTTP://bank.test/a", OpenLinkResult::Browser},
        {"https://bank.test/a", OpenLinkResult::Browser},
        {"ForexNews.htm", OpenLinkResult::LocalPage},
        {"file:///etc/passwd", OpenLinkResult::Refused},
        {"javascript:alert(1)", OpenLinkResult::Refused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenLink(c.link), c.result) << c.link;
    OpenLinkOutlets::browser = savedBrowser;
    OpenLinkOutlets::localPage = savedLocal;
    // Two browser calls and one local page, from the five cases.
    EXPECT_EQ(browser.size(), 2u);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_TRUE(local[0].endsWith("/ForexNews.htm"));

    Twebform form;
    // A load that fails returns false and leaves the viewer empty.
    EXPECT_TRUE(form.LoadFile(local[0]));
    EXPECT_EQ(form.Viewer()->toPlainText(), "news");
    EXPECT_FALSE(form.LoadFile(m_dir.path() + "/missing.htm"));
    EXPECT_TRUE(form.Viewer()->toPlainText().isEmpty());
    EXPECT_EQ(form.size(), QSize(601, 434));
}

int main(int argc, char **argv)
{
    // Runs offscreen unless the environment already picks a platform, and QApplication must exist
    // before any widget test runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
