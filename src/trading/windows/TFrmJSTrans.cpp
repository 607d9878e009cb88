/*
 * Builds the two instant-trade pages from a page definition, keeps their reference rate, balance
 * and amount precision in step with the chosen currencies, and sends the trade. TJSTransPage holds
 * the controls looked up by name, the shared submit path and the refreshes after a deal;
 * TFrmJSTrans takes the sold currency from a list, while TFrmJSTransDQ derives it from a chosen
 * fixed-term sub-account. BuildPage must run before the other methods do anything, since every
 * control starts as nullptr. Submit takes a trade flow, validates the input, confirms with a quote
 * count-down and then deals, passing every outcome to messages and to main-window notifications
 * through hooks.
 */
#include "TFrmJSTrans.h"

#include "TNumericEdit.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "TTransConfirmDlg.h"

#include "trading/core/BusyGuard.h"
#include "trading/core/InstantTrade.h"
#include "trading/core/PageDefinition.h"
#include "trading/core/QuoteCountdown.h"
#include "trading/core/TTransAction.h"
#include "trading/core/TradeFlow.h"
#include "trading/core/TradeSession.h"
#include "trading/core/TradeTexts.h"

#include "bank/core/DiagnosticLog.h"
#include "model/ForexErrors.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/SessionBank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// Writes one diagnostic entry: the current time on its own line, then the text.
void logLine(const QString &text)
{
    DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n") + text);
}

// Turns a currency code into text through TwoDigitCode; zero or negative codes mean nothing is
// chosen and give an empty string.
QString code2(int code)
{
    return code > 0 ? TwoDigitCode(code) : QString();
}

} // namespace

// --- the shared part -------------------------------------------------------------------

TJSTransPage::TJSTransPage(bool fixedTerm, QWidget *parent)
    : QWidget(parent), m_fixedTerm(fixedTerm), m_presenter(nullptr)
{
    // Lets a style sheet paint the background of this plain QWidget subclass, which it would not
    // do otherwise.
    setAttribute(Qt::WA_StyledBackground);
}

// A missing definition leaves the page unbuilt, so Built() stays false.
bool TJSTransPage::BuildPage()
{
    const auto doc = LoadPageDefinition();
    if (!doc)
        return false;
    return BuildPage(*doc);
}

bool TJSTransPage::BuildPage(const QDomDocument &definition)
{
    // Controls are created from the definition for this page's PageId, and Defined gathers the
    // page's extra defined fields for later requests. Each Get below yields nullptr for a name the
    // definition lacks, which is why every later use checks the pointer.
    m_layout = Controls.BuildTradePage(definition, PageId(), this, &Defined);
    if (!m_layout.built)
        return false;
    CbOutCurr = Controls.Get<TMHDropDownList>(QStringLiteral("CbOutCurr"));
    CbInCurr = Controls.Get<TMHDropDownList>(QStringLiteral("CbInCurr"));
    CbSubAcct = Controls.Get<QComboBox>(QStringLiteral("CbSubAcct"));
    CbProid = Controls.Get<QComboBox>(QStringLiteral("CbProid"));
    edAmount = Controls.Get<TNumericEdit>(QStringLiteral("edAmount"));
    edPwd = Controls.Get<QLineEdit>(QStringLiteral("edPwd"));
    RadCash = Controls.Get<QRadioButton>(QStringLiteral("RadCash"));
    RadBill = Controls.Get<QRadioButton>(QStringLiteral("RadBill"));
    RadIn = Controls.Get<QRadioButton>(QStringLiteral("RadIn"));
    RadOut = Controls.Get<QRadioButton>(QStringLiteral("RadOut"));
    LabelRate = Controls.Get<QLabel>(QStringLiteral("LabelRate"));
    LabelPriceIn = Controls.Get<QLabel>(QStringLiteral("LabelPriceIn"));
    LabelPriceOut = Controls.Get<QLabel>(QStringLiteral("LabelPriceOut"));
    BtnChange = Controls.Get<QPushButton>(QStringLiteral("BtnChange"));
    BtnYE = Controls.Get<QPushButton>(QStringLiteral("BtnYE"));
    BtnOk = Controls.Get<QPushButton>(QStringLiteral("BtnOk"));
    BtnReset = Controls.Get<QPushButton>(QStringLiteral("BtnReset"));
    ckRedo = Controls.Get<QCheckBox>(QStringLiteral("ckRedo"));

    // Both radio groups share one handler and the subclass decides what a click means. clicked
    // fires only on user clicks, not on setChecked.
    for (QRadioButton *r : {RadCash, RadBill, RadIn, RadOut})
        if (r)
            connect(r, &QRadioButton::clicked, this, [this, r] { radioClicked(r); });
    if (BtnOk)
        connect(BtnOk, &QPushButton::clicked, this, &TJSTransPage::Submit);
    if (BtnYE)
        connect(BtnYE, &QPushButton::clicked, this, &TJSTransPage::FullAmount);
    if (BtnReset)
        connect(BtnReset, &QPushButton::clicked, this, [this] { ResetInputs(); });
    // Page-specific signals are connected last, once every control pointer is set; m_built is
    // raised only after a complete build.
    connectPage();
    m_built = true;
    return true;
}

