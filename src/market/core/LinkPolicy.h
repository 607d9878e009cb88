#pragma once
// Where a link from news, a bulletin or the spread button may go: web
// addresses to the customer's browser, pages of the program folder to the
// client's own viewer, anything else nowhere.

#include <QString>

namespace LinkPolicy {

enum class Target { Browser, LocalPage, Refused };

struct Decision {
    Target target = Target::Refused;
    QString address; // the web address, or the local file's absolute path
};

// `programDir` is the folder local pages must lie in (with or without a
// trailing separator). Relative names are taken inside it.
Decision Classify(const QString &link, const QString &programDir);

} // namespace LinkPolicy
