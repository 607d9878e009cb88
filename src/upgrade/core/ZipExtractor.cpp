/*
 * Checks and unpacks a zip package with libzip. open holds the archive handle, which close
 * discards. validate reads every entry's name, type, mode and declared size into m_entries and
 * refuses the archive at the first problem. extract then writes one listed entry, chosen by its
 * position in that list, below a folder. extract only knows the entries validate listed, and both
 * open and validate empty m_entries, so an old list never outlives its archive.
 */
#include "ZipExtractor.h"

#include "platform/core/GbkText.h"
#include "PathGuard.h"
#include "SafeCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

namespace {

// Size of the read buffer, so memory per extract stays at 256 KiB whatever the entry size.
constexpr qint64 kChunk = 256 * 1024;

bool isAscii(const QByteArray &b)
{
    // Any byte with the high bit set makes the name non-ASCII.
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

ZipExtractor::ZipExtractor() = default;

ZipExtractor::~ZipExtractor()
{
    close();
}

void ZipExtractor::close()
{
    // zip_discard frees the read-only handle without writing anything; nulling m_zip lets close
    // run again, as open and the destructor do.
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

QString ZipExtractor::decodeEntryName(const QByteArray &raw, bool utf8)
{
    return utf8 ? QString::fromUtf8(raw) : Gbk::decode(raw);
}

std::optional<QString> ZipExtractor::normalizeEntryName(const QString &name, bool *isFolder)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    // Separators are looked at only after decoding: a GBK trail byte may be
    // 0x5C, which is no separator.
    const QString s = PathGuard::slashes(name);
    if (s.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Any letter before a colon counts as a drive, so "C:x" is refused.
    if (s.size() >= 2 && s.at(1) == QLatin1Char(':') && s.at(0).isLetter())
        return std::nullopt;
    QStringList parts;
    // Empty parts and "." drop out, so "./dir//f.txt" becomes "dir/f.txt", while "./" leaves
    // nothing and is refused.
    for (const QString &part : s.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    // Set only once the name is accepted; a refusal leaves *isFolder as it was.
    if (isFolder)
        *isFolder = s.endsWith(QLatin1Char('/'));
    return parts.join(QLatin1Char('/'));
}

bool ZipExtractor::open(const QString &archive, QString *error)
{
    close();
    m_entries.clear();
    int code = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks on open, failing on an
    // inconsistent archive.
    m_zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        if (error)
            *error = QStringLiteral("%1: %2").arg(archive, QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    return true;
}

bool ZipExtractor::validate(const QStringList &reservedNames, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_zip)
        return failed(QStringLiteral("no archive"));
    m_entries.clear();
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // A negative count is libzip's error return.
    if (count < 0 || count > kMaxEntries)
        return failed(QStringLiteral("%1 entries").arg(count));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const char *strict = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_STRICT);
        if (!raw || !strict)
            return failed(QStringLiteral("entry %1 has no name").arg(i));
        const QByteArray rawName(raw);
        // With ZIP_FL_ENC_STRICT a name is given back unchanged only when it
        // is flagged UTF-8 (or plain ASCII); an unflagged name is converted.
        const bool utf8 = isAscii(rawName) || rawName == QByteArray(strict);
        const QString name = decodeEntryName(rawName, utf8);

        Entry e;
        e.index = i;
        bool folder = false;
        const std::optional<QString> path = normalizeEntryName(name, &folder);
        if (!path)
            return failed(QStringLiteral("refused entry name \"%1\"").arg(name));
        e.path = *path;
        e.isFolder = folder;
        // Only the first component is checked: with a reserved name "data", both "DATA/x" and a
        // top-level file "data" are refused, but "x/data" is not.
        const QString top = e.path.section(QLatin1Char('/'), 0, 0);
        for (const QString &reserved : reservedNames) {
            if (top.compare(reserved, Qt::CaseInsensitive) == 0)
                return failed(QStringLiteral("entry \"%1\" takes a reserved name").arg(name));
        }

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attributes) != 0)
            return failed(QStringLiteral("entry \"%1\": no attributes").arg(name));
        if (opsys == ZIP_OPSYS_UNIX) {
            // Unix archives keep st_mode in the high 16 bits, and a type of 0 passes. Permissions
            // are then narrowed, so 04775 becomes 0755 and 0444 becomes 0644; all-zero bits leave
            // mode unset, and extract then uses 0644.
            const unsigned mode = attributes >> 16;
            const unsigned type = mode & S_IFMT;
            if (type == S_IFLNK)
                return failed(QStringLiteral("entry \"%1\" is a symbolic link").arg(name));
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return failed(QStringLiteral("entry \"%1\" is a special file").arg(name));
            if (type == S_IFDIR)
                e.isFolder = true;
            // No set-id bits and no write for others; the owner can always
            // read and write (clean-up removes the files).
            if (mode & 0777)
                e.mode = (mode & 0755) | 0600;
        } else if (opsys == ZIP_OPSYS_DOS && (attributes & 0x10)) {
            // 0x10 is the DOS directory attribute.
            e.isFolder = true;
        }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return failed(QStringLiteral("entry \"%1\": unreadable").arg(name));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return failed(QStringLiteral("entry \"%1\" is encrypted").arg(name));
        // These are declared uncompressed sizes. No single entry may exceed the cap, and the
        // running total stops the scan at the entry that crosses it, for example the third of
        // three 200 MiB entries.
        if (st.size > zip_uint64_t(kMaxUnpackedBytes))
            return failed(QStringLiteral("entry \"%1\" is too large").arg(name));
        e.size = qint64(st.size);
        total += e.size;
        if (total > kMaxUnpackedBytes)
            return failed(QStringLiteral("the archive unpacks to more than %1 bytes").arg(kMaxUnpackedBytes));
        // Folders are only created, never filled, so a folder entry that carries data is refused.
        if (e.isFolder && e.size != 0)
            return failed(QStringLiteral("folder entry \"%1\" has data").arg(name));
        m_entries << e;
    }
    return true;
}

