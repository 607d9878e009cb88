#include "UpgradeService.h"

#include "GbkText.h"
#include "RawQuery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <zip.h>

namespace {

// Escapes &, <, > and double quotes through QString::toHtmlEscaped, which is enough for the
// element text and the VER attribute of the version answer.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

HttpReply json(const QJsonObject &o)
{
    return HttpReply::make(200, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Refusals still answer with status 200; only "ok": false and the error text mark the failure.
HttpReply refuse(const QString &why)
{
    return json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}});
}

// The files of `folder` as a zip archive (entries named relative to it).
bool zipFolder(const QString &given, QByteArray *out, QString *error)
{
    // The path is made absolute so that relativeFilePath below yields entry names relative to the
    // package folder, whatever form the caller gave.
    const QString folder = QFileInfo(given).absoluteFilePath();
    // The archive is written to a temporary file and read back. The file goes away with the
    // QTemporaryDir when the function returns, on every path.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = QStringLiteral("no scratch folder");
        return false;
    }
    const QString file = scratch.filePath(QStringLiteral("p.zip"));
    int code = 0;
    // ZIP_TRUNCATE starts an empty archive. When opening fails, `code` receives the libzip error
    // number.
    zip_t *za = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        *error = QStringLiteral("zip_open failed (%1)").arg(code);
        return false;
    }
    const QDir base(folder);
    // Hidden files are included and sub-folders are walked recursively.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries << it.next();
    // Sorting the collected paths gives the same entry order on every run. It also puts each
    // folder before the files under it, because a shorter prefix sorts first.
    entries.sort();
    for (const QString &path : entries) {
        // Entry names use '/' separators relative to the package root, e.g. file pkg/2.1/bin/a.dll
        // in folder pkg/2.1 becomes "bin/a.dll".
        const QByteArray name = base.relativeFilePath(path).toUtf8();
        if (QFileInfo(path).isDir()) {
            // Folders become explicit directory entries, so empty ones still appear in the
            // archive.
            if (zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
                *error = QStringLiteral("zip_dir_add: ") + QString::fromUtf8(zip_strerror(za));
                zip_discard(za);
                return false;
            }
            continue;
        }
        // Offset 0 and length -1 take the whole file. libzip reads the file when the archive is
        // closed, not here.
        zip_source_t *src = zip_source_file(za, QFile::encodeName(path).constData(), 0, -1);
        if (!src || zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source that zip_file_add refused is still owned here and must be freed. Once a
            // source is added, the archive owns it.
            if (src)
                zip_source_free(src);
            *error = QStringLiteral("zip_file_add: ") + QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            return false;
        }
    }
    // zip_close is where the archive is actually written. If it fails, the handle stays open, so
    // it is discarded.
    if (zip_close(za) < 0) {
        *error = QStringLiteral("zip_close: ") + QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the zip");
        return false;
    }
    *out = f.readAll();
    return true;
}

QString hostOf(const HttpRequestView &request)
{
    const QByteArray host = request.header("host");
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(host);
}

} // namespace

bool UpgradeService::loadFolder(const QString &given, QString *error)
{
    // An empty folder name succeeds without touching the loaded content, the knobs or the faults.
    if (given.isEmpty())
        return true;
    const QString dir = QFileInfo(given).absoluteFilePath();
    if (!QFileInfo(dir).isDir()) {
        *error = QStringLiteral("no upgrade folder %1").arg(dir);
        return false;
    }
    QMap<QString, QByteArray> zips;
    QMap<QString, QByteArray> files;
    // A missing packages folder lists nothing, so the service starts with no packages instead of
    // failing.
    const QDir packages(QDir(dir).filePath(QStringLiteral("packages")));
    // Sub-folder names, sorted by name, become the package keys, e.g. packages/2.1 is served as
    // /upgrade/packages/2.1.zip.
    for (const QString &name : packages.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QByteArray zip;
        QString why;
        if (!zipFolder(packages.filePath(name), &zip, &why)) {
            *error = QStringLiteral("package %1: %2").arg(name, why);
            return false;
        }
        zips.insert(name, zip);
    }
    const QString filesDir = QDir(dir).filePath(QStringLiteral("files"));
    if (QFileInfo(filesDir).isDir()) {
        // Only regular files are kept. Their keys are paths relative to DIR/files with '/'
        // separators, the form serveFile looks up.
        QDirIterator it(filesDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read %1").arg(path);
                return false;
            }
            files.insert(QDir(filesDir).relativeFilePath(path), f.readAll());
        }
    }
    // Everything is built in locals first, so a failure above returns with the old content intact.
    // The lock is taken only for the swap, which lets serveControl call this method without
    // holding m_mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dir = dir;
    m_zips = zips;
    m_files = files;
    return true;
}

void UpgradeService::registerRoutes(Router &router)
{
    // Two routes match exact paths and two match prefixes. The handlers capture `this`, so the
    // service must outlive the router's use of them.
    router.add(kServicePath, [this](const HttpRequestView &r) { return serveService(r); });
    router.addPrefix(kPackagePrefix, [this](const HttpRequestView &r) { return servePackage(r); });
    router.addPrefix(kFilePrefix, [this](const HttpRequestView &r) { return serveFile(r); });
    router.add(kControlPath, [this](const HttpRequestView &r) { return serveControl(r); });
}

