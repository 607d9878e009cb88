/*
 * Creates the main window's menu bar, tool bar and currency-pair popup menu, and turns their
 * clicks into signals or into calls on the hooks in MainExtensions::Current(). The menu is built
 * first because tool buttons forward their clicks to menu actions, and the popup is built last.
 * ApplyBranch shows or hides commands by what the current branch offers. UpdateCommands enables
 * them by which pages exist (through the `has` callback) and which hooks are set. ShowPairMenu
 * must fill Strcurr before the popup's trade actions read it.
 */
#include "MainCommands.h"

#include "MainExtensions.h"
#include "model/SharedInstances.h"
#include "model/TBranchBankController.h"
#include "model/TSettings.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/MainWindowLogic.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Makes a tool button with its text under a standard style icon and a size of at least 60x40,
// added as a widget; the action the bar creates for it is what setToolButtonVisible later finds.
QToolButton *toolButton(QToolBar *bar, const QString &name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(60, 40);
    bar->addWidget(b);
    return b;
}

// Adds a named menu action; a shortcut, when one is given, fires only while this window is the
// active one.
QAction *menuItem(QMenu *menu, const QString &name, const QString &text, const QKeySequence &key = {})
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

// Page paths with backslash separators, converted from Latin-1 when they are handed to
// openCalculatorPage.
const char *const kCalcQuotePrice = "FinanceCalculator\\html\\InfoQuotePrice.htm";
const char *const kCalcSaveRate = "FinanceCalculator\\html\\InfoForeignSaveRate.htm";
const char *const kCalcSaving = "FinanceCalculator\\html\\CalcForeSaving.htm";
const char *const kCalcExRate = "FinanceCalculator\\html\\CalcExRate.htm";
const char *const kCalcLoan = "FinanceCalculator\\html\\CalcLoan.htm";

} // namespace

MainCommands::MainCommands(QMainWindow *window) : QObject(window), m_window(window)
{
    // The order matters: buildToolbar connects tool buttons to menu actions, which must already
    // exist.
    buildMenu();
    buildToolbar();
    buildPairMenu();
}

