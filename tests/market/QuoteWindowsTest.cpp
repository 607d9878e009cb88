// The main window's quote displays fed by the sandbox's quote servers: the
// custom quote list and the indices strip refreshed on hand-overs, the
// greyed state of a dropping feed and its end, an account switch to another
// branch mid-poll, the shutdown with a hanging feed, the index choice and
// the strip, and the dialogs' keys.

#include "shell/core/DisplayedQuotes.h"
#include "BankTestSupport.h"
#include "SandboxProcess.h"
#include "bank/branches/TBeiJingBranchController.h"
#include "bank/branches/TZheJiangBranchController.h"
#include "bank/core/TGetData.h"
#include "market/core/TITMarketThread.h"
#include "market/core/TRTMarketThread.h"
#include "market/windows/MainQuoteFeeds.h"
#include "market/windows/TCustomZhiShuFm.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "shell/core/CustomQuoteModel.h"
#include "shell/windows/CustomQuotePanel.h"
#include "shell/windows/IndicesStrip.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TTradePage.h"
#include "shell/windows/TradeArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Poll interval for these tests, written to both thread classes in SetUp.
constexpr int kPollMs = 60;

// A trade page that records what the hand-overs ask of it.
class RecordingTradePage : public QWidget, public TTradePage
{
public:
    void UpdateReference() override { ++references; }
    void SetQuotesStale(bool stale, const QString &text) override { staleTexts << (stale ? text : QString()); }
    int references = 0;
    QStringList staleTexts;
};

// Fixture that builds a main window with quote feeds against the sandbox. It counts the
// windowsRefreshed signals per feed.
class QuoteWindowsTest : public SandboxBankTest
{
protected:
    void SetUp() override
    {
        SandboxBankTest::SetUp();
        // A fatal ASSERT in the base SetUp only returns from that function. Checking
        // HasFatalFailure keeps this one from building a window on a broken sandbox.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A smaller table than the thread tests use.
        CurrencyList->Build({QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND STERLING||1"),
                             QStringLiteral("13=港币|HKD|HONGKONG DOLLAR||1"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
                             QStringLiteral("27=日元|JPY|JAPANESE YEN||1"), QStringLiteral("38=欧元|EUR|EURO||1")});
        ASSERT_TRUE(bank->setQuoteWalk(1, false));
        TRTMarketThread::PollIntervalMs = kPollMs;
        TITMarketThread::PollIntervalMs = kPollMs;
        TBaseMarketThread::FetchTimeoutMs = 3000;
        TGetData::FeedLoadTimeoutMs = 3000;
        BankFeedHealth().Reset();
        IntlFeedHealth().Reset();
        // The controller is set before the window is built, so the feeds see Beijing from the
        // start.
        SetBranchController(std::make_shared<TBeiJingBranchController>(server("110000000")));
        window = std::make_unique<TMainfm>();
        // Installs the quote feeds on this window and returns the feeds object that the tests
        // query.
        feeds = MarketWindows::InstallQuoteFeeds(window.get());
        // Counts refreshes per feed.
        QObject::connect(feeds, &MainQuoteFeeds::windowsRefreshed, [this](QuoteFeed f) {
            ++(f == QuoteFeed::Bank ? bankRefreshes : intlRefreshes);
        });
    }

    // Destroys the window first, so its feeds are gone before the statics change.
    void TearDown() override
    {
        window.reset();
        // The hooks hold lambdas that capture test locals by reference. Clearing them keeps those
        // references from outliving the test.
        MainExtensions::Current().chooseCustomQuotes = nullptr;
        MainExtensions::Current().chooseIndices = nullptr;
        TRTMarketThread::PollIntervalMs = 2000;
        TITMarketThread::PollIntervalMs = 1000;
        TBaseMarketThread::FetchTimeoutMs = 10000;
        TGetData::FeedLoadTimeoutMs = 15000;
        SandboxBankTest::TearDown();
    }

    QString server(const char *key) const { return bank->quoteServer(QLatin1String(key)); }

    // Same event-pumping wait as in the thread tests.
    static bool waitUntil(const std::function<bool()> &ready, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ready();
    }

    std::unique_ptr<TMainfm> window;
    MainQuoteFeeds *feeds = nullptr;
    int bankRefreshes = 0, intlRefreshes = 0;
};

} // namespace

TEST_F(QuoteWindowsTest, HandOversFillTheCustomQuoteListAndTheStrip)
{
    // The account signal is what starts the feeds.
    emit window->accountApplied();
    ASSERT_TRUE(waitUntil([&] { return bankRefreshes >= 2 && intlRefreshes >= 2; }));
    CustomQuoteModel *model = window->Quotes->CustomQuotes;
    ASSERT_GT(model->rowCount(), 0);
    // Row of USD/JPY by currency codes, or negative when missing.
    const int row = model->rowOf(14, 27);
    ASSERT_GE(row, 0) << "the feed's USD/JPY is shown";
    EXPECT_GT(model->quoteAt(row).buy, 100.0);
    EXPECT_FALSE(window->Strip->StripPicture.isNull()) << "the strip holds the indices";
    EXPECT_FALSE(window->Quotes->lbStale->isVisible());
    // Time of the last hand-over in microseconds; under 50 000 means under 50 ms.
    EXPECT_LT(feeds->LastHandOverUs(), 50000);
}