bool ZipExtractor::makeFolders(const QString &root, const QString &relative, QString *error)
{
    // Each component is tested for being a link before its existence is checked, so a linked
    // folder is refused rather than followed; missing folders are made one level at a time. error
    // must not be null; extract passes its own string.
    QString current = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        if (PathGuard::isSymLink(current)) {
            *error = QStringLiteral("%1 is a link").arg(current);
            return false;
        }
        if (PathGuard::existsEntry(current)) {
            if (!QFileInfo(current).isDir()) {
                *error = QStringLiteral("%1 is not a folder").arg(current);
                return false;
            }
            continue;
        }
        if (!QDir().mkdir(current)) {
            *error = QStringLiteral("cannot create %1").arg(current);
            return false;
        }
    }
    return true;
}

bool ZipExtractor::extract(int i, const QString &folder, QString *error)
{
    QString why;
    auto failed = [error, &why]() {
        if (error)
            *error = why;
        return false;
    };
    if (!m_zip || i < 0 || i >= m_entries.size()) {
        why = QStringLiteral("no such entry");
        return failed();
    }
    // i is a position in m_entries, not the archive index, which is e.index.
    const Entry &e = m_entries.at(i);
    const QString root = PathGuard::resolve(folder);
    if (root.isEmpty()) {
        why = QStringLiteral("%1 is missing").arg(folder);
        return failed();
    }
    // For "a/b/c.txt" this is "a/b"; a top-level file gives an empty path and no folders.
    const QString parentRel = e.isFolder ? e.path : e.path.section(QLatin1Char('/'), 0, -2);
    if (!makeFolders(root, parentRel, &why))
        return failed();
    const QString dest = root + QLatin1Char('/') + e.path;
    const QString checkedParent = PathGuard::resolve(QFileInfo(dest).absolutePath());
    // The parent may be the root itself, but the resolved destination must lie strictly below it.
    if (!(checkedParent == root || PathGuard::isBelow(checkedParent, root))
        || !PathGuard::isBelow(PathGuard::resolve(dest), root)) {
        why = QStringLiteral("%1 leaves the working folder").arg(e.path);
        return failed();
    }
    if (e.isFolder)
        return true;

    if (PathGuard::existsEntry(dest)) {
        // A link at dest is removed, not followed, even when it points at a folder; only a real
        // folder stops the entry.
        if (QFileInfo(dest).isDir() && !PathGuard::isSymLink(dest)) {
            why = QStringLiteral("%1 is a folder").arg(e.path);
            return failed();
        }
        if (!SafeCopy::removeFile(dest)) {
            why = QStringLiteral("cannot replace %1").arg(e.path);
            return failed();
        }
    }
    QFile out(dest);
    // NewOnly fails if something appeared at dest after the removal.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        why = QStringLiteral("%1: %2").arg(dest, out.errorString());
        return failed();
    }
    zip_file_t *in = zip_fopen_index(m_zip, zip_uint64_t(e.index), 0);
    if (!in) {
        why = QStringLiteral("%1: %2").arg(e.path, QString::fromLocal8Bit(zip_strerror(m_zip)));
        out.close();
        // The open with NewOnly has already created an empty file, which is removed here.
        out.remove();
        return failed();
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    bool ok = true;
    while (true) {
        const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            why = QStringLiteral("%1: %2").arg(e.path, QString::fromLocal8Bit(zip_file_strerror(in)));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        written += n;
        // This is checked before writing, so the chunk that passes the declared size is never
        // written.
        if (written > e.size) {
            why = QStringLiteral("%1 inflates beyond its declared %2 bytes").arg(e.path).arg(e.size);
            ok = false;
            break;
        }
        if (out.write(buffer.constData(), n) != n) {
            why = QStringLiteral("%1: %2").arg(dest, out.errorString());
            ok = false;
            break;
        }
    }
    zip_fclose(in);
    // A stream that ends short of the declared size fails just as one that runs over does.
    if (ok && written != e.size) {
        why = QStringLiteral("%1: %2 of %3 bytes").arg(e.path).arg(written).arg(e.size);
        ok = false;
    }
    if (ok && !out.flush()) {
        why = QStringLiteral("%1: %2").arg(dest, out.errorString());
        ok = false;
    }
    out.close();
    if (!ok) {
        // The partial file is removed on every failure once reading has begun.
        QFile::remove(dest);
        return failed();
    }
    ::chmod(QFile::encodeName(dest).constData(), mode_t(e.mode.value_or(0644)));
    return true;
}