void TJSTransPage::SetPassword(const QString &text)
{
    if (edPwd)
        edPwd->setText(text);
}

void TJSTransPage::EnablePassword(bool enabled)
{
    if (edPwd)
        edPwd->setEnabled(enabled);
}

void TJSTransPage::FocusFirst()
{
    if (RadCash)
        RadCash->setFocus();
}

// Only "0" (cash) and "1" (bill) are acted on; any other flag leaves the radios as they are.
void TJSTransPage::SetBillFlag(const QString &flag)
{
    if (flag == QLatin1String("0") && RadCash)
        RadCash->setChecked(true);
    else if (flag == QLatin1String("1") && RadBill)
        RadBill->setChecked(true);
}

QString TJSTransPage::billFlag() const
{
    // Anything but a checked RadCash counts as "1", including a page with no RadCash at all.
    return RadCash && RadCash->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

int TJSTransPage::codeOf(const TMHDropDownList *box)
{
    // Negative keys are clamped to 0, so callers can treat any value above 0 as a chosen currency.
    return box ? std::max(0, box->Key()) : 0;
}

void TJSTransPage::selectCode(TMHDropDownList *box, int code)
{
    // A code the list does not offer is ignored rather than clearing the current choice.
    if (!box || code <= 0 || !box->Model().EntryByKey(code))
        return;
    box->SetKey(code);
}

void TJSTransPage::fillCurrencies(TMHDropDownList *box)
{
    LoadTradeCurrencies(box);
}

void TJSTransPage::fitAmountDecimals(int soldCode, int boughtCode)
{
    if (!edAmount)
        return;
    // The amount is in the bought currency when RadIn is checked, otherwise in the sold one. For
    // example, with yen sold and RadOut checked the field gets 0 decimals; with RadIn checked it
    // follows the bought currency instead.
    const int code = RadIn && RadIn->isChecked() ? boughtCode : soldCode;
    edAmount->SetDecimals(code > 0 && Formats::isYen(code2(code)) ? 0 : 2);
}

void TJSTransPage::showReference(int soldCode, int boughtCode, double balance)
{
    CrossRateResult cr;
    // Without both codes the cross rate stays default-constructed, and ShowReference gets its
    // empty kind and rate.
    if (soldCode > 0 && boughtCode > 0) {
        const TradeEnvironment env = TradeEnvironment::FromShared();
        // The bought currency comes first, then the sold one.
        cr = env.crossRate(code2(boughtCode), code2(soldCode));
    }
    showTexts(ShowReference(soldCode, boughtCode, cr.kind, cr.rate, balance));
    // A negative balance is stored as 0, so "全" never fills in a negative amount.
    m_referenceBalance = balance > 0 ? balance : 0;
}

void TJSTransPage::showTexts(const ReferenceTexts &t)
{
    // The labels size themselves to their text.
    for (auto [label, text] : {std::pair{LabelPriceIn, t.balance}, std::pair{LabelRate, t.rate},
                               std::pair{LabelPriceOut, t.available}}) {
        if (!label)
            continue;
        label->setText(text);
        label->adjustSize();
    }
}

void TJSTransPage::SetQuotesStale(bool stale, const QString &text)
{
    if (!LabelRate)
        return;
    LabelRate->setEnabled(!stale);
    LabelRate->setToolTip(stale ? text : QString());
}

void TJSTransPage::tellPair()
{
    if (hooks.notifyMain)
        hooks.notifyMain(MsgTradePairChanged, 0);
}

void TJSTransPage::selectInViews(int code, const QString &flagOrSign)
{
    if (hooks.selectAccountInViews)
        hooks.selectAccountInViews(code, flagOrSign);
}

void TJSTransPage::FullAmount()
{
    double amount = 0;
    // The direction is "1" when RadOut is checked, else "0". The amount is written only when
    // ::FullAmount reports success, so a failure leaves the field untouched.
    const QString dir = RadOut && RadOut->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (edAmount && ::FullAmount(m_referenceBalance, dir, &amount))
        edAmount->SetValue(amount);
}

InstantPageInput TJSTransPage::readInput() const
{
    // The has* flags tell ValidateInstant which controls this definition offered, so checks for
    // absent controls are skipped.
    InstantPageInput in;
    in.fixedTerm = m_fixedTerm;
    in.hasOutList = CbOutCurr != nullptr;
    in.hasInList = CbInCurr != nullptr;
    in.hasAmount = edAmount != nullptr;
    in.hasPassword = edPwd != nullptr;
    in.hasInButton = RadIn != nullptr;
    in.hasOutButton = RadOut != nullptr;
    in.hasSubList = CbSubAcct != nullptr;
    in.outCode = codeOf(CbOutCurr);
    in.inCode = codeOf(CbInCurr);
    in.amount = edAmount ? edAmount->Value() : 0;
    in.inChecked = RadIn && RadIn->isChecked();
    in.outChecked = RadOut && RadOut->isChecked();
    in.cashChecked = RadCash && RadCash->isChecked();
    in.repeat = ckRedo && ckRedo->isChecked();
    in.password = edPwd ? edPwd->text() : QString();
    // An index below 0 means nothing is chosen; the text and period then stay empty and
    // periodChosen stays false.
    if (CbSubAcct && CbSubAcct->currentIndex() >= 0)
        in.subAccountText = CbSubAcct->currentText();
    if (CbProid && CbProid->currentIndex() >= 0) {
        in.periodChosen = true;
        in.periodText = CbProid->currentText();
        in.periodKey = CbProid->currentData().toInt();
    }
    return in;
}

TradeEnvironment TJSTransPage::environment()
{
    TradeEnvironment env = TradeEnvironment::FromShared();
    // The hook is read when the notification fires, not when the environment is built.
    env.notify = [this](int message, int flag) {
        if (hooks.notifyMain)
            hooks.notifyMain(message, flag);
    };
    // The presenter is rebuilt for the current top-level window on each call, and env points at
    // this member, so the environment is only usable while the page exists.
    m_presenter = TDealSuccessPresenter(window());
    env.presenter = &m_presenter;
    env.journal = TradeSession::Journal();
    return env;
}

void TJSTransPage::Submit()
{
    // The flow first: a second click, a held Enter or another page gets
    // nothing while this one runs.
    auto flow = TradeFlow::Begin(m_fixedTerm ? QStringLiteral("定期实时交易") : QStringLiteral("实时交易"));
    // A null flow means none could be taken, so the click does nothing.
    if (!flow)
        return;
    // Every exception stops here and is only logged, with no message box.
    try {
        runFlow(*flow);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("instant trade: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logLine(QStringLiteral("instant trade: unknown error"));
    }
}

void TJSTransPage::runFlow(TradeFlow &flow)
{
    const InstantPageInput input = readInput();
    const PageCheck check = ValidateInstant(input);
    // When the check fails, the named control takes the focus before the warning, if the
    // definition has it.
    if (!check.ok) {
        if (QWidget *w = Controls.Named(check.focus))
            w->setFocus();
        Msg::warning(check.message);
        return;
    }
    if (!Bargaining || !CurrencyList)
        return;
    // The flow's own copy is filled, so the shared Bargaining object is not changed by this
    // request.
    TBargaining &trade = flow.CopyOf(*Bargaining);
    FillInstantRequest(trade, input, *CurrencyList, CurrentAccount);
    // With SaveDealPwd the entered trade password becomes the user's stored one. The stored value
    // then goes to every trade page through the hook, or only to this page's field when there is
    // no hook.
    if (Settings && Settings->SaveDealPwd && CurrentUser)
        CurrentUser->TransPassword = trade.TransPassword;
    const QString session = CurrentUser ? CurrentUser->TransPassword : QString();
    if (hooks.setSessionPassword)
        hooks.setSessionPassword(session);
    else
        SetPassword(session);

    // The quote and its deal carry the same extras: this page's defined
    // fields (the fixed-term transactions carry none).
    TradeExtrasScope extras(Settings, m_fixedTerm ? QString() : Defined.Collect());
    const TradeEnvironment env = environment();
    const bool fixedTerm = m_fixedTerm;
    // Captured by reference: trade and extras must outlive every send, which holds because all
    // sends happen inside runFlow.
    auto beforeSend = [&trade, &extras, fixedTerm] {
        // Every send clears the deposit kind of the record; each one sets it.
        trade.IsFixedTerm = fixedTerm;
        extras.Apply();
    };
    // ConfirmWithRepeats calls the dialog with a repeat count derived from RepeatFlag. Answer 1
    // means deal, 2 means give the quote up, and any other value sends nothing more.
    const int answer = ConfirmWithRepeats(trade.RepeatFlag, [&](int repeats) {
        return fixedTerm ? ConfirmInstantFixed(trade, repeats, env, beforeSend, window())
                         : ConfirmInstant(trade, repeats, env, beforeSend, window());
    });
    if (answer == 1) {
        deal(trade, env, beforeSend);
    } else if (answer == 2) {
        // The quote is given up; nothing is sent for it.
        try {
            // Errors of this give-up send are swallowed; no deal was made, so nothing is reported.
            trade.Step = QStringLiteral("0002");
            beforeSend();
            TTransAction::DoTrans(trade, true, true, env);
        } catch (...) {
        }
    }
}

void TJSTransPage::deal(TBargaining &trade, const TradeEnvironment &env, const std::function<void()> &beforeSend)
{
    // The step is set first, and beforeSend then restores IsFixedTerm and the extras on the record
    // just before the send.
    trade.Step = QStringLiteral("0003");
    beforeSend();
    try {
        TTransAction::DoTrans(trade, true, true, env);
    } catch (const EOutcomeUnknown &e) {
        logLine(QStringLiteral("deal %1 without an answer: %2").arg(e.TxCode(), e.Detail()));
        Msg::warning(e.message(), QStringLiteral("交易结果未知"));
        if (!CurrentAccount)
            return;
        const ReconcileResult r = TradeSession::CheckUnknownOutcome(trade, e.TxCode(), *CurrentAccount, env.journal,
                                                                    [this] { refreshAfterCheck(); });
        // Only a deal found to have gone through clears the amount, so the user must enter a fresh
        // amount for the next trade.
        if (r.verdict == ReconcileVerdict::Found && edAmount)
            edAmount->SetValue(0);
        Msg::information(r.Message(), QStringLiteral("交易结果"));
        return;
    } catch (const EResponseError &e) {
        Msg::error(e.message(), QStringLiteral("交易失败！"));
        return;
    } catch (const EConnectError &e) {
        Msg::error(e.message(), QStringLiteral("交易失败！"));
        return;
    }
    // The deal is done: nothing from here on is a failed trade.
    if (m_fixedTerm)
        refreshAfterFixedDeal();
    if (edAmount)
        edAmount->SetValue(0);
}

// The busy scope covers only the fetch and closes before any warning is shown.
void TJSTransPage::refreshAfterFixedDeal()
{
    if (!CurrentAccount)
        return;
    QString error;
    bool ok = false;
    {
        BusyScope busy(true);
        ok = AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error);
    }
    if (!ok) {
        // Only the refresh is reported as failed here; the deal itself succeeded.
        Msg::warning(QStringLiteral("交易已经成功，但刷新账户信息失败：") + error, QStringLiteral("刷新账户失败"));
        return;
    }
    if (hooks.notifyMain)
        hooks.notifyMain(MsgAccountChanged, 1);
}

// No busy window is shown here, and a failed fetch is only logged. MsgDealsChanged is sent whether
// or not the fetch succeeded.
void TJSTransPage::refreshAfterCheck()
{
    if (!CurrentAccount)
        return;
    QString error;
    if (AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error)) {
        if (hooks.notifyMain)
            hooks.notifyMain(MsgAccountChanged, 1);
    } else {
        logLine(QStringLiteral("account refresh after checking a trade failed: ") + error);
    }
    if (hooks.notifyMain)
        hooks.notifyMain(MsgDealsChanged, 0);
}

