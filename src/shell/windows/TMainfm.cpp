/*
 * Builds the main window from parts: an indices strip, a stacked page host, a trade area holding
 * the custom quote panel, and a reminder panel. It wires the command set's signals to those parts.
 * Page windows are registered by id into m_pages and PageHost, and registering also points the
 * NotificationRouter's receiver for that page at its HandleNotification. The first show and every
 * account change go through ApplyAccount, which resets the parts in a fixed sequence and opens the
 * default page; a MsgAccountChanged sent afterwards makes the pages refill. Closing runs either
 * the idle exit, which asks nothing and only deletes local rows, or a confirmed close that stops
 * the timers, saves through RunShutdownSave and warns when the per-user file was not written.
 */
#include "TMainfm.h"
#include "model/TServerClock.h"

#include "BankButtonGuard.h"
#include "CustomQuotePanel.h"
#include "IndicesStrip.h"
#include "MainCommands.h"
#include "MainTimers.h"
#include "ReminderPanel.h"
#include "TAboutForm.h"
#include "THelpFm.h"
#include "TAccountFm.h"
#include "TFrameAcct.h"
#include "TTradePage.h"
#include "TNBSettingFm.h"
#include "TcheckcloseFm.h"
#include "TradeArea.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TForexNews.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/HelpTopics.h"
#include "shell/core/MainWindowLogic.h"
#include "shell/core/QuoteLayouts.h"
#include "shell/core/SessionBank.h"
#include "shell/core/Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMutexLocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only these five pages receive routed notifications; any other id gives PageTarget::Count, which
// RegisterPage treats as having no receiver.
PageTarget targetOf(TMainfm::PageId id)
{
    switch (id) {
    case TMainfm::PageId::Overview: return PageTarget::Overview;
    case TMainfm::PageId::Account: return PageTarget::Account;
    case TMainfm::PageId::DealList: return PageTarget::DealList;
    case TMainfm::PageId::News: return PageTarget::News;
    case TMainfm::PageId::Market: return PageTarget::Market;
    default: return PageTarget::Count;
    }
}

} // namespace

TMainfm::TMainfm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainfm"));
    setWindowTitle(kProductTitle);
    // The router comes first because the hooks below and MainTimers both use it.
    Router = new NotificationRouter(this);
    Router->hooks.refreshAccount = [this] { refreshAccountFromBank(); };
    Router->hooks.refreshNews = [] {
        if (Ext().refreshNews)
            Ext().refreshNews();
    };
    // The visible trade page's pair is highlighted in the quote lists.
    Router->hooks.tradePairChanged = [this] {
        // When no trade page is visible nothing happens; codes left at 0 are ignored by
        // SelectPair.
        if (TTradePage *p = Trade ? Trade->VisibleTradePage() : nullptr) {
            int bought = 0, sold = 0;
            p->GetPair(&bought, &sold);
            SelectPair(bought, sold);
        }
    };
    m_guard = new BankButtonGuard(this);

    // Timers must exist before buildCentral, since IndicesStrip takes Timers->ZhiShuTimer, and
    // Commands before connectParts.
    Timers = new MainTimers(Router, this);
    Commands = new MainCommands(this);
    buildCentral();
    connectParts();
    // This runs before any page is registered, so every page check passed to the parts is false
    // until RegisterPage calls it again.
    updateCommands();
    resize(1024, 720);
}

TMainfm::~TMainfm() = default;

// --- building ------------------------------------------------------------------

void TMainfm::buildCentral()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    central->setAttribute(Qt::WA_StyledBackground);
    auto *col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    Strip = new IndicesStrip(Timers->ZhiShuTimer, central);
    col->addWidget(Strip->pnlCustomIndices);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    PnlClient = new QWidget(central);
    PnlClient->setObjectName(QStringLiteral("PnlClient"));
    auto *host = new QVBoxLayout(PnlClient);
    host->setContentsMargins(0, 0, 0, 0);
    PageHost = new QStackedWidget(PnlClient);
    PageHost->setObjectName(QStringLiteral("PageHost"));
    host->addWidget(PageHost);
    middle->addWidget(PnlClient, 1);
    Trade = new TradeArea(central);
    Quotes = new CustomQuotePanel(central);
    // The quote panel sits beneath the trade tabs, so it is inside the trade area rather than in
    // the middle row.
    Trade->AddBelowTabs(Quotes->pnlCustomMarket);
    middle->addWidget(Trade->pnlTransArea);
    middle->addWidget(Trade->pnlShowHideTrans);
    col->addLayout(middle, 1);

    Reminder = new ReminderPanel(central);
    col->addWidget(Reminder->PnlRemind);
    setCentralWidget(central);
}

