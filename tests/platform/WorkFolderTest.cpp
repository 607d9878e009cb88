// The work folder is private to the user running the client, and files
// written into it are private too and never written through a link.

#include "platform/core/PrivateFiles.h"
#include "platform/core/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <cstdio>
#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user and group id, used only by the cases that call chown and run as root.
constexpr uid_t kOtherUid = 4242;

// Mode bits of the entry itself (a link is not followed); none when absent.
std::optional<unsigned> modeOf(const QString &path)
{
    // lstat describes the link itself, and the 07777 mask keeps permission, setuid, setgid and
    // sticky bits while dropping the type. A private folder therefore compares as 0700u.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return unsigned(st.st_mode & 07777);
}

// Type, mode and owner of the entry itself; "missing" when there is none.
QString entryState(const QString &path)
{
    // The full st_mode, type bits included, is printed in octal with the owner. A refused entry
    // that changed type, mode or owner would give a different string.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("mode %1 owner %2").arg(st.st_mode, 0, 8).arg(st.st_uid);
}

bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void setMode(const QString &path, unsigned mode)
{
    // The ASSERT aborts only this helper on failure, not the calling test.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0) << path.toStdString();
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened, was truncated and took every byte.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Sets an environment variable for the lifetime of the object.
class EnvOverride
{
public:
    // m_old stays empty when the variable was unset, so the destructor unsets it again instead of
    // setting it to an empty value.
    EnvOverride(const char *name, const std::optional<QByteArray> &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvOverride()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Keeps the caller's pointer, so the name must outlive the object; string literals are passed
    // here.
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Work folders below a scratch base folder named by OSTREL_TEMP_DIR.
class WorkFolderTest : public ::testing::Test
{
public:
    // Declaration order matters: base uses scratch, work uses base, and tempDir uses base.
    QTemporaryDir scratch;
    QString base = scratch.filePath(QStringLiteral("base"));
    // The expected work folder is the base plus "/Vantrel-" plus the effective user id.
    QString work = base + QStringLiteral("/Vantrel-") + QString::number(::geteuid());
    // TempWorkDir is pointed at base through OSTREL_TEMP_DIR, and the previous value returns when
    // the fixture is destroyed.
    EnvOverride tempDir{"OSTREL_TEMP_DIR", base.toLocal8Bit()};
};

TEST_F(WorkFolderTest, FreshFolderIsPrivateAndPerUser)
{
    ASSERT_TRUE(QDir().mkpath(base));
    // With umask 0, a folder created with a looser mode would show it, so 0700 has to be set by
    // the code itself.
    const mode_t oldMask = ::umask(0); // the mode must not depend on the umask
    const QString dir = TempWorkDir();
    ::umask(oldMask);
    // The returned path ends with a slash.
    EXPECT_EQ(dir, work + QLatin1Char('/'));
    EXPECT_EQ(modeOf(work), 0700u);
    // A second call finds the existing private folder and returns the same path without changing
    // its mode.
    EXPECT_EQ(TempWorkDir(), dir); // found again as it is
    EXPECT_EQ(modeOf(work), 0700u);
}

TEST_F(WorkFolderTest, RefusesAFolderSomeoneElseControls)
{
    // Each row prepares what stands at the work folder's place (or the base)
    // and says whether the folder is accepted.
    struct Case {
        const char *what;
        std::function<void(WorkFolderTest &)> prepare;
        bool accepted;
        // needsRoot marks cases that chown to kOtherUid, which only root may do.
        bool needsRoot = false;
    } cases[] = {
        {"link to a private folder of ours",
         [](WorkFolderTest &t) {
             // The link target is ours and private, yet the case is still refused, because the
             // work folder itself must not be a link.
             QDir().mkpath(t.scratch.filePath(QStringLiteral("elsewhere")));
             setMode(t.scratch.filePath(QStringLiteral("elsewhere")), 0700);
             ASSERT_TRUE(makeLink(t.scratch.filePath(QStringLiteral("elsewhere")), t.work));
         },
         false},
        {"dangling link",
         [](WorkFolderTest &t) { ASSERT_TRUE(makeLink(t.scratch.filePath(QStringLiteral("none")), t.work)); }, false},
        {"a file", [](WorkFolderTest &t) { ASSERT_TRUE(writeAll(t.work, "x")); }, false},
        {"open to everybody",
         [](WorkFolderTest &t) {
             QDir().mkpath(t.work);
             setMode(t.work, 0777);
         },
         false},
        {"writable by the group",
         [](WorkFolderTest &t) {
             QDir().mkpath(t.work);
             setMode(t.work, 0770);
         },
         false},
        {"owned by someone else",
         [](WorkFolderTest &t) {
             QDir().mkpath(t.work);
             setMode(t.work, 0700);
             // The folder is private but owned by kOtherUid, so the current user does not control
             // it.
             ASSERT_EQ(::chown(QFile::encodeName(t.work).constData(), kOtherUid, kOtherUid), 0);
         },
         false, true},
        {"base writable by others without the sticky bit",
         [](WorkFolderTest &t) {
             QDir().mkpath(t.base);
             // Without the sticky bit, any user may remove or rename entries in a world-writable
             // base, so the folder under it is refused.
             setMode(t.base, 0777);
         },
         false},
        // Ours and only readable by others: nobody could have put anything
        // in it, so it is tightened.
        {"ours, readable by others", [](WorkFolderTest &t) {
             QDir().mkpath(t.work);
             // This case and the 0500 one are accepted and tightened to exactly 0700, as checked
             // after the call.
             setMode(t.work, 0755);
         },
         true},
        {"ours, not writable by us", [](WorkFolderTest &t) {
             QDir().mkpath(t.work);
             setMode(t.work, 0500);
         },
         true},
        {"base writable by others with the sticky bit",
         [](WorkFolderTest &t) {
             QDir().mkpath(t.base);
             // The sticky bit stops other users from removing or renaming our entries, so the
             // world-writable base is accepted.
             setMode(t.base, 01777);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that need root print a note and are skipped, instead of failing without
        // privileges.
        if (c.needsRoot && ::geteuid() != 0) {
            std::fprintf(stderr, "not checked without root: %s\n", c.what);
            continue;
        }
        // Each case starts from an empty base at 0700, so nothing from the previous case remains.
        QDir(base).removeRecursively();
        QDir().mkpath(base);
        setMode(base, 0700);
        c.prepare(*this);
        // The state is recorded before the call, so a refusal can be shown to leave the entry as
        // it was.
        const QString before = entryState(work);
        // An empty path means TempWorkDir refused the folder.
        EXPECT_EQ(TempWorkDir().isEmpty(), !c.accepted);
        if (c.accepted)
            EXPECT_EQ(modeOf(work), 0700u);
        else
            EXPECT_EQ(entryState(work), before); // refused and left as it was
    }
    // Removes whatever the last case left under base.
    QDir(base).removeRecursively();
}

TEST_F(WorkFolderTest, SessionRuntimeFolderServesWhenPrivate)
{
    // Without OSTREL_TEMP_DIR, the expected choice is XDG_RUNTIME_DIR + "/Vantrel/" when that
    // folder is absolute, exists and has mode 0700. Otherwise it is TMPDIR + "/Vantrel-<uid>/".
    const QString runtime = scratch.filePath(QStringLiteral("run"));
    const QString tmp = scratch.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    const QString inTemp = tmp + QStringLiteral("/Vantrel-") + QString::number(::geteuid()) + QLatin1Char('/');
    // Clearing the override and pointing TMPDIR into scratch makes the runtime and TMPDIR paths
    // the only ones left to choose.
    EnvOverride noOverride("OSTREL_TEMP_DIR", std::nullopt);
    EnvOverride tmpdir("TMPDIR", tmp.toLocal8Bit());
    struct Case {
        const char *what;
        std::optional<QByteArray> runtimeDir;
        std::optional<unsigned> runtimeMode; // created with this mode
        QString expected;
    } cases[] = {
        {"private runtime folder", runtime.toLocal8Bit(), 0700u, runtime + QStringLiteral("/Vantrel/")},
        {"runtime folder others may enter", runtime.toLocal8Bit(), 0755u, inTemp},
        {"missing runtime folder", runtime.toLocal8Bit(), std::nullopt, inTemp},
        {"relative runtime folder", QByteArray("run"), std::nullopt, inTemp},
        {"no runtime folder", std::nullopt, std::nullopt, inTemp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The runtime folder is removed each time, and recreated with the case's mode only when
        // one is given.
        QDir(runtime).removeRecursively();
        if (c.runtimeMode) {
            QDir().mkpath(runtime);
            setMode(runtime, *c.runtimeMode);
        }
        // Scoped to the iteration, so XDG_RUNTIME_DIR is restored before the next case sets it.
        EnvOverride xdg("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(TempWorkDir(), c.expected);
        // Whichever folder is chosen ends up with mode 0700.
        EXPECT_EQ(modeOf(c.expected), 0700u);
    }
}

// What stands at a file's place before the client writes it there.
class PrivateFilesTest : public ::testing::Test
{
public:
    QTemporaryDir dir;
    // The victim lives outside dir, so only a write through a planted entry could reach it.
    QTemporaryDir outside; // a victim file that a planted link points to
    QString victim = outside.filePath(QStringLiteral("victim"));
    QString path = dir.filePath(QStringLiteral("LOGWY.TXT"));

    void SetUp() override
    {
        // Runs before each test, giving the victim known content and mode 0644 to compare against
        // afterwards.
        ASSERT_TRUE(writeAll(victim, "secret"));
        setMode(victim, 0644);
    }
};

TEST_F(PrivateFilesTest, NewFilesAreForTheUserOnly)
{
    // As above, umask 0 makes 0600 depend on the code and not on the mask.
    const mode_t oldMask = ::umask(0);
    // The second append adds to the first, so the file reads "ab".
    const bool appended = PrivateFiles::append(path, "a") && PrivateFiles::append(path, "b");
    const QString picture = dir.filePath(QStringLiteral("tmp.jpg"));
    // replace writes the whole content; a later replace overwrites it, as the "second" check
    // shows.
    const bool replaced = PrivateFiles::replace(picture, "GIF89a");
    ::umask(oldMask);
    ASSERT_TRUE(appended);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(readAll(path), QByteArray("ab"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readAll(picture), QByteArray("GIF89a"));
    EXPECT_EQ(modeOf(picture), 0600u);
    ASSERT_TRUE(PrivateFiles::replace(picture, "second"));
    EXPECT_EQ(readAll(picture), QByteArray("second"));
    // Hidden and System make dot-files and special entries count too, so any leftover besides the
    // two targets would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"LOGWY.TXT", "tmp.jpg"})); // no temporary file left
}

TEST_F(PrivateFilesTest, PlantedEntriesAreNeverWrittenThrough)
{
    // Appending refuses anything but a plain file of ours; replacing puts a
    // fresh private file in place of a link or a file, and fails on a folder.
    struct Case {
        const char *what;
        std::function<void(PrivateFilesTest &)> plant;
        // appendWrites and replaceWrites say whether each call is expected to succeed. A pipe with
        // no reader is refused by append and replaced by replace.
        bool appendWrites, replaceWrites;
        bool needsRoot = false;
    } cases[] = {
        {"link to someone's file",
         [](PrivateFilesTest &t) { ASSERT_TRUE(makeLink(t.victim, t.path)); }, false, true},
        {"dangling link (would create the target)",
         [](PrivateFilesTest &t) { ASSERT_TRUE(makeLink(t.outside.filePath(QStringLiteral("new")), t.path)); },
         false, true},
        {"second name of someone's file",
         [](PrivateFilesTest &t) {
             // A hard link shares the victim's data, so writing through it would change the
             // victim. Append refuses it, and replace must put a new file in its place.
             ASSERT_EQ(::link(QFile::encodeName(t.victim).constData(), QFile::encodeName(t.path).constData()), 0);
         },
         false, true},
        {"pipe that nobody reads",
         [](PrivateFilesTest &t) { ASSERT_EQ(::mkfifo(QFile::encodeName(t.path).constData(), 0600), 0); }, false,
         true},
        {"folder", [](PrivateFilesTest &t) { QDir().mkpath(t.path); }, false, false},
        {"file of another user",
         [](PrivateFilesTest &t) {
             ASSERT_TRUE(writeAll(t.path, "theirs"));
             ASSERT_EQ(::chown(QFile::encodeName(t.path).constData(), kOtherUid, kOtherUid), 0);
         },
         false, true, true},
        {"file of ours readable by others",
         [](PrivateFilesTest &t) {
             ASSERT_TRUE(writeAll(t.path, "old"));
             setMode(t.path, 0644);
         },
         true, true},
    };
    for (const auto &c : cases) {
        // Each planted case runs once for append and once for replace, re-planted each time.
        for (const bool appending : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (appending ? " / append" : " / replace"));
            if (c.needsRoot && ::geteuid() != 0) {
                std::fprintf(stderr, "not checked without root: %s\n", c.what);
                continue;
            }
            // Clears whatever stands at path, whether a file, link, pipe or folder, and removes
            // any file a dangling link created.
            QFile::remove(path);
            QDir(path).removeRecursively();
            QFile::remove(outside.filePath(QStringLiteral("new")));
            c.plant(*this);
            const bool wrote = appending ? PrivateFiles::append(path, "log") : PrivateFiles::replace(path, "log");
            EXPECT_EQ(wrote, appending ? c.appendWrites : c.replaceWrites);
            // Whatever was planted, the victim keeps its content and 0644 mode, and no target of
            // the dangling link appears.
            EXPECT_EQ(readAll(victim), QByteArray("secret"));
            EXPECT_EQ(modeOf(victim), 0644u);
            EXPECT_FALSE(QFile::exists(outside.filePath(QStringLiteral("new"))));
            // After a write, path is a plain file of mode 0600 ending in "log". For the file that
            // was ours, append keeps "old" in front, hence endsWith.
            if (wrote) {
                EXPECT_FALSE(isLink(path));
                EXPECT_TRUE(readAll(path).endsWith("log"));
                EXPECT_EQ(modeOf(path), 0600u);
            }
            // No leftover entry whose name contains ".LOGWY" may remain after either call.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".LOGWY"),
                      QStringList()); // no temporary file left
        }
    }
}

} // namespace