// --- demand -----------------------------------------------------------------------------------

TFrmJSTrans::TFrmJSTrans(QWidget *parent) : TJSTransPage(false, parent)
{
    setObjectName(QStringLiteral("FrmJSTrans"));
}

void TFrmJSTrans::connectPage()
{
    // The reference and the views follow a list when its drop-down closes.
    for (TMHDropDownList *box : {CbOutCurr, CbInCurr})
        if (box)
            connect(box, &TMHDropDownList::closeUp, this, [this, box] { listClosed(box); });
    if (BtnChange)
        connect(BtnChange, &QPushButton::clicked, this, &TFrmJSTrans::SwapCurrencies);
}

void TFrmJSTrans::listClosed(QWidget *box)
{
    UpdateReference();
    // Only the sold list moves the account views, to the sub-account of that currency and
    // cash/bill flag; both lists announce the pair change.
    if (box == CbOutCurr)
        selectInViews(codeOf(CbOutCurr), billFlag());
    tellPair();
}

void TFrmJSTrans::radioClicked(QRadioButton *button)
{
    UpdateReference();
    // Direction radios only update the reference; cash/bill radios also move the account views.
    if (button == RadCash || button == RadBill)
        selectInViews(codeOf(CbOutCurr), billFlag());
}

void TFrmJSTrans::SwapCurrencies()
{
    if (!CbOutCurr || !CbInCurr)
        return;
    const int out = codeOf(CbOutCurr);
    const int in = codeOf(CbInCurr);
    // There is nothing to swap when neither list has a choice. When only one is empty, its key 0
    // is passed across to the other list.
    if (out <= 0 && in <= 0)
        return;
    CbOutCurr->SetKey(in);
    CbInCurr->SetKey(out);
    // Both close handlers run, so the reference is updated twice, the views follow the new sold
    // currency and the pair change is announced twice.
    listClosed(CbOutCurr);
    listClosed(CbInCurr);
}

