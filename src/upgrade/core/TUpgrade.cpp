/*
 * Runs the update check on the GUI thread. CheckUpgrade sends the query built from the product
 * fields to PostUrl through a LimitedGet with a deadline and a size cap, and its queued finished
 * signal reaches onAnswer, which restores the busy cursor and passes the body to decide. decide
 * reads the answer with UpgradeAnswer and asks the customer through OnUpgradeConfirm or a box. It
 * then ends, opens a page, or calls StartUpgradeProgram, which writes the package list and starts
 * the upgrade program detached. Every path ends in end(), and m_running turns a CheckUpgrade
 * during a check into a no-op.
 */
#include "TUpgrade.h"

#include "CommandLine.h"
#include "LimitedGet.h"
#include "UpgradeAnswer.h"
#include "UpgradeVersion.h"
#include "bank/core/TransactionGuard.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProgramDir.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

// The default opener is the desktop's URL handler; it is a replaceable static so decide can run
// without a browser.
std::function<bool(const QUrl &)> TUpgrade::OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

namespace {

QString withoutTrailingSeparator(QString dir)
{
    // Strips trailing slashes or backslashes but keeps a lone root: "C:/app//" becomes "C:/app",
    // while "/" stays because the size must exceed 1. This keeps ProgramFolder + "/" free of
    // doubled separators.
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

QByteArray encoded(const QString &value)
{
    // Encodes the UTF-8 bytes so blanks, '&', '=' and non-ASCII text cannot break the query; "C:/a
    // b" is sent as "C%3A%2Fa%20b".
    return value.toUtf8().toPercentEncoding();
}

} // namespace

TUpgrade::TUpgrade(QObject *parent) : QObject(parent)
{
    // These are defaults taken from the running program; a caller may overwrite them before
    // CheckUpgrade.
    UpgradeFolder = QCoreApplication::applicationDirPath();
    ProgramFolder = withoutTrailingSeparator(QDir::fromNativeSeparators(ProgramDir()));
    ClientExecutable = QCoreApplication::applicationFilePath();
    ClientArguments = RunningArguments();
}

TUpgrade::~TUpgrade()
{
    // Restores the cursor if the object dies while a check still waits, so the busy cursor set in
    // CheckUpgrade is not left on.
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
}

QString TUpgrade::PackageListFile() const
{
    return ProgramFolder + QLatin1Char('/') + kPackageListName;
}

QStringList TUpgrade::RunningArguments()
{
    QStringList args = QCoreApplication::arguments();
    // An empty argument list still yields the executable path as the only item.
    if (args.isEmpty())
        return {QCoreApplication::applicationFilePath()};
    args[0] = QCoreApplication::applicationFilePath();
    for (qsizetype i = 1; i < args.size(); ++i) {
        // The separate-value form is made absolute and ++i skips that value, so it is never read
        // as an option itself.
        if (args[i] == QLatin1String("--program-dir") && i + 1 < args.size()) {
            args[i + 1] = QFileInfo(args[i + 1]).absoluteFilePath();
            ++i;
        } else if (args[i].startsWith(QLatin1String("--program-dir="))) {
            // mid(14) drops the 14 characters of "--program-dir="; with current folder /home/u,
            // "--program-dir=data" becomes "--program-dir=/home/u/data".
            args[i] = QStringLiteral("--program-dir=") + QFileInfo(args[i].mid(14)).absoluteFilePath();
        }
    }
    return args;
}

QString TUpgrade::Query() const
{
    const QByteArray q = "?ProductID=" + encoded(ProductID) + "&ExeName=" + encoded(ClientExecutable) +
                         "&OldVersion=" + encoded(CurrentVersion) + "&InnerVersion=" + encoded(InnerVersion) +
                         "&SerialNumber=" + encoded(SerialNumber);
    // Percent-encoded output is pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(q);
}

void TUpgrade::CheckUpgrade()
{
    // A second call during a check returns without emitting finished.
    if (m_running)
        return;
    m_running = true;
    // Clears the hint and packages of an earlier check so they cannot leak into this one.
    m_hint.clear();
    m_packages.clear();
    m_outcome = Outcome::Nothing;
    // Only a GUI application has a cursor; under a plain QCoreApplication the cast fails and no
    // cursor is set.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !m_cursorSet) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_cursorSet = true;
    }
    // The request is a child of this object and is held in a QPointer, so onAnswer sees null if it
    // was deleted meanwhile.
    m_get = new LimitedGet(this);
    m_get->setProxy(ProxyIP, ProxyPort);
    m_get->setDeadline(ConnectTimeout);
    m_get->setMaxBytes(kMaxAnswerBytes);
    // The queued connection delivers the answer only after control returns to the event loop, so
    // finished() cannot come before CheckUpgrade returns, even on an immediate failure.
    connect(m_get, &LimitedGet::finished, this, &TUpgrade::onAnswer, Qt::QueuedConnection);
    m_get->start(QUrl(PostUrl + Query(), QUrl::TolerantMode));
}

void TUpgrade::onAnswer()
{
    // The cursor is restored first so any box shown below appears with the normal cursor.
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    // A vanished request is treated as aborted and takes the Unreachable path.
    const LimitedGet::Result result = m_get ? m_get->result() : LimitedGet::Result::Aborted;
    const QByteArray body = m_get ? m_get->body() : QByteArray();
    if (m_get)
        m_get->deleteLater();
    // Any result other than Ok counts as unreachable; the box appears only with ShowHint.
    if (result != LimitedGet::Result::Ok) {
        if (ShowHint)
            Msg::information(kUnreachable, ProductName);
        end(Outcome::Unreachable);
        return;
    }
    decide(body);
}

