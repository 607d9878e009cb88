#pragma once
// What the main window asks of a trade page it hosts in the trade area's
// notebook. Trade pages are QWidgets that also derive from this; they are
// built elsewhere and placed with TradeArea::PlacePage.

#include <QString>

class TTradePage
{
public:
    virtual ~TTradePage() = default;
    // Brings the page to the freshly applied account (empty inputs, lists
    // refilled).
    virtual void ResetPage() {}
    // The session's trade password into the password field.
    virtual void SetPassword(const QString &text) { (void)text; }
    virtual void EnablePassword(bool enabled) { (void)enabled; }
    // The page's pair: the currency bought and the currency sold (0: none).
    virtual void GetPair(int *bought, int *sold) const
    {
        *bought = 0;
        *sold = 0;
    }
    // Pre-selects a pair given as code texts (blank: left as it is).
    virtual void SetPairFromText(const QString &bought, const QString &sold) { (void)bought, (void)sold; }
    // Pre-selects the cash ("0") or remittance ("1") flag.
    virtual void SetBillFlag(const QString &flag) { (void)flag; }
    // Fixed-term pages: pre-selects the sub-account entry with this text.
    virtual void SelectSubAccountText(const QString &text) { (void)text; }
    virtual void FocusFirst() {}
    // The balances changed: the reference labels again.
    virtual void UpdateReference() {}
    // The bank quotes stopped arriving (stale, with "行情已中断 HH:mm:ss")
    // or came back: the reference rates are greyed while stale.
    virtual void SetQuotesStale(bool stale, const QString &text) { (void)stale, (void)text; }
    // The sub-accounts were fetched again (fixed-term lists).
    virtual void SubAccountsChanged() {}
};