void TMainfm::connectParts()
{
    connect(Timers, &MainTimers::idleExitDue, this, &TMainfm::IdleExit);
    connect(Timers, &MainTimers::captionChanged, this, &QWidget::setWindowTitle);

    connect(Commands, &MainCommands::pageRequested, this, [this](PageId id, int type) { ShowPage(id, type); });
    connect(Commands, &MainCommands::tradeRequested, this, &TMainfm::TradeCommand);
    connect(Commands, &MainCommands::cancelRequested, this, &TMainfm::CancelCommand);
    connect(Commands, &MainCommands::tradeAreaToggled, this, &TMainfm::ToggleTradeArea);
    connect(Commands, &MainCommands::indicesToggled, Strip, &IndicesStrip::ToggleHeight);
    connect(Commands, &MainCommands::chooseAccountRequested, this, &TMainfm::chooseAccountFromMenu);
    connect(Commands, &MainCommands::reLoginRequested, this, &TMainfm::reLoginFromMenu);
    connect(Commands, &MainCommands::closeRequested, this, &QWidget::close);
    connect(Commands, &MainCommands::customQuotesChosen, this, [this] {
        Quotes->Clear();
        RefreshCustomQuotes();
    });
    connect(Commands, &MainCommands::optionsRequested, this, &TMainfm::ShowOptions);
    connect(Commands, &MainCommands::aboutRequested, this, &TMainfm::ShowAbout);
    connect(Commands, &MainCommands::bulletinRequested, this, &TMainfm::showBulletinDialog);
    // Help shows the topic of what the customer is working with; the start
    // page (the menu's own topic) when that has none.
    connect(Commands, &MainCommands::helpRequested, this, [this](const QString &topic) {
        const QString context = HelpTopic();
        ShowHelp(context.isEmpty() ? topic : context);
    });

    connect(Trade, &TradeArea::collapsedChanged, Quotes, &CustomQuotePanel::SetTradeCollapsed);
    // The panel's button triggers the menu action, so both paths run the same command.
    connect(Quotes->BtnCustom, &QPushButton::clicked, Commands->mnuCustomQuote, &QAction::trigger);
    connect(Quotes->btnToggleTrans, &QToolButton::clicked, this, &TMainfm::ToggleTransCollapsed);
    connect(Quotes, &CustomQuotePanel::chartRequested, this, [this](const QString &pair) {
        ShowPage(PageId::Market, 0);
        if (Ext().showPairChart)
            Ext().showPairChart(pair);
    });
    connect(Quotes, &CustomQuotePanel::pairMenuRequested, this, &TMainfm::ShowPairMenu);

    // "View all" opens the market page with type 3.
    connect(Strip, &IndicesStrip::viewAllRequested, this, [this] { ShowPage(PageId::Market, 3); });

    connect(Reminder, &ReminderPanel::bulletinRequested, this, &TMainfm::showBulletinDialog);
    connect(Reminder, &ReminderPanel::closeRequested, this, &QWidget::close);
}

// --- commands that depend on what exists -----------------------------------------------

void TMainfm::updateCommands()
{
    // A page counts as present while its stored pointer is non-null.
    auto has = [this](PageId id) { return bool(m_pages[size_t(id)]); };
    Commands->UpdateCommands(has);
    Quotes->UpdateCommands();
    Strip->UpdateCommands(has(PageId::Market));
}

// --- pages ----------------------------------------------------------------------------------