QStringList UpgradeService::offeredPackages() const
{
    // An explicit list is returned as set, even if it names packages that are not loaded.
    // "packages=" with nothing after it sets an empty list and offers none. When no list is set,
    // every loaded package is offered in key order.
    return m_knobs.packagesSet ? m_knobs.packages : m_zips.keys();
}

QByteArray UpgradeService::versionAnswer(const QString &host) const
{
    // A verbatim answer set through the control path replaces the whole document and is returned
    // as given, without encoding.
    if (!m_knobs.answer.isEmpty())
        return m_knobs.answer;
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<ROOT>\r\n");
    x += QStringLiteral("<LATESTVERSION>%1</LATESTVERSION>\r\n").arg(xmlEscaped(m_knobs.latest));
    if (!m_knobs.hint.isEmpty())
        x += QStringLiteral("<HINT>%1</HINT>\r\n").arg(xmlEscaped(m_knobs.hint));
    x += QStringLiteral("<PACKAGEURL>\r\n");
    for (const QString &name : offeredPackages()) {
        const QString address = QStringLiteral("http://%1%2%3.zip").arg(host, kPackagePrefix, name);
        x += QStringLiteral("<PACKAGEURLDETAIL VER=\"%1\">%2</PACKAGEURLDETAIL>\r\n").arg(xmlEscaped(name), xmlEscaped(address));
    }
    x += QStringLiteral("</PACKAGEURL>\r\n<FORCEUPGRADE>%1</FORCEUPGRADE>\r\n</ROOT>\r\n")
             .arg(m_knobs.force ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // The text declares GB2312 and is passed through GbkText::encode before it is sent.
    return GbkText::encode(x);
}

QByteArray UpgradeService::description(const QString &host) const
{
    // A verbatim description from the ini knob wins in the same way.
    if (!m_knobs.ini.isEmpty())
        return m_knobs.ini;
    // The four-argument arg fills %1 to %4 in one pass, and the following arg(int) fills %5, the
    // lowest placeholder left.
    QString text = QStringLiteral("[Product]\r\nVersion=%1\r\nRunFileName=%2\r\nDownloadURL=http://%3%4\r\nFileCount=%5\r\n\r\n[FileList]\r\n")
                       .arg(m_knobs.iniVersion, m_knobs.runFile, host, kFilePrefix)
                       .arg(m_files.size());
    int n = 0;
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it)
        text += QStringLiteral("File%1=%2,%3\r\n").arg(++n).arg(it.key()).arg(it.value().size());
    return GbkText::encode(text);
}

void UpgradeService::log(const HttpRequestView &request, const QString &what)
{
    // Each entry reads "what path", plus "?query" when the request had one, e.g. "package
    // /upgrade/packages/2.1.zip". The log grows until a reset.
    m_log << what + QLatin1Char(' ') + request.path +
                 (request.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + QString::fromLatin1(request.rawQuery));
}

HttpReply UpgradeService::withFault(const QString &target, HttpReply reply)
{
    // Only the first queued fault for the target is applied. Several faults on one target
    // therefore take effect one reply at a time, in the order they were queued.
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        if (f.target != target)
            continue;
        if (f.kind == QLatin1String("delay"))
            reply.delayMs = f.delayMs;
        else if (f.kind == QLatin1String("drop"))
            reply.dropConnection = true;
        else if (f.kind == QLatin1String("oversize"))
            reply.body += QByteArray(kOversizeBytes, ' ');
        // Each reply the fault is applied to uses up one count, and the fault is removed when its
        // count runs out. The loop stops right after, so the removal does not disturb the
        // iteration.
        if (--f.count <= 0)
            m_faults.removeAt(i);
        break;
    }
    return reply;
}

HttpReply UpgradeService::serveService(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The query is not checked for readability here; only the presence of ProductID matters.
    const RawQuery q = RawQuery::parse(request.rawQuery);
    // The version query names the product; the background update asks for
    // the bare address.
    if (q.has(QStringLiteral("ProductID"))) {
        log(request, QStringLiteral("answer"));
        return withFault(QStringLiteral("answer"),
                         HttpReply::make(200, "text/xml; charset=gb2312", versionAnswer(hostOf(request))));
    }
    // Any request without ProductID gets the ini description, including one that carries other
    // parameters.
    log(request, QStringLiteral("ini"));
    return withFault(QStringLiteral("ini"), HttpReply::make(200, "text/plain; charset=gb2312", description(hostOf(request))));
}

HttpReply UpgradeService::servePackage(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    log(request, QStringLiteral("package"));
    // The name is the path after the prefix with one ".zip" suffix stripped, e.g. "2.1.zip" gives
    // "2.1". A bare "2.1" matches too.
    QString name = request.path.mid(kPackagePrefix.size());
    if (name.endsWith(QLatin1String(".zip")))
        name.chop(4);
    if (!m_zips.contains(name))
        return HttpReply::make(404, "text/plain", "no such package");
    return withFault(QStringLiteral("package"), HttpReply::make(200, "application/zip", m_zips.value(name)));
}

