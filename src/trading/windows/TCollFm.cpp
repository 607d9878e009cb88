/*
 * Builds the overview page: account, deals and news panels stacked vertically. Their visibility
 * comes from the saved PanelVisible list through OverviewLayout and is recomputed on each resize,
 * menu toggle and branch change. A shared menu, opened from a panel title or from the empty page,
 * toggles panels and writes the choice back to the settings; syncMenu updates its check marks
 * without triggering that write. Clicking a title caption asks the main window, through hooks, to
 * show the matching page. The two title buttons fetch today's deals and update the sub-accounts,
 * each behind BankButtonGuard, a re-entry flag and a busy scope.
 */
#include "TCollFm.h"

#include "TFrmTransDetail.h"

#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/TSettings.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/OverviewLayout.h"
#include "shell/core/SessionBank.h"
#include "shell/windows/BankButtonGuard.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "shell/windows/TFrameAcct.h"
#include "trading/core/BusyGuard.h"
#include "trading/core/DealList.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTime>
#include <QVBoxLayout>

// The button guard exists before the buttons are made, because both buttons are added to it at the
// end.
TCollFm::TCollFm(QWidget *parent) : QWidget(parent), m_guard(new BankButtonGuard(this))
{
    setObjectName(QStringLiteral("TCollFm"));
    setAttribute(Qt::WA_StyledBackground);
    PnlAcct = new QWidget(this);
    PnlTrans = new QWidget(this);
    PnlInfo = new QWidget(this);
    PnlAcct->setObjectName(QStringLiteral("PnlAcct"));
    PnlTrans->setObjectName(QStringLiteral("PnlTrans"));
    PnlInfo->setObjectName(QStringLiteral("PnlInfo"));

    // Account panel.
    TitleAcct = makeTitle(PnlAcct, &LabAcct, QStringLiteral("账户信息"));
    BtnUpdate = new QPushButton(QStringLiteral("更新子账户信息"), TitleAcct);
    TitleAcct->layout()->addWidget(BtnUpdate);
    Frame = new TFrameAcct(PnlAcct);
    PnlAcct->layout()->addWidget(Frame);

    // Deals panel.
    TitleTrans = makeTitle(PnlTrans, &LabTrans, QStringLiteral("交易明细"));
    LabUpdated = new QLabel(TitleTrans);
    LabUpdated->setObjectName(QStringLiteral("LabUpdated"));
    LabUpdated->setStyleSheet(QStringLiteral("color:#075386;"));
    TitleTrans->layout()->addWidget(LabUpdated);
    BtnQuery = new QPushButton(QStringLiteral("查 询"), TitleTrans);
    TitleTrans->layout()->addWidget(BtnQuery);
    Deals = new TFrmTransDetail(1, PnlTrans);
    PnlTrans->layout()->addWidget(Deals);

    // News pane: empty until the client has news.
    TitleInfo = makeTitle(PnlInfo, &LabInfo, QStringLiteral("外汇资讯"));
    LabInfoNote = new QLabel(QStringLiteral("(以下信息来自于相关资讯公司,仅供参考)"), TitleInfo);
    // Index 1 puts the note right after the caption and before the stretch.
    static_cast<QHBoxLayout *>(TitleInfo->layout())->insertWidget(1, LabInfoNote);
    News = new QTextBrowser(PnlInfo);
    News->setObjectName(QStringLiteral("News"));
    // Clicking a link in the news leaves the browser's content as it is.
    News->setOpenLinks(false);
    PnlInfo->layout()->addWidget(News);

    PanelMenu = new QMenu(this);
    miAcct = PanelMenu->addAction(QStringLiteral("账户信息"));
    miTrans = PanelMenu->addAction(QStringLiteral("交易明细"));
    miInfo = PanelMenu->addAction(QStringLiteral("外汇资讯"));
    miRemind = PanelMenu->addAction(QStringLiteral("简要说明"));
    const std::pair<QAction *, const char *> items[] = {{miAcct, OverviewLayout::kAcct},
                                                         {miTrans, OverviewLayout::kTrans},
                                                         {miInfo, OverviewLayout::kInfo},
                                                         {miRemind, OverviewLayout::kRemind}};
    for (auto [action, name] : items) {
        action->setCheckable(true);
        const QString panel = QString::fromLatin1(name);
        // Toggles made by syncMenu itself are ignored, so they are not written back to the
        // settings.
        connect(action, &QAction::toggled, this, [this, panel](bool on) {
            if (!m_syncing)
                ChoosePanel(panel, on);
        });
    }
    for (QWidget *title : {TitleAcct, TitleTrans, TitleInfo}) {
        title->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(title, &QWidget::customContextMenuRequested, this,
                [this, title](const QPoint &p) { PanelMenu->exec(title->mapToGlobal(p)); });
    }

    m_guard->add(BtnUpdate);
    m_guard->add(BtnQuery);
    connect(BtnQuery, &QPushButton::clicked, this, &TCollFm::QueryDeals);
    connect(BtnUpdate, &QPushButton::clicked, this, &TCollFm::UpdateSubAccounts);
    // resizeEvent lays the panels out again whenever the size changes.
    LayoutPanels();
}

