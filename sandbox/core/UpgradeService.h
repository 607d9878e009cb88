#pragma once

#include "HttpExchange.h"
#include "Router.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <mutex>

// The upgrade service beside the bank, at the address the client's
// UpgradeIniUrl names:
//
//   GET /upgrade/upgrade.ini?ProductID=..&ExeName=..   the version answer (ROOT,
//                                  LATESTVERSION, HINT, PACKAGEURL, FORCEUPGRADE)
//   GET /upgrade/upgrade.ini       the update description (an ini) of the
//                                  background update
//   GET /upgrade/packages/NAME.zip a package, zipped at start from a folder
//   GET /upgrade/files/PATH        a file the description lists
//
// Its content comes from a folder given at start: every sub-folder of
// DIR/packages is one package (its name is its version, its files the zip's
// entries, upgrade.xml among them); every file below DIR/files is listed in
// the description. Answers are GBK. Package and file addresses are absolute,
// built from the request's Host header.
//
// Knobs and faults on the control path /__sandbox/upgrade (see README).
class UpgradeService
{
public:
    static inline const QString kServicePath = QStringLiteral("/upgrade/upgrade.ini");
    static inline const QString kPackagePrefix = QStringLiteral("/upgrade/packages/");
    static inline const QString kFilePrefix = QStringLiteral("/upgrade/files/");
    static inline const QString kControlPath = QStringLiteral("/__sandbox/upgrade");
    // An oversized answer is this much longer than the client takes.
    static constexpr int kOversizeBytes = 70 * 1024;

    // Reads the packages (zipping them) and the listed files; an empty
    // folder name leaves the service without either.
    bool loadFolder(const QString &dir, QString *error);
    void registerRoutes(Router &router);

    HttpReply serveService(const HttpRequestView &request);
    HttpReply servePackage(const HttpRequestView &request);
    HttpReply serveFile(const HttpRequestView &request);
    HttpReply serveControl(const HttpRequestView &request);

    // The version answer with the current knobs, for `host` ("127.0.0.1:PORT").
    QByteArray versionAnswer(const QString &host) const;
    QByteArray description(const QString &host) const;

private:
    struct Fault {
        QString target; // answer, ini, package, file
        QString kind;   // delay, drop, oversize
        int delayMs = 30000;
        int count = 1;
    };
    struct Knobs {
        QString latest = QStringLiteral("0");
        QString hint;
        bool force = false;
        QStringList packages; // empty: all, in name order
        bool packagesSet = false;
        QByteArray answer;    // verbatim version answer when set
        QString iniVersion = QStringLiteral("0");
        QString runFile;
        QByteArray ini;       // verbatim description when set
    };

    HttpReply withFault(const QString &target, HttpReply reply);
    void log(const HttpRequestView &request, const QString &what);
    QStringList offeredPackages() const;

    mutable std::mutex m_mutex;
    QString m_dir;                     // the folder read at start
    QMap<QString, QByteArray> m_zips;  // version → zip bytes
    QMap<QString, QByteArray> m_files; // relative path → bytes
    Knobs m_knobs;
    QList<Fault> m_faults;
    QStringList m_log;
};
