#pragma once
// The main window's commands: the main menu "主菜单" (dxBarManager), the
// tool bar RzToolbar and the pair menu PopupMenu, with their shortcuts.
//
// Commands that only open another window or service (calculator pages,
// world clock, numeric calculator, custom quote and update dialogs, the
// chart plug-in, the trade page for a pair) run here through
// MainExtensions; the others are signals the main window acts on. A
// command whose window or service does not exist is disabled.

#include "TMainPage.h"

#include <QObject>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QPoint;
class QToolBar;
class QToolButton;
class TBranchBankController;

class MainCommands : public QObject
{
    Q_OBJECT
public:
    // Builds the menu and the tool bar into the window.
    explicit MainCommands(QMainWindow *window);

    // Enables what exists: the pages `hasPage` reports, the services of
    // MainExtensions, the feeds of the current branch.
    void UpdateCommands(const std::function<bool(MainPageId)> &hasPage);
    // Shows the commands of the feeds the branch offers.
    void ApplyBranch(const TBranchBankController *controller);
    // A freshly applied account: the trade commands and the pair menu's
    // trade items are enabled, its two unused items disabled.
    void EnableTradeCommands();
    // The pair menu at the mouse: Strcurr takes codeB as caption and codeA
    // as hint.
    void ShowPairMenu(const QString &codeA, const QString &codeB, const QPoint &globalPos);
    // The tool bar's height (first show).
    void FitToolbar();

    QToolBar *RzToolbar = nullptr;
    QToolButton *tbColl = nullptr, *tbAcct = nullptr, *tbTrans = nullptr, *tbBankMarket = nullptr,
                *tbInfo = nullptr, *tbProfit = nullptr, *TbBulletin = nullptr, *tbExit = nullptr,
                *tbCalendar = nullptr;
    QAction *mnuColl = nullptr, *mnuAcct = nullptr, *mnuTrans = nullptr, *mnuToggleTrans = nullptr,
            *mnuToggleIndices = nullptr, *mnuChooseAcct = nullptr, *mnuReLogin = nullptr, *mnuExit = nullptr;
    QAction *mnuJSTrans = nullptr, *mnuHangTrans = nullptr, *mnuAddTrans = nullptr, *mnuCancel = nullptr;
    QAction *mnuChart = nullptr, *mnuBankMarket = nullptr, *mnuIntlMarket = nullptr, *mnuIndexMarket = nullptr,
            *mnuInfo = nullptr, *mnuQuotePrice = nullptr, *mnuSaveRate = nullptr, *mnuWorldClock = nullptr,
            *mnuCustomQuote = nullptr;
    QAction *mnuProfit = nullptr, *mnuHold = nullptr, *mnuCalendar = nullptr, *mnuCalcSaving = nullptr,
            *mnuCalcExRate = nullptr, *mnuCalcLoan = nullptr, *mnuCalculator = nullptr;
    QAction *mnuOptions = nullptr, *mnuUpgrade = nullptr, *mnuBulletin = nullptr;
    QAction *mnuHelp = nullptr, *mnuAbout = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *Strcurr = nullptr;

signals:
    void pageRequested(MainPageId page, int type);
    void tradeRequested(int type); // F2–F4
    void cancelRequested();        // F5
    void tradeAreaToggled();       // Insert
    void indicesToggled();
    void chooseAccountRequested();
    void reLoginRequested();
    void closeRequested();
    // The custom quote dialog ended with a choice.
    void customQuotesChosen();
    void optionsRequested();
    void aboutRequested();
    void bulletinRequested();
    void helpRequested(const QString &topic);

private:
    void buildMenu();
    void buildToolbar();
    void buildPairMenu();
    void setToolButtonVisible(QToolButton *button, bool visible);
    // Running from a CD: the warning, and true.
    bool fromCdBlocked();

    QMainWindow *m_window;
};
