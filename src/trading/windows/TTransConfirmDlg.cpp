/*
 * Runs the instant-trade confirmation for demand and fixed-term trades. The constructor shows the
 * trade's lines without amounts and builds a QuoteCountdown. The first showEvent schedules
 * fetchQuote, which calls the hook, sends step "0001" through TTransAction::DoTrans and either
 * fails the dialog with 3 or redraws the lines with amounts and starts ticking. tick, accept and
 * reject all defer to the countdown's state. finish is the single exit and ignores later calls, so
 * a timer, a button and a pending cancel cannot close the dialog twice.
 */
#include "TTransConfirmDlg.h"

#include "shell/core/DisplayedQuotes.h"

#include "trading/core/TradeTexts.h"

#include "bank/core/DiagnosticLog.h"
#include "model/ForexErrors.h"
#include "model/TBargaining.h"
#include "model/TCurrency.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A null currency gives an empty code instead of a dereference.
QString codeOf(const TCurrency *c)
{
    return c ? c->Code : QString();
}

} // namespace

TInstantConfirmDlg::TInstantConfirmDlg(TBargaining &trade, int repeatsRemaining, bool fixedTerm, TradeEnvironment env,
                                       std::function<void()> beforeQuote, QWidget *parent)
    : TTradeDlg(QStringLiteral("确认"), QStringLiteral("交易确认"), false, parent),
      m_trade(trade),
      m_fixedTerm(fixedTerm),
      m_env(std::move(env)),
      m_beforeQuote(std::move(beforeQuote))
{
    // A clock set in ClockOverride replaces the steady clock for every dialog built while it is
    // set.
    m_countdown = std::make_unique<QuoteCountdown>(repeatsRemaining, trade.RepeatFlag,
                                                   ClockOverride ? ClockOverride : QuoteCountdown::SteadyClock());
    // Passing nullptr means the lines appear without amounts; fetchQuote replaces them once a
    // quote arrives.
    SetLines(InstantConfirmLines(trade, fixedTerm, nullptr));
    lbStatus = new QLabel(Body);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbAsk = new QLabel(QStringLiteral("请确认是否按此汇率成交"), Body);
    lbAsk->setObjectName(QStringLiteral("lbAsk"));
    BodyLayout()->addWidget(lbStatus);
    BodyLayout()->addWidget(lbAsk);
    if (const QString note = DisplayedQuotes::ConfirmationNote(); !note.isEmpty()) {
        // The reference prices the customer looked at are old; this
        // dialog's rate is the bank's fresh quote.
        lbStaleNote = new QLabel(note, Body);
        lbStaleNote->setObjectName(QStringLiteral("lbStaleNote"));
        lbStaleNote->setTextFormat(Qt::PlainText);
        lbStaleNote->setWordWrap(true);
        lbStaleNote->setStyleSheet(QStringLiteral("color: #C00000;"));
        BodyLayout()->addWidget(lbStaleNote);
    }
    // Only the demand dialog loses the frame's close button and gets the white button band.
    if (!fixedTerm) {
        // No close button in the frame; the buttons on a white band.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        ButtonBand->setAutoFillBackground(true);
        QPalette p = ButtonBand->palette();
        p.setColor(QPalette::Window, Qt::white);
        ButtonBand->setPalette(p);
    }
    // The timer is single-shot and restarted by scheduleTick after each tick, so each interval can
    // differ.
    m_tickTimer.setSingleShot(true);
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &TInstantConfirmDlg::tick);
    showState();
}

TInstantConfirmDlg::~TInstantConfirmDlg() = default;

void TInstantConfirmDlg::showEvent(QShowEvent *event)
{
    TTradeDlg::showEvent(event);
    // m_started makes the quote request get scheduled only once, even if the dialog is shown
    // again.
    if (m_started)
        return;
    m_started = true;
    const int delay = m_fixedTerm ? QuoteCountdown::FixedQuoteDelayMs : QuoteCountdown::DemandQuoteDelayMs;
    QTimer::singleShot(delay, this, &TInstantConfirmDlg::fetchQuote);
}

void TInstantConfirmDlg::showState()
{
    const bool enabled = m_countdown->ButtonsEnabled();
    BtnOk->setEnabled(enabled);
    BtnCancel->setEnabled(enabled);
    lbStatus->setText(m_countdown->StatusLine());
}

