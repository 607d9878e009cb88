/*
 * Runs the main window's timers: TimerAcct, TimerTrans and TimerNews send their refresh
 * notifications to the main window through the router, PostTimer hands each tick to SessionKeeper
 * for keep-alive and idle exit, and TimerClock rebuilds the caption. Each refresh or post tick
 * stops its timer, and RestartTimer starts it again when the handler returns, unless StopSession
 * cleared the matching on-flag meanwhile. Apply must run before the refresh timers tick at all,
 * because it gives them their intervals and on-flags. Refreshes that come during a trade flow wait
 * in m_deferred until TradeFlowEnded replays them.
 */
#include "MainTimers.h"

#include "MainExtensions.h"
#include "model/SharedInstances.h"
#include "model/TSettings.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/MainTimings.h"
#include "shell/core/MainWindowLogic.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/SessionBank.h"
#include "shell/core/SessionKeeper.h"
#include "shell/core/Startup.h"

#include <QTimer>

namespace {

// A timer that restarts when this ends, whatever happened in between,
// unless it was turned off meanwhile.
class RestartTimer
{
public:
    // Keeps a pointer to the flag, not its value, so a stop made while the handler runs is still
    // seen at the end.
    RestartTimer(QTimer *timer, const bool *on) : m_timer(timer), m_on(on) {}
    ~RestartTimer()
    {
        // Runs on every way out of the handler, including the early returns for a trade flow, a
        // busy session or missing Settings.
        if (*m_on)
            m_timer->start();
    }

private:
    QTimer *m_timer;
    const bool *m_on;
};

} // namespace

MainTimers::MainTimers(NotificationRouter *router, QObject *parent) : QObject(parent), m_router(router)
{
    // Every timer is a child of this object, so all of them are deleted with it.
    auto make = [this](const char *name, int interval) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        return t;
    };
    const auto &tm = MainTimings::Current();
    // The refresh timers start stopped with interval 0; only Apply gives them a real interval and
    // starts them.
    TimerAcct = make("TimerAcct", 0);
    TimerTrans = make("TimerTrans", 0);
    TimerNews = make("TimerNews", 300000);
    PostTimer = make("PostTimer", tm.postTimerMs);
    TimerClock = make("TimerClock", tm.clockMs);
    // Nothing here connects to ZhiShuTimer's timeout; in this file only StopAll touches it
    // afterwards.
    ZhiShuTimer = make("ZhiShuTimer", tm.stripMs);
    // One handler serves all three refresh timers; each lambda passes its timer, its notification
    // and its own tick counter.
    connect(TimerAcct, &QTimer::timeout, this,
            [this] { onRefreshTimer(TimerAcct, MsgAccountChanged, &Counts.acctTicks); });
    connect(TimerTrans, &QTimer::timeout, this,
            [this] { onRefreshTimer(TimerTrans, MsgDealsChanged, &Counts.transTicks); });
    connect(TimerNews, &QTimer::timeout, this,
            [this] { onRefreshTimer(TimerNews, MsgNewsRefresh, &Counts.newsTicks); });
    connect(PostTimer, &QTimer::timeout, this, &MainTimers::onPostTimer);
    connect(TimerClock, &QTimer::timeout, this, &MainTimers::onClock);
    // Only the clock runs from construction; PostTimer and the refresh timers wait for Apply.
    TimerClock->start();
}

// A tick source set in MainExtensions takes precedence, so tests can supply their own time.
uint32_t MainTimers::now() const
{
    const auto &ext = MainExtensions::Current();
    return ext.tickCount ? ext.tickCount() : TSettings::TickCount();
}

void MainTimers::Apply()
{
    const auto &tm = MainTimings::Current();
    // The interval is seconds times unit: RefreshAcctItvl 30 with a secondMs of 1000 gives 30000
    // ms; 0 or less leaves the timer stopped and its flag false, and without Settings all three
    // stay off.
    auto set = [](QTimer *t, int seconds, int unit, bool *on) {
        t->stop();
        *on = seconds > 0;
        if (*on) {
            t->setInterval(seconds * unit);
            t->start();
        }
    };
    set(TimerAcct, Settings ? Settings->RefreshAcctItvl : 0, tm.secondMs, &m_timerAcctOn);
    set(TimerTrans, Settings ? Settings->RefreshTransItvl : 0, tm.secondMs, &m_timerTransOn);
    set(TimerNews, Settings ? Settings->RefreshNewsItvl : 0, tm.secondMs, &m_timerNewsOn);
    // PostTimer is switched on whatever the refresh settings say.
    PostTimer->setInterval(tm.postTimerMs);
    m_postTimerOn = true;
    PostTimer->start();
}