TEST_F(QuoteWindowsTest, ADroppingFeedGreysTheListUntilItsFirstGoodMerge)
{
    // A longer bank poll interval for this test.
    TRTMarketThread::PollIntervalMs = 100;
    auto *page = new RecordingTradePage;
    window->Trade->PlacePage(0, page);
    // The window is shown because isVisible on the stale label is true only when its parents are
    // visible.
    window->show();
    emit window->accountApplied();
    ASSERT_TRUE(waitUntil([&] { return bankRefreshes >= 1; }));
    CustomQuoteModel *model = window->Quotes->CustomQuotes;
    ASSERT_GT(model->rowCount(), 0);
    // Index of the sum column in the first row, whose colour and tooltip show the stale state.
    const QModelIndex price = model->index(0, CustomQuoteModel::ColInSum);
    EXPECT_NE(model->data(price, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

    // From here every bank request is dropped.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("drop"), 0));
    ASSERT_TRUE(waitUntil([&] { return model->isStale(); }));
    const QDateTime lastGood = BankFeedHealth().LastGoodMerge();
    const QString text = QStringLiteral("行情已中断 ") + lastGood.toString(QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(model->data(price, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(model->data(price, Qt::ToolTipRole).toString(), text);
    EXPECT_TRUE(window->Quotes->lbStale->isVisible());
    EXPECT_EQ(window->Quotes->lbStale->text(), text);
    EXPECT_GT(model->rowCount(), 0) << "the last good prices stay";
    // value() on an empty list returns an empty string, which would fail this comparison.
    EXPECT_EQ(page->staleTexts.value(page->staleTexts.size() - 1), text) << "the trade pages grey their rates";
    EXPECT_TRUE(DisplayedQuotes::ConfirmationNote().contains(text)) << "a trade confirmation says so";

    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("none")));
    ASSERT_TRUE(waitUntil([&] { return !model->isStale(); }));
    EXPECT_NE(model->data(price, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(window->Quotes->lbStale->isVisible());
    // The "?" default keeps an empty list from passing as fresh.
    EXPECT_EQ(page->staleTexts.value(page->staleTexts.size() - 1, QStringLiteral("?")), QString());
    EXPECT_TRUE(DisplayedQuotes::ConfirmationNote().isEmpty());
    // Allows one refresh whose reference update the page had not yet recorded when the counter was
    // read.
    EXPECT_GE(page->references, bankRefreshes - 1) << "every bank hand-over refreshes the reference rates";
}

TEST_F(QuoteWindowsTest, AnAccountOfAnotherBranchMidPollMovesTheFeeds)
{
    emit window->accountApplied();
    ASSERT_TRUE(waitUntil([&] { return bankRefreshes >= 1; }));
    // The Beijing bank feed hangs in a poll when the account moves to
    // Zhejiang: the threads are restarted there.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("delay"), 0));
    QTest::qWait(2 * kPollMs);
    SetBranchController(std::make_shared<TZheJiangBranchController>(server("330000000")));
    QElapsedTimer t;
    t.start();
    emit window->accountApplied();
    // Timed around the emit, so it covers stopping the hanging thread and starting the new ones.
    EXPECT_LT(t.elapsed(), 1000) << "the hanging poll is aborted, not waited for";
    // The highest request sequence number so far; only later requests are checked.
    qint64 mark = 0;
    for (const auto &e : bank->requestLog())
        mark = std::max(mark, e.seq);
    const int before = bankRefreshes;
    // Two refreshes after the switch make sure the new threads have polled.
    ASSERT_TRUE(waitUntil([&] { return bankRefreshes >= before + 2; }));
    bool zhejiang = false, beijing = false;
    for (const auto &e : bank->requestLog()) {
        if (e.seq <= mark)
            continue;
        zhejiang = zhejiang || e.path.startsWith(QLatin1String("/quote/330000000/"));
        beijing = beijing || e.path.startsWith(QLatin1String("/quote/110000000/"));
    }
    EXPECT_TRUE(zhejiang);
    EXPECT_FALSE(beijing) << "the old branch is no longer polled";
    EXPECT_GE(window->Quotes->CustomQuotes->rowOf(14, 27), 0);
}

TEST_F(QuoteWindowsTest, ShutdownWithAHangingFeedJoinsAndNothingFollows)
{
    emit window->accountApplied();
    ASSERT_TRUE(waitUntil([&] { return bankRefreshes >= 1 && intlRefreshes >= 1; }));
    // Both feeds hang.
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("bank"), QStringLiteral("delay"), 0));
    ASSERT_TRUE(bank->feedFault(QStringLiteral("110000000"), QStringLiteral("intl"), QStringLiteral("delay"), 0));
    // Gives both threads time to get stuck in a request.
    QTest::qWait(3 * kPollMs);
    QElapsedTimer t;
    t.start();
    // Shutdown returns true after joining, while the requests are still unanswered.
    EXPECT_TRUE(feeds->Shutdown());
    EXPECT_LT(t.elapsed(), 5000);
    // Refresh counts at shutdown, compared after four poll intervals.
    const int bank = bankRefreshes, intl = intlRefreshes;
    QTest::qWait(4 * kPollMs);
    EXPECT_EQ(bankRefreshes, bank);
    EXPECT_EQ(intlRefreshes, intl);
}

TEST_F(QuoteWindowsTest, AnIndexChoiceRestartsOnlyAPlayingStrip)
{
    IndicesStrip *strip = window->Strip;
    int chosen = 0;
    // The hook stands in for the dialog and accepts at once, counting calls.
    MainExtensions::Current().chooseIndices = [&](QWidget *) {
        ++chosen;
        return true;
    };
    strip->UpdateCommands(false);
    const struct {
        bool playing;
    } cases[] = {{false}, {true}};
    // Runs once with the strip stopped and once with it playing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.playing);
        strip->SetPlaying(c.playing);
        // Sentinel offset. A restart moves it, so a changed offset means the strip was restarted.
        strip->StripOffset = -12345;
        strip->BtnCustomZS->click();
        EXPECT_EQ(strip->StripPlaying, c.playing);
        // The offset changes only when the strip was playing.
        EXPECT_EQ(strip->StripOffset != -12345, c.playing) << "restarted from the right edge";
    }
    // The hook ran for both clicks.
    EXPECT_EQ(chosen, 2);
}

TEST_F(QuoteWindowsTest, TheIndexDialogsKeysAndResults)
{
    emit window->accountApplied();
    // Needs more than three indices, so the moves below have items to work on.
    ASSERT_TRUE(waitUntil([&] { return intlRefreshes >= 1 && IndexMarketList->Count() > 3; }));
    // Stops the feeds, so a hand-over cannot change the index list while the dialog is open.
    feeds->Shutdown();
    TCustomZhiShuFm dlg;
    dlg.show();
    const int total = dlg.showedRzListBox->count() + dlg.UnshowedRzListBox->count();
    ASSERT_GT(total, 3);
    // Alt+← anywhere: everything out; Alt+→: everything back, reversed.
    QTest::keyRelease(dlg.RzBitBtn4, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(dlg.showedRzListBox->count(), 0);
    QTest::keyRelease(dlg.UnshowedRzListBox, Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(dlg.showedRzListBox->count(), total);
    const QString first = dlg.showedRzListBox->item(0)->text();
    // Alt+↓ in "显示" moves the selected item down; the press alone moves
    // nothing.
    dlg.showedRzListBox->setCurrentRow(0);
    // A press alone moves nothing; the release does.
    QTest::keyPress(dlg.showedRzListBox, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dlg.showedRzListBox->item(0)->text(), first);
    QTest::keyRelease(dlg.showedRzListBox, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dlg.showedRzListBox->item(1)->text(), first);
    // The selection follows the moved item.
    EXPECT_EQ(dlg.showedRzListBox->currentRow(), 1);
    // Double-click on "显示": the item goes to "不显示".
    dlg.showedRzListBox->setCurrentRow(1);
    // The item is at row 1 after the move.
    emit dlg.showedRzListBox->itemDoubleClicked(dlg.showedRzListBox->item(1));
    ASSERT_EQ(dlg.UnshowedRzListBox->count(), 1);
    EXPECT_EQ(dlg.UnshowedRzListBox->item(0)->text(), first);
    // OK returns 1 and writes the choice back to the index list.
    dlg.RzBitBtn4->click();
    EXPECT_EQ(dlg.Result(), 1);
    ASSERT_GT(IndexMarketList->Count(), 1);
    QStringList firstVisible;
    for (const auto &m : *IndexMarketList)
        if (!m->Visible)
            firstVisible << QuoteChoiceRules::IndexText(*m);
    EXPECT_EQ(firstVisible, QStringList{first}) << "only the removed index is hidden";
    // The first index in the list matches the first shown entry of the choice, so the dialog's
    // order was applied.
    EXPECT_EQ(QuoteChoiceRules::IndexText(*IndexMarketList->Item(0)), dlg.Choice().Shown[0].Text);

    TCustomZhiShuFm cancelled;
    // Everything is deselected and then the dialog is cancelled: result -1.
    cancelled.UnSelectAllBit->click();
    cancelled.RzBitBtn5->click();
    EXPECT_EQ(cancelled.Result(), -1);
    int hidden = 0;
    for (const auto &m : *IndexMarketList)
        hidden += !m->Visible;
    // Only the index hidden by the first dialog is still hidden.
    EXPECT_EQ(hidden, 1) << "cancelling changes nothing";
}

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform, so widget tests run without a display. A platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before gtest parses its flags, so Qt takes its own arguments first and every test
    // can build widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
