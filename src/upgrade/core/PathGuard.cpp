/*
 * Path helpers built on lstat, so links are inspected rather than followed. existsEntry and
 * isSymLink look at the entry itself. resolve canonicalises the longest existing prefix of a path
 * and appends the rest. isBelow compares two resolved paths as strings.
 */
#include "PathGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

QString PathGuard::slashes(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool PathGuard::existsEntry(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool PathGuard::isSymLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString PathGuard::resolve(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean))
        return QString();
    QString existing = clean;
    QStringList rest;
    // The loop walks up until an entry exists. For /opt/app/new/f with only /opt/app present, rest
    // becomes [new, f]. Reaching a root that does not exist gives an empty result.
    while (!existsEntry(existing)) {
        const QFileInfo fi(existing);
        const QString parent = fi.path();
        if (parent == existing)
            return QString();
        rest.prepend(fi.fileName());
        existing = parent;
    }
    // Canonicalising follows every link in the existing part. For example, if /opt is a link to
    // /data, the path becomes /data/app/new/f.
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    if (rest.isEmpty())
        return canonical;
    return QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

bool PathGuard::isBelow(const QString &path, const QString &root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    // The check is a prefix plus a separator at the boundary. With root /opt/app, /opt/app/x is
    // below it, but /opt/appx and /opt/app itself are not. Root / accepts any other absolute path.
    if (root == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QLatin1Char('/'));
    return path.size() > root.size() + 1 && path.startsWith(root)
        && path.at(root.size()) == QLatin1Char('/');
}
