/*
 * Fetches an update on a worker thread. FetchUpdateFiles downloads a description file into the
 * program folder's Temp folder and reads the offered version, base address and file list from it.
 * It then fetches each listed file through transfer and checks the results. Each transfer either
 * runs a LimitedGet in a local event loop or copies from a folder path, watching the shared stop
 * flag. run stores the result, and filesReady leads to a question and an open on the GUI thread.
 */
#include "TUpdateThread.h"

#include "LimitedGet.h"
#include "model/BackgroundThreads.h"
#include "model/TSettings.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/ProgramDir.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

// The default question asks whether to run the fetched program, showing only its file name, with
// Msg::No passed as the default. These function objects can be replaced; the handler in Start
// checks each before calling it.
std::function<bool(const QString &)> TUpdateThread::AskToRun = [](const QString &file) {
    return Msg::confirm(TUpdateThread::kRunQuestion.arg(QFileInfo(file).fileName()), QString(), Msg::No);
};
// The default opener hands the file to the desktop as a local URL and returns whether that was
// accepted.
std::function<bool(const QString &)> TUpdateThread::Open = [](const QString &file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};

namespace {

// How often a running download checks the stop flag.
constexpr int kStopPollMs = 50;

// Way 1 treats addresses as HTTP URLs for LimitedGet. Any other value treats them as folder paths
// and copies files.
bool isHttp(int updateWay)
{
    return updateWay == 1;
}

// One description or listed file into `target`.
bool transfer(const UpdateOptions &o, const QString &source, const QString &target, qint64 maxBytes, int deadlineMs,
              const std::atomic<bool> &stop, QString *why)
{
    // Clearing the target first keeps a stale file from an earlier run from passing the later
    // checks, and lets QFile::copy, which does not overwrite, succeed.
    QFile::remove(target);
    if (isHttp(o.updateWay)) {
        QString spaced = source;
        spaced.replace(QLatin1Char(' '), QStringLiteral("%20"));
        LimitedGet get;
        get.setProxy(o.proxyHost, o.proxyPort);
        get.setDeadline(deadlineMs);
        get.setMaxBytes(maxBytes);
        get.setTargetFile(target);
        QEventLoop loop;
        QObject::connect(&get, &LimitedGet::finished, &loop, &QEventLoop::quit);
        QTimer poll;
        // The poll timer runs in the same loop and aborts the get once stop is set. LimitedGet
        // still emits finished after abort, so the loop quits.
        QObject::connect(&poll, &QTimer::timeout, &get, [&get, &stop] {
            if (stop)
                get.abort();
        });
        poll.start(kStopPollMs);
        get.start(QUrl(spaced, QUrl::TolerantMode));
        // start can end the request at once, for an address that is not http or https, and then
        // there is nothing to wait for.
        if (get.isRunning())
            loop.exec();
        if (get.result() != LimitedGet::Result::Ok) {
            *why = source + QStringLiteral(": ") + get.detail();
            return false;
        }
        return QFileInfo(target).isFile();
    }
    const QFileInfo from(source);
    // A folder source must be an existing regular file no larger than the cap, which is the listed
    // size or the default.
    if (!from.isFile() || from.size() > maxBytes) {
        *why = source + QStringLiteral(": no file to copy");
        return false;
    }
    if (!QFile::copy(source, target)) {
        *why = source + QStringLiteral(": copy failed");
        return false;
    }
    return true;
}

QString lastComponent(const QString &path)
{
    // The cut is after the last slash or backslash: "a\b/c.exe" gives "c.exe", and a path without
    // a separator comes back whole.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

UpdateFetch failed(const QString &why)
{
    UpdateFetch f;
    f.ending = UpdateFetch::Ending::Failed;
    f.detail = why;
    return f;
}

// This result keeps UpdateFetch's default ending, used when there is nothing newer to fetch.
UpdateFetch nothing(const QString &why)
{
    UpdateFetch f;
    f.detail = why;
    return f;
}

} // namespace

// A name usable as one entry in Temp must be non-empty, not "." or "..", and at most 255
// characters. It may contain no control characters, DEL, slash, backslash or colon, and no leading
// or trailing whitespace, so " x.exe" fails.
bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c == QLatin1Char(':'))
            return false;
    }
    return name.trimmed() == name;
}

