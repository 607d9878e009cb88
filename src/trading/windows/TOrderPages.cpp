/*
 * Implements the pending-order pages and the appended-order and cancel pages, which all send the
 * same way: a submit handler starts a TradeFlow, reads the page into an input struct, validates
 * it, takes the shared request template through the flow, fills and confirms it, then hands it to
 * SendOrderStep. SendOrderStep maps each outcome to Done, Unknown or Failed; on an unknown outcome
 * it reconciles the request and may call refreshAll to reload the account and today's deals.
 * ValidityLists rebuilds the validity combo boxes when the clock's day changes. TAddTransPopupFm
 * and ShowAppendPopup reuse the appended-order page inside a dialog that only fills the caller's
 * request. The session trade password goes through keepSessionPassword, which stores the entered
 * one only under SaveDealPwd and then pushes the kept one to the pages.
 */
#include "TOrderPages.h"
#include "model/TServerClock.h"

#include "TNumericEdit.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "TradeDialogs.h"

#include "trading/core/BusyGuard.h"
#include "trading/core/OrderTrade.h"
#include "trading/core/PageDefinition.h"
#include "trading/core/TTransAction.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeSession.h"
#include "trading/core/TradeTexts.h"

#include "bank/core/DiagnosticLog.h"
#include "model/ForexErrors.h"
#include "model/ModelOps.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/SessionBank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

void logLine(const QString &text)
{
    // Each diagnostic entry starts with the formatted current time on its own line, followed by
    // the text.
    DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n") + text);
}

double clockNow()
{
    // ValidityLists treats the integer part of this value as the current day, comparing its floor
    // to detect a new day.
    return ProgramNow();
}

int keyOf(const QComboBox *box)
{
    // Returns the current entry's item data as an int; 0 when there is no box or no selection
    // (index -1).
    return box && box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

int keyOf(const TMHDropDownList *box)
{
    // A negative key is reported as 0, the same value a missing box gives.
    return box ? std::max(0, box->Key()) : 0;
}

int indexOf(const QComboBox *box)
{
    // An empty selection (-1) reads as index 0, the first entry.
    return box ? std::max(0, box->currentIndex()) : 0;
}

bool saveDealPwd()
{
    // False when no settings are loaded.
    return Settings && Settings->SaveDealPwd;
}

// The session keeps the entered trade password only when it should; every
// page's field then shows what it keeps.
void keepSessionPassword(const QString &entered, const std::function<void(const QString &)> &setAll)
{
    // Without SaveDealPwd the user's stored password stays as it was, so the pages are then set
    // back to that stored password rather than to the entered text.
    if (saveDealPwd() && CurrentUser)
        CurrentUser->TransPassword = entered;
    const QString session = CurrentUser ? CurrentUser->TransPassword : QString();
    // Callers pass either the shared hook, which sets every trade page, or a fallback that sets
    // only their own field.
    if (setAll)
        setAll(session);
}

void fillFromTable(TMHDropDownList *box)
{
    LoadTradeCurrencies(box);
}

void fillPeriods(QComboBox *box, const QString &pageId)
{
    if (!box)
        return;
    const auto controller = CurrentBranchController();
    // The periods depend on the page id and the branch; with no branch controller an empty branch
    // code is passed.
    const PeriodList periods = LoadPeriods(pageId, controller ? controller->BranchCode() : QString());
    // Blocked so that clearing, refilling and selecting raise no index-change signals for
    // listeners.
    const QSignalBlocker block(box);
    box->clear();
    for (const PlacedOption &o : periods.options)
        box->addItem(o.text, o.key);
    box->setCurrentIndex(periods.selected);
}

double pairRate(const QString &bought, const QString &sold)
{
    // 0 when no market list is loaded; inClosed shows "-" for any rate that is not positive.
    return BankMarketList ? PairRate(bought, sold, *BankMarketList) : 0;
}

void focusAndWarn(const TPageControls &controls, const PageCheck &check)
{
    // check.focus names the control to focus; a name that matches no control skips the focus but
    // still shows the warning.
    if (QWidget *w = controls.Named(check.focus))
        w->setFocus();
    Msg::warning(check.message);
}

} // namespace

// --- validity lists ---------------------------------------------------------------------

ValidityLists::ValidityLists(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    // Polls instead of scheduling a single timer at the day's change: each tick compares the floor
    // of the clock with the day of the last rebuild, so the lists refresh within one DayCheckMs of
    // a new day.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (std::floor(clockNow()) != m_day)
            Rebuild();
    });
    m_timer->start(DayCheckMs);
}

void ValidityLists::Add(QComboBox *box)
{
    // The loop in Rebuild checks each stored pointer, so a box destroyed after being added is
    // skipped.
    if (box)
        m_boxes.append(box);
}

void ValidityLists::Rebuild()
{
    const double now = clockNow();
    // The day is stored before filling, so the timer only rebuilds again once the floor of the
    // clock moves past it.
    m_day = std::floor(now);
    // One entry list from one clock reading is given to every box, so all boxes show the same
    // dates.
    const QStringList entries = ValidityEntries(now);
    for (const QPointer<QComboBox> &box : m_boxes) {
        if (!box)
            continue;
        const QSignalBlocker block(box.data());
        box->clear();
        box->addItems(entries);
        // Every rebuild resets the choice to the first entry, replacing what the customer picked.
        box->setCurrentIndex(0);
    }
    // Restarting the timer puts the next check a full interval after any rebuild, whether the
    // timer or a reset called it.
    m_timer->start(DayCheckMs);
}

// --- one money step ----------------------------------------------------------------------

