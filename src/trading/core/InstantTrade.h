#pragma once
// The instant-trade pages' own logic, without their windows: what the
// customer entered, its checks in the page's order with their messages, the
// request filled from it, the fixed-term page's sub-account entries, and the
// extra parameters one trade flow sends.
//
// Demand page ("1"): currency sold and bought, cash/remittance, direction,
// amount, password. Fixed-term page ("6"): the currency sold is the chosen
// fixed-term sub-account's, with a deposit period.

#include <QList>
#include <QString>

class TAccount;
class TBargaining;
class TCurrencyList;
class TSettings;

// What an instant-trade page holds when "提交" is pressed. A page whose
// definition lacks an item has its has… flag clear: the checks that need
// the item are skipped.
struct InstantPageInput {
    bool fixedTerm = false;

    bool hasOutList = false;  // CbOutCurr (demand)
    bool hasInList = false;   // CbInCurr
    bool hasAmount = false;   // edAmount
    bool hasPassword = false; // edPwd
    bool hasInButton = false; // RadIn
    bool hasOutButton = false; // RadOut
    bool hasSubList = false;  // CbSubAcct (fixed-term)

    int outCode = 0; // currency sold, 0: none chosen
    int inCode = 0;  // currency bought, 0: none chosen
    double amount = 0;
    bool inChecked = false;   // RadIn
    bool outChecked = false;  // RadOut
    bool cashChecked = false; // RadCash
    bool repeat = false;      // ckRedo
    QString password;

    // Fixed-term: the chosen entry of CbSubAcct ("AccSign name"), empty when
    // none; the chosen period's text and key (-1: none chosen).
    QString subAccountText;
    QString periodText;
    int periodKey = -1;
    bool periodChosen = false;
};

// The outcome of the page's checks: the first failing one's warning and the
// control that gets the focus (empty: none).
struct PageCheck {
    bool ok = true;
    QString message;
    QString focus;
};

// Validate of the demand or fixed-term page (by input.fixedTerm).
PageCheck ValidateInstant(const InstantPageInput &input);

// "1234567 美元" → ("1234567", "美元"): split at the first space.
struct SubAccountText {
    QString accSign;
    QString currencyName;
};
SubAccountText SplitSubAccountText(const QString &text);

// The fixed-term page's sub-account list: one entry per sub-account that is
// not demand savings, "AccSign name", keyed by its position (from 1) in the
// full list.
struct SubAccountEntry {
    QString text;
    int key = 0;
};
QList<SubAccountEntry> FixedTermSubAccounts(const TAccount *card);

// Fills a flow's copy of the instant-trade request for the quote step
// ("0001"): every field the page sets, the amounts of the chosen direction,
// and nothing left from an earlier trade (rate, signature and contract
// number are cleared). Fixed-term: the owner is `card`, the currency sold
// the table's entry named as the sub-account's currency.
void FillInstantRequest(TBargaining &request, const InstantPageInput &input, TCurrencyList &currencies,
                        TAccount *card);

// The extra parameters of one trade flow: every send of the flow carries
// the same text (the page's defined fields; empty for a page whose
// transactions carry none), set just before each send, and nothing of it
// is left behind for a later request once the flow ends.
class TradeExtrasScope
{
public:
    TradeExtrasScope(TSettings *settings, QString extras);
    ~TradeExtrasScope();
    TradeExtrasScope(const TradeExtrasScope &) = delete;
    TradeExtrasScope &operator=(const TradeExtrasScope &) = delete;

    // Sets ExtraTransParams for the next send.
    void Apply() const;
    const QString &Extras() const { return m_extras; }

private:
    TSettings *m_settings;
    QString m_extras;
};
