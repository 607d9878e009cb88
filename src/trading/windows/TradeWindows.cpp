/*
 * Builds the trade pages at startup, places them in the main window's trade area and wires their
 * hooks to the main window. Every hook captures QPointers, so a hook that outlives the window, the
 * page or the timers does nothing. Install also registers the router receivers that refill the
 * order lists, the pair menu's open-trade hook, the trade-flow pause for automatic reloads and a
 * deferred warning about the page definitions. RecoverAtStart reports trade actions recovered from
 * the session journal.
 */
#include "TradeWindows.h"

#include "TCollFm.h"
#include "TDevolveFm.h"
#include "TFrmJSTrans.h"
#include "TOrderPages.h"
#include "TFrmTransDetail.h"
#include "TProgressFM.h"

#include "trading/core/PageDefinition.h"
#include "trading/core/Reconcile.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeSession.h"

#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TCurrency.h"
#include "platform/core/MessageBoxes.h"
#include "shell/windows/MainTimers.h"
#include "shell/windows/ReminderPanel.h"
#include "shell/windows/TFrameAcct.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TradeArea.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

namespace TradeWindows {

namespace {

// Notebook pages of the trade area.
constexpr int kDemandInstantPage = 0;
constexpr int kDemandOrderPage = 1;
constexpr int kDemandAppendPage = 2;
constexpr int kFixedInstantPage = 3;
constexpr int kFixedOrderPage = 4;
constexpr int kFixedAppendPage = 5;
// Gives each trade page the same three hooks into the main window; each does nothing once the
// window is gone.
template <typename Page>
void wire(Page *page, TMainfm *window)
{
    QPointer<TMainfm> main(window);
    page->hooks.notifyMain = [main](int message, int flag) {
        if (main)
            main->Router->SendToMain(message, flag);
    };
    page->hooks.setSessionPassword = [main](const QString &text) {
        if (main)
            main->SetSessionTransPassword(text);
    };
    page->hooks.selectAccountInViews = [main](int code, const QString &flagOrSign) {
        if (main)
            main->SelectAccountInViews(code, flagOrSign);
    };
}

// The deal grids get the messaging and password hooks plus the pair menu. The menu is shown even
// if the demand page no longer exists.
void wireGrid(TFrmTransDetail *grid, TMainfm *window, QPointer<TFrmJSTrans> demand)
{
    QPointer<TMainfm> main(window);
    grid->hooks.notifyMain = [main](int message, int flag) {
        if (main)
            main->Router->SendToMain(message, flag);
    };
    grid->hooks.setSessionPassword = [main](const QString &text) {
        if (main)
            main->SetSessionTransPassword(text);
    };
    // The row's pair to the demand instant page; the pair menu offers it
    // reversed (the sold currency as the one to buy).
    grid->hooks.pairMenu = [main, demand](const QString &bought, const QString &sold, const QString &billFlag,
                                          const QPoint &pos) {
        if (demand) {
            demand->SetPairFromText(bought, sold);
            demand->SetBillFlag(billFlag);
        }
        if (main)
            main->ShowPairMenu(bought, sold, pos);
    };
}

// pages.demand must already be set: the grids capture it here, and a null pointer would leave the
// pair menu unable to fill the demand page.
void installDealPages(TMainfm *window, Pages &pages)
{
    QPointer<TMainfm> main(window);
    pages.overview = new TCollFm(window);
    pages.dealList = new TDevolveFm(window);
    TCollFm *overview = pages.overview;
    overview->hooks.showPage = [main](MainPageId id) {
        if (main)
            main->ShowPage(id);
    };
    overview->hooks.notifyMain = [main](int message, int flag) {
        if (main)
            main->Router->SendToMain(message, flag);
    };
    // Reports false once the main window is gone.
    overview->hooks.remindVisible = [main] { return main && main->Reminder->miDesc->isChecked(); };
    overview->hooks.setRemindVisible = [main](bool on) {
        if (main)
            main->Reminder->miDesc->setChecked(on);
    };
    overview->Frame->hooks.requestRefresh = [main] {
        if (main)
            main->Router->SendToMain(MsgAccountChanged, 0);
    };
    overview->Frame->hooks.subAccountMenu = [main](const TAccount &sub, const QPoint &pos) {
        // A sub-account without a currency opens the menu with an empty code.
        if (main)
            main->ShowPairMenu(QString(), sub.Currency ? sub.Currency->Code : QString(), pos);
    };
    pages.dealList->hooks.showOverview = [main] {
        if (main)
            main->ShowPage(MainPageId::Overview);
    };
    QPointer<TFrmJSTrans> demand(pages.demand);
    wireGrid(overview->Deals, window, demand);
    wireGrid(pages.dealList->Grid, window, demand);
    window->RegisterPage(MainPageId::Overview, overview);
    window->RegisterPage(MainPageId::DealList, pages.dealList);
}

} // namespace

Pages Install(TMainfm *window)
{
    // Registers the window that ShowBusy disables before the busy indicator can first be used.
    TProgressFM::SetMainWindow(window);
    TProgressBusyIndicator::InstallDefault();

    Pages pages;
    // The demand page is created before installDealPages, which captures it for the grids' pair
    // menu.
    pages.demand = new TFrmJSTrans;
    pages.fixedTerm = new TFrmJSTransDQ;
    for (TJSTransPage *page : std::initializer_list<TJSTransPage *>{pages.demand, pages.fixedTerm}) {
        page->BuildPage();
        wire(page, window);
    }
    // The page indices follow the trade area's notebook layout: demand pages 0-2, fixed-term pages
    // 3-5.
    window->Trade->PlacePage(kDemandInstantPage, pages.demand);
    window->Trade->PlacePage(kFixedInstantPage, pages.fixedTerm);
    installDealPages(window, pages);

    pages.order = new TFrmHangTrans;
    pages.fixedOrder = new TFrmHangTransDQ;
    QPointer<TradeArea> area(window->Trade);
    // Only the demand order page receives the hook that resizes the trade area.
    pages.order->setAreaHeight = [area](int height) {
        if (area)
            area->pgcDoTrans->setFixedHeight(height);
    };
    for (TJSTransPage *page : std::initializer_list<TJSTransPage *>{pages.order, pages.fixedOrder}) {
        page->BuildPage();
        wire(page, window);
    }
    pages.append = new TFrmAddTrans;
    pages.fixedAppend = new TFrmAddTransDQ;
    pages.cancel = new TFrmDeleCancel;
    for (TOrderFormPage *page : std::initializer_list<TOrderFormPage *>{pages.append, pages.fixedAppend, pages.cancel}) {
        page->BuildPage();
        wire(page, window);
    }
    window->Trade->PlacePage(kDemandOrderPage, pages.order);
    window->Trade->PlacePage(kDemandAppendPage, pages.append);
    window->Trade->PlacePage(kFixedOrderPage, pages.fixedOrder);
    window->Trade->PlacePage(kFixedAppendPage, pages.fixedAppend);
    window->Trade->PlaceCancelPage(pages.cancel);
    // Today's deals changed (fetched again or booked locally): the
    // contract lists follow.
    QPointer<TFrmAddTrans> append(pages.append);
    // Only MsgDealsChanged refills the lists; other messages routed to these targets are ignored.
    window->Router->SetReceiver(PageTarget::AppendOrder, [append](int message, int) {
        if (append && message == MsgDealsChanged)
            append->FillOpenOrders();
    });
    QPointer<TFrmDeleCancel> cancel(pages.cancel);
    window->Router->SetReceiver(PageTarget::CancelPage, [cancel](int message, int) {
        if (cancel && message == MsgDealsChanged)
            cancel->FillOrders();
    });

    // The pair menu's "实时交易" and "委托" (and the quote page's trade
    // requests): the instant trade or the order page with the pair.
    QPointer<TMainfm> main(window);
    TMainfm::Ext().openTradePage = [main](const QString &bought, const QString &sold, int type) {
        if (!main)
            return;
        // TradeCommand switches the page first, so the pair goes to whichever trade page it made
        // visible; if none is visible, the pair is dropped.
        main->TradeCommand(type);
        if (TTradePage *page = main->Trade->VisibleTradePage())
            page->SetPairFromText(bought, sold);
    };

    // Automatic reloads wait while a trade flow is open and run once it ends.
    TMainfm::Ext().tradeFlowActive = [] { return TradeFlowState::Active(); };
    // The timers are told only when a flow ends. Using window->Timers as the context drops the
    // connection once the timers are destroyed.
    QObject::connect(TradeFlowState::Instance(), &TradeFlowState::activeChanged, window->Timers,
                     [timers = QPointer<MainTimers>(window->Timers)](bool active) {
                         if (!active && timers)
                             timers->TradeFlowEnded();
                     });

    // A broken definition file is told once, when the window is there.
    QTimer::singleShot(0, window, [] {
        const QString notice = TakePageDefinitionNotice();
        if (!notice.isEmpty())
            Msg::warning(notice);
    });
    return pages;
}

int RecoverAtStart(QWidget *parent)
{
    (void)parent;
    TradeJournal *journal = TradeSession::Journal();
    // Without a journal or a current account nothing is checked, and the result is 0.
    if (!journal || !CurrentAccount)
        return 0;
    const QList<RecoveredAction> found = RecoverPending(*journal, *CurrentAccount);
    const QString report = TradeSession::RecoveryReport(found);
    if (!report.isEmpty())
        Msg::information(report, QStringLiteral("交易结果核对"));
    // Returns the number of recovered actions; the report box appears only when RecoveryReport
    // gives text.
    return int(found.size());
}

} // namespace TradeWindows
