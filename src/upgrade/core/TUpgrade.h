#pragma once
// The client's update check: asks the upgrade service whether a newer
// version exists, asks the customer, writes the package list and hands the
// work over to the upgrade program, which closes the client, applies the
// packages and starts it again.
//
// CheckUpgrade runs asynchronously on the GUI thread: the request has one
// overall deadline (ConnectTimeout) and a 64 KB answer cap, and the window
// keeps painting meanwhile. finished() tells how it ended. After HandedOver
// or EndProgram the client must end itself in order; everything else leaves
// it running.
//
// Rules the answer must pass before anything acts on it: see UpgradeAnswer.
// An upgrade is offered only when LATESTVERSION is newer than
// CurrentVersion (UpgradeVersion::compare). The hand-over is refused while a
// bank transaction waits.

#include "PackageList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class LimitedGet;

class TUpgrade : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Nothing,        // no newer version, a status answer, an unusable answer
        Unreachable,    // the service did not answer in time (or at all)
        Declined,       // the customer kept the current version
        PageOpened,     // "-1": the offered page was opened
        HandedOver,     // the upgrade program runs: end the client in order
        EndProgram,     // a forced upgrade was not taken: end the client in order
        HandOverFailed, // the upgrade program could not be started (the box said why)
    };
    Q_ENUM(Outcome)

    // (old version, new version, hint, forced) → true to upgrade.
    using TUpgradeConfirmCallBack =
        std::function<bool(const QString &oldVersion, const QString &newVersion, const QString &hint, bool force)>;
    using TUpgradePrepare = std::function<void()>;

    static inline const QString kDefaultPostUrl =
        QStringLiteral("http://127.0.0.1/webservice/caculator/KVSoftwareUpgrade.aspx");
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    static inline const QString kPackageListName = QStringLiteral("upgradetask.lst");

    // Texts of the boxes.
    static inline const QString kUnreachable = QStringLiteral("升级失败：无法取得升级信息！");
    static inline const QString kNoProgram = QStringLiteral("升级失败：升级工具Upgrade.exe不存在！");
    static inline const QString kCannotStart = QStringLiteral("升级失败：无法执行升级工具Upgrade.exe！");
    static inline const QString kCannotWriteList = QStringLiteral("升级失败：无法写入升级任务文件！");
    static inline const QString kBankBusy = QStringLiteral("正在与银行通讯，请在交易完成后再升级！");

    // Opens a page in the customer's browser (tests replace it).
    static std::function<bool(const QUrl &)> OpenUrl;

    explicit TUpgrade(QObject *parent = nullptr);
    ~TUpgrade() override;

    // --- properties --------------------------------------------------------
    QString ProductName;
    QString InnerVersion;
    QString SerialNumber;
    QString ProductID = QStringLiteral("-1");
    QString CurrentVersion = QStringLiteral("1.0");
    QString PostUrl = kDefaultPostUrl;
    QString UpgradeProgram = QStringLiteral("upgrade");
    QString ProxyIP;
    int ProxyPort = 0;
    QString InstallDir;
    bool ShowHint = true;
    int ConnectTimeout = 5000;
    TUpgradeConfirmCallBack OnUpgradeConfirm;
    TUpgradePrepare OnUpgradePrepare;

    // Where the upgrade program lies (default: the running program's
    // folder), the client's program folder (holds the package list; the
    // upgrade program works there too), the client's executable and full
    // argument list (default: the running program's, see RunningArguments).
    QString UpgradeFolder;
    QString ProgramFolder;
    QString ClientExecutable;
    QStringList ClientArguments;

    const QString &LatestVersion() const { return m_latestVersion; }
    const QString &Hint() const { return m_hint; }
    QString PackageListFile() const;
    const QList<UpgradePackage> &Packages() const { return m_packages; }

    // Starts the check; finished() follows (never before this returns).
    void CheckUpgrade();
    bool isRunning() const { return m_running; }
    Outcome outcome() const { return m_outcome; }

    // Writes the package list and starts the upgrade program with the
    // hand-over fields. HandedOver or HandOverFailed (after its box).
    Outcome StartUpgradeProgram();
    // The hand-over fields for the packages of this check.
    QStringList HandOverFields() const;

    // The query sent to PostUrl.
    QString Query() const;
    // The running program's arguments with its absolute path first and the
    // program folder option made absolute (the restart runs in the
    // installation folder, where a relative one would point elsewhere).
    static QStringList RunningArguments();

signals:
    void finished(TUpgrade::Outcome outcome);

private:
    void onAnswer();
    void decide(const QByteArray &body);
    void end(Outcome outcome);
    void prepare();

    QPointer<LimitedGet> m_get;
    QString m_latestVersion = QStringLiteral("1.0");
    QString m_hint;
    QList<UpgradePackage> m_packages;
    bool m_running = false;
    bool m_cursorSet = false;
    Outcome m_outcome = Outcome::Nothing;
};
