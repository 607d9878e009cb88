#pragma once
// The instant-trade confirmation: the one dialog that talks to the bank. A
// moment after it shows it asks for the bank's binding quote (step "0001"),
// shows the rate and the resulting amounts, and lets the customer accept it
// only until the quote's deadline (six seconds from its arrival, on a
// monotonic clock; the dialog's timer only redraws). Results: 1 确定,
// 2 cancelled or expired, 3 the quote failed (the error was shown),
// 4 expired while repeats remain.
//
// Esc and 取 消 while the quote is being fetched close the dialog once the
// answer is in (a quote is never left half-read); Enter acts as 确 定 once
// the quote is there.

#include "TradeDialogs.h"

#include "trading/core/QuoteCountdown.h"
#include "trading/core/TTransAction.h"

#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class TBargaining;

class TInstantConfirmDlg : public TTradeDlg
{
    Q_OBJECT
public:
    // `beforeQuote` runs just before the quote is sent (the page sets the
    // request's deposit kind and the flow's extra parameters again).
    TInstantConfirmDlg(TBargaining &trade, int repeatsRemaining, bool fixedTerm, TradeEnvironment env,
                       std::function<void()> beforeQuote, QWidget *parent = nullptr);
    ~TInstantConfirmDlg() override;

    // Tests: the clock of the count-down (default: the steady clock).
    static inline QuoteCountdown::Clock ClockOverride;

    const QuoteCountdown &Countdown() const { return *m_countdown; }
    bool QuoteRequested() const { return m_quoteRequested; }

    QLabel *lbStatus = nullptr;
    QLabel *lbAsk = nullptr;
    QLabel *lbStaleNote = nullptr; // only while the displayed quotes are stale

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fetchQuote();
    void tick();
    void scheduleTick();
    void finish(int result);
    void showState();

    TBargaining &m_trade;
    bool m_fixedTerm;
    TradeEnvironment m_env;
    std::function<void()> m_beforeQuote;
    std::unique_ptr<QuoteCountdown> m_countdown;
    QTimer m_tickTimer;
    bool m_started = false;
    bool m_quoteRequested = false;
    bool m_fetching = false;
    bool m_cancelPending = false;
    bool m_finished = false;
};

class TTransConfirmDlg : public TInstantConfirmDlg
{
    Q_OBJECT
public:
    TTransConfirmDlg(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                     std::function<void()> beforeQuote = {}, QWidget *parent = nullptr);
};

class TTransDQConfirmDlg : public TInstantConfirmDlg
{
    Q_OBJECT
public:
    TTransDQConfirmDlg(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                       std::function<void()> beforeQuote = {}, QWidget *parent = nullptr);
};

// The demand and the fixed-term confirmation of `trade` (a flow's copy).
int ConfirmInstant(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                   const std::function<void()> &beforeQuote = {}, QWidget *parent = nullptr);
int ConfirmInstantFixed(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                        const std::function<void()> &beforeQuote = {}, QWidget *parent = nullptr);