void TMainfm::RegisterPage(PageId id, QWidget *page)
{
    // Out-of-range ids are ignored.
    if (id >= PageId::Count)
        return;
    m_pages[size_t(id)] = page;
    // Placed borderless into the client area once; only the current page
    // of the host is visible.
    if (page && PageHost->indexOf(page) < 0) {
        page->setWindowFlags(Qt::Widget);
        PageHost->addWidget(page);
    }
    const PageTarget target = targetOf(id);
    if (target != PageTarget::Count) {
        // The router may call after the page is gone, so the lambda checks the guard before using
        // the raw TMainPage pointer.
        QPointer<QWidget> guard(page);
        if (auto *p = dynamic_cast<TMainPage *>(page))
            Router->SetReceiver(target, [guard, p](int message, int flag) {
                if (guard)
                    p->HandleNotification(message, flag);
            });
        else
            Router->SetReceiver(target, {});
    }
    updateCommands();
}

void TMainfm::AttachAccountPage(TAccountFm *page)
{
    RegisterPage(PageId::Account, page);
    page->Frame->hooks.requestRefresh = [this] {
        // The wait cursor shows for the length of the SendToMain call.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Router->SendToMain(MsgAccountChanged, 0);
        QApplication::restoreOverrideCursor();
    };
    page->hooks.showOverview = [this] { ShowPage(PageId::Overview); };
    page->hooks.notifyMain = [this](int message, int flag) { Router->SendToMain(message, flag); };
    // The trade pages follow the balances and the sub-accounts shown.
    page->Frame->hooks.balancesShown = [this] {
        for (TTradePage *p : Trade->TradePages())
            p->UpdateReference();
    };
    page->hooks.subAccountsShown = [this] {
        for (TTradePage *p : Trade->TradePages())
            p->SubAccountsChanged();
    };
    page->Frame->hooks.subAccountMenu = [this](const TAccount &sub, const QPoint &pos) {
        // The menu gets an empty first code and the sub-account's currency code, or an empty one
        // when it has no currency.
        ShowPairMenu(QString(), sub.Currency ? sub.Currency->Code : QString(), pos);
    };
}

void TMainfm::ShowPairMenu(const QString &codeA, const QString &codeB, const QPoint &globalPos)
{
    Commands->ShowPairMenu(codeA, codeB, globalPos);
}

QWidget *TMainfm::Page(PageId id) const
{
    // Out-of-range ids give nullptr.
    return id < PageId::Count ? m_pages[size_t(id)].data() : nullptr;
}

QStringList TMainfm::PageNames() const
{
    QStringList out;
    // Only registered pages are listed, in id order.
    for (int i = 0; i < int(PageId::Count); ++i)
        if (m_pages[size_t(i)])
            out << PageClassName(PageId(i));
    return out;
}

bool TMainfm::ShowPageByName(const QString &className, int type)
{
    // The first case-insensitive match wins, e.g. "tcollfm" finds the Overview page.
    for (int i = 0; i < int(PageId::Count); ++i)
        if (PageClassName(PageId(i)).compare(className, Qt::CaseInsensitive) == 0)
            return ShowPage(PageId(i), type);
    return false;
}

bool TMainfm::ShowPage(PageId id, int type)
{
    QWidget *page = Page(id);
    // False only when no page is registered; once it exists the result is true even if a step
    // below throws.
    if (!page)
        return false;
    try {
        Reminder->UsePopDesc();
        // This puts a page back into the host if it has left it since RegisterPage.
        if (PageHost->indexOf(page) < 0) {
            page->setWindowFlags(Qt::Widget);
            PageHost->addWidget(page);
        }
        PageHost->setCurrentWidget(page);
        page->show();
        Reminder->LoadHintPage(PageClassName(id));
        auto *p = dynamic_cast<TMainPage *>(page);
        if (p) {
            p->ActivatePage(type);
            p->FocusFirstControl(type);
        }
        // CurrentPage changes only when every step above succeeded, so HelpTopic keeps the last
        // page that was shown fully.
        CurrentPage = page;
    } catch (...) {
        // A failing page stays as it was.
    }
    return true;
}

// --- first show, account ----------------------------------------------------------------------

void TMainfm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Everything after this runs on the first show only.
    if (m_firstShown)
        return;
    m_firstShown = true;
    Commands->FitToolbar();
    Reminder->CreateHintBrowser();
    Timers->IdleExitStepFromSettings();
    ApplyAccount();
    // ApplyAccount empties the pages, then this message with flag 0 fills them.
    Router->SendToMain(MsgAccountChanged, 0);
    SelectTransPage();
    if (!Bulletin.Id.isEmpty())
        Reminder->ShowBulletinTitle(Bulletin.Title);
}

