/*
 * Keeps a write-ahead journal of file changes and can undo those changes from it. begin() clears
 * the backup folder and writes the header line. backup(), noteTouched(), noteTemporary() and
 * noteFolder() then each add one tab-separated line through append(), which flushes and fsyncs
 * before returning true, so a caller should make a change only after its line is written. commit()
 * removes the journal once everything is applied, while restore() reads the lines back with
 * readEntries(), reverses them and then commits. openExisting() rebuilds the object for an
 * interrupted run, taking the installation root from the header line.
 */
#include "BackupJournal.h"

#include "PathGuard.h"
#include "SafeCopy.h"
#include "UpgradeFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <unistd.h>

namespace {

QByteArray encodeField(const QString &s)
{
    // Percent-encodes every byte except letters, digits, '-', '.', '_', '~' and the listed
    // characters, so a tab or newline inside a path becomes %09 or %0A and can never split a field
    // or a line. '%' itself is encoded as %25, so decodeField() gives the path back unchanged.
    return QUrl::toPercentEncoding(s, "/$._-~+()[]{}@,:");
}

QString decodeField(const QByteArray &b)
{
    return QUrl::fromPercentEncoding(b);
}

} // namespace

BackupJournal::BackupJournal(const QString &journalFile, const QString &backupFolder, const QString &installRoot)
    : m_journalFile(journalFile)
    , m_backupFolder(backupFolder)
    , m_root(installRoot)
{
}

// The installation root is resolved once here, so the header names the resolved path.
BackupJournal::BackupJournal(const UpgradeFolders &folders)
    : BackupJournal(folders.journalFile(), folders.backupPath(), PathGuard::resolve(folders.appPath()))
{
}

BackupJournal::~BackupJournal() = default;

std::unique_ptr<BackupJournal> BackupJournal::openExisting(const QString &journalFile, const QString &backupFolder)
{
    // Only a missing journal file gives nullptr.
    if (!QFileInfo(journalFile).isFile())
        return nullptr;
    const QList<Entry> entries = readEntries(journalFile);
    // A file whose first complete line is not a header still gives a journal, but with an empty
    // root. restore() then acts on no entry, because guarded() needs a root.
    if (entries.isEmpty() || entries.first().kind != QLatin1Char('H'))
        return std::make_unique<BackupJournal>(journalFile, backupFolder, QString());
    return std::make_unique<BackupJournal>(journalFile, backupFolder, entries.first().path);
}

QList<BackupJournal::Entry> BackupJournal::readEntries(const QString &journalFile)
{
    QList<Entry> out;
    QFile f(journalFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    qsizetype start = 0;
    while (true) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break; // a torn last line: its change never started
        const QList<QByteArray> parts = all.mid(start, end - start).split('\t');
        start = end + 1;
        // A line with fewer than two fields, or with a kind longer than one byte, is skipped
        // instead of ending the read, so one damaged line does not hide the lines after it.
        if (parts.size() < 2 || parts.at(0).size() != 1)
            continue;
        Entry e;
        e.kind = QLatin1Char(parts.at(0).at(0));
        e.path = decodeField(parts.at(1));
        // T, P and D lines carry only a path and leave copy empty.
        if (parts.size() > 2)
            e.copy = decodeField(parts.at(2));
        out << e;
    }
    return out;
}

bool BackupJournal::openForAppend()
{
    // The handle stays open between appends. begin(), commit() and a failed restore() reset it, so
    // the next append reopens the path.
    if (m_file && m_file->isOpen())
        return true;
    m_file = std::make_unique<QFile>(m_journalFile);
    // Append mode keeps the lines already on disk, so restore() can add temporaries to a journal
    // that already exists.
    return m_file->open(QIODevice::WriteOnly | QIODevice::Append);
}

bool BackupJournal::append(QChar kind, const QString &path, const QString &copy)
{
    if (!openForAppend())
        return false;
    QByteArray line;
    // Only the Latin-1 byte of the kind is written, which matches readEntries() taking the first
    // byte of the field.
    line += char(kind.toLatin1());
    line += '\t';
    line += encodeField(path);
    if (!copy.isEmpty()) {
        line += '\t';
        line += encodeField(copy);
    }
    line += '\n';
    // A short write or a failed flush means the line may not be on disk, so false is returned and
    // the announced change must not be made.
    if (m_file->write(line) != line.size() || !m_file->flush())
        return false;
    // The fsync makes the line durable before success is reported, and this is what lets restore()
    // rely on the journal listing every change that was made.
    return ::fsync(m_file->handle()) == 0;
}