OrderSendResult SendOrderStep(TBargainingBase &request, const QString &extras, const QString &failCaption,
                              const QString &what, const TradeEnvironment &env, const std::function<void()> &refresh,
                              bool today)
{
    // The extras of this step only; nothing is left for the next request.
    TradeExtrasScope scope(Settings, extras);
    try {
        // A return without an exception counts as Done; each exception type below decides the
        // other results.
        TTransAction::DoTrans(request, true, today, env);
        return OrderSendResult::Done;
    } catch (const EOutcomeUnknown &e) {
        // The unknown outcome is logged with its transaction code and detail before the customer
        // sees anything.
        logLine(QStringLiteral("%1 %2 without an answer: %3").arg(what, e.TxCode(), e.Detail()));
        Msg::warning(e.message() + QStringLiteral("\n正在核对“") + what + QStringLiteral("”的结果。"),
                     QStringLiteral("交易结果未知"));
        // Reconciliation needs an account; without one the customer gets only the warning and the
        // result is still Unknown.
        if (CurrentAccount) {
            // The request is looked up by its transaction code in the journal; `refresh` may be
            // called to reload data, and the returned result supplies the message shown.
            const ReconcileResult r =
                TradeSession::CheckUnknownOutcome(request, e.TxCode(), *CurrentAccount, env.journal, refresh);
            Msg::information(what + QStringLiteral("：") + r.Message(), QStringLiteral("交易结果"));
        }
        // Unknown is returned even after reconciliation, so callers never take it as success;
        // SubmitOrder relies on this to hold back the appended order.
        return OrderSendResult::Unknown;
    } catch (const EResponseError &e) {
        // Response and connection errors show their message under the step's fail caption and fall
        // through to Failed.
        Msg::error(e.message(), failCaption);
    } catch (const EConnectError &e) {
        Msg::error(e.message(), failCaption);
    } catch (const std::exception &e) {
        // Any other standard exception: its what() text is decoded as local 8-bit and shown the
        // same way.
        Msg::error(QString::fromLocal8Bit(e.what()), failCaption);
    }
    return OrderSendResult::Failed;
}

namespace {

// After checking an unknown outcome: the account and today's deals again.
void refreshAll(const std::function<void(int, int)> &notify)
{
    // Nothing is reloaded without an account, and no notification is sent either.
    if (!CurrentAccount)
        return;
    QString error;
    // A failed sub-account fetch is only logged; today's deals are still reloaded below.
    if (AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error)) {
        if (notify)
            notify(MsgAccountChanged, 1);
    } else {
        logLine(QStringLiteral("account refresh after checking an order failed: ") + error);
    }
    if (BargainingToday) {
        try {
            // Fetched into a temporary and only its Details moved in on success; any exception is
            // swallowed, leaving the current list untouched.
            TBargainingToday fresh(Settings, CurrentAccount);
            LoadTodayDealsAndOrders(fresh);
            BargainingToday->Details = std::move(fresh.Details);
        } catch (...) {
        }
    }
    // MsgDealsChanged is sent even when the fetch failed, so views redraw from whatever list is
    // current.
    if (notify)
        notify(MsgDealsChanged, 1);
}

} // namespace

// --- demand pending order ---------------------------------------------------------------------

TFrmHangTrans::TFrmHangTrans(QWidget *parent) : TFrmJSTrans(parent)
{
    setObjectName(QStringLiteral("FrmHangTrans"));
}

void TFrmHangTrans::connectPage()
{
    // The base class binds its controls first; the lookups below bind only this page's extra
    // controls.
    TFrmJSTrans::connectPage();
    CbAddInCurr = Controls.Get<TMHDropDownList>(QStringLiteral("CbAddInCurr"));
    CbLimit = Controls.Get<QComboBox>(QStringLiteral("CbLimit"));
    CbAddLimit = Controls.Get<QComboBox>(QStringLiteral("CbAddLimit"));
    edHangSum = Controls.Get<TNumericEdit>(QStringLiteral("edHangSum"));
    edLossSum = Controls.Get<TNumericEdit>(QStringLiteral("edLossSum"));
    edAddHang = Controls.Get<TNumericEdit>(QStringLiteral("edAddHang"));
    edAddLoss = Controls.Get<TNumericEdit>(QStringLiteral("edAddLoss"));
    ckAddBill = Controls.Get<QCheckBox>(QStringLiteral("ckAddBill"));
    PnlAddBill = Controls.Named(QStringLiteral("PnlAddBill"));
    BtnCurrencyChange = Controls.Get<QPushButton>(QStringLiteral("BtnCurrencyChange"));
    // The section's generic fields form the appended order's own list.
    if (PnlAddBill) {
        // Walks backwards so removeAt never shifts an unvisited index, and prepends so
        // SectionDefined keeps the original order; fields inside PnlAddBill leave Defined, so the
        // order collects only its own fields and the appended order only the section's.
        for (qsizetype i = Defined.Items.size() - 1; i >= 0; --i)
            if (PnlAddBill->isAncestorOf(Defined.Items[i].Control)) {
                SectionDefined.Items.prepend(Defined.Items[i]);
                Defined.Items.removeAt(i);
            }
    }
    // Both validity boxes share one ValidityLists, so they are rebuilt together with the same
    // dates.
    Validity = new ValidityLists(this);
    Validity->Add(CbLimit);
    Validity->Add(CbAddLimit);

    if (BtnOk) {
        // Removes every connection from BtnOk to this page made so far, so a click runs only
        // SubmitOrder.
        disconnect(BtnOk, nullptr, this, nullptr);
        connect(BtnOk, &QPushButton::clicked, this, &TFrmHangTrans::SubmitOrder);
    }
    // The appended order buys back what the order sells.
    for (TMHDropDownList *box : {CbOutCurr, CbInCurr, CbAddInCurr})
        if (box)
            connect(box, &TMHDropDownList::closeUp, this, [this, box] {
                // Closing the appended order's own list refreshes the reference display.
                if (box == CbAddInCurr)
                    UpdateReference();
                // For the order's two lists, the appended order's bought currency follows the
                // order's sold currency; RadCash and RadBill are only checked to exist.
                if (CbOutCurr && CbInCurr && CbAddInCurr && RadCash && RadBill && box != CbAddInCurr)
                    selectCode(CbAddInCurr, codeOf(CbOutCurr));
            });
    if (BtnCurrencyChange)
        connect(BtnCurrencyChange, &QPushButton::clicked, this, [this] {
            // The swap changes the sold currency, so the appended order's bought currency is
            // reselected to follow it.
            SwapCurrencies();
            if (CbAddInCurr)
                selectCode(CbAddInCurr, codeOf(CbOutCurr));
        });
    if (ckAddBill)
        connect(ckAddBill, &QCheckBox::toggled, this, &TFrmHangTrans::SectionToggled);
    // Applies the section layout once for the checkbox's initial state.
    SectionToggled();
}

