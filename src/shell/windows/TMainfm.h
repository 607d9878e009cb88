#pragma once
// The client's working window: the page host with one page window at a
// time, the account application, the close and idle exit, and the
// notification router. Its parts are classes of their own:
// - Commands: the main menu, the tool bar and the pair menu (MainCommands);
// - Trade: the trade area and its switch (TradeArea);
// - Quotes: the custom quote list under the trade tabs (CustomQuotePanel);
// - Strip: the indices strip (IndicesStrip);
// - Reminder: the reminder panel with the hint browser (ReminderPanel);
// - Timers: the session timers (MainTimers).
// The window wires them together and keeps the operations others call.
//
// Page windows and dialogs built elsewhere plug in: pages with RegisterPage,
// dialogs and commands through Extensions. A command whose window does not
// exist yet is disabled.

#include "MainExtensions.h"
#include "TMainPage.h"
#include "shell/core/NotificationRouter.h"

#include <QMainWindow>
#include <QPointer>
#include <array>

class QStackedWidget;
class BankButtonGuard;
class CustomQuotePanel;
class IndicesStrip;
class MainCommands;
class MainTimers;
class ReminderPanel;
class TAccountFm;
class TradeArea;

class TMainfm : public QMainWindow
{
    Q_OBJECT
public:
    using PageId = MainPageId;
    using TBulletin = MainBulletin;
    using Extensions = MainExtensions;
    static Extensions &Ext() { return MainExtensions::Current(); }

    explicit TMainfm(QWidget *parent = nullptr);
    ~TMainfm() override;

    // --- pages ---------------------------------------------------------------
    void RegisterPage(PageId id, QWidget *page);
    QWidget *Page(PageId id) const;
    static QString PageClassName(PageId id) { return MainPageClassName(id); }
    // Shows a page; false when it does not exist. Errors are swallowed.
    bool ShowPage(PageId id, int type = 0);
    // The tour: the class names of the pages that exist, and showing one by
    // its class name (case ignored).
    QStringList PageNames() const;
    bool ShowPageByName(const QString &className, int type = 0);

    // Registers the account page and connects its frame to the window: its
    // "查询" refreshes through the router, its title shows the overview, a
    // right-click on a sub-account opens the pair menu.
    void AttachAccountPage(TAccountFm *page);
    // The pair menu at the mouse: Strcurr takes codeB as caption and codeA
    // as hint.
    void ShowPairMenu(const QString &codeA, const QString &codeB, const QPoint &globalPos);

    // --- operations ------------------------------------------------------------
    void ApplyAccount();
    void ApplyBranchCapabilities();
    void SelectTransPage();
    void SelectPair(int codeA, int codeB);
    // Hands the session's trade password to every trade page.
    void SetSessionTransPassword(const QString &text);
    // The account views select the sub-account of a currency code and
    // cash/remittance flag, or (code 0) the one with that AccSign.
    void SelectAccountInViews(int code, const QString &flagOrSign);
    QString SessionTransPassword() const { return m_sessionPassword; }
    void SetBulletin(const TBulletin &bulletin);
    // Shows a help topic in the window's help window.
    void ShowHelp(const QString &topic);
    // The topic of what the customer works with: the trade pages when they
    // have the focus, else the page shown; empty when that has none.
    QString HelpTopic() const;
    void RefreshCustomQuotes();
    // The account choice applied an account: fetch its sub-accounts now when
    // the window is showing (at start-up the first show fetches them).
    void AccountChosen();
    // Gathers the quote layouts into the settings (at exit, when SaveIni).
    void CollectLayouts();
    // The idle exit: the local data the customer asked not to keep is
    // deleted, nothing else of the close runs, the application terminates.
    void IdleExit();
    // The options dialog's "确定" step 3.
    void SetIdleExitStep(int step);
    void ToggleTradeArea();
    void ToggleTransCollapsed();
    void TradeCommand(int type); // F2–F4
    void CancelCommand();        // F5
    void ShowOptions();
    void ShowAbout();
    void BuildStrip();
    void StripTick();

    NotificationRouter *Router = nullptr;

    // --- parts -------------------------------------------------------------------
    MainCommands *Commands = nullptr;
    TradeArea *Trade = nullptr;
    CustomQuotePanel *Quotes = nullptr;
    IndicesStrip *Strip = nullptr;
    ReminderPanel *Reminder = nullptr;
    MainTimers *Timers = nullptr;

    // --- window state ------------------------------------------------------------
    QWidget *CurrentPage = nullptr;
    TBulletin Bulletin;
    bool FirstShown() const { return m_firstShown; }
    bool IdleExiting() const { return m_idleExiting; }

    // --- the page host -------------------------------------------------------------
    QWidget *PnlClient = nullptr;
    QStackedWidget *PageHost = nullptr;

signals:
    // An account was applied (at the first show, after an account choice or
    // a re-login): the quote feeds follow its branch.
    void accountApplied();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCentral();
    void connectParts();
    void updateCommands();
    void applyColors();
    void refreshAccountFromBank();
    void chooseAccountFromMenu();
    void reLoginFromMenu();
    void showBulletinDialog();
    void openDefaultPage();

    std::array<QPointer<QWidget>, size_t(PageId::Count)> m_pages;
    BankButtonGuard *m_guard = nullptr;
    QString m_sessionPassword;
    bool m_firstShown = false;
    bool m_applied = false;
    bool m_idleExiting = false;
    bool m_closing = false;
    bool m_refreshingAccount = false;
};
