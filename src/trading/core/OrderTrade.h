#pragma once
// The pending-order, appended-order and order-cancel pages' own logic,
// without their windows: what the customer entered, its checks in the
// page's order with their messages, the order type from the two rates, the
// validity entries and dates from the program's one clock, the requests
// filled from the inputs, and the cancel page's order details.

#include "InstantTrade.h"

#include <QString>
#include <QStringList>

#include <functional>

class TAccount;
class TBargainingHistory;
class TBargainingToday;
class TCurrencyList;
class TDelegate;
class TDelegateCancel;
class TDelegateOpponent;

// The currency code the yen carries and the one pair partner whose rates
// may keep four decimals.
inline constexpr int kYenCode = 27;
inline constexpr int kYenFourDecimalPartner = 13;

// "338" take-profit, "339" stop-loss (no take-profit), "340" both.
QString OrderTypeFor(double takeProfit, double stopLoss);
// A yen rate may have at most two decimals: formatted with four, the last
// two digits are "00" (0 passes).
bool HasAtMostTwoDecimals(double rate);
// Whether the pair (a, b) falls under the two-decimal rule for rates.
bool YenRatePair(int codeA, int codeB);

// The validity list: "1天" … "n天", n by the weekday of `now` (days of the
// program clock).
QStringList ValidityEntries(double now);
// The order's first and last day for the chosen entry (0: ends today),
// both from the same clock reading.
struct ValidityDates {
    double begin = 0;
    double end = 0;
};
ValidityDates ValidityFor(double now, int entryIndex);

// What a pending-order page holds when "提交" is pressed (the fields it
// shares with the instant pages in `base`).
struct OrderPageInput {
    InstantPageInput base;
    bool hasTakeProfit = false; // edHangSum
    bool hasStopLoss = false;   // edLossSum
    double takeProfit = 0;
    double stopLoss = 0;
    bool hasLimit = false; // CbLimit
    int limitIndex = 0;

    // The appended-order section (demand page): `appendWanted` when
    // ckAddBill is checked and the branch allows appended orders.
    bool appendWanted = false;
    bool hasAddInList = false; // CbAddInCurr
    int addInCode = 0;
    bool hasAddHang = false; // edAddHang
    bool hasAddLoss = false; // edAddLoss
    double addHang = 0;
    double addLoss = 0;
    bool hasAddLimit = false; // CbAddLimit
    int addLimitIndex = 0;
};

PageCheck ValidateOrder(const OrderPageInput &input);

// Fills a flow's copy of the order request: every field the page sets,
// dates from `now`; nothing is left of an earlier order's answer.
void FillOrderRequest(TDelegate &order, const OrderPageInput &input, TCurrencyList &currencies, TAccount *card,
                      double now);

// "12345/67" → "12345"; a text without "/" or starting with it stays whole.
QString CutBeforeSlash(const QString &text);

// The appended order placed on a new order's answer (the demand page's
// section).
void FillChainedAppend(TDelegateOpponent &append, const TDelegate &order, const OrderPageInput &input,
                       TCurrencyList &currencies, double now);

// What an appended-order page (or its pop-up) holds.
struct AppendPageInput {
    bool fixedTerm = false;
    bool hasContractBox = false; // cbAddBillNo
    bool contractBoxEnabled = true;
    QString contractText;
    bool hasOutList = false; // CbOutCurr (demand)
    bool hasInList = false;  // CbInCurr
    int outCode = 0;
    int inCode = 0;
    bool hasTakeProfit = false;
    bool hasStopLoss = false;
    double takeProfit = 0;
    double stopLoss = 0;
    bool hasPassword = false;
    QString password;
    bool hasLimit = false;
    int limitIndex = 0;
    // Fixed-term: the deposit period (CbProid).
    bool hasPeriodList = false;
    int periodKey = -1;
    QString periodText;
};

PageCheck ValidateAppend(const AppendPageInput &input);

// Fills a flow's copy of the appended-order request. The currency sold is
// the demand page's CbOutCurr; on the fixed-term page the currency the
// contract bought when `contracts` knows the contract, else none.
void FillAppendRequest(TDelegateOpponent &append, const AppendPageInput &input, TCurrencyList &currencies,
                       const TBargainingHistory *contracts, double now);

// The cancel page.
struct CancelPageInput {
    bool hasContractBox = false; // cborder
    QString contractText;
    bool hasPassword = false;
    QString password;
};
// The password sent when the page definition has no password field.
inline constexpr const char *kCancelPlaceholderPassword = "qbxmrt";

PageCheck ValidateCancel(const CancelPageInput &input);
void FillCancelRequest(TDelegateCancel &cancel, const CancelPageInput &input);

// The cancel page's six boxes for a typed or chosen contract: an open order
// (status "4") of `today` shows its details, anything else "-".
struct OrderDetailTexts {
    bool found = false;
    QString outCurr, inCurr, amount, takeProfit, stopLoss, price;
};
OrderDetailTexts OrderDetailFor(const QString &contractText, const TBargainingHistory *today,
                                const std::function<double(const QString &bought, const QString &sold)> &pairRate);

// The contract numbers the lists offer, in list order: the appended-order
// page's open orders (status "4"), the cancel page's "4" and "6".
QStringList OpenOrderContracts(const TBargainingHistory *today);
QStringList CancelableContracts(const TBargainingHistory *today);

// The pair of a contract for the appended-order page: it sells what the
// contract bought and buys what it sold (0 for each when not found).
struct ContractPair {
    bool found = false;
    int sellCode = 0;
    int buyCode = 0;
    QString sellName;
    QString buyName;
};
ContractPair AppendPairOf(const QString &contractText, const TBargainingHistory *list);

// Fetches today's whole list into `list`: the completed deals (an order the
// bank executed is among them, and no longer among the orders), then the
// orders. Throws what the fetch throws.
void LoadTodayDealsAndOrders(TBargainingToday &list);
