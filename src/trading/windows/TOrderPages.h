#pragma once
// The order pages of the trade area: the pending-order pages TFrmHangTrans
// (demand, page definitions "2" with the appended-order section "3") and
// TFrmHangTransDQ (fixed-term, "7"), the appended-order pages TFrmAddTrans
// ("4") and TFrmAddTransDQ ("8"), the appended-order pop-up
// TAddTransPopupFm, and the order-cancel page TFrmDeleCancel ("5") of the
// cancel tab.
//
// Every money step takes the application's one trade flow, fills the
// flow's own copy of its request and goes through the trade executor; an
// answer that never came is checked against today's deals and never sent
// again; no exception leaves a handler.

#include "TFrmJSTrans.h"

#include <QDialog>
#include <QPointer>

class QTimer;
class TBargainingBase;
class TBargainingHistory;
class TDelegateOpponent;
struct AppendPageInput;
struct OrderPageInput;

// What a money step of an order page came to.
enum class OrderSendResult { Done, Failed, Unknown };

// The validity lists (CbLimit, CbAddLimit) follow the program clock's day:
// rebuilt at every reset and when the day changes. The check runs every
// DayCheckMs (tests shorten it).
class ValidityLists : public QObject
{
    Q_OBJECT
public:
    static inline int DayCheckMs = 30000;

    explicit ValidityLists(QObject *parent);
    void Add(QComboBox *box);
    // The entries of the clock's day now, the first one chosen.
    void Rebuild();

private:
    QList<QPointer<QComboBox>> m_boxes;
    QTimer *m_timer = nullptr;
    double m_day = -1;
};

// Sends one order step with the busy window: the failure caption for a
// refused or failed send; `what` names the step whose result is checked
// when the answer never came; a new record goes to today's list, or to the
// history list when `today` is false (a history row's action).
OrderSendResult SendOrderStep(TBargainingBase &request, const QString &extras, const QString &failCaption,
                              const QString &what, const TradeEnvironment &env, const std::function<void()> &refresh,
                              bool today = true);

class TFrmHangTrans : public TFrmJSTrans
{
    Q_OBJECT
public:
    explicit TFrmHangTrans(QWidget *parent = nullptr);

    void ResetPage() override;
    void SetPairFromText(const QString &bought, const QString &sold) override;
    void ResetInputs() override;
    // "提交": the order, then the appended order when the section is checked.
    void SubmitOrder();
    // The ckAddBill handler.
    void SectionToggled();
    // The main window's trade area height for the section (520 / 435).
    std::function<void(int)> setAreaHeight;

    TMHDropDownList *CbAddInCurr = nullptr;
    QComboBox *CbLimit = nullptr, *CbAddLimit = nullptr;
    TNumericEdit *edHangSum = nullptr, *edLossSum = nullptr, *edAddHang = nullptr, *edAddLoss = nullptr;
    QCheckBox *ckAddBill = nullptr;
    QWidget *PnlAddBill = nullptr;
    QPushButton *BtnCurrencyChange = nullptr;
    TDefinedControls SectionDefined;
    ValidityLists *Validity = nullptr;

protected:
    QString PageId() const override { return QStringLiteral("2"); }
    void connectPage() override;

private:
    OrderPageInput readOrder() const;
    bool appendAllowed() const;
};

class TFrmHangTransDQ : public TFrmJSTransDQ
{
    Q_OBJECT
public:
    explicit TFrmHangTransDQ(QWidget *parent = nullptr);

    void ResetPage() override;
    void ResetInputs() override;
    void SubmitOrder();

    QComboBox *CbLimit = nullptr;
    TNumericEdit *edHangSum = nullptr, *edLossSum = nullptr;
    ValidityLists *Validity = nullptr;

protected:
    QString PageId() const override { return QStringLiteral("7"); }
    void connectPage() override;
};