QWidget *TCollFm::makeTitle(QWidget *panel, QLabel **label, const QString &caption)
{
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *title = new QWidget(panel);
    // The title's object name is built from the panel's, which the constructor sets before calling
    // this.
    title->setObjectName(panel->objectName() + QStringLiteral("Title"));
    title->setAttribute(Qt::WA_StyledBackground);
    title->setStyleSheet(QStringLiteral("background:#E1E1E1;"));
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(6, 2, 6, 2);
    *label = new QLabel(caption, title);
    (*label)->setStyleSheet(QStringLiteral("color:#075386;font-weight:bold;"));
    (*label)->setCursor(Qt::PointingHandCursor);
    (*label)->installEventFilter(this);
    row->addWidget(*label);
    row->addStretch(1);
    col->addWidget(title);
    return title;
}

bool TCollFm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts, and only while the showPage hook is set. A handled click
    // is consumed.
    if (event->type() == QEvent::MouseButtonRelease && hooks.showPage
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LabAcct) {
            hooks.showPage(MainPageId::Account);
            return true;
        }
        if (watched == LabTrans) {
            hooks.showPage(MainPageId::DealList);
            return true;
        }
        if (watched == LabInfo) {
            hooks.showPage(MainPageId::News);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCollFm::contextMenuEvent(QContextMenuEvent *event)
{
    // With every panel hidden the empty page offers them again.
    if (m_emptyMenu)
        PanelMenu->exec(event->globalPos());
}

void TCollFm::syncMenu()
{
    m_syncing = true;
    const IntList none;
    // Without settings, each panel is judged from an empty list.
    const IntList &v = Settings ? Settings->PanelVisible : none;
    miAcct->setChecked(OverviewLayout::Chosen(v, QLatin1String(OverviewLayout::kAcct)));
    miTrans->setChecked(OverviewLayout::Chosen(v, QLatin1String(OverviewLayout::kTrans)));
    miInfo->setChecked(OverviewLayout::Chosen(v, QLatin1String(OverviewLayout::kInfo)));
    // For a branch without news, the news item is hidden, not just unchecked.
    miInfo->setVisible(m_hasNews);
    // The reminder's state comes from the main window when it provides a hook, otherwise from the
    // settings.
    miRemind->setChecked(hooks.remindVisible ? hooks.remindVisible()
                                             : OverviewLayout::Chosen(v, QLatin1String(OverviewLayout::kRemind)));
    m_syncing = false;
}

void TCollFm::LayoutPanels()
{
    const IntList none;
    // The layout depends on the page height, which is why resizeEvent calls this.
    const OverviewLayout::Layout l =
        OverviewLayout::Compute(Settings ? Settings->PanelVisible : none, m_hasNews, height());
    const std::pair<QWidget *, const OverviewLayout::Panel *> panels[] = {
        {PnlAcct, &l.acct}, {PnlTrans, &l.trans}, {PnlInfo, &l.info}};
    for (auto [w, p] : panels) {
        w->setVisible(p->shown);
        // A hidden panel keeps its last geometry; only shown panels are placed, at full width.
        if (p->shown)
            w->setGeometry(0, p->top, width(), p->height);
    }
    m_emptyMenu = l.emptyMenu;
    syncMenu();
}

void TCollFm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanels();
}

