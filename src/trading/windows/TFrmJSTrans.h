#pragma once
// The instant-trade pages of the trade area: TFrmJSTrans for demand
// deposits (page definition "1") and TFrmJSTransDQ for fixed-term
// sub-accounts ("6"). Their controls come from "jiaoyi.xml"; a control the
// definition lacks is nullptr and every check that needs it is skipped.
//
// "提交" takes the application's one trade flow before anything else, so a
// second click, Enter held down or another page meanwhile changes nothing;
// the flow fills its own copy of the request, asks for the quote and shows
// the count-down (TTransConfirmDlg, TTransDQConfirmDlg) and on 确定 sends
// the deal through the trade executor. A deal whose answer never came is
// reported as unknown and checked against today's deals, never as failed
// and never sent again. No exception leaves a handler.

#include "TDealSuccessFm.h"
#include "TDynamicControl.h"
#include "shell/windows/TTradePage.h"

#include <QDomDocument>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBargaining;
class TMHDropDownList;
class TNumericEdit;
class TradeFlow;
struct InstantPageInput;
struct ReferenceTexts;
struct TradeEnvironment;

class TJSTransPage : public QWidget, public TTradePage
{
    Q_OBJECT
public:
    // What the page asks of the main window.
    struct Hooks {
        // Notifications to the main window (MsgDealsChanged …, flag).
        std::function<void(int message, int flag)> notifyMain;
        // Puts the session's trade password into every trade page
        // (SetSessionTransPassword); without it only this page's field.
        std::function<void(const QString &)> setSessionPassword;
        // The account views select the sub-account of a currency code and
        // cash/remittance flag, or (code 0) of an AccSign.
        std::function<void(int code, const QString &flagOrSign)> selectAccountInViews;
    };
    Hooks hooks;

    // Builds the page from "jiaoyi.xml" (or a loaded definition); false when
    // the definition is unusable and the page stays empty.
    bool BuildPage();
    bool BuildPage(const QDomDocument &definition);
    bool Built() const { return m_built; }
    const PageLayout &Layout() const { return m_layout; }

    // TTradePage.
    void SetPassword(const QString &text) override;
    void EnablePassword(bool enabled) override;
    void FocusFirst() override;
    void SetBillFlag(const QString &flag) override;
    // Stale bank quotes: the reference rate is greyed, its tip says since
    // when.
    void SetQuotesStale(bool stale, const QString &text) override;

    // "提交", "全" and "重置".
    void Submit();
    void FullAmount();
    virtual void ResetInputs() {}

    // The remembered reference balance ("全" writes it).
    double ReferenceBalance() const { return m_referenceBalance; }

    TPageControls Controls;
    TDefinedControls Defined;

    TMHDropDownList *CbOutCurr = nullptr;
    TMHDropDownList *CbInCurr = nullptr;
    QComboBox *CbSubAcct = nullptr;
    QComboBox *CbProid = nullptr;
    TNumericEdit *edAmount = nullptr;
    QLineEdit *edPwd = nullptr;
    QRadioButton *RadCash = nullptr, *RadBill = nullptr, *RadIn = nullptr, *RadOut = nullptr;
    QLabel *LabelRate = nullptr, *LabelPriceIn = nullptr, *LabelPriceOut = nullptr;
    QPushButton *BtnChange = nullptr, *BtnYE = nullptr, *BtnOk = nullptr, *BtnReset = nullptr;
    QCheckBox *ckRedo = nullptr;

protected:
    TJSTransPage(bool fixedTerm, QWidget *parent);

    virtual QString PageId() const = 0;
    virtual void connectPage() = 0;
    // The radio buttons' handler (every button of both groups).
    virtual void radioClicked(QRadioButton *button) = 0;

    InstantPageInput readInput() const;
    TradeEnvironment environment();
    QString billFlag() const;
    // The currency lists from the currency table, nothing chosen.
    void fillCurrencies(TMHDropDownList *box);
    // The chosen currency's code (0: none).
    static int codeOf(const TMHDropDownList *box);
    // Chooses the currency `code` when the list offers it.
    static void selectCode(TMHDropDownList *box, int code);
    void showReference(int soldCode, int boughtCode, double balance);
    // The amount field's decimals for the currency the amount is of (the
    // one sold, or bought when RadIn is checked): none for yen.
    void fitAmountDecimals(int soldCode, int boughtCode);
    void showTexts(const ReferenceTexts &texts);
    void tellPair();
    void selectInViews(int code, const QString &flagOrSign);

    const bool m_fixedTerm;
    double m_referenceBalance = 0;

private:
    void runFlow(TradeFlow &flow);
    void deal(TBargaining &trade, const TradeEnvironment &env, const std::function<void()> &beforeSend);
    // After a fixed-term deal: the account fetched again under the busy
    // window; a failure says the refresh failed.
    void refreshAfterFixedDeal();
    // After checking an unknown outcome: the account and today's deals.
    void refreshAfterCheck();

    PageLayout m_layout;
    bool m_built = false;
    TDealSuccessPresenter m_presenter;
};

class TFrmJSTrans : public TJSTransPage
{
    Q_OBJECT
public:
    explicit TFrmJSTrans(QWidget *parent = nullptr);

    void ResetPage() override;
    void GetPair(int *bought, int *sold) const override;
    void SetPairFromText(const QString &bought, const QString &sold) override;
    void UpdateReference() override;
    // BtnReset.
    void ResetInputs() override;
    // BtnChange.
    void SwapCurrencies();

protected:
    QString PageId() const override { return QStringLiteral("1"); }
    void connectPage() override;
    void radioClicked(QRadioButton *button) override;

private:
    void listClosed(QWidget *box);
};

class TFrmJSTransDQ : public TJSTransPage
{
    Q_OBJECT
public:
    explicit TFrmJSTransDQ(QWidget *parent = nullptr);

    void ResetPage() override;
    void GetPair(int *bought, int *sold) const override;
    void SelectSubAccountText(const QString &text) override;
    void UpdateReference() override;
    void SubAccountsChanged() override;

    // The deposit periods from the page definition.
    void LoadPeriods();
    // The fixed-term sub-accounts of the current account, nothing chosen.
    void LoadSubAccounts();

protected:
    QString PageId() const override { return QStringLiteral("6"); }
    void connectPage() override;
    void radioClicked(QRadioButton *button) override;

private:
    void listClosed(QWidget *box);
    // The chosen sub-account's currency code (0: none or not in the table).
    int soldCode() const;
    QString accSign() const;
    void directionRule();
};
