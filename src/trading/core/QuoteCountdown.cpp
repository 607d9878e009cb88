/*
 * Tracks a quote's lifetime: waiting, then a kValidSeconds countdown on an injectable millisecond
 * clock, then closed with a result code. The countdown starts only from Waiting. Tick recomputes
 * whole seconds left and expires at the deadline. Accept ticks first, so an expired quote cannot
 * be accepted. Results: 1 accept, 2 cancel or expiry, 3 quote failure, 4 expiry with repeats left.
 */
#include "QuoteCountdown.h"

#include <QElapsedTimer>

QuoteCountdown::QuoteCountdown(int repeatsRemaining, bool repeatFlag, Clock clock)
    : m_clock(std::move(clock)), m_repeats(repeatsRemaining), m_repeatFlag(repeatFlag)
{
}

QuoteCountdown::Clock QuoteCountdown::SteadyClock()
{
    return [] {
        // One timer, started on first use and shared by every clock this returns.
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
}

void QuoteCountdown::QuoteArrived()
{
    if (m_state != State::Waiting)
        return;
    m_state = State::Quoted;
    m_deadline = m_clock() + qint64(kValidSeconds) * 1000;
    m_secondsLeft = kValidSeconds;
}

void QuoteCountdown::QuoteFailed()
{
    if (m_state == State::Waiting)
        close(3);
}

void QuoteCountdown::Accept()
{
    Tick();
    if (m_state == State::Quoted)
        close(1);
}

void QuoteCountdown::Cancel()
{
    if (m_state != State::Closed)
        close(2);
}

void QuoteCountdown::Tick()
{
    if (m_state != State::Quoted)
        return;
    const qint64 left = m_deadline - m_clock();
    if (left <= 0) {
        expire();
        return;
    }
    // Rounds up: with 1500 ms left, the display shows 2 seconds.
    m_secondsLeft = int((left + 999) / 1000);
}

qint64 QuoteCountdown::MillisecondsToNextChange() const
{
    if (m_state != State::Quoted)
        return 0;
    const qint64 left = m_deadline - m_clock();
    if (left <= 0)
        return 0;
    // Time until the shown second drops: with 1500 ms left and 2 shown, 1500 - 1000 = 500.
    return left - qint64(m_secondsLeft - 1) * 1000;
}

QString QuoteCountdown::StatusLine() const
{
    if (m_state == State::Waiting)
        return QStringLiteral("重复提交数据还剩%1次").arg(m_repeats);
    return QStringLiteral("本交易价格%1秒内有效").arg(m_secondsLeft);
}

void QuoteCountdown::close(int result)
{
    m_state = State::Closed;
    m_result = result;
}

void QuoteCountdown::expire()
{
    m_secondsLeft = 0;
    close(m_repeatFlag && m_repeats > 0 ? 4 : 2);
}

int ConfirmWithRepeats(bool repeatFlag, const std::function<int(int)> &showConfirm)
{
    // Shows the confirmation again while it answers 4, at most five times with repeats 4 down to
    // 0; a final 4 becomes 2.
    int repeats = repeatFlag ? 4 : 0;
    int answer = 0;
    do {
        answer = showConfirm(repeats);
        --repeats;
    } while (repeatFlag && answer == 4 && repeats >= 0);
    return answer == 4 ? 2 : answer;
}
