#pragma once
// Version texts as the upgrade service sends them ("2.00.2007090112").
//
// A version is one or more of the characters 0-9, A-Z, a-z, ".", "_", "-";
// anything else (a "=", a line break, a blank) would corrupt the package
// list the upgrade program reads, so such a text is no version.
//
// Two versions are compared part by part; parts are separated by ".", "_"
// or "-". A part's leading digits count as a number (of any length), its
// remaining characters decide between equal numbers (no remainder first).
// A missing part counts as 0, so "2.1" equals "2.1.0".

#include <QString>

namespace UpgradeVersion {

bool isValid(const QString &version);
// The service's status answers: "0" (nothing new), "-1" (see the hint or a
// web page), "-2" (refused).
bool isStatus(const QString &version);
// Negative, 0 or positive as a is older than, equal to or newer than b.
int compare(const QString &a, const QString &b);
inline bool isNewer(const QString &offered, const QString &current) { return compare(offered, current) > 0; }

} // namespace UpgradeVersion
