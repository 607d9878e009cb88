/*
 * Builds the trade column and its narrow show/hide strip. The first tab, "外汇交易", holds the type
 * combo, the demand/fixed radios and a stack of six holder pages; the second, "委托撤单", holds a date
 * range and a holder for the cancel page. Trade pages built elsewhere are placed into holders and
 * kept as QPointer, so deleted pages drop out of TradePages. The combo, the radios, the tab switch
 * and the commands all end in SelectTransPage, which asks MainWindowLogic for the allowed type and
 * layout, then sets the notebook page and the tab height. The trade and cancel commands do nothing
 * unless Settings->UseCert is set.
 */
#include "TradeArea.h"

#include "TTradePage.h"

#include "model/SharedInstances.h"
#include "model/TBranchBankController.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/MainWindowLogic.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TradeArea::TradeArea(QWidget *parent) : QObject(parent)
{
    // The two panels are children of parent and public, so the owner places them; the TradeArea
    // object only manages them.
    pnlTransArea = new QWidget(parent);
    pnlTransArea->setObjectName(QStringLiteral("pnlTransArea"));
    pnlTransArea->setAttribute(Qt::WA_StyledBackground);
    pnlTransArea->setFixedWidth(300);
    m_column = new QVBoxLayout(pnlTransArea);
    m_column->setContentsMargins(2, 2, 2, 2);
    m_column->setSpacing(2);

    pgcDoTrans = new QTabWidget(pnlTransArea);
    pgcDoTrans->setObjectName(QStringLiteral("pgcDoTrans"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *t3 = new QVBoxLayout(TabSheet3);
    t3->setContentsMargins(2, 2, 2, 2);
    CbTransType = new QComboBox(TabSheet3);
    CbTransType->setObjectName(QStringLiteral("CbTransType"));
    CbTransType->addItems({QStringLiteral("实时交易"), QStringLiteral("委托挂单"), QStringLiteral("追加挂单")});
    t3->addWidget(CbTransType);
    pnlFix = new QWidget(TabSheet3);
    pnlFix->setObjectName(QStringLiteral("pnlFix"));
    auto *fix = new QHBoxLayout(pnlFix);
    fix->setContentsMargins(0, 0, 0, 0);
    rdbHuoqi = new QRadioButton(QStringLiteral("活期"), pnlFix);
    rdbHuoqi->setObjectName(QStringLiteral("rdbHuoqi"));
    rdbDingqi = new QRadioButton(QStringLiteral("定期"), pnlFix);
    rdbDingqi->setObjectName(QStringLiteral("rdbDingqi"));
    rdbHuoqi->setChecked(true);
    fix->addWidget(rdbHuoqi);
    fix->addWidget(rdbDingqi);
    // SelectTransPage keeps this hidden too, so the radios are only set from code.
    pnlFix->setVisible(false);
    t3->addWidget(pnlFix);
    Notebook1 = new QStackedWidget(TabSheet3);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // The trade pages are placed on these notebook pages when they exist.
    for (const char *name : {"jsTrans", "HangTrans", "OppTrans", "jsTransDQ", "HangTransDQ", "OppTransDQ"}) {
        auto *page = new QWidget(Notebook1);
        page->setObjectName(QString::fromLatin1(name));
        // Each holder gets its layout now, because PlacePage adds to holder->layout() without
        // checking it.
        new QVBoxLayout(page);
        Notebook1->addWidget(page);
        m_tradePages.append(nullptr);
    }
    t3->addWidget(Notebook1, 1);
    pgcDoTrans->addTab(TabSheet3, QStringLiteral("外汇交易"));

    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto *t4 = new QVBoxLayout(TabSheet4);
    t4->setContentsMargins(2, 2, 2, 2);
    auto *dates = new QHBoxLayout;
    edtBeginDate = new QDateEdit(TabSheet4);
    edtBeginDate->setObjectName(QStringLiteral("edtBeginDate"));
    edtEndDate = new QDateEdit(TabSheet4);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    for (QDateEdit *e : {edtBeginDate, edtEndDate}) {
        e->setDisplayFormat(QString::fromLatin1(Formats::kDateFormat));
        e->setCalendarPopup(true);
    }
    dates->addWidget(new QLabel(QStringLiteral("开始日期"), TabSheet4));
    dates->addWidget(edtBeginDate);
    t4->addLayout(dates);
    auto *dates2 = new QHBoxLayout;
    dates2->addWidget(new QLabel(QStringLiteral("结束日期"), TabSheet4));
    dates2->addWidget(edtEndDate);
    t4->addLayout(dates2);
    FrmDeleCancel = new QWidget(TabSheet4);
    FrmDeleCancel->setObjectName(QStringLiteral("FrmDeleCancel"));
    // Given a layout for the same reason, for PlaceCancelPage.
    new QVBoxLayout(FrmDeleCancel);
    t4->addWidget(FrmDeleCancel, 1);
    pgcDoTrans->addTab(TabSheet4, QStringLiteral("委托撤单"));
    m_column->addWidget(pgcDoTrans);
    // Without a panel below them the trade tabs stay at the top.
    m_column->addStretch(1);

    pnlShowHideTrans = new QWidget(parent);
    pnlShowHideTrans->setObjectName(QStringLiteral("pnlShowHideTrans"));
    pnlShowHideTrans->setFixedWidth(12);
    auto *sw = new QVBoxLayout(pnlShowHideTrans);
    sw->setContentsMargins(0, 0, 0, 0);
    ShapeBtn = new QToolButton(pnlShowHideTrans);
    ShapeBtn->setObjectName(QStringLiteral("ShapeBtn"));
    ShapeBtn->setArrowType(Qt::RightArrow);
    ShapeBtn->setFixedWidth(12);
    sw->addStretch(1);
    sw->addWidget(ShapeBtn);
    sw->addStretch(1);

    connect(CbTransType, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A cleared combo (index -1) counts as type 0.
        m_transType = i < 0 ? 0 : i;
        SelectTransPage();
    });
    // Only the button turned on reacts, so one switch between the radios runs SelectTransPage
    // once, not twice.
    connect(rdbHuoqi, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SelectTransPage();
    });
    connect(rdbDingqi, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SelectTransPage();
    });
    connect(pgcDoTrans, &QTabWidget::currentChanged, this, [this](int index) {
        // Returning to the trade tab selects the page again and sets its height; the cancel tab's
        // height is TransAreaExtra plus kCancelTabHeight.
        if (index == 0)
            SelectTransPage();
        else
            pgcDoTrans->setFixedHeight(TransAreaExtra + MainWindowLogic::kCancelTabHeight);
    });
    connect(ShapeBtn, &QToolButton::clicked, this, &TradeArea::ToggleTradeArea);
}