void TMainfm::AccountChosen()
{
    // Before the first show nothing is sent, because showEvent sends the same message itself.
    if (isVisible() && m_firstShown)
        Router->SendToMain(MsgAccountChanged, 0);
}

void TMainfm::refreshAccountFromBank()
{
    // A refresh reached again while one is fetching returns at once.
    if (!CurrentAccount || m_refreshingAccount)
        return;
    m_refreshingAccount = true;
    QString error;
    const bool ok = AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error);
    m_refreshingAccount = false;
    if (!ok)
        Msg::error(error, QStringLiteral("交易失败！"));
}

void TMainfm::applyColors()
{
    // The selectors name object names of the parts, so renaming a part's object drops its colour.
    centralWidget()->setStyleSheet(QStringLiteral(
        "#CentralPanel{background:#E1E1E1;}"
        "#pnlTransArea{background:#C0C0C0;}"
        "#Notebook1, #TabSheet3, #TabSheet4{background:#FFFBF0;}"
        "QTabBar::tab{background:#3598D9;color:white;padding:4px 10px;}"
        "QTabBar::tab:selected{background:#0958A1;}"
        "QHeaderView::section{background:#3598D9;color:white;padding:2px;border:0;}"
        "QTableView{selection-background-color:#0958A1;selection-color:white;}"
        "#PnlRemindTitle{background:#E1E1E1;} #PnlRemindTitle QLabel{color:#075386;}"));
}

void TMainfm::ApplyAccount()
{
    // 1.
    Trade->SetCollapsed(false);
    // 2.
    if (BankMarketList && CurrencyList && Settings) {
        // The bank feed lock is held while the list is rebuilt from the saved custom layout, as
        // CollectLayouts does when reading it back.
        QMutexLocker l(BankFeedLock);
        QuoteLayouts::RebuildFromCustom(*BankMarketList, Settings->CurrCustom, *CurrencyList);
    }
    Quotes->Clear();
    // The market window's bank table too; its chart tab follows the branch.
    if (auto *market = dynamic_cast<TMainPage *>(Page(PageId::Market))) {
        // A market page that throws while resetting does not stop the rest of the apply.
        try {
            market->ResetPage();
        } catch (...) {
        }
    }
    // 3.
    Trade->pnlTransArea->setEnabled(true);
    Commands->EnableTradeCommands();
    // 4.
    applyColors();
    // 5.
    ApplyBranchCapabilities();
    // 6.
    Trade->ShowTradeTab();
    // 7. The trade pages start empty for the new account.
    for (TTradePage *p : Trade->TradePages()) {
        // Each trade page is reset on its own, so one failing page leaves the others reset; the
        // password box is enabled only when there is a user.
        try {
            p->ResetPage();
            p->EnablePassword(CurrentUser != nullptr);
        } catch (...) {
        }
    }
    // 8.
    const double server = ProgramNow();
    // The cancel pages' dates start at the server clock's date, not the local one.
    Trade->ResetCancelDates(Formats::dateOf(server));
    // 9.
    for (PageId id : {PageId::Account, PageId::Overview, PageId::DealList})
        if (auto *p = dynamic_cast<TMainPage *>(Page(id)))
            p->ResetPage();
    // 10. A failing page or news source leaves the rest of the session
    // applied.
    try {
        Router->SendToMain(MsgMarketChanged, 1);
        // An external news reset takes precedence; NewsList is reset only when none is set.
        if (Ext().resetNews)
            Ext().resetNews();
        else if (NewsList)
            NewsList->Reset();
        Router->SendToMain(MsgNewsRefresh, 1);
    } catch (...) {
    }
    // 11.
    Timers->Apply();
    // 12.
    Strip->Start();
    // 13.
    openDefaultPage();
    // 15.
    SetSessionTransPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    // CollectLayouts checks this flag, so a close before any account was applied does not
    // overwrite the saved layouts.
    m_applied = true;
    updateCommands();
    emit accountApplied();
}

