#pragma once
// The trade executor: sends a request (instant deal, order, appended order,
// cancel, or a quote), and for a money request that the bank carried out
// files the deal record, adjusts the local balances, tells the main window,
// and only then has the success dialog shown. A timer reload while that
// dialog is open therefore finds everything booked once.
//
// Errors of the send reach the caller unchanged (EResponseError: the bank
// refused or the request never left; EOutcomeUnknown: it left and no checked
// answer came). Once the send has returned, nothing that follows is
// reported as a failed trade: errors of the bookkeeping, the receivers of
// the notifications and the dialog are written to the diagnostic log.

#include "model/ModelOps.h"

#include <QString>

#include <functional>

class TBargainingBase;
class TBargainingToday;
class TBargainingHistory;
class TAccount;
class TradeJournal;

// What the success dialog shows.
struct DealSuccess {
    QString title;      // "实时交易", "获利委托", "双向委托", "追加挂单", "委托撤单" …
    QString contractNo;
    bool withAmounts = false;
    double rate = 0;
    double bought = 0;
    double sold = 0;
    bool boughtKnown = true;
    bool soldKnown = true;
    bool cancel = false;

    // The dialog's lines: lbTitle, lbTransNo, lbOutAmount, lbInAmount, lbRate
    // (the last three empty without amounts).
    QString TitleLine() const;
    QString ContractLine() const;
    QString SoldLine() const;
    QString BoughtLine() const;
    QString RateLine() const;
};

// The success dialog, implemented by the windows.
class TradePresenter
{
public:
    virtual ~TradePresenter() = default;
    virtual void ShowDealSuccess(const DealSuccess &success) = 0;
};

// Everything DoTrans works with beyond the request. FromShared takes the
// shared instances of the model; tests build their own.
struct TradeEnvironment {
    TBargainingToday *today = nullptr;
    TBargainingHistory *history = nullptr;
    TAccount *currentAccount = nullptr;
    bool onlyDemandDeposits = false;
    // The branch marks a typed amount of 9 as the whole balance and books
    // nothing locally (its controller is TJiLinBranchController).
    bool fullAmountBranch = false;
    // CrossRate(bought, sold) from the bank quotes.
    std::function<CrossRateResult(const QString &, const QString &)> crossRate;
    // Notifications to the main window (MsgDealsChanged …, flag).
    std::function<void(int message, int flag)> notify;
    TradePresenter *presenter = nullptr;
    TradeJournal *journal = nullptr; // none: nothing is journalled
    std::function<double()> now;

    static TradeEnvironment FromShared();
};

struct DoTransResult {
    bool recorded = false; // a deal record was filed
    bool balancesChanged = false;
    bool shownSuccess = false;
    DealSuccess success;
    QString journalId;
};

class TTransAction
{
public:
    // `showBusy`: show the busy window meanwhile; `today`: file into today's
    // list (else the history list).
    static DoTransResult DoTrans(TBargainingBase &request, bool showBusy, bool today, const TradeEnvironment &env);
};