void TFrmJSTrans::ResetPage()
{
    // Before BuildPage there are no controls to reset.
    if (!Built())
        return;
    if (edAmount)
        edAmount->SetValue(0);
    fillCurrencies(CbOutCurr);
    fillCurrencies(CbInCurr);
    // The trade password of the session, never the login password.
    SetPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    UpdateReference();
}

void TFrmJSTrans::GetPair(int *bought, int *sold) const
{
    *bought = codeOf(CbInCurr);
    *sold = codeOf(CbOutCurr);
}

void TFrmJSTrans::SetPairFromText(const QString &bought, const QString &sold)
{
    // A blank text leaves its list alone. Text that toInt cannot read, such as "abc", gives 0,
    // which selectCode ignores.
    if (!bought.trimmed().isEmpty())
        selectCode(CbInCurr, bought.trimmed().toInt());
    if (!sold.trimmed().isEmpty())
        selectCode(CbOutCurr, sold.trimmed().toInt());
    UpdateReference();
}

void TFrmJSTrans::UpdateReference()
{
    // Decimals are fitted even when labels are missing; the reference itself needs every control
    // listed below.
    fitAmountDecimals(codeOf(CbOutCurr), codeOf(CbInCurr));
    if (!CbOutCurr || !CbInCurr || !RadCash || !RadIn || !LabelRate || !LabelPriceIn || !LabelPriceOut)
        return;
    const int sold = codeOf(CbOutCurr);
    // Looks up the available balance for the sold currency and the current cash/bill flag, with no
    // AccSign. With no sold currency the balance is 0.
    const double balance = sold > 0 ? FindAvailable(CurrentAccount, sold, billFlag(), QString()) : 0;
    showReference(sold, codeOf(CbInCurr), balance);
}

