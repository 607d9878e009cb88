/*
 * Reads the upgrade program's command-line fields by position into UpgradeArguments. The first
 * four are required, and the list file and the proxy pair are optional.
 */
#include "UpgradeArguments.h"

std::optional<UpgradeArguments> UpgradeArguments::parse(const QStringList &fields)
{
    if (fields.size() < kMinimumFields)
        return std::nullopt;
    UpgradeArguments a;
    a.productId = fields.at(0);
    a.installDir = fields.at(1);
    a.clientExecutable = fields.at(2);
    a.clientCommandLine = fields.at(3);
    if (fields.size() > 4)
        a.packageListFile = fields.at(4);
    if (fields.size() > 5)
        a.proxyHost = fields.at(5).trimmed();
    if (fields.size() > 6) {
        bool ok = false;
        const uint port = fields.at(6).trimmed().toUInt(&ok, 10);
        // "8080" is kept, while "0", "70000" or "abc" leave the default 80.
        if (ok && port > 0 && port <= 65535)
            a.proxyPort = quint16(port);
    }
    return a;
}
