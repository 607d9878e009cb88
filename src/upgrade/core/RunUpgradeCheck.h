#pragma once
// The client's update check with its settings: silent at start-up (no boxes
// unless an upgrade is found, the start-up waits for it with the windows
// painting), with messages from the menu (asynchronous). At most one check
// runs at a time.

#include "TUpgrade.h"

#include <QString>
#include <functional>

struct UpgradeCheckOptions
{
    bool interactive = false;
    QString currentVersion;             // the client's own version text
    QString productName;                // caption of the boxes
    TUpgrade::TUpgradeConfirmCallBack confirm;
    TUpgrade::TUpgradePrepare prepare;
};

namespace UpgradeCheck {

// Read time-outs of the service request; tests shorten them.
inline int SilentTimeoutMs = 5000;
inline int InteractiveTimeoutMs = 30000;
inline const QString kProductID = QStringLiteral("4");

// A check set up from Settings: PostUrl = UpgradeIniUrl, the proxy of the
// settings, InstallDir = the program folder as spelled (no trailing
// separator), ShowHint and the time-out by `interactive`.
TUpgrade *Create(const UpgradeCheckOptions &options, QObject *parent = nullptr);

// Starts a check; `done` gets its outcome. False (and nothing happens) when
// a check is already running.
bool RunUpgradeCheck(const UpgradeCheckOptions &options, std::function<void(TUpgrade::Outcome)> done);
// Runs a check and waits for it in a local event loop (the start-up).
TUpgrade::Outcome RunUpgradeCheckAndWait(const UpgradeCheckOptions &options);
bool Running();

} // namespace UpgradeCheck
