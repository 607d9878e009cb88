#pragma once
// The count-down of the instant-trade confirmation as a state machine on a
// monotonic clock. The dialog's timer only calls Tick; what is shown and
// when the dialog closes is decided here, from the deadline set when the
// quote arrived (never from counted ticks, so a slow event loop cannot
// stretch the time the customer has).
//
// States: waiting for the quote (buttons disabled, "通讯中..."), quoted
// (seconds left, buttons enabled), closed with a result: 1 accepted,
// 2 cancelled or expired, 3 the quote failed, 4 expired while repeats
// remain (repeat option set and repeats remaining above 0).

#include <QString>
#include <QtGlobal>

#include <functional>

class QuoteCountdown
{
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    enum class State { Waiting, Quoted, Closed };

    // Seconds a quote may be accepted.
    static constexpr int kValidSeconds = 6;
    // The dialog's tick, and when the quote is asked for after the dialog
    // shows (demand: one tick and one more second; fixed-term: one tick).
    // Tests shorten them.
    static inline int TickMs = 1000;
    static inline int DemandQuoteDelayMs = 2000;
    static inline int FixedQuoteDelayMs = 1000;

    QuoteCountdown(int repeatsRemaining, bool repeatFlag, Clock clock = SteadyClock());

    static Clock SteadyClock();

    void QuoteArrived();
    void QuoteFailed();
    // 确 定: accepted while quoted and in time; a press after the deadline
    // closes as the expiry does.
    void Accept();
    void Cancel();
    // Brings the state up to the clock.
    void Tick();

    State state() const { return m_state; }
    int SecondsLeft() const { return m_secondsLeft; }
    // Until the seconds shown change (or the quote expires); 0 unless quoted.
    qint64 MillisecondsToNextChange() const;
    int Result() const { return m_result; }
    bool ButtonsEnabled() const { return m_state == State::Quoted; }
    // "重复提交数据还剩%d次" while waiting, "本交易价格%d秒内有效" while quoted.
    QString StatusLine() const;

private:
    void close(int result);
    void expire();

    Clock m_clock;
    int m_repeats;
    bool m_repeatFlag;
    State m_state = State::Waiting;
    qint64 m_deadline = 0;
    int m_secondsLeft = 0;
    int m_result = 0;
};

// The page's confirmation loop: the first dialog gets 4 repeats when the
// repeat option is set (else 0), each next one one fewer, while the answer
// is 4; at most five dialogs. Returns the last answer (1, 2 or 3).
int ConfirmWithRepeats(bool repeatFlag, const std::function<int(int repeatsRemaining)> &showConfirm);