void TInstantConfirmDlg::fetchQuote()
{
    // Together with m_quoteRequested, this guard sends at most one request per dialog, and none
    // after the dialog has finished.
    if (m_finished || m_quoteRequested)
        return;
    m_quoteRequested = true;
    m_fetching = true;
    QString failure;
    try {
        if (m_beforeQuote)
            m_beforeQuote();
        m_trade.Step = QStringLiteral("0001");
        TTransAction::DoTrans(m_trade, false, true, m_env);
    } catch (const EForexError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("未知错误");
    }
    m_fetching = false;
    // A request that threw nothing can still give an unusable answer; UnusableQuoteReason turns
    // that into a failure message.
    if (failure.isEmpty())
        failure = UnusableQuoteReason(m_trade);
    if (!failure.isEmpty()) {
        m_countdown->QuoteFailed();
        Msg::error(failure, QStringLiteral("创建交易失败！"));
        finish(3);
        return;
    }
    // A cancel that arrived during the request is applied only after the answer has been read, and
    // gives 2.
    if (m_cancelPending) {
        m_countdown->Cancel();
        finish(2);
        return;
    }
    m_countdown->QuoteArrived();
    // Without a crossRate hook, the kind passed to the amounts is 0.
    const int kind = m_env.crossRate ? m_env.crossRate(codeOf(m_trade.BuyCurrency), codeOf(m_trade.SellCurrency)).kind
                                     : 0;
    // The full-amount branch applies only to the demand dialog.
    const ConfirmAmounts amounts = InstantConfirmAmounts(m_trade, kind, !m_fixedTerm && m_env.fullAmountBranch);
    SetLines(InstantConfirmLines(m_trade, m_fixedTerm, &amounts));
    showState();
    BtnOk->setFocus();
    scheduleTick();
}

void TInstantConfirmDlg::scheduleTick()
{
    // The next redraw when the seconds shown change, at the latest after a
    // tick; the deadline decides, not the number of ticks.
    const qint64 change = m_countdown->MillisecondsToNextChange();
    // Waits 1 ms past the next change of the shown seconds, but never longer than TickMs. For
    // example, a change 350 ms away gives 351 ms unless TickMs is smaller, and a change already
    // due gives 1 ms.
    m_tickTimer.start(int(std::clamp<qint64>(change + 1, 1, QuoteCountdown::TickMs)));
}

void TInstantConfirmDlg::tick()
{
    if (m_finished)
        return;
    m_countdown->Tick();
    // Expiry is decided by the countdown's deadline, not by counting ticks; once Closed, its
    // Result becomes the dialog's result.
    if (m_countdown->state() == QuoteCountdown::State::Closed) {
        finish(m_countdown->Result());
        return;
    }
    showState();
    scheduleTick();
}

void TInstantConfirmDlg::accept()
{
    // Enter and 确 定 do nothing before the quote has arrived or after it has closed.
    if (m_finished || m_countdown->state() != QuoteCountdown::State::Quoted)
        return;
    m_countdown->Accept();
    // Accept may leave the countdown open, and then the dialog stays open too.
    if (m_countdown->state() == QuoteCountdown::State::Closed)
        finish(m_countdown->Result());
}

void TInstantConfirmDlg::reject()
{
    if (m_finished)
        return;
    // A reject that arrives while m_fetching is set only flags the cancel; fetchQuote finishes the
    // dialog.
    if (m_fetching) {
        // The answer is read first; the dialog closes then.
        m_cancelPending = true;
        return;
    }
    m_countdown->Cancel();
    finish(2);
}

void TInstantConfirmDlg::finish(int result)
{
    if (m_finished)
        return;
    m_finished = true;
    // Stopping the timer and disabling the buttons before done() means a queued timeout or click
    // finds m_finished set and returns.
    m_tickTimer.stop();
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    done(result);
}

TTransConfirmDlg::TTransConfirmDlg(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                                   std::function<void()> beforeQuote, QWidget *parent)
    : TInstantConfirmDlg(trade, repeatsRemaining, false, env, std::move(beforeQuote), parent)
{
    setObjectName(QStringLiteral("TTransConfirmDlg"));
}

TTransDQConfirmDlg::TTransDQConfirmDlg(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                                       std::function<void()> beforeQuote, QWidget *parent)
    : TInstantConfirmDlg(trade, repeatsRemaining, true, env, std::move(beforeQuote), parent)
{
    setObjectName(QStringLiteral("TTransDQConfirmDlg"));
}

int ConfirmInstant(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                   const std::function<void()> &beforeQuote, QWidget *parent)
{
    TTransConfirmDlg dlg(trade, repeatsRemaining, env, beforeQuote, parent);
    // Returns the code passed to finish, or whatever other code exec() ends with.
    return dlg.exec();
}

int ConfirmInstantFixed(TBargaining &trade, int repeatsRemaining, const TradeEnvironment &env,
                        const std::function<void()> &beforeQuote, QWidget *parent)
{
    TTransDQConfirmDlg dlg(trade, repeatsRemaining, env, beforeQuote, parent);
    return dlg.exec();
}
