#pragma once
// The small shared pieces of the trade pages: the code tables, colour texts,
// dates, the available balance and the reference labels, and the amounts of
// a deal (completion after the deal step, display in the confirmation).

#include <QColor>
#include <QString>

class TAccount;
class TBargaining;
struct TBargainingDetail;

// Code tables; any other code gives an empty text.
QString TransDirText(const QString &code);   // "0" 买入, "1" 卖出
QString BillFlagText(const QString &code);   // "0" 钞, "1" 汇
QString StatusText(const QString &code);     // "1" 已成交 … "6" 已追单
QString OrderTypeText(const QString &code);  // "338" 获利委托 … "313" 委托撤消

// "#RRGGBB" gives that colour; any other text is a colour number in decimal
// (0 when it is not a number), read as the platform writes colours:
// 0x00BBGGRR.
QColor ParseColor(const QString &text);
// The colours of the trade dialogs.
inline const char *kTitleBandColor = "#3598D9";
inline const char *kDialogBodyColor = "#E1E1E1";

double FirstDayOfMonth(double day);
// A positive number as decimal text with a leading "0" when it has one
// digit; empty for 0 or less.
QString TwoDigitCode(int number);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// UseBalance of a sub-account of `card`: with a non-zero code the first one
// with a currency of that code and that cash/remittance flag; with code 0
// the first whose AccSign is `accSign`. 0 when none (or no card).
double FindAvailable(const TAccount *card, int currencyCode, const QString &billFlag, const QString &accSign);

// The three reference labels of the instant-trade and order pages.
struct ReferenceTexts {
    QString balance;   // "参考余额    …"
    QString rate;      // "参考市价    …"
    QString available; // "参考可买入  …"
};
// `kind` and `rate` come from CrossRate(bought, sold); `balance` from
// FindAvailable for the currency sold.
ReferenceTexts ShowReference(int soldCode, int boughtCode, int kind, double rate, double balance);
// The labels after a reset: "--" as every value.
ReferenceTexts EmptyReference();

// "全": the amount field takes the remembered balance only when it is above
// 0 and the amount is the amount sold (TransDir "1"); none otherwise.
bool FullAmount(double referenceBalance, const QString &transDir, double *amount);

// The amounts of an instant deal after the deal step. `kind` is the kind of
// CrossRate(bought, sold): it only says which way the deal's Ratio
// converts. Without a bank quote (kind 0) that way is unknown: a missing
// amount is not computed.
struct DealAmounts {
    double buy = 0;
    double sale = 0;
    bool buyKnown = false;
    bool saleKnown = false;
    // The success dialog shows amounts (both are then known).
    bool showAmounts = false;
};
// Completes the record's missing amount from its Ratio (rounded halves to
// even for yen, code "27"). The record is changed only by a known amount;
// `showAmounts` is set when Ratio is above 0 and an amount is known (the
// dialog shows "--" for an unknown one).
DealAmounts CompleteDealAmounts(TBargainingDetail &record, int kind);

// The two amount lines of the instant-trade confirmation once the quote is
// there. The request is not changed.
struct ConfirmAmounts {
    QString sold;   // "美元 1,000.00元", "全额", "美元 --元"
    QString bought; // "日元 150,100.00元"
    double soldAmount = 0;
    double boughtAmount = 0;
    bool soldKnown = true;
    bool boughtKnown = true;
};
// `kind` as above; `fullAmountBranch` is true on the branch whose typed
// amount 9 means the whole balance.
ConfirmAmounts InstantConfirmAmounts(const TBargaining &trade, int kind, bool fullAmountBranch);
// Why a quote answer cannot be accepted (empty when it can): a rate that is
// not above 0 or a missing contract number would let the customer confirm a
// rate of 0 and send a deal the bank cannot tie to its quote.
QString UnusableQuoteReason(const TBargaining &quoted);
// The lines before the quote: name, " -元".
QString PendingAmountLine(const QString &currencyName);
// The amount the customer typed: SellAmount when TransDir is "1", else
// BuyAmount.
double TypedAmount(const TBargaining &trade);
// The whole-balance marker of that branch applies (only to a typed 9).
bool IsFullAmountMarker(double typedAmount, bool fullAmountBranch);