void TMainfm::openDefaultPage()
{
    // The two lists are parallel: the index returned for a name in order selects the page id at
    // the same position.
    const QStringList order{PageClassName(PageId::Overview), PageClassName(PageId::Account),
                            PageClassName(PageId::DealList), PageClassName(PageId::Market),
                            PageClassName(PageId::News)};
    static const PageId ids[] = {PageId::Overview, PageId::Account, PageId::DealList, PageId::Market, PageId::News};
    const int i = MainWindowLogic::DefaultPageIndex(Settings ? Settings->DefaultForm : QString(), order);
    // For example, a DefaultForm naming "Tmarketfm" gives index 3 and opens the market page with
    // type 1; a negative index or a page that does not exist falls through.
    if (i >= 0 && ShowPage(ids[i], ids[i] == PageId::Market ? 1 : 0))
        return;
    if (ShowPage(PageId::Overview))
        return;
    // Without the overview page the account page stands in for it.
    ShowPage(PageId::Account);
}

void TMainfm::ApplyBranchCapabilities()
{
    // The same controller is handed to the commands, the quote panel and the strip, then the page
    // commands are updated again.
    const auto c = CurrentBranchController();
    Commands->ApplyBranch(c.get());
    Quotes->ApplyBranch(c.get());
    Strip->ApplyBranch(c.get());
    updateCommands();
}

// --- the parts' operations ----------------------------------------------------------------------

void TMainfm::SelectTransPage()
{
    Trade->SelectTransPage();
}

void TMainfm::ToggleTradeArea()
{
    Trade->ToggleTradeArea();
}

void TMainfm::ToggleTransCollapsed()
{
    Trade->ToggleTransCollapsed();
}

void TMainfm::TradeCommand(int type)
{
    Trade->TradeCommand(type);
}

void TMainfm::CancelCommand()
{
    Trade->CancelCommand();
}

void TMainfm::SetSessionTransPassword(const QString &text)
{
    // The password is kept for the session and pushed into every current trade page.
    m_sessionPassword = text;
    for (TTradePage *p : Trade->TradePages())
        p->SetPassword(text);
}

void TMainfm::SelectAccountInViews(int code, const QString &flagOrSign)
{
    if (auto *account = qobject_cast<TAccountFm *>(Page(PageId::Account)))
        account->Frame->SelectSubAccount(code, flagOrSign);
}

void TMainfm::RefreshCustomQuotes()
{
    Quotes->RefreshCustomQuotes();
}

void TMainfm::SelectPair(int a, int b)
{
    // Non-positive codes mean no pair, and nothing is selected.
    if (a <= 0 || b <= 0)
        return;
    if (Ext().selectMarketPair)
        Ext().selectMarketPair(a, b);
    Quotes->SelectPair(a, b);
}

void TMainfm::BuildStrip()
{
    Strip->BuildStrip();
}

void TMainfm::StripTick()
{
    Strip->StripTick();
}

void TMainfm::SetIdleExitStep(int step)
{
    Timers->SetIdleExitStep(step);
}

// --- close --------------------------------------------------------------------------------------

void TMainfm::IdleExit()
{
    // This blocks a second idle exit; closeEvent also reads the flag and accepts at once if
    // terminating closes the window.
    if (m_idleExiting)
        return;
    m_idleExiting = true;
    Timers->StopSession();
    // Local data the customer chose not to keep must not stay behind on the
    // idle exit either; nothing else of the close runs.
    if (!TSettings::RunFromCD() && CurrentUser && Settings && !Settings->SaveProfitData && Ext().deleteLocalRows) {
        try {
            Ext().deleteLocalRows(CurrentUser->UserId);
        } catch (...) {
        }
    }
    if (Ext().terminate)
        Ext().terminate();
    else
        QCoreApplication::exit(0);
}

void TMainfm::CollectLayouts()
{
    // Before any account was applied the lists hold nothing worth saving.
    if (!Settings || !m_applied)
        return;
    if (BankMarketList) {
        QMutexLocker l(BankFeedLock);
        Settings->CurrCustom = QuoteLayouts::CollectCustom(*BankMarketList);
    }
    // An empty index list is skipped so it does not replace the saved order.
    if (IndexMarketList && !IndexMarketList->IsEmpty()) {
        QMutexLocker l(IntlFeedLock);
        Settings->IndexShowSortList = QuoteLayouts::CollectIndexShow(*IndexMarketList);
    }
    if (Ext().collectMarketLayouts)
        Ext().collectMarketLayouts();
}