void TUpgrade::decide(const QByteArray &body)
{
    const UpgradeAnswer a = UpgradeAnswer::read(body);
    // Unreadable and refused answers both end as Nothing without a box; only a refusal is logged,
    // with the reason UpgradeAnswer recorded.
    if (a.reading != UpgradeAnswer::Reading::Usable) {
        if (a.reading == UpgradeAnswer::Reading::Refused)
            qWarning("upgrade check: answer refused: %s", qPrintable(a.refusal));
        end(Outcome::Nothing);
        return;
    }
    m_latestVersion = a.latestVersion;
    m_hint = a.hint;

    // For "0" and "-2" the hint is only shown (when present and ShowHint is set) and nothing else
    // happens.
    if (m_latestVersion == QLatin1String("0") || m_latestVersion == QLatin1String("-2")) {
        if (!m_hint.isEmpty() && ShowHint)
            Msg::information(m_hint, ProductName);
        end(Outcome::Nothing);
        return;
    }
    const bool page = m_latestVersion == QLatin1String("-1");
    // A page offer needs a hint, and every offer needs a PACKAGEURL with at least one kept
    // package.
    if ((page && m_hint.isEmpty()) || !a.hasPackageUrl || a.packages.isEmpty()) {
        end(Outcome::Nothing);
        return;
    }
    // For a normal offer, a latest version that is not newer than CurrentVersion ends as Nothing;
    // "-1" skips this comparison.
    if (!page && !UpgradeVersion::isNewer(m_latestVersion, CurrentVersion)) {
        end(Outcome::Nothing);
        return;
    }
    // A page offer opens the last package address and leaves m_packages empty, so no package list
    // is written for it.
    const QString pageAddress = page ? a.packages.constLast().address : QString();
    if (!page)
        m_packages = a.packages;

    // The default is yes: with no hint, or with ShowHint off and no callback, nobody is asked and
    // the upgrade proceeds.
    bool answer = true;
    if (!m_hint.isEmpty() && (ShowHint || OnUpgradeConfirm)) {
        // The callback takes precedence over the box and is used even when ShowHint is off.
        answer = OnUpgradeConfirm ? OnUpgradeConfirm(CurrentVersion, m_latestVersion, m_hint, a.force)
                                  : Msg::confirm(m_hint, ProductName);
    }

    // A declined forced upgrade still calls OnUpgradePrepare and tells the caller to end the
    // client.
    if (a.force && !answer) {
        prepare();
        end(Outcome::EndProgram);
        return;
    }
    if (page) {
        if (answer) {
            QString spaced = pageAddress;
            // Blanks are encoded here just as isPackageAddress encodes them, so the strict parse
            // sees the same text that was checked.
            spaced.replace(QLatin1Char(' '), QStringLiteral("%20"));
            if (OpenUrl)
                OpenUrl(QUrl(spaced, QUrl::StrictMode));
        }
        if (a.force) {
            prepare();
            end(Outcome::EndProgram);
            return;
        }
        end(answer ? Outcome::PageOpened : Outcome::Declined);
        return;
    }
    // OnUpgradePrepare runs before the hand-over; the outcome is whatever StartUpgradeProgram
    // returns.
    if (a.force || answer) {
        prepare();
        end(StartUpgradeProgram());
        return;
    }
    // Removes any package list left at this path by an earlier hand-over.
    QFile::remove(PackageListFile());
    end(Outcome::Declined);
}

void TUpgrade::prepare()
{
    if (OnUpgradePrepare)
        OnUpgradePrepare();
}

QStringList TUpgrade::HandOverFields() const
{
    // The order matches UpgradeArguments::parse. The proxy pair is appended only when a host is
    // set, so the upgrade program otherwise keeps its defaults.
    QStringList fields{ProductID, InstallDir, ClientExecutable, CommandLine::join(ClientArguments), PackageListFile()};
    if (!ProxyIP.trimmed().isEmpty())
        fields << ProxyIP.trimmed() << QString::number(ProxyPort);
    return fields;
}

TUpgrade::Outcome TUpgrade::StartUpgradeProgram()
{
    // A bank transaction in flight would be cut when the upgrade program
    // closes the client.
    if (TransactionGuard::Busy()) {
        Msg::information(kBankBusy, ProductName);
        return Outcome::HandOverFailed;
    }
    // The program is looked up in UpgradeFolder and must be an executable file.
    const QString program = QDir(UpgradeFolder).filePath(UpgradeProgram);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        Msg::information(kNoProgram, ProductName);
        return Outcome::HandOverFailed;
    }
    // QSaveFile replaces the list only on commit, so a failed write leaves no half-written list.
    // An empty package list is refused before anything is opened.
    QSaveFile list(PackageListFile());
    if (m_packages.isEmpty() || !list.open(QIODevice::WriteOnly) ||
        list.write(UpgradeAnswer::packageListBytes(m_packages)) < 0 || !list.commit()) {
        Msg::information(kCannotWriteList, ProductName);
        return Outcome::HandOverFailed;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(HandOverFields());
    process.setWorkingDirectory(ProgramFolder);
    // The upgrade program keeps its working folder, lock and journal in the
    // client's program folder, where the client's start-up recovery looks.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTREL_PROGRAM_DIR"), ProgramFolder);
    process.setProcessEnvironment(env);
    // The detached program reads its input from the null device, not from the client's input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        // The list just written is removed so no list outlives a failed start.
        QFile::remove(PackageListFile());
        Msg::information(kCannotStart, ProductName);
        return Outcome::HandOverFailed;
    }
    return Outcome::HandedOver;
}

void TUpgrade::end(Outcome outcome)
{
    // The outcome is stored and m_running cleared before emitting, so slots see the final state
    // and may start a new check.
    m_outcome = outcome;
    m_running = false;
    emit finished(outcome);
}