void TFrmJSTrans::ResetInputs()
{
    // Defaults: RadOut and RadCash checked, amount 0, both lists at key 0, repeat off.
    if (RadOut)
        RadOut->setChecked(true);
    if (RadCash)
        RadCash->setChecked(true);
    if (edAmount)
        edAmount->SetValue(0);
    for (TMHDropDownList *box : {CbOutCurr, CbInCurr})
        if (box)
            box->SetKey(0);
    if (ckRedo)
        ckRedo->setChecked(false);
    // The password is kept when SaveDealPwd is set.
    if (edPwd && !(Settings && Settings->SaveDealPwd))
        edPwd->clear();
    showTexts(EmptyReference());
    // Zeroed together with the labels, so "全" cannot fill in a balance that is no longer shown.
    m_referenceBalance = 0;
    if (CbInCurr)
        CbInCurr->setFocus();
}

// --- fixed-term ---------------------------------------------------------------------------------

TFrmJSTransDQ::TFrmJSTransDQ(QWidget *parent) : TJSTransPage(true, parent)
{
    setObjectName(QStringLiteral("FrmJSTransDQ"));
}

void TFrmJSTransDQ::connectPage()
{
    // Only the bought list and the sub-account list are connected, because the sold currency comes
    // from the sub-account and this page has no swap.
    if (CbInCurr)
        connect(CbInCurr, &TMHDropDownList::closeUp, this, [this] { listClosed(CbInCurr); });
    if (CbSubAcct)
        connect(CbSubAcct, &QComboBox::activated, this, [this] { listClosed(CbSubAcct); });
}

