/*
 * Undoes an interrupted run. recover takes the lock file beside the upgrade folder and then calls
 * recoverLocked. That function opens any journal left in the backup folder, restores it and
 * deletes the working folder. With no journal, only a stale working folder is removed. A failed
 * restore keeps the working folder, so the journal is there for the next try.
 */
#include "UpgradeRecovery.h"

#include "BackupJournal.h"
#include "PathGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

bool UpgradeRecovery::removeTree(const QString &path)
{
    if (path.isEmpty() || !PathGuard::existsEntry(path))
        return true;
    if (PathGuard::isSymLink(path) || !QFileInfo(path).isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

UpgradeRecovery::Result UpgradeRecovery::recoverLocked(const UpgradeFolders &folders, QString *error)
{
    if (folders.curPath().isEmpty())
        return Result::NothingPending;
    std::unique_ptr<BackupJournal> journal = BackupJournal::openExisting(folders.journalFile(), folders.backupPath());
    if (!journal) {
        removeTree(folders.curPath());
        return Result::NothingPending;
    }
    if (!journal->restore(error))
        return Result::Failed;
    removeTree(folders.curPath());
    return Result::Restored;
}

UpgradeRecovery::Result UpgradeRecovery::recover(const QString &upgradeDir, QString *error)
{
    const UpgradeFolders folders(upgradeDir, QString());
    QLockFile lock(folders.lockFile());
    lock.setStaleLockTime(0); // only a lock whose program is gone is stale
    // Only LockFailedError, meaning another live holder, reports Busy; any other lock error still
    // proceeds to recover.
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        return Result::Busy;
    return recoverLocked(folders, error);
}
