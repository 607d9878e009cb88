/*
 * Turns the service's raw answer body into an UpgradeAnswer. decodeBody picks the text encoding: a
 * UTF-8 byte-order mark first, then the XML declaration, otherwise UTF-8. QDomDocument parses the
 * text, and read walks ROOT's children, checking each version and package address before keeping
 * it. A failed check gives a Refused answer with no packages, and a missing part gives Unreadable.
 * packageListBytes turns the kept packages into the list text handed to the upgrade program.
 */
#include "UpgradeAnswer.h"

#include "UpgradeVersion.h"
#include "platform/core/GbkText.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The encoding named in the XML declaration, empty without one.
QString declaredEncoding(const QByteArray &body)
{
    // Only a declaration at the very start of the body counts.
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    if (end < 0)
        return {};
    // Only the declaration part is searched; from <?xml version="1.0" encoding="GBK"?> this yields
    // "GBK".
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(body.left(end)));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString decodeBody(QByteArray body)
{
    // A UTF-8 byte-order mark wins over any declaration and is dropped before decoding.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    const QString encoding = declaredEncoding(body);
    if (encoding.isEmpty())
        return QString::fromUtf8(body);
    // A declared encoding goes to Gbk::decodeAs together with the whole body.
    return Gbk::decodeAs(body, encoding);
}

QDomElement child(const QDomElement &parent, const QString &name)
{
    // Only the first child of that name counts; later duplicates are ignored.
    return parent.firstChildElement(name);
}

} // namespace

QString UpgradeAnswer::expandHint(const QString &hint)
{
    QString out = hint;
    // Matching ignores case, so "\R" and "\N" expand too.
    out.replace(QStringLiteral("\\r"), QStringLiteral("\r"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    return out;
}

bool UpgradeAnswer::isPackageAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (QChar c : address) {
        // Control characters, DEL and the Unicode line or paragraph separators are refused; they
        // could split a "VER=address" line of the package list.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    // Blanks are written as %20 when the package is fetched.
    QString spaced = address;
    spaced.replace(QLatin1Char(' '), QStringLiteral("%20"));
    const QUrl url(spaced, QUrl::StrictMode);
    // The address must parse strictly and be absolute with a host. The scheme is lower-cased
    // first, so "HTTP" passes.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

UpgradeAnswer UpgradeAnswer::read(const QByteArray &body)
{
    UpgradeAnswer a;
    QDomDocument doc;
    if (!doc.setContent(decodeBody(body)))
        return a;
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("ROOT"))
        return a;
    const QDomElement latest = child(root, QStringLiteral("LATESTVERSION"));
    if (latest.isNull())
        return a;

    // Clearing the packages kept so far means a Refused answer never carries part of the list.
    auto refuse = [&a](const QString &why) {
        a.reading = Reading::Refused;
        a.refusal = why;
        a.packages.clear();
        return a;
    };

    a.latestVersion = latest.text().trimmed();
    if (!UpgradeVersion::isValid(a.latestVersion))
        return refuse(QStringLiteral("LATESTVERSION is no version: ") + a.latestVersion.left(80));
    const QDomElement hint = child(root, QStringLiteral("HINT"));
    if (!hint.isNull())
        a.hint = expandHint(hint.text());
    // A missing FORCEUPGRADE gives empty text and so false; only "TRUE" in any letter case forces.
    a.force = child(root, QStringLiteral("FORCEUPGRADE")).text().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;

    const QDomElement urls = child(root, QStringLiteral("PACKAGEURL"));
    // This is true even for an empty PACKAGEURL element.
    a.hasPackageUrl = !urls.isNull();
    for (QDomElement d = urls.firstChildElement(QStringLiteral("PACKAGEURLDETAIL")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("PACKAGEURLDETAIL"))) {
        // A detail without VER or with empty text is skipped, not refused; its VER is checked only
        // when its address is non-empty.
        if (!d.hasAttribute(QStringLiteral("VER")))
            continue;
        const QString version = d.attribute(QStringLiteral("VER")).trimmed();
        const QString address = d.text().trimmed();
        if (address.isEmpty())
            continue;
        if (!UpgradeVersion::isValid(version))
            return refuse(QStringLiteral("VER is no version: ") + version.left(80));
        if (!isPackageAddress(address))
            return refuse(QStringLiteral("not a one-line http(s) address: ") + address.left(80));
        a.packages.append({version, address});
    }
    a.reading = Reading::Usable;
    return a;
}

QByteArray UpgradeAnswer::packageListBytes(const QList<UpgradePackage> &packages)
{
    QByteArray out;
    for (const UpgradePackage &p : packages)
        out += (p.version + QLatin1Char('=') + p.address).toUtf8() + "\r\n";
    return out;
}