bool BackupJournal::begin(QString *error)
{
    // Closes any handle left from an earlier use before the journal file is removed and recreated.
    m_file.reset();
    // A link standing where the backup folder belongs is removed only as a link, so whatever it
    // points to is not emptied.
    if (PathGuard::isSymLink(m_backupFolder))
        QFile::remove(m_backupFolder);
    else if (QFileInfo(m_backupFolder).isDir())
        QDir(m_backupFolder).removeRecursively();
    // The second isSymLink check refuses a backup folder that is a link once mkpath has run.
    if (!QDir().mkpath(m_backupFolder) || PathGuard::isSymLink(m_backupFolder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(m_backupFolder);
        return false;
    }
    QFile::remove(m_journalFile);
    // An empty root is refused, because restore() would ignore every entry of such a journal. The
    // header's copy field carries the backup folder.
    if (m_root.isEmpty() || !append(QLatin1Char('H'), m_root, m_backupFolder)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(m_journalFile);
        return false;
    }
    // Syncing the folder makes the new journal's directory entry durable, not only its contents.
    SafeCopy::syncFolder(m_backupFolder);
    return true;
}

bool BackupJournal::backup(const QString &target, const QString &backupFile, QString *error)
{
    // A target that does not exist needs no copy. Returning success here writes no B line, so
    // restore() removes the target if it is later noted as touched.
    if (!PathGuard::existsEntry(target))
        return true;
    if (!PathGuard::isBelow(backupFile, m_backupFolder)) {
        if (error)
            *error = QStringLiteral("backup copy outside the backup folder: %1").arg(backupFile);
        return false;
    }
    const QString dir = QFileInfo(backupFile).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    // A stale copy is cleared first, so a failed copy cannot leave an older file behind that looks
    // complete.
    SafeCopy::removeFile(backupFile);
    SafeCopy::Options o;
    o.keepModificationTime = true;
    if (!SafeCopy::copy(target, backupFile, o, error))
        return false;
    // The B line is written only after the copy is checked to exist, so a crash in the middle of a
    // copy leaves no B line pointing at a partial file.
    if (!QFileInfo(backupFile).isFile()) {
        if (error)
            *error = QStringLiteral("backup copy missing: %1").arg(backupFile);
        return false;
    }
    if (!append(QLatin1Char('B'), target, backupFile)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(m_journalFile);
        return false;
    }
    return true;
}

bool BackupJournal::noteTouched(const QString &target)
{
    return append(QLatin1Char('T'), target);
}

bool BackupJournal::noteTemporary(const QString &path)
{
    return append(QLatin1Char('P'), path);
}

bool BackupJournal::noteFolder(const QString &path)
{
    return append(QLatin1Char('D'), path);
}

bool BackupJournal::commit()
{
    m_file.reset();
    // Also counts as success when the journal is already gone, for example on a second commit().
    const bool ok = QFile::remove(m_journalFile) || !QFileInfo::exists(m_journalFile);
    SafeCopy::syncFolder(m_backupFolder);
    return ok;
}

bool BackupJournal::restore(QString *error)
{
    const QList<Entry> entries = readEntries(m_journalFile);
    // Both roots are resolved so that the isBelow() checks compare resolved paths. With an empty
    // root, guarded() refuses everything, and restore() changes nothing and then commits.
    const QString root = PathGuard::resolve(m_root);
    const QString backupRoot = PathGuard::resolve(m_backupFolder);
    QStringList problems;

    // The first pass only collects. copies maps each target to its first B line, touched keeps
    // first-seen order without duplicates, and temporaries and folders keep every occurrence.
    QHash<QString, QString> copies;
    QStringList touched;
    QSet<QString> touchedSet;
    QStringList temporaries;
    QStringList folders;
    // Entries that point outside the installation (or the backup folder)
    // are never acted on, whatever the file says.
    auto guarded = [&](const QString &p) { return !root.isEmpty() && PathGuard::isBelow(p, root); };
    for (const Entry &e : entries) {
        switch (e.kind.toLatin1()) {
        case 'B':
            if (guarded(e.path) && PathGuard::isBelow(e.copy, backupRoot) && !copies.contains(e.path))
                copies.insert(e.path, e.copy);
            break;
        case 'T':
            if (guarded(e.path) && !touchedSet.contains(e.path)) {
                touchedSet.insert(e.path);
                touched << e.path;
            }
            break;
        case 'P':
            if (guarded(e.path))
                temporaries << e.path;
            break;
        case 'D':
            if (guarded(e.path))
                folders << e.path;
            break;
        default:
            break;
        }
    }

    // Touched targets are undone newest first. For example, with T a, T b and only B a, b is
    // removed first because it did not exist before, and then a is copied back from its backup.
    for (auto it = touched.crbegin(); it != touched.crend(); ++it) {
        const QString &target = *it;
        const auto copy = copies.constFind(target);
        if (copy == copies.cend()) {
            if (!SafeCopy::removeFile(target))
                problems << QStringLiteral("cannot remove %1").arg(target);
            continue;
        }
        // A recorded copy that has vanished is reported and its target is left as it is. The loop
        // goes on, so every other target is still restored.
        if (!QFileInfo(*copy).isFile()) {
            problems << QStringLiteral("backup copy missing: %1").arg(*copy);
            continue;
        }
        // A target that already equals its copy needs no work, which keeps a repeated restore
        // after a crash short.
        if (SafeCopy::sameFile(target, *copy))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A real folder now standing at the target is removed so the file can go back; a link
        // there is not removed recursively.
        if (QFileInfo(target).isDir() && !PathGuard::isSymLink(target))
            QDir(target).removeRecursively();
        SafeCopy::Options o;
        o.keepModificationTime = true;
        // Temporaries that SafeCopy creates while restoring are journaled first, so a crash during
        // the restore leaves them listed for the next restore().
        o.beforeTemporary = [this](const QString &t) { return noteTemporary(t); };
        QString why;
        if (!SafeCopy::copy(*copy, target, o, &why))
            problems << why;
    }
    for (const QString &t : temporaries) {
        if (!SafeCopy::removeFile(t))
            problems << QStringLiteral("cannot remove %1").arg(t);
    }
    // Folders go newest first, so a nested folder created later is tried before its parent, which
    // may then be empty.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        // Only empty folders go: anything someone else put there stays.
        if (QFileInfo(*it).isDir() && !PathGuard::isSymLink(*it))
            QDir().rmdir(*it);
    }
    // Any problem keeps the journal on disk so a later run can try restore() again. The handle is
    // closed so that the retry reopens the file.
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(QLatin1Char('\n'));
        m_file.reset();
        return false;
    }
    // Only a restore without problems removes the journal.
    return commit();
}
