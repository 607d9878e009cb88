#include "ClientStartupHost.h"

#include "model/SharedInstances.h"
#include "shell/windows/TAccountFm.h"
#include "shell/core/TGetDataSessionBank.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TOtherAcctlistFm.h"
#include "shell/core/TKestrovaThread.h"
#include "shell/windows/TChooseAcctFm.h"
#include "model/TSettings.h"
#include "bank/login/TLoginFm.h"
#include "shell/windows/TSplashForm.h"
#include "shell/core/OrderlyExit.h"
#include "upgrade/core/RunUpgradeCheck.h"
#include "upgrade/core/TUpdateThread.h"
#include "upgrade/windows/TUpgradeConfirmFm.h"
#include "finance/core/TMyDB.h"
#include "finance/windows/TCalendarFm.h"
#include "finance/windows/TProfitFm.h"
#include "platform/core/MessageBoxes.h"
#include "tools/windows/TCalculateFm.h"
#include "tools/windows/TClockFM.h"
#include "tools/windows/TFormEG.h"
#include "tools/windows/TFrmsoftkey.h"

#if OSTREL_HAS_MARKET_WINDOWS
#include "market/windows/MainQuoteFeeds.h"
#endif
#if OSTREL_HAS_TRADING_WINDOWS
#include "trading/windows/TCollFm.h"
#include "trading/windows/TradeWindows.h"
#endif
#if OSTREL_HAS_MARKET_WINDOWS
#include "market/windows/MarketWindows.h"
#include "market/windows/NewsViewer.h"
#include "market/windows/Tmarketfm.h"
#endif

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

namespace {

// The login procedure's windows.
class ClientLoginFlow : public LoginFlow
{
public:
    bool showLoginWindow(bool reLogin) override
    {
        bool endProgram = false;
        const bool ok = TLoginFm::ShowLogin(reLogin, &endProgram) == 1;
        m_end = m_end || endProgram;
        return ok;
    }
    bool showAccountChoice(bool firstChoice) override
    {
        TChooseAcctFm::EndApplication = [this] { m_end = true; };
        TChooseAcctFm choice(firstChoice);
        const bool ok = choice.exec() == QDialog::Accepted;
        TChooseAcctFm::EndApplication = nullptr;
        return ok;
    }
    void requestTerminate() override { QCoreApplication::exit(0); }
    bool terminationRequested() const override { return m_end; }

private:
    bool m_end = false;
};

// The update check as the client runs it; the confirmation hides the
// splash window first.
UpgradeCheckOptions upgradeOptions(bool interactive, std::function<void()> hideSplash, QWidget *parent)
{
    UpgradeCheckOptions o;
    o.interactive = interactive;
    o.currentVersion = kVersionText;
    o.productName = kProductTitle;
    QPointer<QWidget> owner(parent);
    o.confirm = [hideSplash, owner](const QString &oldVersion, const QString &newVersion, const QString &, bool force) {
        if (hideSplash)
            hideSplash();
        return TUpgradeConfirmFm::Confirm(oldVersion, newVersion, force, owner);
    };
    return o;
}

bool endsTheClient(TUpgrade::Outcome outcome)
{
    return outcome == TUpgrade::Outcome::HandedOver || outcome == TUpgrade::Outcome::EndProgram;
}

} // namespace

ClientStartupHost::ClientStartupHost() = default;
ClientStartupHost::~ClientStartupHost()
{
    OrderlyExit::setSave({});
    // The main window goes before the shared instances it shows and the
    // local database its pages use.
    delete m_mainWindow.data();
    TMyDB::SetCurrent(nullptr);
}

void ClientStartupHost::createMainWindow()
{
    TGetDataSessionBank::InstallForClient();
    auto *window = new TMainfm;
    m_mainWindow = window;
    QPointer<TMainfm> guard(window);
    // The account choice fetches the sub-accounts when the window shows.
    TChooseAcctFm::AccountApplied = [guard] {
        if (guard)
            guard->AccountChosen();
    };
    // "查看非外汇账号信息" of the account choice opens the other accounts.
    TChooseAcctFm::ShowOtherAccounts = [](QWidget *parent) {
        TOtherAcctlistFm other(parent);
        other.exec();
    };
    TMainfm::Ext().chooseAccount = [](QWidget *parent) {
        TChooseAcctFm choice(false, parent);
        return choice.exec() == QDialog::Accepted;
    };
    // The desktop tools: world clock, numeric calculator, calculator pages.
    TMainfm::Ext().showWorldClock = [](QWidget *parent) { TClockFM::ShowWorldClock(parent); };
    TMainfm::Ext().showNumericCalculator = [](QWidget *parent) { TCalculateFm::ShowNumericCalculator(parent); };
    TMainfm::Ext().openCalculatorPage = [](QWidget *, const QString &page) { OpenCalculatorPage(page); };
    // "智能升级": the check with its messages; the client ends in order when
    // the upgrade program took over.
    TMainfm::Ext().checkForUpdate = [](QWidget *parent) {
        UpgradeCheck::RunUpgradeCheck(upgradeOptions(true, nullptr, parent), [](TUpgrade::Outcome outcome) {
            if (endsTheClient(outcome))
                OrderlyExit::request(0);
        });
    };
    // An orderly end saves what the main window's close saves.
    OrderlyExit::setSave([guard] {
        ShutdownHooks hooks;
        hooks.collectLayouts = [guard] {
            if (guard)
                guard->CollectLayouts();
        };
        hooks.deleteLocalRows = [](const QString &userId) {
            if (TMainfm::Ext().deleteLocalRows)
                TMainfm::Ext().deleteLocalRows(userId);
        };
        RunShutdownSave(hooks);
    });
}