void MainCommands::buildMenu()
{
    QMenuBar *bar = m_window->menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager"));
    QMenu *acct = bar->addMenu(QStringLiteral("账户管理(&A)"));
    // The Home, F6, F7 and Insert shortcuts are tied to this menu; mnuToggleIndices has none.
    mnuColl = menuItem(acct, QStringLiteral("mnuColl"), QStringLiteral("综合"), Qt::Key_Home);
    mnuAcct = menuItem(acct, QStringLiteral("mnuAcct"), QStringLiteral("账户信息"), Qt::Key_F6);
    mnuTrans = menuItem(acct, QStringLiteral("mnuTrans"), QStringLiteral("交易明细"), Qt::Key_F7);
    mnuToggleTrans = menuItem(acct, QStringLiteral("mnuToggleTrans"), QStringLiteral("显示/隐藏交易"), Qt::Key_Insert);
    mnuToggleIndices = menuItem(acct, QStringLiteral("mnuToggleIndices"), QStringLiteral("显示/隐藏指数"));
    acct->addSeparator();
    mnuChooseAcct = menuItem(acct, QStringLiteral("mnuChooseAcct"), QStringLiteral("选择账户"));
    mnuReLogin = menuItem(acct, QStringLiteral("mnuReLogin"), QStringLiteral("重新登录"));
    // Starts hidden; UpdateCommands only enables or disables it.
    mnuReLogin->setVisible(false);
    mnuExit = menuItem(acct, QStringLiteral("mnuExit"), QStringLiteral("退出程序"), Qt::Key_Escape);

    QMenu *trade = bar->addMenu(QStringLiteral("外汇交易(&B)"));
    mnuJSTrans = menuItem(trade, QStringLiteral("mnuJSTrans"), QStringLiteral("实时交易"), Qt::Key_F2);
    mnuHangTrans = menuItem(trade, QStringLiteral("mnuHangTrans"), QStringLiteral("获利/止损/双向委托"), Qt::Key_F3);
    mnuAddTrans = menuItem(trade, QStringLiteral("mnuAddTrans"), QStringLiteral("追加挂单"), Qt::Key_F4);
    mnuCancel = menuItem(trade, QStringLiteral("mnuCancel"), QStringLiteral("委托撤单"), Qt::Key_F5);

    QMenu *quotes = bar->addMenu(QStringLiteral("行情资讯(&Q)"));
    mnuChart = menuItem(quotes, QStringLiteral("mnuChart"), QStringLiteral("行情图表"), Qt::Key_F8);
    mnuBankMarket = menuItem(quotes, QStringLiteral("mnuBankMarket"), QStringLiteral("银行报价"), Qt::Key_F9);
    // Stays hidden in this file; the bank quotes page is reached through tbBankMarket, which
    // ApplyBranch can show.
    mnuBankMarket->setVisible(false);
    mnuIntlMarket = menuItem(quotes, QStringLiteral("mnuIntlMarket"), QStringLiteral("国际行情"), Qt::Key_F10);
    mnuIndexMarket = menuItem(quotes, QStringLiteral("mnuIndexMarket"), QStringLiteral("行情指数"),
                              QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuInfo = menuItem(quotes, QStringLiteral("mnuInfo"), QStringLiteral("外汇资讯"), Qt::Key_F11);
    mnuQuotePrice = menuItem(quotes, QStringLiteral("mnuQuotePrice"), QStringLiteral("外汇牌价"),
                             QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuQuotePrice->setVisible(false);
    mnuSaveRate = menuItem(quotes, QStringLiteral("mnuSaveRate"), QStringLiteral("外币储蓄利率"),
                           QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuWorldClock = menuItem(quotes, QStringLiteral("mnuWorldClock"), QStringLiteral("世界时钟"),
                             QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuCustomQuote = menuItem(quotes, QStringLiteral("mnuCustomQuote"), QStringLiteral("自定义实时行情"),
                              QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu *finance = bar->addMenu(QStringLiteral("外汇理财(&F)"));
    mnuProfit = menuItem(finance, QStringLiteral("mnuProfit"), QStringLiteral("盈亏分析"));
    mnuHold = menuItem(finance, QStringLiteral("mnuHold"), QStringLiteral("持仓分析"));
    mnuCalendar = menuItem(finance, QStringLiteral("mnuCalendar"), QStringLiteral("财务日历"));
    mnuCalcSaving = menuItem(finance, QStringLiteral("mnuCalcSaving"), QStringLiteral("外币储蓄计算器"),
                             QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuCalcExRate = menuItem(finance, QStringLiteral("mnuCalcExRate"), QStringLiteral("外币兑换计算器"),
                             QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuCalcLoan = menuItem(finance, QStringLiteral("mnuCalcLoan"), QStringLiteral("贷款计算器"),
                           QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuCalculator = menuItem(finance, QStringLiteral("mnuCalculator"), QStringLiteral("数字计算器"),
                             QKeySequence(Qt::CTRL | Qt::Key_C));

    QMenu *system = bar->addMenu(QStringLiteral("系统"));
    mnuOptions = menuItem(system, QStringLiteral("mnuOptions"), QStringLiteral("选项设置"));
    mnuUpgrade = menuItem(system, QStringLiteral("mnuUpgrade"), QStringLiteral("智能升级"));
    mnuBulletin = menuItem(system, QStringLiteral("mnuBulletin"), QStringLiteral("查看公告"));

    QMenu *help = bar->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = menuItem(help, QStringLiteral("mnuHelp"), QStringLiteral("帮助"), Qt::Key_F1);
    mnuAbout = menuItem(help, QStringLiteral("mnuAbout"), QStringLiteral("关于"));

    // page(id, type) makes a slot that emits pageRequested with fixed arguments; for example, the
    // bank, international and index quote items request Market with 1, 2 and 3.
    auto page = [this](MainPageId id, int type) { return [this, id, type] { emit pageRequested(id, type); }; };
    connect(mnuColl, &QAction::triggered, this, page(MainPageId::Overview, 0));
    connect(mnuAcct, &QAction::triggered, this, page(MainPageId::Account, 0));
    connect(mnuTrans, &QAction::triggered, this, page(MainPageId::DealList, 0));
    connect(mnuToggleTrans, &QAction::triggered, this, &MainCommands::tradeAreaToggled);
    connect(mnuToggleIndices, &QAction::triggered, this, &MainCommands::indicesToggled);
    connect(mnuChooseAcct, &QAction::triggered, this, &MainCommands::chooseAccountRequested);
    connect(mnuReLogin, &QAction::triggered, this, &MainCommands::reLoginRequested);
    connect(mnuExit, &QAction::triggered, this, &MainCommands::closeRequested);
    // tradeRequested carries the item's place in the trade menu: 0, 1 and 2 for mnuJSTrans,
    // mnuHangTrans and mnuAddTrans; cancelling has its own signal.
    connect(mnuJSTrans, &QAction::triggered, this, [this] { emit tradeRequested(0); });
    connect(mnuHangTrans, &QAction::triggered, this, [this] { emit tradeRequested(1); });
    connect(mnuAddTrans, &QAction::triggered, this, [this] { emit tradeRequested(2); });
    connect(mnuCancel, &QAction::triggered, this, &MainCommands::cancelRequested);
    connect(mnuChart, &QAction::triggered, this, [this] {
        const auto c = CurrentBranchController();
        const int mode = c ? c->ChartMode : 1;
        // Chart mode none does nothing; the plug-in mode tries the external program and falls back
        // to the market page; any other mode opens Market with type 0.
        if (mode == MainWindowLogic::kChartNone)
            return;
        if (mode == MainWindowLogic::kChartPlugin) {
            // The plug-in is started detached with one argument built from the current time; a
            // missing file or a failed start falls through to the market page.
            const QString exe = MainWindowLogic::PluginProgram();
            // Without the plug-in (never there on this platform) the
            // client's own chart opens instead.
            if (QFileInfo::exists(exe)
                && QProcess::startDetached(exe, {MainWindowLogic::PluginParameter(QDateTime::currentDateTime())}))
                return;
        }
        emit pageRequested(MainPageId::Market, 0);
    });
    connect(mnuBankMarket, &QAction::triggered, this, page(MainPageId::Market, 1));
    connect(mnuIntlMarket, &QAction::triggered, this, page(MainPageId::Market, 2));
    connect(mnuIndexMarket, &QAction::triggered, this, page(MainPageId::Market, 3));
    connect(mnuInfo, &QAction::triggered, this, page(MainPageId::News, 0));
    // calculator(page) builds a slot that opens the given calculator page through the window's
    // hook, and does nothing when no hook is installed.
    auto calculator = [this](const char *page) {
        return [this, page] {
            const auto &ext = MainExtensions::Current();
            if (ext.openCalculatorPage)
                ext.openCalculatorPage(m_window, QString::fromLatin1(page));
        };
    };
    connect(mnuQuotePrice, &QAction::triggered, this, calculator(kCalcQuotePrice));
    connect(mnuSaveRate, &QAction::triggered, this, calculator(kCalcSaveRate));
    connect(mnuCalcSaving, &QAction::triggered, this, calculator(kCalcSaving));
    connect(mnuCalcExRate, &QAction::triggered, this, calculator(kCalcExRate));
    connect(mnuCalcLoan, &QAction::triggered, this, calculator(kCalcLoan));
    connect(mnuWorldClock, &QAction::triggered, this, [this] {
        const auto &ext = MainExtensions::Current();
        if (ext.showWorldClock)
            ext.showWorldClock(m_window);
    });
    connect(mnuCalculator, &QAction::triggered, this, [this] {
        const auto &ext = MainExtensions::Current();
        if (ext.showNumericCalculator)
            ext.showNumericCalculator(m_window);
    });
    connect(mnuCustomQuote, &QAction::triggered, this, [this] {
        const auto &ext = MainExtensions::Current();
        // customQuotesChosen is emitted only when the chooser returns true, so a cancelled or
        // failed choice emits nothing.
        if (ext.chooseCustomQuotes && ext.chooseCustomQuotes(m_window))
            emit customQuotesChosen();
    });
    connect(mnuProfit, &QAction::triggered, this, [this] {
        // The profit, hold and calendar pages, and the upgrade check below, are refused with a
        // warning when the program runs from CD.
        if (!fromCdBlocked())
            emit pageRequested(MainPageId::Profit, 0);
    });
    connect(mnuHold, &QAction::triggered, this, [this] {
        if (!fromCdBlocked())
            emit pageRequested(MainPageId::Profit, 1);
    });
    connect(mnuCalendar, &QAction::triggered, this, [this] {
        if (!fromCdBlocked())
            emit pageRequested(MainPageId::Calendar, 0);
    });
    connect(mnuOptions, &QAction::triggered, this, &MainCommands::optionsRequested);
    connect(mnuUpgrade, &QAction::triggered, this, [this] {
        const auto &ext = MainExtensions::Current();
        // fromCdBlocked is evaluated first, so the CD warning appears even when no update hook is
        // installed.
        if (!fromCdBlocked() && ext.checkForUpdate)
            ext.checkForUpdate(m_window);
    });
    connect(mnuBulletin, &QAction::triggered, this, &MainCommands::bulletinRequested);
    connect(mnuHelp, &QAction::triggered, this, [this] { emit helpRequested(QStringLiteral("1gs")); });
    connect(mnuAbout, &QAction::triggered, this, &MainCommands::aboutRequested);
}

void MainCommands::buildToolbar()
{
    RzToolbar = new QToolBar(m_window);
    RzToolbar->setObjectName(QStringLiteral("RzToolbar"));
    // The tool bar is fixed in place and its toggle action disabled, so the user cannot move it,
    // float it or hide it from the context menu.
    RzToolbar->setMovable(false);
    RzToolbar->setFloatable(false);
    RzToolbar->toggleViewAction()->setEnabled(false);
    m_window->addToolBar(Qt::TopToolBarArea, RzToolbar);
    tbColl = toolButton(RzToolbar, QStringLiteral("tbColl"), QStringLiteral("综合(Home)"), QStyle::SP_DirHomeIcon);
    tbAcct = toolButton(RzToolbar, QStringLiteral("tbAcct"), QStringLiteral("账户信息(F6)"), QStyle::SP_FileDialogDetailedView);
    tbTrans = toolButton(RzToolbar, QStringLiteral("tbTrans"), QStringLiteral("交易明细(F7)"), QStyle::SP_FileDialogListView);
    tbBankMarket = toolButton(RzToolbar, QStringLiteral("tbBankMarket"), QStringLiteral("银行报价(F9)"), QStyle::SP_ComputerIcon);
    tbInfo = toolButton(RzToolbar, QStringLiteral("tbInfo"), QStringLiteral("外汇资讯(F11)"), QStyle::SP_FileDialogInfoView);
    tbProfit = toolButton(RzToolbar, QStringLiteral("tbProfit"), QStringLiteral("盈亏分析"), QStyle::SP_FileDialogContentsView);
    TbBulletin = toolButton(RzToolbar, QStringLiteral("TbBulletin"), QStringLiteral("银行公告"), QStyle::SP_MessageBoxInformation);
    tbExit = toolButton(RzToolbar, QStringLiteral("tbExit"), QStringLiteral("退出(ESC)"), QStyle::SP_DialogCloseButton);
    tbCalendar = toolButton(RzToolbar, QStringLiteral("tbCalendar"), QStringLiteral("财务日历"), QStyle::SP_FileDialogStart);
    // These buttons are hidden through their bar actions, because a widget in a tool bar is shown
    // and hidden via its action; ApplyBranch can show tbBankMarket again.
    setToolButtonVisible(tbBankMarket, false);
    setToolButtonVisible(tbCalendar, false);
    // Most buttons trigger the matching menu action and so share its handler, including the CD
    // check for tbProfit and tbCalendar; tbBankMarket, TbBulletin and tbExit emit their signals
    // directly.
    connect(tbColl, &QToolButton::clicked, mnuColl, &QAction::trigger);
    connect(tbAcct, &QToolButton::clicked, mnuAcct, &QAction::trigger);
    connect(tbTrans, &QToolButton::clicked, mnuTrans, &QAction::trigger);
    connect(tbBankMarket, &QToolButton::clicked, this, [this] { emit pageRequested(MainPageId::Market, 1); });
    connect(tbInfo, &QToolButton::clicked, mnuInfo, &QAction::trigger);
    connect(tbProfit, &QToolButton::clicked, mnuProfit, &QAction::trigger);
    connect(TbBulletin, &QToolButton::clicked, this, &MainCommands::bulletinRequested);
    connect(tbExit, &QToolButton::clicked, this, &MainCommands::closeRequested);
    connect(tbCalendar, &QToolButton::clicked, mnuCalendar, &QAction::trigger);
}

void MainCommands::buildPairMenu()
{
    // The popup is parented to the window and reused for every right-click; its trade items are
    // wired once here.
    PopupMenu = new QMenu(m_window);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    N1 = PopupMenu->addAction(QStringLiteral("实时交易"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setData(QStringLiteral("001"));
    N2 = PopupMenu->addAction(QStringLiteral("委托"));
    N2->setObjectName(QStringLiteral("N2"));
    N2->setData(QStringLiteral("002"));
    // N3 and N4 are created disabled, and EnableTradeCommands disables them again; only N1 and N2
    // get handlers.
    N3 = PopupMenu->addAction(QStringLiteral("一对多挂单"));
    N3->setObjectName(QStringLiteral("N3"));
    N3->setEnabled(false);
    N4 = PopupMenu->addAction(QStringLiteral("定期外汇交易"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setEnabled(false);
    // Strcurr is a hidden action that only carries the clicked pair: ShowPairMenu stores codeB as
    // its text and codeA as its tooltip.
    Strcurr = PopupMenu->addAction(QString());
    Strcurr->setObjectName(QStringLiteral("Strcurr"));
    Strcurr->setVisible(false);
    auto openTrade = [this](int type) {
        const auto &ext = MainExtensions::Current();
        // Trading from the popup needs Settings with UseCert set and an openTradePage hook;
        // otherwise the click does nothing.
        if (!Settings || !Settings->UseCert || !ext.openTradePage)
            return;
        // Strcurr: caption = the second code, the currency to buy; hint =
        // the first code, the one to sell. A sub-account's menu carries its
        // currency alone (no hint): that currency is the one sold.
        const QString caption = Strcurr->text(), hint = Strcurr->toolTip();
        // For example, the pair 14/27 calls openTradePage("27", "14", type), while a caption with
        // no hint calls openTradePage with an empty first argument and the caption second.
        if (hint.isEmpty())
            ext.openTradePage(QString(), caption, type);
        else
            ext.openTradePage(caption, hint, type);
    };
    connect(N1, &QAction::triggered, this, [openTrade] { openTrade(0); });
    connect(N2, &QAction::triggered, this, [openTrade] { openTrade(1); });
}

void MainCommands::setToolButtonVisible(QToolButton *button, bool visible)
{
    // A tool button is shown and hidden through its tool-bar action.
    for (QAction *a : RzToolbar->actions())
        if (RzToolbar->widgetForAction(a) == button)
            a->setVisible(visible);
}

void MainCommands::FitToolbar()
{
    // The bar is fixed at its size hint's height but never below 48 pixels; for example, a hint of
    // 44 gives 48.
    RzToolbar->setFixedHeight(qMax(RzToolbar->sizeHint().height(), 48));
}

void MainCommands::ShowPairMenu(const QString &codeA, const QString &codeB, const QPoint &globalPos)
{
    // popup() does not block, so N1 and N2 read Strcurr only when they are clicked, after these
    // two values are set.
    Strcurr->setText(codeB);
    Strcurr->setToolTip(codeA);
    PopupMenu->popup(globalPos);
}

void MainCommands::EnableTradeCommands()
{
    // The four trade items and the trade-area toggle are enabled; N3 and N4 stay disabled.
    for (QAction *a : {mnuJSTrans, mnuHangTrans, mnuAddTrans, mnuCancel, mnuToggleTrans})
        a->setEnabled(true);
    N3->setEnabled(false);
    N4->setEnabled(false);
}

void MainCommands::ApplyBranch(const TBranchBankController *c)
{
    // Each flag is false without a controller, so with no branch every branch-dependent command is
    // hidden, the chart item included.
    const bool bank = c && c->HasBankQuotes;
    const bool intl = c && c->HasInterQuotes;
    const bool indices = c && c->HasIndices;
    const bool news = c && c->HasNews;
    mnuChart->setVisible(c && c->ChartMode != MainWindowLogic::kChartNone);
    setToolButtonVisible(tbBankMarket, bank);
    mnuCustomQuote->setVisible(bank);
    mnuIntlMarket->setVisible(intl);
    mnuIndexMarket->setVisible(indices);
    mnuToggleIndices->setVisible(indices);
    mnuInfo->setVisible(news);
    setToolButtonVisible(tbInfo, news);
}

void MainCommands::UpdateCommands(const std::function<bool(MainPageId)> &has)
{
    // The flags are read again from the current controller, so this does not depend on ApplyBranch
    // having run first.
    const auto c = CurrentBranchController();
    const bool bank = c && c->HasBankQuotes;
    const bool intl = c && c->HasInterQuotes;
    const bool indices = c && c->HasIndices;
    const bool news = c && c->HasNews;

    // `has` reports whether a page exists; each page command is enabled together with its tool
    // button, and the quote and news commands also need the branch to offer them.
    mnuColl->setEnabled(has(MainPageId::Overview));
    tbColl->setEnabled(has(MainPageId::Overview));
    mnuAcct->setEnabled(has(MainPageId::Account));
    tbAcct->setEnabled(has(MainPageId::Account));
    mnuTrans->setEnabled(has(MainPageId::DealList));
    tbTrans->setEnabled(has(MainPageId::DealList));
    mnuChart->setEnabled(has(MainPageId::Market));
    mnuBankMarket->setEnabled(has(MainPageId::Market) && bank);
    tbBankMarket->setEnabled(has(MainPageId::Market) && bank);
    mnuIntlMarket->setEnabled(has(MainPageId::Market) && intl);
    mnuIndexMarket->setEnabled(has(MainPageId::Market) && indices);
    mnuInfo->setEnabled(has(MainPageId::News) && news);
    tbInfo->setEnabled(has(MainPageId::News) && news);
    mnuProfit->setEnabled(has(MainPageId::Profit));
    mnuHold->setEnabled(has(MainPageId::Profit));
    tbProfit->setEnabled(has(MainPageId::Profit));
    mnuCalendar->setEnabled(has(MainPageId::Calendar));
    tbCalendar->setEnabled(has(MainPageId::Calendar));

    const auto &e = MainExtensions::Current();
    // Hook-backed commands are enabled exactly when MainExtensions::Current() has the matching
    // function set; the custom quote item also needs bank quotes.
    mnuChooseAcct->setEnabled(bool(e.chooseAccount));
    mnuReLogin->setEnabled(bool(e.reLogin));
    for (QAction *a : {mnuQuotePrice, mnuSaveRate, mnuCalcSaving, mnuCalcExRate, mnuCalcLoan})
        a->setEnabled(bool(e.openCalculatorPage));
    mnuWorldClock->setEnabled(bool(e.showWorldClock));
    mnuCalculator->setEnabled(bool(e.showNumericCalculator));
    mnuCustomQuote->setEnabled(bool(e.chooseCustomQuotes) && bank);
    mnuUpgrade->setEnabled(bool(e.checkForUpdate));
    const bool bulletin = bool(e.showBulletin);
    mnuBulletin->setEnabled(bulletin);
    TbBulletin->setEnabled(bulletin);
    // N1 and N2 follow only the hook here; the UseCert check happens at click time in openTrade.
    N1->setEnabled(bool(e.openTradePage));
    N2->setEnabled(bool(e.openTradePage));
}

bool MainCommands::fromCdBlocked()
{
    // Off CD this returns false with no message; on CD it shows the warning and returns true, so
    // callers skip their action.
    if (!TSettings::RunFromCD())
        return false;
    Msg::warning(QStringLiteral("您现在是从光盘运行本软件，使用该功能需从硬盘运行！"));
    return true;
}