// The AccSign part of the chosen sub-account's text, or empty when nothing is chosen.
QString TFrmJSTransDQ::accSign() const
{
    if (!CbSubAcct || CbSubAcct->currentIndex() < 0)
        return QString();
    return SplitSubAccountText(CbSubAcct->currentText()).accSign;
}

int TFrmJSTransDQ::soldCode() const
{
    if (!CbSubAcct || CbSubAcct->currentIndex() < 0 || !CurrencyList)
        return 0;
    // The currency name from the sub-account text is looked up in the currency table; a Code that
    // is not a number gives 0.
    const TCurrency *c = CurrencyList->FindByName(SplitSubAccountText(CbSubAcct->currentText()).currencyName);
    return c ? c->Code.toInt() : 0;
}

void TFrmJSTransDQ::listClosed(QWidget *box)
{
    UpdateReference();
    const int sold = soldCode();
    // Without a known sold currency the views and the pair are left alone, although the reference
    // was still updated.
    if (sold <= 0)
        return;
    // A sub-account choice moves the views by AccSign, passing code 0; a bought-currency choice
    // only announces the pair.
    if (box == CbSubAcct)
        selectInViews(0, accSign());
    tellPair();
}

void TFrmJSTransDQ::radioClicked(QRadioButton *button)
{
    UpdateReference();
    // Cash/bill clicks move the views to the sold currency derived from the sub-account, which is
    // 0 when none is chosen.
    if (button == RadCash || button == RadBill)
        selectInViews(soldCode(), billFlag());
}

