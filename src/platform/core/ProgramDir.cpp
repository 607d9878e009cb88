/*
 * Keeps the program folder and the run-from-CD override in globals guarded by one mutex, and works
 * out the private work folder from the environment on each call. ProgramDir falls back to the
 * executable's folder, or to the current folder before a QCoreApplication exists, and caches the
 * result; initProgramDir and setProgramDir replace that cached value. TempWorkDir picks a base
 * folder, checks that others cannot swap entries in it, and leaves the checks on the folder itself
 * to PrivateFiles::ensureFolder.
 */
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include "PrivateFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_lock;
QString g_programDir;
// -1 means no override; 1 makes RunFromCD return true, and any other value of 0 or more makes it
// return false.
int g_runFromCD = -1;

// The session's runtime folder serves when it is a folder of ours that
// nobody else may enter.
bool isPrivateRuntimeDir(const QString &dir)
{
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    // Bits 077 must be clear, so group and others have no access at all, and this user must be
    // able to create entries in the folder.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0
        && ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// The folder holding the work folder: when others may write to it, only
// the sticky bit stops them from renaming our folder away and putting one
// of their own in its place.
bool isSafeBase(const QString &dir)
{
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Example: /tmp with mode 1777 passes because of its sticky bit, while a folder with mode 0777
    // fails.
    return !(st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_mode & S_ISVTX);
}

QString withSeparator(QString dir)
{
    // The result is absolute, cleaned, in native separators and ends with exactly one separator,
    // so "a/b/" and "a/b" give the same result.
    dir = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

} // namespace

QStringList initProgramDir(const QStringList &arguments)
{
    QStringList rest;
    // The environment variable is read first, so an option on the command line overrides it, and
    // the last such option wins. A bare "--program-dir" given as the last argument stays in rest.
    QString dir = qEnvironmentVariable("OSTREL_PROGRAM_DIR");
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--program-dir") && i + 1 < arguments.size()) {
            dir = arguments.at(++i);
        } else if (a.startsWith(QLatin1String("--program-dir="))) {
            // 14 is the length of "--program-dir=".
            dir = a.mid(14);
        } else {
            rest << a;
        }
    }
    if (!dir.isEmpty())
        setProgramDir(dir);
    return rest;
}

void setProgramDir(const QString &dir)
{
    QMutexLocker l(&g_lock);
    g_programDir = dir.isEmpty() ? QString() : withSeparator(dir);
}

QString ProgramDir()
{
    QMutexLocker l(&g_lock);
    if (g_programDir.isEmpty()) {
        // The folder is computed on the first call and cached, so a QCoreApplication created later
        // does not change it.
        QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        g_programDir = withSeparator(exeDir);
    }
    return g_programDir;
}

QString nativeRelative(const QString &relativeName)
{
    QString n = relativeName;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(n);
}

QString programFile(const QString &relativeName)
{
    return ProgramDir() + nativeRelative(relativeName);
}

QString TempWorkDir()
{
    QString base = qEnvironmentVariable("OSTREL_TEMP_DIR");
    // The user id in the name keeps the users of a shared temporary folder apart.
    QString name = QStringLiteral("Vantrel-%1").arg(::geteuid());
    if (base.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (isPrivateRuntimeDir(runtime)) {
            base = runtime;
            name = QStringLiteral("Vantrel");
        } else {
            base = QDir::tempPath();
        }
    }
    base = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    // mkpath creates the base with its parents; the safety check then runs on the base that now
    // exists.
    if (!QDir().mkpath(base) || !isSafeBase(base))
        return QString();
    const QString dir = base + QLatin1Char('/') + name;
    if (!PrivateFiles::ensureFolder(dir) || !QFileInfo(dir).isWritable()) // e.g. a read-only medium
        return QString();
    return withSeparator(dir);
}

void setRunFromCDOverride(int value)
{
    QMutexLocker l(&g_lock);
    g_runFromCD = value;
}

bool RunFromCD()
{
    {
        QMutexLocker l(&g_lock);
        if (g_runFromCD >= 0)
            return g_runFromCD == 1;
    }
    const QStorageInfo storage(ProgramDir());
    if (!storage.isValid())
        return false;
    const QByteArray fs = storage.fileSystemType().toLower();
    // Any read-only mount counts, not only optical file systems.
    return storage.isReadOnly() || fs == "iso9660" || fs == "udf" || fs == "cd9660";
}
