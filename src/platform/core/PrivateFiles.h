#pragma once
// Folders and files that only the user running the client may read: the
// work folder (see TempWorkDir) and what is written into it (the diagnostic
// log with whole bank answers, the verification picture).
//
// A private folder is a real folder (not a symbolic link) owned by the
// effective user, with no access for group or others. A folder that is ours
// but merely readable or enterable by others is tightened to 0700: nobody
// else could have put anything into it. A folder that others could write
// to is refused and left as it is, even when it is ours: someone may have
// planted entries there already, and changing its mode would not undo that.
//
// Files are created with mode 0600 and never through a symbolic link.
// POSIX only; every operation reports failure instead of raising.

#include <QByteArray>
#include <QString>

namespace PrivateFiles {

// Creates `dir` with mode 0700 when missing (its parent must exist) and
// checks it as described above. True when it is a private folder now.
bool ensureFolder(const QString &dir);

// Appends `bytes` to `path`, creating the file with mode 0600. Refuses a
// symbolic link, anything but a regular file, a file of another owner and
// a file with more than one name (a hard link to someone's file). A file
// of ours with a wider mode is tightened to 0600 first.
bool append(const QString &path, const QByteArray &bytes);

// Replaces `path` with a file holding `bytes`: written to a fresh 0600 file
// in the same folder and renamed over it, so a symbolic link in its place
// is replaced, never followed, and readers never see half a file. On
// failure the previous file stays.
bool replace(const QString &path, const QByteArray &bytes);

} // namespace PrivateFiles
