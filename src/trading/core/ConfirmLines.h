#pragma once
// The lines of the confirmation dialogs, top to bottom, from the request
// the dialog confirms: the dialogs only lay them out.

#include <QList>
#include <QString>

class TBargaining;
class TBargainingHistory;
class TDelegate;
class TDelegateCancel;
class TDelegateOpponent;
struct ConfirmAmounts;

struct ConfirmLine {
    QString caption; // "交易账号" …
    QString value;
    bool visible = true;
};

// The instant-trade confirmation (demand, or fixed-term with `fixedTerm`).
// Without `quoted` the lines before the quote ("通讯中...", " -元"); with it
// the amounts and the rate of the quote.
QList<ConfirmLine> InstantConfirmLines(const TBargaining &trade, bool fixedTerm, const ConfirmAmounts *quoted);

// The pending-order confirmation. `fullAmountBranch`: a typed 9 sold is
// shown as "全额".
QList<ConfirmLine> OrderConfirmLines(const TDelegate &order, bool fullAmountBranch);
// The appended-order confirmation; the fixed-term one adds the period and
// hides the account line.
QList<ConfirmLine> AppendConfirmLines(const TDelegateOpponent &order, bool fixedTerm);
// The cancel confirmation: the details of the contract found in `list`
// (today's or the history list), "-" for each when it is not there.
QList<ConfirmLine> CancelConfirmLines(const TDelegateCancel &cancel, const TBargainingHistory *list);

// "N天": the days from BeginDate to EndDate plus one.
QString ValidityText(const TDelegate &order);