void TCollFm::ChoosePanel(const QString &name, bool shown)
{
    // Without settings the choice is not kept, but the reminder hook and the relayout still run.
    if (Settings)
        OverviewLayout::SetChosen(Settings->PanelVisible, name, shown);
    if (name == QLatin1String(OverviewLayout::kRemind) && hooks.setRemindVisible)
        hooks.setRemindVisible(shown);
    LayoutPanels();
}

void TCollFm::ApplyBranch()
{
    const auto branch = CurrentBranchController();
    // Without a branch controller, the news pane is treated as available.
    m_hasNews = branch ? branch->HasNews : true;
    LayoutPanels();
}

void TCollFm::FocusFirstControl(int)
{
    // Focus goes to the account frame's currency list only if its panel is shown.
    if (PnlAcct->isVisible())
        Frame->cbDistCurr->setFocus();
}

void TCollFm::ResetPage()
{
    Frame->Reset();
    Deals->PrepareColumns();
    LabUpdated->clear();
    ApplyBranch();
}

void TCollFm::HandleNotification(int message, int flag)
{
    switch (message) {
    case MsgAccountChanged: Frame->Fill(); break;
    // Flag 0 fetches today's deals again; any other flag only redraws the details already held.
    case MsgDealsChanged:
        if (flag == 0)
            ReloadToday();
        else
            Deals->ShowDetails();
        break;
    case MsgNewsRefresh:
        if (NewsRefreshed)
            NewsRefreshed(flag);
        break;
    default: break;
    }
}

void TCollFm::ReloadToday()
{
    // Re-entry is refused while a fetch runs, and without a today list there is nothing to fetch.
    if (m_reloading || !BargainingToday)
        return;
    m_reloading = true;
    // Today's list is tied to the current account before each fetch.
    BargainingToday->Owner = CurrentAccount;
    TBargainDetailList fresh;
    const DealFetch f = FetchToday(*BargainingToday, fresh);
    if (f.ok) {
        // The deal list and the update time change only on success; a failed fetch keeps the old
        // rows.
        Deals->ReplaceDetails(fresh);
        LabUpdated->setText(QStringLiteral("更新于 ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    }
    // The flag is cleared before any message box opens, so a reload asked for while the box is
    // shown is not refused.
    m_reloading = false;
    if (!f.ok) {
        Msg::error(f.error);
        return;
    }
    // Only the customer's own query says that nothing was found.
    if (f.records == 0 && m_ownQuery)
        Msg::information(QStringLiteral("此次查询无记录！"));
}

void TCollFm::QueryDeals()
{
    // m_ownQuery blocks a second click while the first query runs. It also marks the reload as the
    // customer's, which enables the no-records message.
    if (!BankButtonGuard::MayStart() || m_ownQuery)
        return;
    m_ownQuery = true;
    {
        BusyScope busy(true);
        // With the hook set, the main window is told of a deals change with flag 0; without it,
        // the page reloads itself.
        if (hooks.notifyMain)
            hooks.notifyMain(MsgDealsChanged, 0);
        else
            ReloadToday();
    }
    m_ownQuery = false;
}

void TCollFm::UpdateSubAccounts()
{
    // Nothing happens while an update runs, when the guard refuses the start, or when there is no
    // current account.
    if (m_updating || !BankButtonGuard::MayStart() || !CurrentAccount)
        return;
    m_updating = true;
    QString error;
    bool ok = false;
    {
        BusyScope busy(true);
        // Both the update and the fetch run inside the try, so any exception becomes the error
        // text and leaves ok false.
        try {
            SessionBank::Current().UpdateSubAccounts(*CurrentAccount);
            // The frame's refresh, told here whether it worked.
            ok = AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error);
        } catch (...) {
            error = AccountRefresh::ErrorText(std::current_exception());
        }
    }
    // The flag is cleared and the busy scope closed before any message box opens.
    m_updating = false;
    if (!ok) {
        Msg::error(error, QStringLiteral("交易失败！"));
        return;
    }
    if (hooks.notifyMain)
        hooks.notifyMain(MsgAccountChanged, 1);
    Msg::information(QStringLiteral("更新子账户信息完成！"));
}