// Inserted right after the tabs with stretch 100 against the closing stretch of 1, so the panel
// takes 100/101 of the spare height.
void TradeArea::AddBelowTabs(QWidget *panel)
{
    // Between the tabs and the closing stretch, taking the space.
    m_column->insertWidget(m_column->indexOf(pgcDoTrans) + 1, panel, 100);
}

void TradeArea::SelectTransPage()
{
    // With no branch controller, appending and fixed-term count as not allowed.
    const auto c = CurrentBranchController();
    const auto choice = MainWindowLogic::ChooseTrans(m_transType, c && c->AllowAppend, c && c->HasFixedTerm,
                                                     OnlyDemandDeposits);
    // A refused type shows the warning and sets the combo back to the type chosen instead. Signals
    // are blocked so this does not run SelectTransPage again.
    if (choice.refused) {
        Msg::warning(QStringLiteral("本分行无追加挂单操作！"));
        m_transType = choice.type;
        const QSignalBlocker b(CbTransType);
        CbTransType->setCurrentIndex(choice.type);
    }
    {
        // Blocked so their toggled handlers do not call back into this method.
        const QSignalBlocker b1(rdbHuoqi), b2(rdbDingqi);
        rdbHuoqi->setChecked(!choice.fixedTerm);
        rdbDingqi->setChecked(choice.fixedTerm);
    }
    pnlFix->setVisible(false);
    // TransAreaExtra is set to 0 here, so the heights below are just the layout's height.
    TransAreaExtra = 0;
    const auto layout = MainWindowLogic::TransLayoutFor(m_transType, rdbDingqi->isChecked(), false);
    Notebook1->setCurrentIndex(layout.page);
    // The height is set only while the trade tab is shown; the cancel tab keeps its own.
    if (pgcDoTrans->currentWidget() == TabSheet3)
        pgcDoTrans->setFixedHeight(TransAreaExtra + layout.height);
}

void TradeArea::ToggleTradeArea()
{
    // Without settings or with UseCert off the column cannot be hidden or shown.
    if (!Settings || !Settings->UseCert)
        return;
    const bool show = !pnlTransArea->isVisible();
    pnlTransArea->setVisible(show);
    // A right arrow while the column shows, a left arrow while it is hidden.
    ShapeBtn->setArrowType(show ? Qt::RightArrow : Qt::LeftArrow);
}

