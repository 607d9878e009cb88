/*
 * Sets up and runs the client's update check. Create fills a TUpgrade from the options and
 * Settings. The two runners start it either with a callback or in a local event loop. g_running
 * points to the check in flight, so a second one is refused.
 */
#include "RunUpgradeCheck.h"

#include "model/SharedInstances.h"
#include "model/TSettings.h"
#include "platform/core/ProgramDir.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <memory>

namespace UpgradeCheck {
namespace {

// The QPointer clears itself when the check is deleted, so Running needs no reset.
QPointer<TUpgrade> g_running;

} // namespace

TUpgrade *Create(const UpgradeCheckOptions &options, QObject *parent)
{
    auto *u = new TUpgrade(parent);
    u->ProductName = options.productName;
    u->ProductID = kProductID;
    if (!options.currentVersion.isEmpty())
        u->CurrentVersion = options.currentVersion;
    // Without a Settings object, the check gets no service address and no proxy.
    if (Settings) {
        u->PostUrl = Settings->UpgradeIniUrl;
        if (Settings->ProxyEnabled && !Settings->ProxyHost.trimmed().isEmpty()) {
            u->ProxyIP = Settings->ProxyHost.trimmed();
            u->ProxyPort = Settings->ProxyPort;
        }
    }
    // Trailing slashes are chopped, but a lone "/" stays: "/opt/app//" becomes "/opt/app".
    QString install = QDir::fromNativeSeparators(ProgramDir());
    while (install.size() > 1 && install.endsWith(QLatin1Char('/')))
        install.chop(1);
    u->InstallDir = install;
    u->ShowHint = options.interactive;
    u->ConnectTimeout = options.interactive ? InteractiveTimeoutMs : SilentTimeoutMs;
    u->OnUpgradeConfirm = options.confirm;
    u->OnUpgradePrepare = options.prepare;
    return u;
}

bool Running()
{
    return !g_running.isNull() && g_running->isRunning();
}

bool RunUpgradeCheck(const UpgradeCheckOptions &options, std::function<void(TUpgrade::Outcome)> done)
{
    if (Running())
        return false;
    TUpgrade *u = Create(options);
    g_running = u;
    QObject::connect(u, &TUpgrade::finished, u, [u, done = std::move(done)](TUpgrade::Outcome outcome) {
        // deleteLater is used because the check is still emitting finished. done then runs with
        // the outcome.
        u->deleteLater();
        if (done)
            done(outcome);
    });
    u->CheckUpgrade();
    return true;
}

TUpgrade::Outcome RunUpgradeCheckAndWait(const UpgradeCheckOptions &options)
{
    if (Running())
        return TUpgrade::Outcome::Nothing;
    std::unique_ptr<TUpgrade> check(Create(options));
    g_running = check.get();
    QEventLoop loop;
    QObject::connect(check.get(), &TUpgrade::finished, &loop, [&loop] { loop.quit(); });
    check->CheckUpgrade();
    // The loop is skipped when CheckUpgrade has already finished by itself. On return the
    // unique_ptr deletes the check, which also clears g_running.
    if (check->isRunning())
        loop.exec();
    // An application asked to end (a SIGTERM, say) leaves the loop early.
    return check->isRunning() ? TUpgrade::Outcome::Nothing : check->outcome();
}

} // namespace UpgradeCheck