bool ClientStartupHost::runSilentUpdateCheck()
{
    const TUpgrade::Outcome outcome =
        UpgradeCheck::RunUpgradeCheckAndWait(upgradeOptions(false, [this] { hideSplash(); }, nullptr));
    if (endsTheClient(outcome)) {
        OrderlyExit::request(0);
        return false;
    }
    return true;
}

void ClientStartupHost::startUpdateThread()
{
    if (Settings)
        TUpdateThread::Start(*Settings);
}

void ClientStartupHost::createLocalDatabase()
{
    m_localDb = std::make_unique<TMyDB>();
    m_localDb->Open();
    TMyDB::SetCurrent(m_localDb.get());
    if (!m_localDb->OpenMessage().isEmpty())
        Msg::warning(m_localDb->OpenMessage(), kProductTitle);
    // At exit and idle exit, unless the customer keeps the data.
    TMainfm::Ext().deleteLocalRows = [](const QString &userId) {
        TMyDB *db = TMyDB::Current();
        if (db && db->IsOpen() && !db->DeleteUser(userId))
            Msg::warning(QStringLiteral("盈亏分析和财务日历数据没有从本机删除：%1").arg(db->LastError()), kProductTitle);
    };
}

void ClientStartupHost::createCalendarAndProfitWindows()
{
    if (TMainfm *window = mainWindow()) {
        window->RegisterPage(TMainfm::PageId::Calendar, new TCalendarFm(window));
        window->RegisterPage(TMainfm::PageId::Profit, new TProfitFm(window));
    }
}

void ClientStartupHost::startBulletinThread()
{
#if OSTREL_HAS_MARKET_WINDOWS
    if (TMainfm *window = mainWindow())
        MarketWindows::StartBulletin(window);
#endif
}

void ClientStartupHost::createPageWindows()
{
    TMainfm *window = mainWindow();
    if (!window)
        return;
#if OSTREL_HAS_MARKET_WINDOWS
    // The quote feeds start when the window applies the account; the
    // window's end (before the shared lists go) stops them.
    MainQuoteFeeds *feeds = MarketWindows::InstallQuoteFeeds(window);
#endif
    window->AttachAccountPage(new TAccountFm(window));
#if OSTREL_HAS_MARKET_WINDOWS
    // The market window, news and bulletins; the market window's tables
    // follow the same feeds.
    MarketWindows::Install(window);
    if (auto *market = qobject_cast<Tmarketfm *>(window->Page(TMainfm::PageId::Market)))
        market->AttachHub(&feeds->Hub());
#endif
#if OSTREL_HAS_TRADING_WINDOWS
    TradeWindows::Install(window);
#if OSTREL_HAS_MARKET_WINDOWS
    // The overview's news panel shows the same headlines as the news page.
    if (auto *overview = qobject_cast<TCollFm *>(window->Page(TMainfm::PageId::Overview))) {
        auto *pane = new NewsPane(overview->PnlInfo);
        pane->SetTitleVisible(false); // the panel has its title bar
        overview->PnlInfo->layout()->addWidget(pane);
        overview->News->hide();
        overview->NewsRefreshed = [pane](int) {
            if (NewsList)
                pane->ShowNews(*NewsList, MarketWindows::NewsAddedByLastRefresh());
        };
    }
#endif
    // Once the window is up: the trades whose outcome the last run never
    // learnt are checked against today's deals.
    QPointer<TMainfm> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (guard)
            TradeWindows::RecoverAtStart(guard);
    });
#endif
}

TMainfm *ClientStartupHost::mainWindow() const
{
    return qobject_cast<TMainfm *>(m_mainWindow.data());
}

void ClientStartupHost::showSplash(const QString &status)
{
    if (!m_splash)
        m_splash = std::make_unique<TSplashForm>();
    m_splash->showStatus(status);
}

void ClientStartupHost::hideSplash()
{
    if (m_splash)
        m_splash->hide();
}

void ClientStartupHost::destroySplash()
{
    m_splash.reset();
}

bool ClientStartupHost::runLogin()
{
    TLoginFm::CloseSplash = [this] { hideSplash(); };
    // The on-screen keyboard for the password (also for a later re-login).
    TLoginFm::AttachKeyboard = [](QLineEdit *password) { TFrmsoftkey::AttachToField(password); };
    ClientLoginFlow flow;
    const bool ok = RunLogin(flow, true);
    TLoginFm::CloseSplash = nullptr;
    return ok;
}

void ClientStartupHost::startServerTimeThread()
{
    TKestrovaThread::Start(Settings);
}

int ClientStartupHost::runMessageLoop()
{
    if (!m_mainWindow)
        return kExitOk;
    m_mainWindow->showMaximized();
    return QApplication::exec();
}
