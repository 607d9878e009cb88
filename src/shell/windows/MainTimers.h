#pragma once
// The main window's six timers and what their ticks do:
// - TimerAcct, TimerTrans, TimerNews: each tick stops its timer, sends its
//   refresh notification with 0 (fetch from the bank) to the main window
//   through the router and waits for it, and restarts the timer; a tick
//   while a bank transaction waits is skipped;
// - PostTimer: keep-alive and idle exit (SessionKeeper);
// - TimerClock: advances the server clock and shows it in the caption;
// - ZhiShuTimer: paces the indices strip, which drives it.
// The intervals come from MainTimings and the refresh settings.

#include <QList>
#include <QObject>
#include <cstdint>

class QTimer;
class NotificationRouter;

class MainTimers : public QObject
{
    Q_OBJECT
public:
    MainTimers(NotificationRouter *router, QObject *parent);

    // Sets the three refresh timers from RefreshAcctItvl, RefreshTransItvl
    // and RefreshNewsItvl (off for 0) and switches PostTimer on.
    void Apply();
    // The idle exit and the close: the three refresh timers and PostTimer
    // stop and no tick restarts them.
    void StopSession();
    // The close: the session timers and the strip's timer stop.
    void StopAll();
    // The idle-exit step from ExitSysIdleTime (first show).
    void IdleExitStepFromSettings();
    // The options dialog's new step; a running PostTimer starts afresh.
    void SetIdleExitStep(int step);
    // The trade flow has ended: the refreshes whose ticks came meanwhile
    // run now (once each), after the flow's handler has returned.
    void TradeFlowEnded();

    QTimer *TimerAcct = nullptr, *TimerTrans = nullptr, *TimerNews = nullptr, *PostTimer = nullptr,
           *TimerClock = nullptr, *ZhiShuTimer = nullptr;

    // -1 = never exit when idle; n >= 0 = exit after (n + 1) idle steps.
    int IdleExitStep = 0;

    // How often each timer's handler ran, and how often it skipped because
    // a bank transaction was waiting (diagnostics and tests).
    struct TimerCounts {
        int acctTicks = 0, transTicks = 0, newsTicks = 0, postTicks = 0;
        int skippedBusy = 0;
        int deferredForTrade = 0; // ticks that waited for a trade flow
        int deferredRun = 0;      // refreshes run after a trade flow
        int keepAlives = 0;
    };
    TimerCounts Counts;

signals:
    // No bank request for the idle time: the session ends.
    void idleExitDue();
    // The caption with the advanced server clock.
    void captionChanged(const QString &caption);

private:
    void onRefreshTimer(QTimer *timer, int message, int *counter);
    void onPostTimer();
    void onClock();
    void setWindowTitle(const QString &caption) { emit captionChanged(caption); }
    uint32_t now() const;

    void refresh(int message);
    bool tradeFlowActive() const;

    NotificationRouter *m_router;
    // Refresh notifications whose ticks came during a trade flow.
    QList<int> m_deferred;
    bool m_timerAcctOn = false, m_timerTransOn = false, m_timerNewsOn = false, m_postTimerOn = false;
};
