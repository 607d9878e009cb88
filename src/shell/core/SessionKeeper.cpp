/*
 * Computes the idle-exit step from the configured seconds and runs one keep-alive tick. The tick
 * skips while a bank transaction waits. It sends a keep-alive when the last one is too old or the
 * bank shows an unavailable page, alternating between two kinds. It reports an idle exit once no
 * request has been made for the step's limit. The settings' tick fields carry the state from one
 * call to the next.
 */
#include "SessionKeeper.h"

#include "MainTimings.h"
#include "SessionBank.h"
#include "model/TSettings.h"

namespace SessionKeeper {

int IdleExitStepFor(int seconds)
{
    if (seconds <= 0)
        return -1;
    const int steps = seconds / 600;
    return steps < 1 ? 0 : steps - 1;
}

int IdleItemFor(int seconds)
{
    const int item = seconds / 600;
    // Integer division then clamping: 1799 s gives 2, 1800 s gives 3, 3600 s is clamped to 3 and a
    // negative value to 0.
    return item < 0 ? 0 : (item > 3 ? 3 : item);
}

TickResult Tick(TSettings &s, int idleExitStep, uint32_t now, TAccount *account, SessionBank &bank)
{
    TickResult r;
    if (bank.Busy()) {
        r.skippedBusy = true;
        return r;
    }
    const MainTimings::Values &t = MainTimings::Current();

    // The last request counts as a keep-alive; a keep-alive tick of 0 means
    // none was ever sent.
    if (s.LastKeepAliveTick == 0 || IsLater(s.LastRequestTick, s.LastKeepAliveTick))
        s.LastKeepAliveTick = s.LastRequestTick;

    bool due = Elapsed(s.LastKeepAliveTick, now) > t.keepAliveMs;
    if (!due) {
        try {
            due = bank.IsPageUnavailable();
        } catch (...) {
            due = false;
        }
    }
    if (due && account) {
        // Restored after the call, whether it succeeds or throws, so that a keep-alive never
        // counts as activity for the idle-exit check below.
        const uint32_t requestTick = s.LastRequestTick;
        try {
            const int turn = s.KeepAliveTurn == 1 ? 1 : 0;
            if (turn == 0)
                bank.KeepAliveOrders(*account);
            else
                bank.KeepAliveSubAccounts(*account);
            s.LastRequestTick = requestTick;
            s.KeepAliveTurn = turn == 0 ? 1 : 0;
            s.LastKeepAliveTick = now;
            r.keepAliveSent = true;
            r.keepAliveTurn = turn;
        } catch (...) {
            // Silent: the next tick tries again.
            s.LastRequestTick = requestTick;
        }
    }

    if (idleExitStep >= 0) {
        // Step 0 allows one idleStepMs and step 2 three of them; the product is computed in 64
        // bits.
        const uint64_t limit = uint64_t(idleExitStep + 1) * t.idleStepMs;
        if (Elapsed(s.LastRequestTick, now) > limit)
            r.exitDue = true;
    }
    return r;
}

} // namespace SessionKeeper