void TFrmJSTransDQ::LoadPeriods()
{
    if (!CbProid)
        return;
    const auto controller = CurrentBranchController();
    // ::LoadPeriods gets this page's id and the branch code, which is empty without a branch
    // controller; its selected index becomes the current period.
    const PeriodList periods = ::LoadPeriods(PageId(), controller ? controller->BranchCode() : QString());
    // Signals are blocked so that clearing and refilling the list does not run handlers part-way
    // through.
    const QSignalBlocker block(CbProid);
    CbProid->clear();
    for (const PlacedOption &o : periods.options)
        CbProid->addItem(o.text, o.key);
    CbProid->setCurrentIndex(periods.selected);
}

void TFrmJSTransDQ::LoadSubAccounts()
{
    if (!CbSubAcct)
        return;
    const QSignalBlocker block(CbSubAcct);
    CbSubAcct->clear();
    for (const SubAccountEntry &e : FixedTermSubAccounts(CurrentAccount))
        CbSubAcct->addItem(e.text, e.key);
    // Index -1 means a reload never chooses a sub-account by itself.
    CbSubAcct->setCurrentIndex(-1);
}

void TFrmJSTransDQ::SubAccountsChanged()
{
    // Fetched again: the customer's choice stays when the sub-account is
    // still there.
    const QString chosen = CbSubAcct && CbSubAcct->currentIndex() >= 0 ? CbSubAcct->currentText() : QString();
    LoadSubAccounts();
    // findText gives -1 when the remembered text is gone, which leaves nothing chosen.
    // setCurrentIndex does not emit activated, so the reference is updated explicitly.
    if (CbSubAcct && !chosen.isEmpty())
        CbSubAcct->setCurrentIndex(CbSubAcct->findText(chosen));
    UpdateReference();
}

void TFrmJSTransDQ::directionRule()
{
    const auto controller = CurrentBranchController();
    // Without a branch controller RadIn stays enabled.
    if (!controller || controller->AllowFixedTermIn) {
        if (RadIn)
            RadIn->setEnabled(true);
        return;
    }
    if (RadIn) {
        RadIn->setChecked(false);
        RadIn->setEnabled(false);
    }
    if (RadOut) {
        RadOut->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly to update the
        // reference and the views.
        radioClicked(RadOut);
    }
}

void TFrmJSTransDQ::ResetPage()
{
    if (!Built())
        return;
    // Sub-accounts are reloaded with nothing chosen and the direction rule is applied before
    // UpdateReference. Until a sub-account is chosen, UpdateReference therefore only fits the
    // amount decimals.
    LoadPeriods();
    if (edAmount)
        edAmount->SetValue(0);
    fillCurrencies(CbInCurr);
    SetPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    LoadSubAccounts();
    directionRule();
    UpdateReference();
}

void TFrmJSTransDQ::GetPair(int *bought, int *sold) const
{
    *bought = codeOf(CbInCurr);
    *sold = soldCode();
}

void TFrmJSTransDQ::SelectSubAccountText(const QString &text)
{
    if (!CbSubAcct)
        return;
    // Only an exact text match is chosen; the page then reacts as if the customer had picked it.
    const int i = CbSubAcct->findText(text, Qt::MatchExactly);
    if (i < 0)
        return;
    CbSubAcct->setCurrentIndex(i);
    listClosed(CbSubAcct);
}

void TFrmJSTransDQ::UpdateReference()
{
    // With no sub-account chosen the sold code is 0, so decimals follow the bought currency when
    // RadIn is checked and are 2 otherwise.
    fitAmountDecimals(CbSubAcct && CbSubAcct->currentIndex() >= 0 ? soldCode() : 0, codeOf(CbInCurr));
    if (!CbSubAcct || CbSubAcct->currentIndex() < 0 || !LabelRate || !LabelPriceIn || !LabelPriceOut)
        return;
    // The balance is looked up by AccSign rather than by currency code and flag.
    showReference(soldCode(), codeOf(CbInCurr), FindAvailable(CurrentAccount, 0, QString(), accSign()));
}
