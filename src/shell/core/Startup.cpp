/*
 * Runs the start-up steps in a fixed order through a StartupHost, the login loop through a
 * LoginFlow, and the shut-down save. A configuration failure shows a warning and returns its exit
 * code before the login. When the program runs from a read-only medium, the update check, local
 * database, update and server-time threads and calendar windows are left out. The login loop and
 * the shut-down work read and reset the shared CurrentUser, CurrentAccount, Settings and
 * LoginName.
 */
#include "Startup.h"

#include "OrderlyExit.h"
#include "model/SharedInstances.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/MessageBoxes.h"

#include <QFile>

StartupHost::~StartupHost() = default;
LoginFlow::~LoginFlow() = default;

namespace {

// Shows the warning with the product title as caption and passes the code through, so each check
// can return in one statement.
int fail(const QString &message, int code)
{
    Msg::warning(message, kProductTitle);
    return code;
}

} // namespace

int RunStartup(StartupHost &host)
{
    // Steps 1 and 2: the client's own date formats are fixed (Formats), the
    // title is the product title.
    Msg::setApplicationTitle(kProductTitle);
    host.showSplash(QStringLiteral("正在初始化..."));
    host.createMainWindow();

    if (TSettings::TempWorkDir().isEmpty())
        return fail(StartupMessages::kNoTempDir, kExitNoTempDir);
    if (!Settings->LoadSystemIni())
        return fail(StartupMessages::kBadSystemIni, kExitBadSystemIni);
    if (CurrencyList->Build(Settings->CurrencyDic) == 0)
        return fail(StartupMessages::kNoCurrencies, kExitNoCurrencies);

    host.createHiddenBrowser();
    const bool fromCD = TSettings::RunFromCD();
    if (!fromCD) {
        TSettings::ClearReadOnlyDataFiles();
        // A failed update check, or an orderly exit requested meanwhile, ends here with
        // OrderlyExit's code after the splash and the hidden browser are torn down.
        if (!host.runSilentUpdateCheck() || OrderlyExit::requested()) {
            host.destroySplash();
            host.destroyHiddenBrowser();
            return OrderlyExit::exitCode();
        }
    }
    host.hideSplash();

    // A cancelled login returns kExitLoginCancelled, which equals 0; the splash was only hidden
    // above and is not destroyed on this path.
    if (!host.runLogin()) {
        host.destroyHiddenBrowser();
        return kExitLoginCancelled;
    }
    if (OrderlyExit::requested()) {
        host.destroySplash();
        host.destroyHiddenBrowser();
        return OrderlyExit::exitCode();
    }

    host.showSplash(QString());
    if (!fromCD) {
        host.createLocalDatabase();
        host.startUpdateThread();
        host.startServerTimeThread();
        host.createCalendarAndProfitWindows();
    }
    host.startBulletinThread();
    host.createPageWindows();
    host.destroySplash();
    return host.runMessageLoop();
}

bool RunLogin(LoginFlow &flow, bool reLogin)
{
    for (;;) {
        const QString dir = TSettings::TempWorkDir();
        // A leftover tmp.gif is removed before each login window is shown; without a temp
        // directory nothing is removed.
        if (!dir.isEmpty())
            QFile::remove(dir + QStringLiteral("tmp.gif"));
        const bool ok = flow.showLoginWindow(reLogin);
        if (ok) {
            if (flow.showAccountChoice(true))
                return true;
            // When a window asked to end the application, the user is dropped and termination is
            // requested instead of looping back to the login window.
            if (flow.terminationRequested()) {
                CurrentAccount = nullptr;
                CurrentUser.reset();
                flow.requestTerminate();
                return false;
            }
            // A cancelled account choice discards the user and logs in again.
            CurrentAccount = nullptr;
            CurrentUser.reset();
            reLogin = true;
            continue;
        }
        // Termination is requested only in re-login mode or when a window asked for it; otherwise
        // the loop simply returns false.
        if (reLogin || flow.terminationRequested())
            flow.requestTerminate();
        return false;
    }
}

bool RunShutdownSave(const ShutdownHooks &hooks)
{
    // Nothing is saved or deleted when running from a read-only medium or with nobody logged in,
    // and the result is then false.
    if (TSettings::RunFromCD() || !CurrentUser)
        return false;
    bool saved = false;
    if (Settings->SaveIni) {
        if (hooks.collectLayouts)
            hooks.collectLayouts();
        saved = Settings->SaveUserIni(LoginName);
    }
    if (!Settings->SaveProfitData && hooks.deleteLocalRows)
        hooks.deleteLocalRows(CurrentUser->UserId);
    return saved;
}