HttpReply UpgradeService::serveFile(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    log(request, QStringLiteral("file"));
    // The rest of the path is used as the key as it stands, with no decoding, e.g.
    // /upgrade/files/sub/b.txt looks up "sub/b.txt".
    const QString path = request.path.mid(kFilePrefix.size());
    if (!m_files.contains(path))
        return HttpReply::make(404, "text/plain", "no such file");
    return withFault(QStringLiteral("file"), HttpReply::make(200, "application/octet-stream", m_files.value(path)));
}

HttpReply UpgradeService::serveControl(const HttpRequestView &request)
{
    const RawQuery q = RawQuery::parse(request.rawQuery);
    // An unreadable query is refused before any knob changes.
    if (!q.isReadable())
        return refuse(q.problem());
    // The folder name is copied under the lock, and the lock is released before loadFolder runs.
    // loadFolder takes m_mutex itself, so holding it across the call would deadlock on the
    // non-recursive mutex.
    if (q.has(QStringLiteral("reload"))) {
        QString dir;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            dir = m_dir;
        }
        QString error;
        if (!loadFolder(dir, &error))
            return refuse(error);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reset runs before the other knobs, so "reset&latest=2" yields default knobs with latest set
    // to 2.
    if (q.has(QStringLiteral("reset"))) {
        m_knobs = Knobs();
        m_faults.clear();
        m_log.clear();
    }
    if (q.has(QStringLiteral("latest")))
        m_knobs.latest = q.text(QStringLiteral("latest"));
    if (q.has(QStringLiteral("hint")))
        m_knobs.hint = q.text(QStringLiteral("hint"));
    // Only the text "1" turns force on; any other value turns it off.
    if (q.has(QStringLiteral("force")))
        m_knobs.force = q.text(QStringLiteral("force")) == QLatin1String("1");
    if (q.has(QStringLiteral("packages"))) {
        const QString list = q.text(QStringLiteral("packages"));
        // "*" goes back to offering every loaded package.
        if (list == QLatin1String("*")) {
            m_knobs.packagesSet = false;
            m_knobs.packages.clear();
        } else {
            m_knobs.packagesSet = true;
            m_knobs.packages = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
    }
    if (q.has(QStringLiteral("answer")))
        m_knobs.answer = q.bytes(QStringLiteral("answer"));
    if (q.has(QStringLiteral("ini_version")))
        m_knobs.iniVersion = q.text(QStringLiteral("ini_version"));
    if (q.has(QStringLiteral("run_file")))
        m_knobs.runFile = q.text(QStringLiteral("run_file"));
    if (q.has(QStringLiteral("ini")))
        m_knobs.ini = q.bytes(QStringLiteral("ini"));
    if (q.has(QStringLiteral("fault"))) {
        Fault f;
        f.kind = q.text(QStringLiteral("fault"));
        // The target defaults to "answer", and the delay and count default to the Fault values of
        // 30000 ms and once. A refusal here comes after the knobs above were set, so those stay
        // applied.
        f.target = q.has(QStringLiteral("target")) ? q.text(QStringLiteral("target")) : QStringLiteral("answer");
        if (!QStringList{"delay", "drop", "oversize"}.contains(f.kind) ||
            !QStringList{"answer", "ini", "package", "file"}.contains(f.target))
            return refuse(QStringLiteral("fault=delay|drop|oversize, target=answer|ini|package|file"));
        bool ok = false;
        if (q.has(QStringLiteral("delay_ms"))) {
            f.delayMs = q.text(QStringLiteral("delay_ms")).toInt(&ok);
            // delay_ms must be a whole number of zero or more, and count must be at least 1; e.g.
            // count=3 lets the fault hit three replies.
            if (!ok || f.delayMs < 0)
                return refuse(QStringLiteral("delay_ms"));
        }
        if (q.has(QStringLiteral("count"))) {
            f.count = q.text(QStringLiteral("count")).toInt(&ok);
            if (!ok || f.count < 1)
                return refuse(QStringLiteral("count"));
        }
        m_faults.append(f);
    }
    // The reply reports the resulting state: offered and loaded packages, listed files, the number
    // of queued faults and the whole request log.
    QJsonObject o{{QStringLiteral("ok"), true},
                  {QStringLiteral("latest"), m_knobs.latest},
                  {QStringLiteral("hint"), m_knobs.hint},
                  {QStringLiteral("force"), m_knobs.force},
                  {QStringLiteral("packages"), QJsonArray::fromStringList(offeredPackages())},
                  {QStringLiteral("available"), QJsonArray::fromStringList(m_zips.keys())},
                  {QStringLiteral("files"), QJsonArray::fromStringList(m_files.keys())},
                  {QStringLiteral("ini_version"), m_knobs.iniVersion},
                  {QStringLiteral("run_file"), m_knobs.runFile},
                  {QStringLiteral("faults"), int(m_faults.size())},
                  {QStringLiteral("log"), QJsonArray::fromStringList(m_log)}};
    return json(o);
}