// The appended-order pages and the cancel page: built from their
// definition, sending through SendOrderStep.
class TOrderFormPage : public QWidget, public TTradePage
{
    Q_OBJECT
public:
    TJSTransPage::Hooks hooks;

    bool BuildPage();
    bool Built() const { return m_built; }
    void SetPassword(const QString &text) override;
    void EnablePassword(bool enabled) override;

    TPageControls Controls;
    TDefinedControls Defined;
    QLineEdit *edPwd = nullptr;
    QPushButton *BtnOk = nullptr, *BtnReset = nullptr, *BtnRefresh = nullptr;

    // "刷新": today's deals fetched into a new list under the busy window
    // and swapped in on success; the previous list stays on failure.
    void RefreshToday();

protected:
    TOrderFormPage(const QString &pageId, QWidget *parent);
    virtual void connectPage() = 0;
    TradeEnvironment environment();
    void sessionPassword(const QString &entered);
    void refreshAfterCheck();
    QWidget *focusTarget(const QString &name) const { return Controls.Named(name); }

    const QString m_pageId;

private:
    bool m_built = false;
    TDealSuccessPresenter m_presenter{nullptr};
};

class TFrmAddTrans : public TOrderFormPage
{
    Q_OBJECT
public:
    explicit TFrmAddTrans(QWidget *parent = nullptr, bool fixedTerm = false);

    void ResetPage() override;
    void GetPair(int *bought, int *sold) const override;
    // The contract box's entries: today's open orders.
    void FillOpenOrders();
    // The pair of the typed or chosen contract from today's (listKind 1) or
    // the history list.
    void ShowOrderPair(int listKind = 1);
    void LoadPeriods();
    // Validate and fill the flow's copy of the appended order.
    bool PrepareAppend(TDelegateOpponent &append, int listKind = 1);
    void SubmitAppend();
    void ResetInputs();

    QComboBox *cbAddBillNo = nullptr, *CbLimit = nullptr, *CbProid = nullptr;
    TMHDropDownList *CbOutCurr = nullptr, *CbInCurr = nullptr;
    TNumericEdit *edHangSum = nullptr, *edLossSum = nullptr;
    QLabel *LabPrice = nullptr;
    ValidityLists *Validity = nullptr;

protected:
    void connectPage() override;

private:
    AppendPageInput readAppend() const;
    void inClosed();
    const bool m_fixedTerm;
};

class TFrmAddTransDQ : public TFrmAddTrans
{
    Q_OBJECT
public:
    explicit TFrmAddTransDQ(QWidget *parent = nullptr) : TFrmAddTrans(parent, true) {}
};

// The deal list's appended-order pop-up: one demand appended-order page on
// a title band.
class TAddTransPopupFm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddTransPopupFm(QWidget *parent = nullptr);
    TFrmAddTrans *FrmAddTrans1 = nullptr;
    QLabel *pnDescribe = nullptr;
    QPushButton *BtnClose = nullptr;
};

// What the pop-up leaves for its caller: the prepared request's fields
// (copied into `append`) and the page's extra parameters, collected before
// the window is freed.
struct AppendPopupResult {
    int result = 2; // 1 OK
    QString extras;
};
AppendPopupResult ShowAppendPopup(const QString &contractNo, int listKind, TDelegateOpponent &append,
                                  QWidget *parent = nullptr);

class TFrmDeleCancel : public TOrderFormPage
{
    Q_OBJECT
public:
    explicit TFrmDeleCancel(QWidget *parent = nullptr);

    void ResetPage() override;
    // The contract box's entries: today's orders with status "4" or "6".
    void FillOrders();
    void ShowOrderDetail();
    void SubmitCancel();

    QComboBox *cborder = nullptr;
    QLabel *LabPrice = nullptr, *LabOutCurr = nullptr, *LabInCurr = nullptr, *LabAmount = nullptr, *LabSum = nullptr,
           *LabDeleSum = nullptr;
    QPushButton *BtnSumit = nullptr;

protected:
    void connectPage() override;
};
