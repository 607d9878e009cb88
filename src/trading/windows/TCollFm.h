#pragma once
// The overview page "综合": the account panel, today's deals and the news
// pane, stacked by the customer's choice (a popup menu on their title
// bars, remembered in PanelVisible) and sized by OverviewLayout.
//
// The news pane stays empty until the client has a news source.

#include "shell/windows/TMainPage.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTextBrowser;
class BankButtonGuard;
class TFrameAcct;
class TFrmTransDetail;

class TCollFm : public QWidget, public TMainPage
{
    Q_OBJECT
public:
    explicit TCollFm(QWidget *parent = nullptr);

    struct Hooks {
        // A title was clicked: show that page.
        std::function<void(MainPageId page)> showPage;
        // Notifications to the main window.
        std::function<void(int message, int flag)> notifyMain;
        // The main window's reminder panel (PnlRemind).
        std::function<bool()> remindVisible;
        std::function<void(bool)> setRemindVisible;
    };
    Hooks hooks;

    QString PageClassName() const override { return QStringLiteral("TCollFm"); }
    void FocusFirstControl(int type) override;
    // The account frame and the deal grid reset; the branch applied.
    void ResetPage() override;
    void HandleNotification(int message, int flag) override;

    // The news panel and its menu item follow the branch's news; the
    // customer's saved choice is not touched.
    void ApplyBranch();
    // Lays the panels out by the saved choice.
    void LayoutPanels();
    // A panel menu item was ticked or unticked by the customer.
    void ChoosePanel(const QString &name, bool shown);
    // "查 询" of the deals panel.
    void QueryDeals();
    // Today's list fetched again (MsgDealsChanged with 0).
    void ReloadToday();
    // "更新子账户信息".
    void UpdateSubAccounts();

    QWidget *PnlAcct = nullptr, *PnlTrans = nullptr, *PnlInfo = nullptr;
    QWidget *TitleAcct = nullptr, *TitleTrans = nullptr, *TitleInfo = nullptr;
    QLabel *LabAcct = nullptr, *LabTrans = nullptr, *LabInfo = nullptr, *LabInfoNote = nullptr;
    QLabel *LabUpdated = nullptr;
    QPushButton *BtnUpdate = nullptr, *BtnQuery = nullptr;
    TFrameAcct *Frame = nullptr;
    TFrmTransDetail *Deals = nullptr;
    QTextBrowser *News = nullptr; // empty stand-in until a news pane is installed
    // Called on every news refresh notification (the news pane the client
    // installs in PnlInfo redraws from it).
    std::function<void(int flag)> NewsRefreshed;
    QMenu *PanelMenu = nullptr;
    QAction *miAcct = nullptr, *miTrans = nullptr, *miInfo = nullptr, *miRemind = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QWidget *makeTitle(QWidget *panel, QLabel **label, const QString &caption);
    void syncMenu();

    BankButtonGuard *m_guard;
    bool m_hasNews = true;
    bool m_ownQuery = false;
    bool m_reloading = false;
    bool m_updating = false;
    bool m_syncing = false;
    bool m_emptyMenu = false;
};