void TMainfm::closeEvent(QCloseEvent *event)
{
    // An idle exit or a close already in progress is accepted without asking again.
    if (m_idleExiting || m_closing) {
        event->accept();
        return;
    }
    // An external confirmation takes precedence over TcheckcloseFm.
    const bool confirmed = Ext().confirmExit ? Ext().confirmExit(this) : TcheckcloseFm::Confirm(this);
    if (!confirmed) {
        event->ignore();
        return;
    }
    // Set before the save, so a close reached again during shutdown is accepted at once.
    m_closing = true;
    Timers->StopAll();
    ShutdownHooks hooks;
    hooks.collectLayouts = [this] { CollectLayouts(); };
    hooks.deleteLocalRows = [](const QString &userId) {
        if (Ext().deleteLocalRows)
            Ext().deleteLocalRows(userId);
    };
    // The warning applies only when a per-user file should have been written: saving on, a user,
    // not run from CD and a non-blank login name.
    const bool wantSave = Settings && Settings->SaveIni && CurrentUser && !TSettings::RunFromCD() &&
                          !LoginName.trimmed().isEmpty();
    bool saved = false;
    try {
        saved = RunShutdownSave(hooks);
    } catch (...) {
        // An exception from the save counts as not saved.
        saved = false;
    }
    // A per-user file that is not a writable file was not written, even
    // when the settings object reports success.
    if (wantSave && (!saved || !QFileInfo(Settings->UserIniPath(LoginName)).isFile()))
        Msg::warning(QStringLiteral("个人设置文件无法写入，本次的设置没有保存。"), kProductTitle);
    event->accept();
}

// --- dialogs ----------------------------------------------------------------------------------------

void TMainfm::chooseAccountFromMenu()
{
    // Nothing runs without the external chooser or when BankButtonGuard::MayStart refuses.
    if (!Ext().chooseAccount || !BankButtonGuard::MayStart())
        return;
    if (Ext().chooseAccount(this)) {
        ApplyAccount();
        // The choice fetched the sub-accounts; the pages show them again
        // after the reset.
        Router->SendToMain(MsgAccountChanged, 1);
    }
}

void TMainfm::reLoginFromMenu()
{
    if (!Ext().reLogin || !BankButtonGuard::MayStart())
        return;
    if (Ext().reLogin(this)) {
        ApplyAccount();
        Router->SendToMain(MsgAccountChanged, 0);
    }
}

void TMainfm::ShowOptions()
{
    TNBSettingFm::Hooks hooks;
    hooks.setIdleExitStep = [this](int step) { SetIdleExitStep(step); };
    hooks.setSessionTransPassword = [this](const QString &p) { SetSessionTransPassword(p); };
    TNBSettingFm dlg(hooks, this);
    dlg.exec();
}

void TMainfm::ShowAbout()
{
    TAboutForm dlg(this);
    dlg.exec();
}

void TMainfm::SetBulletin(const TBulletin &bulletin)
{
    Bulletin = bulletin;
}

void TMainfm::showBulletinDialog()
{
    // An empty bulletin id means there is no bulletin to show.
    if (!Bulletin.Id.isEmpty() && Ext().showBulletin)
        Ext().showBulletin(this, Bulletin);
}

void TMainfm::ShowHelp(const QString &topic)
{
    THelpFm::Show(this, topic);
}

QString TMainfm::HelpTopic() const
{
    // The trade pages when they have the focus, else the page shown.
    const QWidget *focus = QApplication::focusWidget();
    // A focus inside the trade area takes precedence over the page shown.
    if (focus && Trade->pnlTransArea->isAncestorOf(focus))
        return HelpTopics::TopicOf(QStringLiteral("TradeArea"));
    if (const auto *page = dynamic_cast<const TMainPage *>(CurrentPage))
        return HelpTopics::TopicOf(page->PageClassName());
    // A page that is not a TMainPage is looked up by its object or class name.
    if (CurrentPage)
        return HelpKeys::TopicOfWindow(CurrentPage);
    // With no page shown the start topic is used.
    return QString::fromLatin1(HelpTopics::kStartTopic);
}
