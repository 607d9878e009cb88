#include "PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Closes the descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; false when the close reports a write error.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Without a trailing separator, so that O_NOFOLLOW applies to the last
// component (a trailing "/" would make the system follow a link there).
QByteArray encodedPath(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QFile::encodeName(path);
}

} // namespace

namespace PrivateFiles {

bool ensureFolder(const QString &dir)
{
    const QByteArray path = encodedPath(dir);
    if (path.isEmpty())
        return false;
    if (::mkdir(path.constData(), kFolderMode) != 0 && errno != EEXIST)
        return false;
    // Checked and tightened through one descriptor, so the folder cannot be
    // swapped between the check and the change.
    Fd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return false; // a link (ELOOP), not a folder (ENOTDIR) or no access
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid())
        return false;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    if ((st.st_mode & 07777) != kFolderMode && ::fchmod(fd.get(), kFolderMode) != 0)
        return false;
    return true;
}

bool append(const QString &path, const QByteArray &bytes)
{
    // O_NONBLOCK: a planted FIFO must not hang the client (no effect on a
    // regular file).
    Fd fd(::open(encodedPath(path).constData(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode));
    if (!fd.valid())
        return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return false;
    if ((st.st_mode & 07777) != kFileMode && ::fchmod(fd.get(), kFileMode) != 0)
        return false;
    return writeAll(fd.get(), bytes) && fd.close();
}

bool replace(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return false;
    // mkostemp creates the file exclusively with mode 0600.
    QByteArray temp = QFile::encodeName(info.path() + QLatin1String("/.") + name + QLatin1String(".XXXXXX"));
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    const bool written = writeAll(fd.get(), bytes);
    if (!fd.close() || !written || ::rename(temp.constData(), encodedPath(path).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace PrivateFiles