bool TFrmHangTrans::appendAllowed() const
{
    // Without a branch controller the appended order is not allowed.
    const auto c = CurrentBranchController();
    return c && c->AllowAppend;
}

void TFrmHangTrans::SectionToggled()
{
    // A page without the checkbox is treated as unchecked: the section is hidden and its fields
    // get no focus.
    const bool on = ckAddBill && ckAddBill->isChecked();
    if (PnlAddBill)
        PnlAddBill->setVisible(on);
    // The area height, the button positions and the minimum height change only on pages that have
    // the checkbox.
    if (ckAddBill && setAreaHeight)
        setAreaHeight(on ? 520 : 435);
    const int top = on ? Layout().buttonsTopChecked : Layout().buttonsTopUnchecked;
    if (ckAddBill)
        for (QPushButton *b : {BtnOk, BtnReset})
            if (b)
                b->move(b->x(), top);
    // NoFocus takes the hidden section's fields out of the tab order; they get it back when the
    // section shows.
    for (QWidget *w : std::initializer_list<QWidget *>{CbAddInCurr, edAddHang, edAddLoss})
        if (w)
            w->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (ckAddBill)
        setMinimumHeight(top + 24 + 4);
}

void TFrmHangTrans::ResetPage()
{
    // Before BuildPage has succeeded the controls are not bound, so a reset does nothing.
    if (!Built())
        return;
    TFrmJSTrans::ResetPage();
    fillCurrencies(CbAddInCurr);
    for (TNumericEdit *e : {edHangSum, edLossSum, edAddHang, edAddLoss})
        if (e)
            e->SetValue(0);
    // The validity dates are rebuilt from the current clock reading.
    Validity->Rebuild();
    if (ckAddBill) {
        // The branch rule is checked again on each reset; when it forbids appending, the checkbox
        // is also cleared so the section cannot stay open.
        ckAddBill->setEnabled(appendAllowed());
        if (!appendAllowed())
            ckAddBill->setChecked(false);
    }
    // Run after the checkbox may have changed; if its toggled signal already ran it, this call
    // sets the same state again.
    SectionToggled();
}

void TFrmHangTrans::SetPairFromText(const QString &bought, const QString &sold)
{
    TFrmJSTrans::SetPairFromText(bought, sold);
    // The appended order buys back the sold currency; an empty sold code leaves its list as it is.
    if (!sold.trimmed().isEmpty())
        selectCode(CbAddInCurr, sold.trimmed().toInt());
}

void TFrmHangTrans::ResetInputs()
{
    if (RadOut)
        RadOut->setChecked(true);
    if (RadCash)
        RadCash->setChecked(true);
    // Key 0 is the no-currency state, the same key ShowOrderPair gives its "-" entry.
    for (TMHDropDownList *box : {CbOutCurr, CbInCurr, CbAddInCurr})
        if (box)
            box->SetKey(0);
    for (TNumericEdit *e : {edAmount, edHangSum, edLossSum, edAddHang, edAddLoss})
        if (e)
            e->SetValue(0);
    showTexts(EmptyReference());
    // The reference texts and the reference balance are cleared together.
    m_referenceBalance = 0;
    Validity->Rebuild();
    // Without SaveDealPwd the password field is emptied; otherwise it keeps the session password.
    if (edPwd && !saveDealPwd())
        edPwd->clear();
}

OrderPageInput TFrmHangTrans::readOrder() const
{
    OrderPageInput o;
    o.base = readInput();
    // Each has* flag records whether the control exists, beside its value, which is 0 when the
    // control is absent.
    o.hasTakeProfit = edHangSum != nullptr;
    o.hasStopLoss = edLossSum != nullptr;
    o.takeProfit = edHangSum ? edHangSum->Value() : 0;
    o.stopLoss = edLossSum ? edLossSum->Value() : 0;
    o.hasLimit = CbLimit != nullptr;
    o.limitIndex = indexOf(CbLimit);
    // The appended order counts only when it is checked, the branch allows it and the layout's
    // section is usable.
    o.appendWanted = ckAddBill && ckAddBill->isChecked() && appendAllowed() && Layout().sectionUsable;
    o.hasAddInList = CbAddInCurr != nullptr;
    o.addInCode = codeOf(CbAddInCurr);
    o.hasAddHang = edAddHang != nullptr;
    o.hasAddLoss = edAddLoss != nullptr;
    o.addHang = edAddHang ? edAddHang->Value() : 0;
    o.addLoss = edAddLoss ? edAddLoss->Value() : 0;
    o.hasAddLimit = CbAddLimit != nullptr;
    o.addLimitIndex = indexOf(CbAddLimit);
    return o;
}