void MainTimers::StopSession()
{
    // The flags are cleared first so a handler still running does not restart its timer, and the
    // queue is emptied so TradeFlowEnded finds nothing to replay.
    m_timerAcctOn = m_timerTransOn = m_timerNewsOn = m_postTimerOn = false;
    m_deferred.clear();
    for (QTimer *t : {TimerAcct, TimerTrans, TimerNews, PostTimer})
        t->stop();
}

void MainTimers::StopAll()
{
    StopSession();
    ZhiShuTimer->stop();
}

// Without Settings the step keeps its current value.
void MainTimers::IdleExitStepFromSettings()
{
    if (Settings)
        IdleExitStep = SessionKeeper::IdleExitStepFor(Settings->ExitSysIdleTime);
}

void MainTimers::SetIdleExitStep(int step)
{
    // Stopping and starting again makes the next post tick wait a full interval under the new
    // step.
    PostTimer->stop();
    IdleExitStep = step;
    if (m_postTimerOn)
        PostTimer->start();
}

void MainTimers::onRefreshTimer(QTimer *timer, int message, int *counter)
{
    // Any timer other than TimerAcct or TimerTrans is taken as TimerNews.
    const bool *on = timer == TimerAcct ? &m_timerAcctOn : timer == TimerTrans ? &m_timerTransOn : &m_timerNewsOn;
    // Stopping first makes the next interval count from the end of this handler, so a slow refresh
    // cannot pile up ticks.
    timer->stop();
    RestartTimer restart(timer, on);
    // The counter counts every tick, including those deferred or skipped below.
    ++*counter;
    if (tradeFlowActive()) {
        // A trade is being made: this reload waits until it has ended, so
        // nothing is fetched between the deal and its bookkeeping.
        ++Counts.deferredForTrade;
        // Duplicates collapse: three account ticks during one trade flow leave one deferred
        // account refresh.
        if (!m_deferred.contains(message))
            m_deferred.append(message);
        return;
    }
    // Unlike a trade flow, a busy session does not queue the refresh; it is lost until the next
    // tick.
    if (SessionBusy::Busy()) {
        // A transaction waits: this tick is skipped, the next one tries.
        ++Counts.skippedBusy;
        return;
    }
    refresh(message);
}

void MainTimers::refresh(int message)
{
    // Any exception from the send is swallowed, so a failing refresh still ends normally and the
    // timer restarts.
    try {
        // The client's own refresh is not the customer's activity.
        AccountRefresh::AutomaticRequest automatic(Settings);
        m_router->SendToMain(message, 0);
    } catch (...) {
    }
}

bool MainTimers::tradeFlowActive() const
{
    // Without that hook a trade flow is never active.
    const auto &ext = MainExtensions::Current();
    return ext.tradeFlowActive && ext.tradeFlowActive();
}

void MainTimers::TradeFlowEnded()
{
    // Nothing queued: no deferred pass is scheduled.
    if (m_deferred.isEmpty())
        return;
    // After the flow's handler has returned to the event loop.
    QTimer::singleShot(0, this, [this] {
        // If a new trade flow starts, the loop stops and the remaining entries wait for its
        // TradeFlowEnded; each entry is removed as it is taken, so it runs at most once.
        while (!m_deferred.isEmpty() && !tradeFlowActive()) {
            const int message = m_deferred.takeFirst();
            // The same mapping as in onRefreshTimer: any message other than the account or deals
            // one counts as news.
            const bool on = message == MsgAccountChanged ? m_timerAcctOn
                          : message == MsgDealsChanged   ? m_timerTransOn
                                                         : m_timerNewsOn;
            if (!on)
                continue; // the session ended meanwhile
            ++Counts.deferredRun;
            refresh(message);
        }
    });
}

void MainTimers::onPostTimer()
{
    // The same stop-and-restart pattern as the refresh timers, keyed on m_postTimerOn.
    PostTimer->stop();
    RestartTimer restart(PostTimer, &m_postTimerOn);
    ++Counts.postTicks;
    // Without Settings the tick is only counted; the timer still restarts.
    if (!Settings)
        return;
    try {
        // SessionKeeper decides from the idle-exit step, the current tick, the account and the
        // bank session; its result only feeds the counters and the exit signal here.
        const auto r = SessionKeeper::Tick(*Settings, IdleExitStep, now(), CurrentAccount, SessionBank::Current());
        if (r.skippedBusy)
            ++Counts.skippedBusy;
        if (r.keepAliveSent)
            ++Counts.keepAlives;
        if (r.exitDue)
            emit idleExitDue();
    } catch (...) {
    }
}

void MainTimers::onClock()
{
    // The clock runs by itself; a tick only redraws it.
    if (!Settings)
        return;
    // The caption joins kProductTitle with the server time; captionChanged carries it to whoever
    // sets the window title.
    setWindowTitle(MainWindowLogic::ClockCaption(kProductTitle, Settings->ServerTime.Now()));
}