UpdateFetch FetchUpdateFiles(const UpdateOptions &o, const std::atomic<bool> &stop)
{
    const QString temp = QDir(o.programFolder).filePath(QStringLiteral("Temp"));
    // The isDir check catches a plain file that already has the folder's name.
    if (!QDir().mkpath(temp) || !QFileInfo(temp).isDir())
        return failed(QStringLiteral("no Temp folder"));
    const QString ini = temp + QStringLiteral("/tmp.ini");
    QFile::remove(ini);

    QString why;
    if (!transfer(o, o.iniUrl, ini, TUpdateThread::kMaxIniBytes, TUpdateThread::IniDeadlineMs, stop, &why))
        return failed(why);
    if (stop)
        return failed(QStringLiteral("stopped"));

    const QString product = QStringLiteral("Product");
    bool ok = false;
    const double offered = Profile::readString(ini, product, QStringLiteral("Version")).toDouble(&ok);
    // The version is compared as a number: Version=3.5 against 3.4 goes on. An unreadable, equal
    // or lower value ends with nothing to do, since !(offered > version) lets no failed comparison
    // through.
    if (!ok || !(offered > o.version))
        return nothing(QStringLiteral("no newer version"));
    const QString runFileName = Profile::readString(ini, product, QStringLiteral("RunFileName")).trimmed();

    QString base = Profile::readString(ini, product, QStringLiteral("DownloadURL")).trimmed();
    if (base.isEmpty())
        return failed(QStringLiteral("no DownloadURL"));
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += isHttp(o.updateWay) ? QStringLiteral("/") : QStringLiteral("\\");
    if (!isHttp(o.updateWay))
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));

    const QStringList lines = Profile::readSection(ini, QStringLiteral("FileList"));
    const int fileCount = Profile::readString(ini, product, QStringLiteral("FileCount")).toInt(&ok);
    // FileCount must match the number of [FileList] lines before anything is fetched.
    if (!ok || fileCount != lines.size())
        return failed(QStringLiteral("FileCount differs from the list"));

    struct Entry {
        QString target;
        qint64 size = 0;
    };
    QList<Entry> entries;
    for (const QString &line : lines) {
        // Each line is key=value with value path[,size]. "1=bin/app.exe,1024" gives target
        // Temp/app.exe with a cap of 1024 bytes. A size that is missing, unreadable or negative
        // becomes 0, which means the default cap and no size check.
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        // A blank value stops the loop, and the count check after the loop turns that into a
        // failure.
        if (value.isEmpty())
            break;
        QString path = value;
        qint64 size = 0;
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            size = value.mid(comma + 1).trimmed().toLongLong(&ok);
            if (!ok || size < 0)
                size = 0;
            path = value.left(comma).trimmed();
        }
        // Only the last component is kept, so same-named entries from different subfolders land on
        // one target, and the later one replaces the earlier.
        const QString name = lastComponent(path);
        if (!IsPlainFileName(name))
            return failed(QStringLiteral("not a plain file name: ") + name.left(80));
        const QString target = temp + QLatin1Char('/') + name;
        QString source = base + path;
        if (!isHttp(o.updateWay))
            source.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qint64 cap = size > 0 ? size : TUpdateThread::kMaxFileBytes;
        if (!transfer(o, source, target, cap, TUpdateThread::FileDeadlineMs, stop, &why))
            return failed(why);
        if (stop)
            return failed(QStringLiteral("stopped"));
        entries.append({target, size});
    }
    if (entries.size() != fileCount)
        return failed(QStringLiteral("a blank entry ended the list early"));

    UpdateFetch f;
    // Sizes are checked again once all files are in, against the files as they now lie in Temp.
    for (const Entry &e : entries) {
        const QFileInfo info(e.target);
        if (!info.isFile() || (e.size > 0 && info.size() != e.size))
            return failed(QStringLiteral("size differs: ") + e.target);
        f.files << e.target;
    }
    f.ending = UpdateFetch::Ending::Ready;
    // The program to run must be one of the fetched targets. Otherwise the fetch is still Ready
    // but has no runFile, and detail says why.
    if (!runFileName.isEmpty()) {
        const QString run = temp + QLatin1Char('/') + runFileName;
        if (IsPlainFileName(runFileName) && f.files.contains(run))
            f.runFile = run;
        else
            f.detail = QStringLiteral("the program to run is not among the fetched files");
    }
    return f;
}

TUpdateThread::TUpdateThread(const UpdateOptions &options) : m_options(options) {}

TUpdateThread::~TUpdateThread()
{
    // The stop flag makes a running fetch end at its next check, so wait does not block for a
    // whole download.
    m_stop = true;
    wait();
}

void TUpdateThread::run()
{
    try {
        // Any exception becomes a Failed result, so the thread always ends with m_fetch set.
        m_fetch = FetchUpdateFiles(m_options, m_stop);
    } catch (...) {
        m_fetch = UpdateFetch{UpdateFetch::Ending::Failed, QStringLiteral("error"), {}, {}};
    }
    // filesReady is emitted only for a complete fetch that names a program to run, and not once a
    // stop was asked.
    if (m_fetch.ending == UpdateFetch::Ending::Ready && !m_fetch.runFile.isEmpty() && !m_stop)
        emit filesReady(m_fetch.runFile);
}

TUpdateThread *TUpdateThread::Start(const TSettings &settings)
{
    UpdateOptions o;
    o.iniUrl = settings.UpgradeIniUrl;
    o.updateWay = settings.UpdateWay;
    o.version = settings.Version;
    // The proxy is used only when it is enabled and its host is not blank, as in
    // UpgradeCheck::Create.
    if (settings.ProxyEnabled && !settings.ProxyHost.trimmed().isEmpty()) {
        o.proxyHost = settings.ProxyHost.trimmed();
        o.proxyPort = settings.ProxyPort;
    }
    o.programFolder = QDir::fromNativeSeparators(ProgramDir());
    return Start(o);
}

TUpdateThread *TUpdateThread::Start(const UpdateOptions &options)
{
    auto *thread = new TUpdateThread(options);
    QObject *gui = QCoreApplication::instance();
    // The question and the start happen on the GUI thread, after the
    // customer agreed.
    connect(thread, &TUpdateThread::filesReady, gui, [](const QString &runFile) {
        // The handler is queued onto the application object, so the question runs in the GUI
        // thread's event loop rather than on the worker.
        if (AskToRun && AskToRun(runFile) && Open)
            Open(runFile);
    }, Qt::QueuedConnection);
    // The thread deletes itself once run returns. The QPointer below lets the stop handler notice
    // that.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QPointer<TUpdateThread> guard(thread);
    // BackgroundThreads gets a way to stop this thread, and the guard makes the handler do nothing
    // once the thread is gone.
    BackgroundThreads::add(thread, [guard] {
        if (guard)
            guard->stop();
    });
    thread->start();
    return thread;
}