void TFrmHangTrans::SubmitOrder()
{
    // When Begin returns no flow, the submit stops before reading anything.
    auto flow = TradeFlow::Begin(QStringLiteral("委托挂单"));
    if (!flow)
        return;
    try {
        // The input is read once; the appended order later uses this same snapshot, not the
        // fields' later state.
        const OrderPageInput input = readOrder();
        const PageCheck check = ValidateOrder(input);
        if (!check.ok) {
            focusAndWarn(Controls, check);
            return;
        }
        // Without the shared request templates or the currency list, the submit stops silently
        // after validation.
        if (!Delegate || !DelegateOpponent || !CurrencyList)
            return;
        // One clock reading for the order's dates and its appended order's.
        const double now = clockNow();
        TDelegate &order = flow->CopyOf(*Delegate);
        FillOrderRequest(order, input, *CurrencyList, CurrentAccount, now);
        // The request's password goes to the session before the confirmation, so it is kept (under
        // SaveDealPwd) even when the customer declines.
        keepSessionPassword(order.TransPassword, hooks.setSessionPassword ? hooks.setSessionPassword
                                                                          : [this](const QString &t) { SetPassword(t); });
        // Only answer 1 sends; any other answer ends the submit.
        if (ConfirmOrder(order, window()) != 1)
            return;
        const TradeEnvironment env = environment();
        // The lambda holds its own copy of notifyMain, and reconciliation calls it only while the
        // send runs.
        const auto refresh = [n = hooks.notifyMain] { refreshAll(n); };
        const OrderSendResult sent =
            SendOrderStep(order, Defined.Collect(), QStringLiteral("委托失败！"), QStringLiteral("委托挂单"), env, refresh);
        // With the order's outcome unknown, the appended order, which is built from that order, is
        // not sent, and the customer is told so.
        if (sent == OrderSendResult::Unknown && input.appendWanted) {
            Msg::warning(QStringLiteral("委托挂单的结果未能确认，追加挂单没有发送。"), QStringLiteral("追加挂单"));
            return;
        }
        if (sent != OrderSendResult::Done)
            return;
        // The amounts are cleared only after Done; a failed or unknown send leaves them in the
        // fields.
        for (TNumericEdit *e : {edAmount, edHangSum, edLossSum})
            if (e)
                e->SetValue(0);
        if (!input.appendWanted)
            return;
        TDelegateOpponent &append = flow->CopyOf(*DelegateOpponent);
        // Built from the order just sent and the section's part of the input.
        FillChainedAppend(append, order, input, *CurrencyList, now);
        if (ConfirmAppend(append, window()) != 1)
            return;
        // The appended order collects only SectionDefined, the fields moved out of Defined in
        // connectPage.
        if (SendOrderStep(append, SectionDefined.Collect(), QStringLiteral("追加挂单失败！"), QStringLiteral("追加挂单"),
                          env, refresh)
            == OrderSendResult::Done) {
            for (TNumericEdit *e : {edAddHang, edAddLoss})
                if (e)
                    e->SetValue(0);
        }
    } catch (const std::exception &e) {
        // Exceptions outside SendOrderStep, while reading, filling or confirming, are only logged;
        // the customer sees no message.
        logLine(QStringLiteral("order: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logLine(QStringLiteral("order: unknown error"));
    }
}

// --- fixed-term pending order ------------------------------------------------------------------

TFrmHangTransDQ::TFrmHangTransDQ(QWidget *parent) : TFrmJSTransDQ(parent)
{
    setObjectName(QStringLiteral("FrmHangTransDQ"));
}

void TFrmHangTransDQ::connectPage()
{
    // The base class binds its controls first; this page adds only the limit box and the two
    // amounts.
    TFrmJSTransDQ::connectPage();
    CbLimit = Controls.Get<QComboBox>(QStringLiteral("CbLimit"));
    edHangSum = Controls.Get<TNumericEdit>(QStringLiteral("edHangSum"));
    edLossSum = Controls.Get<TNumericEdit>(QStringLiteral("edLossSum"));
    Validity = new ValidityLists(this);
    Validity->Add(CbLimit);
    // Removes every connection from BtnOk to this page made so far, so a click runs only this
    // page's SubmitOrder.
    if (BtnOk) {
        disconnect(BtnOk, nullptr, this, nullptr);
        connect(BtnOk, &QPushButton::clicked, this, &TFrmHangTransDQ::SubmitOrder);
    }
}

void TFrmHangTransDQ::ResetPage()
{
    if (!Built())
        return;
    TFrmJSTransDQ::ResetPage();
    for (TNumericEdit *e : {edHangSum, edLossSum})
        if (e)
            e->SetValue(0);
    Validity->Rebuild();
}

void TFrmHangTransDQ::ResetInputs()
{
    if (RadOut)
        RadOut->setChecked(true);
    if (RadCash)
        RadCash->setChecked(true);
    // Only the bought list is reset here; no sold list is reset on this page.
    if (CbInCurr)
        CbInCurr->SetKey(0);
    for (TNumericEdit *e : {edAmount, edHangSum, edLossSum})
        if (e)
            e->SetValue(0);
    showTexts(EmptyReference());
    Validity->Rebuild();
    if (edPwd && !saveDealPwd())
        edPwd->clear();
}

void TFrmHangTransDQ::SubmitOrder()
{
    auto flow = TradeFlow::Begin(QStringLiteral("定期委托挂单"));
    if (!flow)
        return;
    try {
        // Built here without any appended-order values, since this page has no appended section.
        OrderPageInput input;
        input.base = readInput();
        input.hasTakeProfit = edHangSum != nullptr;
        input.hasStopLoss = edLossSum != nullptr;
        input.takeProfit = edHangSum ? edHangSum->Value() : 0;
        input.stopLoss = edLossSum ? edLossSum->Value() : 0;
        input.hasLimit = CbLimit != nullptr;
        input.limitIndex = indexOf(CbLimit);
        const PageCheck check = ValidateOrder(input);
        if (!check.ok) {
            focusAndWarn(Controls, check);
            return;
        }
        if (!Delegate || !CurrencyList)
            return;
        TDelegate &order = flow->CopyOf(*Delegate);
        // The fixed-term order takes its dates from one clock reading made at fill time.
        FillOrderRequest(order, input, *CurrencyList, CurrentAccount, clockNow());
        keepSessionPassword(order.TransPassword, hooks.setSessionPassword ? hooks.setSessionPassword
                                                                          : [this](const QString &t) { SetPassword(t); });
        // Only answer 1 sends; the password was already handed to the session above.
        if (ConfirmOrder(order, window()) != 1)
            return;
        const TradeEnvironment env = environment();
        // The fixed-term order carries no extra parameters.
        if (SendOrderStep(order, QString(), QStringLiteral("委托失败！"), QStringLiteral("定期委托挂单"), env,
                          [n = hooks.notifyMain] { refreshAll(n); })
            == OrderSendResult::Done)
            for (TNumericEdit *e : {edAmount, edHangSum, edLossSum})
                if (e)
                    e->SetValue(0);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("fixed-term order: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logLine(QStringLiteral("fixed-term order: unknown error"));
    }
}

// --- appended-order and cancel pages: the shared part ---------------------------------------------

TOrderFormPage::TOrderFormPage(const QString &pageId, QWidget *parent) : QWidget(parent), m_pageId(pageId)
{
    // Lets a style sheet's background paint this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
}

bool TOrderFormPage::BuildPage()
{
    // Without the page definition, or when this page id's layout cannot be built, BuildPage
    // returns false and Built() stays false, so the reset methods do nothing.
    const auto doc = LoadPageDefinition();
    if (!doc)
        return false;
    if (!Controls.BuildTradePage(*doc, m_pageId, this, &Defined).built)
        return false;
    // The common controls are bound before connectPage, so a subclass can use them there.
    edPwd = Controls.Get<QLineEdit>(QStringLiteral("edPwd"));
    BtnOk = Controls.Get<QPushButton>(QStringLiteral("BtnOk"));
    BtnReset = Controls.Get<QPushButton>(QStringLiteral("BtnReset"));
    BtnRefresh = Controls.Get<QPushButton>(QStringLiteral("BtnRefresh"));
    if (BtnRefresh)
        connect(BtnRefresh, &QPushButton::clicked, this, &TOrderFormPage::RefreshToday);
    connectPage();
    // Set only after connectPage has finished binding, so Built() means every control lookup has
    // run.
    m_built = true;
    return true;
}

void TOrderFormPage::SetPassword(const QString &text)
{
    if (edPwd)
        edPwd->setText(text);
}

void TOrderFormPage::EnablePassword(bool enabled)
{
    if (edPwd)
        edPwd->setEnabled(enabled);
}

TradeEnvironment TOrderFormPage::environment()
{
    TradeEnvironment env = TradeEnvironment::FromShared();
    // The lambda reads hooks when it fires, not when it is made, so a hook set later is still
    // used.
    env.notify = [this](int message, int flag) {
        if (hooks.notifyMain)
            hooks.notifyMain(message, flag);
    };
    // The presenter is a member recreated for the current window; env.presenter points at it, so
    // the environment is only good while this page exists.
    m_presenter = TDealSuccessPresenter(window());
    env.presenter = &m_presenter;
    env.journal = TradeSession::Journal();
    return env;
}

void TOrderFormPage::sessionPassword(const QString &entered)
{
    // Without the shared hook, only this page's own field gets the kept password.
    keepSessionPassword(entered, hooks.setSessionPassword ? hooks.setSessionPassword
                                                          : [this](const QString &t) { SetPassword(t); });
}

void TOrderFormPage::refreshAfterCheck()
{
    refreshAll(hooks.notifyMain);
}

void TOrderFormPage::RefreshToday()
{
    // Needs both today's list and the account; otherwise the button does nothing.
    if (!BargainingToday || !CurrentAccount)
        return;
    bool ok = false;
    QString error;
    {
        // Released however the fetch ends.
        BusyScope busy(true);
        try {
            // Fetched into a temporary with the shown list's date range; only on success are the
            // Details moved in, so a failed fetch keeps the shown list.
            TBargainingToday fresh(Settings, CurrentAccount);
            fresh.BeginDate = BargainingToday->BeginDate;
            fresh.EndDate = BargainingToday->EndDate;
            LoadTodayDealsAndOrders(fresh);
            BargainingToday->Details = std::move(fresh.Details);
            ok = true;
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    // A failure is only logged, with an empty text for non-standard exceptions; no message and no
    // notification follow.
    if (!ok) {
        logLine(QStringLiteral("today's deals not fetched: ") + error);
        return;
    }
    if (hooks.notifyMain)
        hooks.notifyMain(MsgDealsChanged, 1);
}

// --- appended order ---------------------------------------------------------------------------

TFrmAddTrans::TFrmAddTrans(QWidget *parent, bool fixedTerm)
    : TOrderFormPage(fixedTerm ? QStringLiteral("8") : QStringLiteral("4"), parent), m_fixedTerm(fixedTerm)
{
    setObjectName(fixedTerm ? QStringLiteral("FrmAddTransDQ") : QStringLiteral("FrmAddTrans"));
}

void TFrmAddTrans::connectPage()
{
    cbAddBillNo = Controls.Get<QComboBox>(QStringLiteral("cbAddBillNo"));
    CbOutCurr = Controls.Get<TMHDropDownList>(QStringLiteral("CbOutCurr"));
    CbInCurr = Controls.Get<TMHDropDownList>(QStringLiteral("CbInCurr"));
    CbLimit = Controls.Get<QComboBox>(QStringLiteral("CbLimit"));
    CbProid = Controls.Get<QComboBox>(QStringLiteral("CbProid"));
    edHangSum = Controls.Get<TNumericEdit>(QStringLiteral("edHangSum"));
    edLossSum = Controls.Get<TNumericEdit>(QStringLiteral("edLossSum"));
    LabPrice = Controls.Get<QLabel>(QStringLiteral("LabPrice"));
    Validity = new ValidityLists(this);
    // Only the demand page's limit box follows the day; the fixed-term page's box is never
    // rebuilt.
    if (!m_fixedTerm)
        Validity->Add(CbLimit);
    if (BtnOk)
        connect(BtnOk, &QPushButton::clicked, this, &TFrmAddTrans::SubmitAppend);
    if (BtnReset)
        connect(BtnReset, &QPushButton::clicked, this, &TFrmAddTrans::ResetInputs);
    // On the demand page, choosing a contract from the list or finishing typing one both look it
    // up in today's list (kind 1).
    if (cbAddBillNo && !m_fixedTerm) {
        connect(cbAddBillNo, &QComboBox::activated, this, [this] { ShowOrderPair(1); });
        if (QLineEdit *line = cbAddBillNo->lineEdit())
            connect(line, &QLineEdit::editingFinished, this, [this] { ShowOrderPair(1); });
    }
    // Closing the bought list recomputes the rate label from the chosen pair.
    if (CbInCurr && !m_fixedTerm)
        connect(CbInCurr, &TMHDropDownList::closeUp, this, &TFrmAddTrans::inClosed);
}

void TFrmAddTrans::ResetPage()
{
    if (!Built())
        return;
    // The fixed-term page reloads its periods on every reset.
    if (m_fixedTerm)
        fillPeriods(CbProid, m_pageId);
    if (cbAddBillNo) {
        const QSignalBlocker block(cbAddBillNo);
        cbAddBillNo->clear();
        // 请选择 is set as edit text, not as an item; FillOpenOrders below keeps it as the shown
        // text.
        cbAddBillNo->setEditText(QStringLiteral("请选择"));
    }
    if (LabPrice)
        LabPrice->setText(QStringLiteral("-"));
    for (TNumericEdit *e : {edHangSum, edLossSum})
        if (e)
            e->SetValue(0);
    // The bought list comes from the currency table; the sold list is emptied and set to key 0,
    // since on the demand page ShowOrderPair fills it from the chosen contract.
    fillFromTable(CbInCurr);
    if (CbOutCurr) {
        const QSignalBlocker block(CbOutCurr);
        CbOutCurr->Clear();
        CbOutCurr->SetKey(0);
    }
    if (!m_fixedTerm)
        Validity->Rebuild();
    SetPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    FillOpenOrders();
}

// The fixed-term page reports no sold currency (0).
void TFrmAddTrans::GetPair(int *bought, int *sold) const
{
    *bought = keyOf(CbInCurr);
    *sold = m_fixedTerm ? 0 : keyOf(CbOutCurr);
}

void TFrmAddTrans::FillOpenOrders()
{
    // The fixed-term page has no list of open orders.
    if (!cbAddBillNo || m_fixedTerm)
        return;
    // The shown text survives the refill: items are replaced, the selection cleared to -1 and the
    // text put back, so a refill never picks a contract for the customer.
    const QString text = cbAddBillNo->currentText();
    const QSignalBlocker block(cbAddBillNo);
    cbAddBillNo->clear();
    cbAddBillNo->addItems(OpenOrderContracts(BargainingToday));
    cbAddBillNo->setCurrentIndex(-1);
    cbAddBillNo->setEditText(text);
}

void TFrmAddTrans::ShowOrderPair(int listKind)
{
    if (m_fixedTerm || !cbAddBillNo || !CbOutCurr || !CbInCurr)
        return;
    // listKind 1 reads today's list; any other value reads the history list.
    const TBargainingHistory *list =
        listKind == 1 ? static_cast<const TBargainingHistory *>(BargainingToday) : BargainingHistory;
    const ContractPair p = AppendPairOf(cbAddBillNo->currentText(), list);
    // The contract's sell code and name fill CbOutCurr and its buy code and name fill CbInCurr,
    // each as that list's only item.
    for (auto [box, code, name] : {std::tuple{CbOutCurr, p.sellCode, p.sellName}, std::tuple{CbInCurr, p.buyCode, p.buyName}}) {
        const QSignalBlocker block(box);
        box->Clear();
        if (p.found)
            box->AddItem(name, code);
        else
            box->AddItem(QStringLiteral("-"), 0);
        // A found contract fixes the pair: both lists are disabled with its codes chosen;
        // otherwise each holds a single "-" entry with key 0 and stays enabled.
        box->setEnabled(!p.found);
        box->SetKey(p.found ? code : 0);
    }
}

void TFrmAddTrans::inClosed()
{
    if (!CbOutCurr || !CbInCurr || !LabPrice)
        return;
    const int in = keyOf(CbInCurr), out = keyOf(CbOutCurr);
    // Both currencies are needed for a rate; their codes are passed as two-digit text, bought
    // first.
    const double rate = in > 0 && out > 0 ? pairRate(TwoDigitCode(in), TwoDigitCode(out)) : 0;
    // Four decimals with grouping, or "-" when no rate is known.
    LabPrice->setText(rate > 0 ? Formats::formatGrouped(rate, 4) : QStringLiteral("-"));
}

void TFrmAddTrans::LoadPeriods()
{
    fillPeriods(CbProid, m_pageId);
}

AppendPageInput TFrmAddTrans::readAppend() const
{
    AppendPageInput a;
    a.fixedTerm = m_fixedTerm;
    a.hasContractBox = cbAddBillNo != nullptr;
    a.contractBoxEnabled = cbAddBillNo && cbAddBillNo->isEnabled();
    a.contractText = cbAddBillNo ? cbAddBillNo->currentText() : QString();
    // On the fixed-term page the sold list and the limit box are reported absent even when
    // present.
    a.hasOutList = CbOutCurr != nullptr && !m_fixedTerm;
    a.hasInList = CbInCurr != nullptr;
    a.outCode = keyOf(CbOutCurr);
    a.inCode = keyOf(CbInCurr);
    a.hasTakeProfit = edHangSum != nullptr;
    a.hasStopLoss = edLossSum != nullptr;
    a.takeProfit = edHangSum ? edHangSum->Value() : 0;
    a.stopLoss = edLossSum ? edLossSum->Value() : 0;
    a.hasPassword = edPwd != nullptr;
    a.password = edPwd ? edPwd->text() : QString();
    a.hasLimit = CbLimit != nullptr && !m_fixedTerm;
    a.limitIndex = indexOf(CbLimit);
    a.hasPeriodList = CbProid != nullptr;
    a.periodKey = keyOf(CbProid);
    // periodKey -1 marks no chosen period or no list, distinct from a key of 0; periodText then
    // stays empty.
    if (CbProid && CbProid->currentIndex() >= 0)
        a.periodText = CbProid->currentText();
    else
        a.periodKey = -1;
    return a;
}

bool TFrmAddTrans::PrepareAppend(TDelegateOpponent &append, int listKind)
{
    const AppendPageInput input = readAppend();
    // On a failed check the request is left unfilled and false tells the caller not to send it.
    const PageCheck check = ValidateAppend(input);
    if (!check.ok) {
        focusAndWarn(Controls, check);
        return false;
    }
    // Without the currency list it fails silently, after the check passed.
    if (!CurrencyList)
        return false;
    const TBargainingHistory *list =
        listKind == 1 ? static_cast<const TBargainingHistory *>(BargainingToday) : BargainingHistory;
    // The contract text is looked up in the chosen list to fill the request.
    FillAppendRequest(append, input, *CurrencyList, list, clockNow());
    return true;
}

void TFrmAddTrans::SubmitAppend()
{
    auto flow = TradeFlow::Begin(m_fixedTerm ? QStringLiteral("定期追加挂单") : QStringLiteral("追加挂单"));
    if (!flow)
        return;
    try {
        if (!DelegateOpponent)
            return;
        TDelegateOpponent &append = flow->CopyOf(*DelegateOpponent);
        if (!PrepareAppend(append))
            return;
        // The request's password goes to the session before the confirmation, so it is kept even
        // when the customer declines.
        sessionPassword(append.TransPassword);
        // The fixed-term page uses its own confirmation; only answer 1 sends.
        const int answer = m_fixedTerm ? ConfirmAppendFixed(append, window()) : ConfirmAppend(append, window());
        if (answer != 1)
            return;
        // 321204 carries no extra parameters.
        SendOrderStep(append, m_fixedTerm ? QString() : Defined.Collect(), QStringLiteral("追加挂单失败！"),
                      QStringLiteral("追加挂单"), environment(), [this] { refreshAfterCheck(); });
    } catch (const std::exception &e) {
        logLine(QStringLiteral("appended order: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logLine(QStringLiteral("appended order: unknown error"));
    }
}

void TFrmAddTrans::ResetInputs()
{
    // Cleared to empty text here, not to the 请选择 that ResetPage shows.
    if (cbAddBillNo)
        cbAddBillNo->setEditText(QString());
    // The fixed-term page's sold list is left as it is.
    for (TMHDropDownList *box : {m_fixedTerm ? nullptr : CbOutCurr, CbInCurr})
        if (box)
            box->SetKey(0);
    for (TNumericEdit *e : {edHangSum, edLossSum})
        if (e)
            e->SetValue(0);
    if (LabPrice)
        LabPrice->setText(QStringLiteral("-"));
    if (edPwd && !saveDealPwd())
        edPwd->clear();
}

// --- the pop-up ------------------------------------------------------------------------------------

TAddTransPopupFm::TAddTransPopupFm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddTransPopupFm"));
    setWindowTitle(QStringLiteral("追加挂单"));
    // Frameless: the band below, with its × button, takes the place of the title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("pnDescribeBand"));
    band->setStyleSheet(QStringLiteral("background:#3598D9; color:white;"));
    auto *row = new QHBoxLayout(band);
    pnDescribe = new QLabel(QStringLiteral("追加挂单"), band);
    pnDescribe->setObjectName(QStringLiteral("pnDescribe"));
    BtnClose = new QPushButton(QStringLiteral("×"), band);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setFlat(true);
    BtnClose->setFixedSize(20, 20);
    row->addWidget(pnDescribe, 1);
    row->addWidget(BtnClose);
    column->addWidget(band);
    // Built here so that its controls exist when ShowAppendPopup resets and fills the page.
    FrmAddTrans1 = new TFrmAddTrans(this);
    FrmAddTrans1->setObjectName(QStringLiteral("FrmAddTrans1"));
    FrmAddTrans1->setStyleSheet(QStringLiteral("#FrmAddTrans1{background:#E1E1E1;}"));
    FrmAddTrans1->BuildPage();
    column->addWidget(FrmAddTrans1);
    // reject ends exec with 0, which ShowAppendPopup maps to result 2.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

AppendPopupResult ShowAppendPopup(const QString &contractNo, int listKind, TDelegateOpponent &append, QWidget *parent)
{
    AppendPopupResult out;
    // Created on the heap and deleted at the end, after the caller's values have been taken from
    // it.
    auto *popup = new TAddTransPopupFm(parent);
    TFrmAddTrans *page = popup->FrmAddTrans1;
    // ResetPage fills the lists and the password first; the contract text is then set over its
    // 请选择.
    page->ResetPage();
    if (page->cbAddBillNo)
        page->cbAddBillNo->setEditText(contractNo);
    // Shows the contract's pair from the caller's list, today's or the history, before the box is
    // locked.
    page->ShowOrderPair(listKind);
    // The contract cannot be changed in the popup, and a found pair's currency lists are disabled
    // as well.
    if (page->cbAddBillNo)
        page->cbAddBillNo->setEnabled(false);
    if (page->BtnRefresh)
        page->BtnRefresh->setEnabled(false);
    if (page->BtnReset) {
        page->BtnReset->setText(QStringLiteral("取消"));
        // The page's reset is replaced by closing the popup, and the button is relabelled 取消.
        QObject::disconnect(page->BtnReset, nullptr, page, nullptr);
        QObject::connect(page->BtnReset, &QPushButton::clicked, popup, &QDialog::reject);
    }
    page->SetPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    page->EnablePassword(true);
    if (page->BtnOk) {
        // The page's own submit is replaced: 确定 only checks the page and fills the caller's
        // `append`; sending is left to the caller.
        QObject::disconnect(page->BtnOk, nullptr, page, nullptr);
        // exec runs its event loop inside this function, so `out`, `append` and `listKind`,
        // captured by reference, are still in scope whenever the click runs.
        QObject::connect(page->BtnOk, &QPushButton::clicked, popup, [&, page, popup] {
            if (!page->PrepareAppend(append, listKind))
                return;
            // Only the user's stored password is updated here, under SaveDealPwd; no page fields
            // are set.
            if (saveDealPwd() && CurrentUser)
                CurrentUser->TransPassword = append.TransPassword;
            // The values the caller sends, taken while the fields still exist.
            out.extras = page->Defined.Collect();
            // Ends exec with 1 only after a successful fill, so result 1 always comes with a
            // filled request.
            popup->done(1);
        });
    }
    // Any other end, × or 取消 (reject) or Esc, gives 2.
    out.result = popup->exec() == 1 ? 1 : 2;
    // Extras are returned only with result 1.
    if (out.result != 1)
        out.extras.clear();
    // Deleted only after the extras were copied into `out`; the page and its fields go with it.
    delete popup;
    return out;
}

// --- order cancel ------------------------------------------------------------------------------------

TFrmDeleCancel::TFrmDeleCancel(QWidget *parent) : TOrderFormPage(QStringLiteral("5"), parent)
{
    setObjectName(QStringLiteral("FrmDeleCancelPage"));
}

void TFrmDeleCancel::connectPage()
{
    cborder = Controls.Get<QComboBox>(QStringLiteral("cborder"));
    LabPrice = Controls.Get<QLabel>(QStringLiteral("LabPrice"));
    LabOutCurr = Controls.Get<QLabel>(QStringLiteral("LabOutCurr"));
    LabInCurr = Controls.Get<QLabel>(QStringLiteral("LabInCurr"));
    LabAmount = Controls.Get<QLabel>(QStringLiteral("LabAmount"));
    LabSum = Controls.Get<QLabel>(QStringLiteral("LabSum"));
    LabDeleSum = Controls.Get<QLabel>(QStringLiteral("LabDeleSum"));
    BtnSumit = Controls.Get<QPushButton>(QStringLiteral("BtnSumit"));
    if (BtnSumit)
        connect(BtnSumit, &QPushButton::clicked, this, &TFrmDeleCancel::SubmitCancel);
    // Choosing from the list or finishing typing both show that order's details.
    if (cborder) {
        connect(cborder, &QComboBox::activated, this, &TFrmDeleCancel::ShowOrderDetail);
        if (QLineEdit *line = cborder->lineEdit())
            connect(line, &QLineEdit::editingFinished, this, &TFrmDeleCancel::ShowOrderDetail);
    }
}

void TFrmDeleCancel::ResetPage()
{
    if (!Built())
        return;
    if (cborder) {
        const QSignalBlocker block(cborder);
        cborder->clear();
        cborder->setEditText(QStringLiteral("请选择"));
    }
    for (QLabel *l : {LabPrice, LabOutCurr, LabInCurr, LabAmount, LabSum, LabDeleSum})
        if (l)
            l->setText(QStringLiteral("        "));
    SetPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    if (edPwd)
        edPwd->setVisible(true);
    // The refill keeps the 请选择 text set above, as FillOpenOrders does.
    FillOrders();
}

void TFrmDeleCancel::FillOrders()
{
    if (!cborder)
        return;
    // The same refill as FillOpenOrders, here with the cancelable contracts of today's list.
    const QString text = cborder->currentText();
    const QSignalBlocker block(cborder);
    cborder->clear();
    cborder->addItems(CancelableContracts(BargainingToday));
    cborder->setCurrentIndex(-1);
    cborder->setEditText(text);
}

void TFrmDeleCancel::ShowOrderDetail()
{
    if (!cborder)
        return;
    // pairRate is handed in so the detail texts can include a current rate; all other texts come
    // from today's list.
    const OrderDetailTexts t = OrderDetailFor(cborder->currentText(), BargainingToday, pairRate);
    // A missing label is skipped; the other labels still update.
    for (auto [label, text] : {std::pair{LabOutCurr, t.outCurr}, std::pair{LabInCurr, t.inCurr},
                               std::pair{LabAmount, t.amount}, std::pair{LabSum, t.takeProfit},
                               std::pair{LabDeleSum, t.stopLoss}, std::pair{LabPrice, t.price}})
        if (label)
            label->setText(text);
}

void TFrmDeleCancel::SubmitCancel()
{
    auto flow = TradeFlow::Begin(QStringLiteral("委托撤单"));
    if (!flow)
        return;
    try {
        CancelPageInput input;
        input.hasContractBox = cborder != nullptr;
        input.contractText = cborder ? cborder->currentText() : QString();
        input.hasPassword = edPwd != nullptr;
        input.password = edPwd ? edPwd->text() : QString();
        const PageCheck check = ValidateCancel(input);
        if (!check.ok) {
            focusAndWarn(Controls, check);
            return;
        }
        if (!DelegateCancel)
            return;
        TDelegateCancel &cancel = flow->CopyOf(*DelegateCancel);
        FillCancelRequest(cancel, input);
        // The password goes to the session only when the page has a password field.
        if (input.hasPassword)
            sessionPassword(cancel.TransPassword);
        // Only answer 1 sends; any other answer ends the cancel.
        if (ConfirmCancel(cancel, 1, window()) != 1)
            return;
        // 320400 carries no defined fields, and none are left for the next
        // request.
        SendOrderStep(cancel, QString(), QStringLiteral("撤单失败！"), QStringLiteral("委托撤单"), environment(),
                      [this] { refreshAfterCheck(); });
    } catch (const std::exception &e) {
        // Exceptions outside SendOrderStep are only logged; the customer sees no message.
        logLine(QStringLiteral("cancel: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logLine(QStringLiteral("cancel: unknown error"));
    }
}
