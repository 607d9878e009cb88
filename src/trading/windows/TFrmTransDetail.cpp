/*
 * Shows a deal list in a sortable table, today's deals when the tag is 1 and the history
 * otherwise; its action columns act as links for cancelling an order, turning it into an instant
 * trade, or appending to it. DealTableModel reads the chosen list's details and DealDelegate
 * paints alternating rows and link styling, while the view decides column visibility from
 * DealGridOptions and the sort order from header clicks. A left click on an active link schedules
 * the action by contract number; each action first takes a trade flow, confirms with the user and
 * then sends through TTransAction or SendOrderStep. Results reach the main window through hooks.
 */
#include "TFrmTransDetail.h"

#include "TDealSuccessFm.h"
#include "TJsTransPopupFm.h"
#include "TOrderPages.h"
#include "TTransConfirmDlg.h"
#include "TradeDialogs.h"

#include "controls/core/GridCsv.h"
#include "controls/core/GridRoles.h"
#include "controls/windows/BandedHeaderView.h"
#include "model/ForexErrors.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TSettings.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/SessionBank.h"
#include "shell/windows/BankButtonGuard.h"
#include "trading/core/InstantTrade.h"
#include "trading/core/TTransAction.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeSession.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The link text colour and the background of every other row.
const QColor kLinkColor(0, 0, 255);
const QColor kAlternate(0xEF, 0xEF, 0xEF);

// Rows alternate "#EFEFEF" (first, third …) and white; the action columns
// are drawn as links, 撤单 in 9-point type; a link that cannot run now
// (追加挂单 without its shared request) is grey and not underlined.
class DealDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Selected rows keep the selection colours from the view's style sheet; rows 0, 2, 4 … get
        // the grey background.
        if (!(option->state & QStyle::State_Selected))
            option->backgroundBrush = index.row() % 2 == 0 ? QBrush(kAlternate) : QBrush(Qt::white);
        const int c = index.column();
        if (!IsActionColumn(c))
            return;
        // Only the 追加挂单 column can be unusable, and only when no shared append request exists.
        const bool usable = c != ColDeleAdd || TFrmTransDetail::AppendAvailable();
        option->font.setUnderline(usable);
        if (c == ColDeleCancel)
            option->font.setPointSize(9);
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, usable ? kLinkColor : QColor(Qt::gray));
    }
};

// Gives an empty code for a record without that currency.
QString codeOf(const TCurrency *c)
{
    return c ? c->Code : QString();
}

// The environment for one action: the shared settings plus the caller's notify and presenter. The
// presenter must outlive any use of the result.
TradeEnvironment environmentFor(TFrmTransDetail *grid, TDealSuccessPresenter *presenter,
                                const std::function<void(int, int)> &notify)
{
    TradeEnvironment env = TradeEnvironment::FromShared();
    env.notify = notify;
    env.presenter = presenter;
    env.journal = TradeSession::Journal();
    (void)grid;
    return env;
}

} // namespace