void TradeArea::SetCollapsed(bool collapsed)
{
    TransCollapsed = collapsed;
    pgcDoTrans->setVisible(!collapsed);
    // Emitted on every call, even when the state does not change.
    emit collapsedChanged(collapsed);
}

void TradeArea::ToggleTransCollapsed()
{
    SetCollapsed(!TransCollapsed);
}

// Used by the commands, so a command always ends with the column visible and expanded.
void TradeArea::showArea()
{
    pnlTransArea->setVisible(true);
    ShapeBtn->setArrowType(Qt::RightArrow);
    if (TransCollapsed)
        SetCollapsed(false);
}

void TradeArea::TradeCommand(int type)
{
    if (!Settings || !Settings->UseCert)
        return;
    showArea();
    m_transType = type;
    {
        const QSignalBlocker b(CbTransType);
        // Blocked so the selection below runs only through the tab switch or the explicit call.
        CbTransType->setCurrentIndex(type);
    }
    if (pgcDoTrans->currentWidget() != TabSheet3)
        pgcDoTrans->setCurrentWidget(TabSheet3); // runs SelectTransPage
    else
        SelectTransPage();
}

void TradeArea::CancelCommand()
{
    if (!Settings || !Settings->UseCert)
        return;
    showArea();
    pgcDoTrans->setCurrentWidget(TabSheet4);
    // Once PlaceCancelPage has run, the focus goes on through the focus proxy to the cancel page.
    FrmDeleCancel->setFocus();
}

void TradeArea::ShowTradeTab()
{
    // The type first: coming back from the cancel tab selects the page of
    // the new type, never the previous account's appended order.
    {
        const QSignalBlocker b(CbTransType);
        CbTransType->setCurrentIndex(0);
        m_transType = 0;
    }
    // If the trade tab was not current, the tab change also runs SelectTransPage, so it runs
    // twice; the result is the same.
    pgcDoTrans->setCurrentWidget(TabSheet3);
    SelectTransPage();
}

void TradeArea::ResetCancelDates(const QDate &today)
{
    // From the first day of today's month to today: on the 17th, the range covers the 1st to the
    // 17th of that month.
    edtBeginDate->setDate(QDate(today.year(), today.month(), 1));
    edtEndDate->setDate(today);
}

void TradeArea::PlacePage(int notebookPage, QWidget *page)
{
    // An index outside the six holders or a null page is ignored.
    if (notebookPage < 0 || notebookPage >= Notebook1->count() || !page)
        return;
    QWidget *holder = Notebook1->widget(notebookPage);
    // The page's own layout decides every position: no margins around it.
    holder->layout()->setContentsMargins(0, 0, 0, 0);
    holder->layout()->addWidget(page);
    holder->layout()->setAlignment(page, Qt::AlignTop | Qt::AlignLeft);
    // The slot now points to this page, so TradePages and VisibleTradePage find it.
    m_tradePages[notebookPage] = page;
}

void TradeArea::PlaceCancelPage(QWidget *page)
{
    if (!page)
        return;
    FrmDeleCancel->layout()->setContentsMargins(0, 0, 0, 0);
    FrmDeleCancel->layout()->addWidget(page);
    FrmDeleCancel->layout()->setAlignment(page, Qt::AlignTop | Qt::AlignLeft);
    // Focus given to the holder, as CancelCommand does, goes on to this page.
    FrmDeleCancel->setFocusProxy(page);
    m_cancelPage = page;
}

QList<TTradePage *> TradeArea::TradePages() const
{
    // Notebook slots in order, then the cancel page; empty slots, deleted widgets and widgets that
    // are not TTradePage are skipped.
    QList<TTradePage *> out;
    for (const QPointer<QWidget> &w : m_tradePages)
        if (auto *p = dynamic_cast<TTradePage *>(w.data()))
            out.append(p);
    if (auto *p = dynamic_cast<TTradePage *>(m_cancelPage.data()))
        out.append(p);
    return out;
}

TTradePage *TradeArea::VisibleTradePage() const
{
    // Null while the cancel tab is shown, or when the current slot holds no trade page.
    if (pgcDoTrans->currentWidget() != TabSheet3)
        return nullptr;
    const int i = Notebook1->currentIndex();
    return i >= 0 && i < m_tradePages.size() ? dynamic_cast<TTradePage *>(m_tradePages[i].data()) : nullptr;
}
