/*
 * Sorts a link into a browser address, a file inside the program folder, or a refusal, which is
 * the default Decision. A web link needs a valid URL with a host. Other text is treated as a path:
 * file: URLs are converted and other schemes refused. A path is accepted only when it resolves to
 * an existing file under the program folder's canonical path.
 */
#include "LinkPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace LinkPolicy {

Decision Classify(const QString &link, const QString &programDir)
{
    Decision d;
    const QString text = link.trimmed();
    if (text.isEmpty())
        return d;
    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        const QUrl url(text);
        if (url.isValid() && !url.host().isEmpty()) {
            d.target = Target::Browser;
            d.address = text;
        }
        return d;
    }
    QString path = text;
    if (lower.startsWith(QLatin1String("file:"))) {
        path = QUrl(text).toLocalFile();
    } else {
        // A scheme of two or more letters (javascript:, ftp:, mailto: …) is
        // refused; one letter is a drive.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
        if (scheme.match(text).hasMatch())
            return d;
    }
    if (path.isEmpty())
        return d;
    const QString root = QDir(programDir).canonicalPath();
    if (root.isEmpty())
        return d;
    // Relative names are resolved against the canonical root, not against the current directory.
    const QFileInfo info(QDir::isAbsolutePath(path) ? path : QDir(root).filePath(path));
    const QString canonical = info.canonicalFilePath(); // empty when missing
    if (canonical.isEmpty() || !info.isFile())
        return d;
    // Both paths are canonical, so ".." and symbolic links cannot lead outside. The added "/"
    // stops a sibling folder such as "/app2" from passing for the root "/app".
    if (!canonical.startsWith(root + QLatin1Char('/')))
        return d;
    d.target = Target::LocalPage;
    d.address = canonical;
    return d;
}

} // namespace LinkPolicy
