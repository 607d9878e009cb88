#pragma once
// The upgrade service's answer, read and checked before anything acts on it.
//
//   <ROOT>
//     <LATESTVERSION>2.00.2007090112</LATESTVERSION>   or "0", "-1", "-2"
//     <HINT>text; "\r" and "\n" (any case) stand for CR and LF</HINT>
//     <PACKAGEURL>
//       <PACKAGEURLDETAIL VER="2.00.2007090112">http://host/p.zip</PACKAGEURLDETAIL>
//     </PACKAGEURL>
//     <FORCEUPGRADE>TRUE</FORCEUPGRADE>
//   </ROOT>
//
// The body may be UTF-8 or GBK (by its declaration). Values that could
// corrupt the package list or lead the customer astray are refused: the
// latest version and every VER must be a version text (UpgradeVersion), every
// package address a one-line absolute http or https address.

#include "PackageList.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct UpgradeAnswer
{
    enum class Reading {
        Usable,     // the values below hold
        Unreadable, // not XML, no ROOT or no LATESTVERSION
        Refused,    // a value failed its check (refusal says which)
    };

    Reading reading = Reading::Unreadable;
    QString refusal;
    QString latestVersion;
    QString hint;
    bool force = false;
    bool hasPackageUrl = false;
    // Every PACKAGEURLDETAIL with both a VER and a text, in document order.
    QList<UpgradePackage> packages;

    static UpgradeAnswer read(const QByteArray &body);
    // True for an absolute http or https address on one line, without
    // control characters.
    static bool isPackageAddress(const QString &address);
    // "\r" and "\n" in any letter case become CR and LF.
    static QString expandHint(const QString &hint);
    // The package list as the upgrade program reads it: "VER=address" lines,
    // CR LF after each, UTF-8.
    static QByteArray packageListBytes(const QList<UpgradePackage> &packages);
};