TFrmTransDetail::TFrmTransDetail(int tag, QWidget *parent) : QTableView(parent), m_tag(tag)
{
    setObjectName(QStringLiteral("TFrmTransDetail"));
    Model = new DealTableModel(this);
    // The model reads the details of the list chosen by the tag; a missing list leaves the model
    // without a source.
    Model->SetSource(SourceQuery() ? &SourceQuery()->Details : nullptr);
    setModel(Model);
    Header = new BandedHeaderView(this);
    setHorizontalHeader(Header);
    Header->setSectionsClickable(true);
    Header->setSortIndicatorShown(true);
    Header->setStretchLastSection(false);
    setItemDelegate(new DealDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    // Mouse tracking delivers moves without a pressed button, so mouseMoveEvent can switch to the
    // hand cursor over links.
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setStyleSheet(QStringLiteral("QTableView{selection-background-color:#0958A1;selection-color:white;}"));
    connect(Header, &QHeaderView::sectionClicked, this, &TFrmTransDetail::onHeaderClicked);
    // A new grid starts with the designed options; the branch's captions
    // come with PrepareColumns.
    PrepareColumns();
}

void TFrmTransDetail::SetTag(int tag)
{
    m_tag = tag;
    Model->SetSource(SourceQuery() ? &SourceQuery()->Details : nullptr);
}

TBargainingHistory *TFrmTransDetail::SourceQuery() const
{
    // Tag 1 is today's list; any other tag, including 0, is the history.
    return m_tag == 1 ? static_cast<TBargainingHistory *>(BargainingToday) : BargainingHistory;
}

void TFrmTransDetail::PrepareColumns()
{
    Header->setColors(QColor(0x35, 0x98, 0xD9), Qt::white);
    Model->SetSource(SourceQuery() ? &SourceQuery()->Details : nullptr);
    // Options are taken from the current settings, the contract number column is hidden again and
    // old rows are cleared.
    Model->SetOptions(DealGridOptions::FromCurrent());
    m_transNoShown = false;
    applyVisibility();
    Model->Clear();
}

void TFrmTransDetail::applyVisibility()
{
    const DealGridOptions &o = Model->Options();
    for (int c = 0; c < DealColumnCount; ++c)
        setColumnHidden(c, !DealColumnVisible(c, o, m_transNoShown));
    // Widths are set after visibility: a fixed width for the date column and for each of the three
    // action columns.
    setColumnWidth(ColTransDate, 130);
    for (int c : {ColDeleCancel, ColDeleAdd, ColJsTrans})
        setColumnWidth(c, 76);
    // The 操作 band stays at the right edge: it is the last band.
}

void TFrmTransDetail::SetTransNoShown(bool shown)
{
    m_transNoShown = shown;
    applyVisibility();
}

void TFrmTransDetail::ShowDetails()
{
    // The options follow the session (OnlyDemandDeposits may have changed).
    DealGridOptions o = Model->Options();
    o.onlyDemand = OnlyDemandDeposits;
    o.useCert = Settings && Settings->UseCert;
    // Visibility is recomputed only when a session option actually changed.
    if (o.onlyDemand != Model->Options().onlyDemand || o.useCert != Model->Options().useCert) {
        Model->SetOptions(o);
        applyVisibility();
    }
    Model->SetSource(SourceQuery() ? &SourceQuery()->Details : nullptr);
    Model->ShowDetails();
    // Each fresh display resets sorting to the date, shown ascending, so the next click on the
    // date header sorts it descending.
    Header->setSortIndicator(ColTransDate, Qt::AscendingOrder);
    m_lastSorted = ColTransDate;
    m_nextOrder = Qt::DescendingOrder;
    if (Model->rowCount() > 0)
        setCurrentIndex(Model->index(0, ColDeleNo));
}

void TFrmTransDetail::ReplaceDetails(TBargainDetailList &fresh)
{
    TBargainingHistory *q = SourceQuery();
    if (!q)
        return;
    Model->SetSource(&q->Details);
    Model->ReplaceList(q->Details, fresh);
    // The caller's list is emptied after the model has merged it into the query's list.
    fresh.Clear();
    Header->setSortIndicator(ColTransDate, Qt::AscendingOrder);
    m_lastSorted = ColTransDate;
    m_nextOrder = Qt::DescendingOrder;
    if (Model->rowCount() > 0)
        setCurrentIndex(Model->index(0, ColDeleNo));
}

QList<int> TFrmTransDetail::ShownColumns() const
{
    QList<int> out;
    // Collects the columns in their on-screen order, skipping hidden ones and the action links,
    // which carry no data for export.
    for (int v = 0; v < Header->count(); ++v) {
        const int c = Header->logicalIndex(v);
        if (!isColumnHidden(c) && !IsActionColumn(c))
            out << c;
    }
    return out;
}

QByteArray TFrmTransDetail::ToCsv() const
{
    // Band captions go into the CSV header through BandRole.
    return GridCsv::Write(*Model, ShownColumns(), GridRoles::BandRole);
}

void TFrmTransDetail::onHeaderClicked(int section)
{
    // The indicator is put back to the column and order last applied; for example, right after
    // ShowDetails that is the date, ascending.
    if (!DealColumnSortable(section)) {
        // Refused: the indicator stays where it was.
        Header->setSortIndicator(m_lastSorted, m_nextOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder);
        return;
    }
    // The same column flips order on each click, and a new column starts ascending. For example,
    // after ShowDetails a click on the date sorts descending and sets the next order to ascending.
    const Qt::SortOrder order = section == m_lastSorted ? m_nextOrder : Qt::AscendingOrder;
    Model->sort(section, order);
    Header->setSortIndicator(section, order);
    m_lastSorted = section;
    m_nextOrder = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

bool TFrmTransDetail::linkActive(const QModelIndex &index) const
{
    if (!index.isValid() || !IsActionColumn(index.column()))
        return false;
    if (index.column() == ColDeleAdd && !AppendAvailable())
        return false;
    // An empty action cell has no link.
    return !Model->data(index, Qt::DisplayRole).toString().isEmpty();
}

bool TFrmTransDetail::AppendAvailable()
{
    // Append needs the shared DelegateOpponent request; without it no append link is active.
    return DelegateOpponent != nullptr;
}

void TFrmTransDetail::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    viewport()->setCursor(linkActive(indexAt(event->position().toPoint())) ? Qt::PointingHandCursor
                                                                            : Qt::ArrowCursor);
}

void TFrmTransDetail::mouseReleaseEvent(QMouseEvent *event)
{
    // The index is taken before the base handler, which may change the selection.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    if (!index.isValid())
        return;
    const TBargainingDetail *r = Model->Record(index.row());
    if (!r)
        return;
    if (event->button() == Qt::RightButton) {
        const QString bought = codeOf(r->BuyCurrency), sold = codeOf(r->SellCurrency);
        // Any flag but "0" is passed as "1".
        const QString bill = r->BillFlag != QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
        setCurrentIndex(index);
        selectRow(index.row());
        // A right click selects the row and offers the pair menu at the cursor, whatever the
        // column.
        if (hooks.pairMenu)
            hooks.pairMenu(bought, sold, bill, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !linkActive(index))
        return;
    setCurrentIndex(index);
    // The action runs once the click is handled, by contract number.
    const QString contract = r->ContractNo;
    const int column = index.column();
    QPointer<TFrmTransDetail> self(this);
    // Deferred to the event loop so the release finishes before any dialog opens. The contract
    // number, not the row, identifies the order. QPointer drops the action if the grid is
    // destroyed first, and BankButtonGuard may refuse it.
    QTimer::singleShot(0, this, [self, contract, column] {
        if (!self || !BankButtonGuard::MayStart())
            return;
        if (column == ColDeleCancel)
            self->RunCancel(contract);
        else if (column == ColJsTrans)
            self->RunConvert(contract);
        else if (column == ColDeleAdd)
            self->RunAppend(contract);
    });
}

void TFrmTransDetail::notify(int message, int flag)
{
    if (hooks.notifyMain)
        hooks.notifyMain(message, flag);
}

void TFrmTransDetail::markCancelled(const QString &contractNo)
{
    // The list the action came from and today's list both show it closed.
    bool today = false, history = false;
    // Both lists are scanned; only rows of this contract with status 4 or 6 are changed to 2.
    for (TBargainingHistory *list : {static_cast<TBargainingHistory *>(BargainingToday), BargainingHistory}) {
        if (!list)
            continue;
        for (const auto &d : list->Details)
            if (d->ContractNo == contractNo
                && (d->StatusCode == QLatin1String("4") || d->StatusCode == QLatin1String("6"))) {
                d->StatusCode = QStringLiteral("2");
                (list == BargainingToday ? today : history) = true;
            }
    }
    // The deals view is told when today's list changed; the history is told when it changed or
    // when this grid has tag 0.
    if (today)
        notify(MsgDealsChanged, 1);
    if (history || m_tag == 0)
        notify(MsgHistoryChanged, 1);
    // Grids with tag 0 or 1 redisplay at once.
    if (m_tag == 0 || m_tag == 1)
        ShowDetails();
}

bool TFrmTransDetail::runCancelSend(const QString &contractNo, bool *unknown)
{
    *unknown = false;
    // Returns true only when the cancel was sent without an exception; *unknown is set only for an
    // undetermined outcome.
    if (!DelegateCancel)
        return false;
    TDelegateCancel cancel(DelegateCancel->Settings, CurrentAccount);
    cancel.ContractNo = contractNo;
    cancel.TransPassword = QStringLiteral("qbxmrt");
    // This local presenter lives until the function returns, which covers every use of env.
    TDealSuccessPresenter presenter(window());
    QPointer<TFrmTransDetail> self(this);
    const TradeEnvironment env = environmentFor(this, &presenter, [self](int message, int flag) {
        if (self)
            self->notify(message, flag);
    });
    try {
        // Cancels carry no page extras.
        TradeExtrasScope extras(Settings, QString());
        extras.Apply();
        // The third argument is true only for today's grid.
        TTransAction::DoTrans(cancel, true, m_tag == 1, env);
    } catch (const EOutcomeUnknown &e) {
        *unknown = true;
        Msg::warning(e.message(), QStringLiteral("撤单结果未知"));
        // The bank's lists tell whether the cancel was carried out; nothing
        // is sent again.
        if (CurrentAccount)
            Msg::information(
                TradeSession::CheckUnknownOutcome(cancel, e.TxCode(), *CurrentAccount, env.journal).Message(),
                QStringLiteral("撤单结果"));
        notify(MsgDealsChanged, 0);
        return false;
    } catch (const EForexError &e) {
        Msg::error(e.message(), QStringLiteral("响应错误"));
        return false;
    }
    // The grid may be destroyed while the send runs, so records are marked only if it still
    // exists.
    if (self)
        markCancelled(contractNo);
    return true;
}

void TFrmTransDetail::RunCancel(const QString &contractNo)
{
    auto flow = TradeFlow::Begin(QStringLiteral("委托撤单"));
    // Without a flow or a cancel request, nothing happens.
    if (!flow || !DelegateCancel)
        return;
    try {
        // The flow's copy is filled, so the shared DelegateCancel is not changed by the
        // confirmation; runCancelSend then builds its own request from the contract number.
        TDelegateCancel &cancel = flow->CopyOf(*DelegateCancel);
        cancel.Owner = CurrentAccount;
        cancel.ContractNo = contractNo;
        cancel.TransPassword = QStringLiteral("qbxmrt");
        // Only answer 1 sends the cancel.
        if (ConfirmCancel(cancel, m_tag, window()) != 1)
            return;
        bool unknown = false;
        runCancelSend(contractNo, &unknown);
    } catch (const std::exception &e) {
        Msg::error(QString::fromLocal8Bit(e.what()), QStringLiteral("响应错误"));
    }
}

void TFrmTransDetail::RunConvert(const QString &contractNo)
{
    auto flow = TradeFlow::Begin(QStringLiteral("委托转实时"));
    if (!flow || !Bargaining)
        return;
    try {
        QPointer<TFrmTransDetail> self(this);
        // Passwords the dialog hands to this callback go to every trade page through the hook.
        const ConvertAnswer answer = AskConvert(
            QStringLiteral("委托转实时"),
            [self](const QString &text) {
                if (self && self->hooks.setSessionPassword)
                    self->hooks.setSessionPassword(text);
            },
            window());
        if (answer.result != 1 || !self)
            return;
        // Without a trade password the instant trade would be refused after
        // the order is gone: nothing is cancelled then.
        if (answer.password.trimmed().isEmpty()) {
            Msg::warning(QStringLiteral("没有交易密码，不能转为实时交易，委托没有撤销。请先在实时交易页面输入交易密码。"));
            return;
        }
        // The order as it is now (the list may be reloaded during the sends).
        const TBargainingHistory *list = SourceQuery();
        // The order is looked up again by contract number after the dialog; if it is missing or
        // its status is not 4, nothing is cancelled.
        const TBargainingDetail *found = list ? list->FindDetail(contractNo) : nullptr;
        if (!found || found->StatusCode != QLatin1String("4")) {
            Msg::warning(QStringLiteral("合同") + contractNo + QStringLiteral("已不是未成交的委托，没有撤销。"));
            return;
        }
        // Copies the fields the instant trade needs, so they stay usable if the cancel reloads the
        // list and found no longer points at a valid record.
        TBargainingDetail order;
        order.ContractNo = found->ContractNo;
        order.BuyCurrency = found->BuyCurrency;
        order.SellCurrency = found->SellCurrency;
        order.BuyAmount = found->BuyAmount;
        order.SaleAmount = found->SaleAmount;

        bool unknown = false;
        // No instant trade is made when the cancel failed, its outcome is unknown, or the grid is
        // gone.
        if (!runCancelSend(contractNo, &unknown) || !self)
            return;

        TBargaining &trade = flow->CopyOf(*Bargaining);
        FillConvertTrade(trade, order, answer.billFlag, answer.password, CurrentAccount);
        TradeExtrasScope extras(Settings, QString());
        // Like the instant page's hook: each send restores the demand-deposit kind and applies the
        // empty extras.
        auto beforeSend = [&trade, &extras] {
            trade.IsFixedTerm = false;
            extras.Apply();
        };
        TDealSuccessPresenter presenter(window());
        const TradeEnvironment env = environmentFor(this, &presenter, [self](int message, int flag) {
            if (self)
                self->notify(message, flag);
        });
        // Added to messages after the cancel, because the order is gone but no trade has been
        // made.
        const QString notDone = QStringLiteral("委托") + contractNo + QStringLiteral("已经撤销，但没有完成实时交易。");
        const int confirmed = ConfirmInstant(trade, 0, env, beforeSend, window());
        if (confirmed == 1) {
            trade.Step = QStringLiteral("0003");
            beforeSend();
            try {
                TTransAction::DoTrans(trade, true, m_tag == 1, env);
            } catch (const EOutcomeUnknown &e) {
                // For an unknown outcome only the first clause of notDone is kept, e.g. 委托X已经撤销。,
                // because the trade may have happened. The deal is then reconciled, not resent.
                Msg::warning(e.message() + QStringLiteral("\n") + notDone.left(notDone.indexOf(QStringLiteral("，"))) + QStringLiteral("。"),
                             QStringLiteral("交易结果未知"));
                if (CurrentAccount)
                    Msg::information(
                        TradeSession::CheckUnknownOutcome(trade, e.TxCode(), *CurrentAccount, env.journal).Message(),
                        QStringLiteral("交易结果"));
                notify(MsgDealsChanged, 0);
            } catch (const EForexError &e) {
                Msg::error(e.message() + QStringLiteral("\n") + notDone, QStringLiteral("响应错误"));
            }
            return;
        }
        // For a declined quote, step 0002 is sent with its errors swallowed, and the user is then
        // told the order was cancelled without a trade.
        trade.Step = QStringLiteral("0002");
        try {
            beforeSend();
            TTransAction::DoTrans(trade, true, m_tag == 1, env);
        } catch (...) {
        }
        Msg::warning(notDone);
    } catch (const std::exception &e) {
        Msg::error(QString::fromLocal8Bit(e.what()), QStringLiteral("响应错误"));
    }
}

void TFrmTransDetail::refreshAfterCheck()
{
    // After checking an appended order whose answer never came: the
    // account, and today's deals fetched again by the overview page.
    if (!CurrentAccount)
        return;
    QString error;
    // A failed fetch gives no message, and MsgDealsChanged goes out either way.
    if (AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error))
        notify(MsgAccountChanged, 1);
    notify(MsgDealsChanged, 0);
}

void TFrmTransDetail::RunAppend(const QString &contractNo)
{
    auto flow = TradeFlow::Begin(QStringLiteral("追加挂单"));
    if (!flow || !DelegateOpponent)
        return;
    try {
        TDelegateOpponent &append = flow->CopyOf(*DelegateOpponent);
        append.Owner = CurrentAccount;
        // The pop-up fills the request and hands back its extra parameters,
        // read before its window is gone.
        const AppendPopupResult popup = ShowAppendPopup(contractNo, m_tag, append, window());
        if (popup.result != 1)
            return;
        QPointer<TFrmTransDetail> self(this);
        // The second confirmation must also answer 1, and the grid must still exist.
        if (ConfirmAppend(append, window()) != 1 || !self)
            return;
        TDealSuccessPresenter presenter(window());
        const TradeEnvironment env = environmentFor(this, &presenter, [self](int message, int flag) {
            if (self)
                self->notify(message, flag);
        });
        // SendOrderStep sends with the popup's extras, and its callback reaches refreshAfterCheck
        // only while the grid still exists.
        SendOrderStep(append, popup.extras, QStringLiteral("响应错误"), QStringLiteral("追加挂单"), env,
                      [self] {
                          if (self)
                              self->refreshAfterCheck();
                      },
                      m_tag == 1);
    } catch (const std::exception &e) {
        Msg::error(QString::fromLocal8Bit(e.what()), QStringLiteral("响应错误"));
    }
}
