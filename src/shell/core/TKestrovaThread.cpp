/*
 * Fetches the server time and two data files from the configured calculator server on its own
 * thread. Start creates the thread only when a server is configured, applies the time through a
 * direct connection and lets the thread delete itself when it finishes. run stops at the first
 * failure, so a missing time means no files are fetched. Each file answer is unwrapped from its
 * string element, checked as XML, re-encoded with a gb2312 declaration and written through
 * QSaveFile, which replaces the file in one step.
 */
#include "TKestrovaThread.h"

#include "model/BackgroundThreads.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProgramDir.h"

#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

TKestrovaThread::TKestrovaThread(QString baseUrl, QObject *parent) : QThread(parent), m_baseUrl(std::move(baseUrl))
{
    // The base is kept without a trailing slash before request paths are appended to it.
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

TKestrovaThread *TKestrovaThread::Start(TSettings *settings)
{
    if (!settings || settings->CalculatorSvr.trimmed().isEmpty())
        return nullptr;
    auto *t = new TKestrovaThread(settings->CalculatorSvr.trimmed());
    // Set on the thread itself, the moment the answer is read: the clock
    // locks itself, and a busy GUI thread must not delay the anchor. The
    // shared instances outlive the thread (shut-down joins it first).
    QObject::connect(t, &TKestrovaThread::serverTimeFetched, t,
                     [settings](double days) { settings->ServerTime.Set(days); }, Qt::DirectConnection);
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    BackgroundThreads::add(t);
    t->start();
    return t;
}

bool TKestrovaThread::ParseServerTime(const QString &text, double *days)
{
    const qsizetype at = text.indexOf(QLatin1String("<TIME>"));
    if (at < 0)
        return false;
    // "<TIME>" is six characters long; the 19 characters after it are the stamp, and a shorter
    // remainder fails the size check before any parsing.
    const QString stamp = text.mid(at + 6, 19);
    return stamp.size() == 19 && Formats::parseDateTime(stamp, days);
}

bool TKestrovaThread::StringElement(const QByteArray &answer, QString *text)
{
    QDomDocument doc;
    // Only the first "string" element's text is used; an answer that is not XML or has no such
    // element fails.
    if (!doc.setContent(answer))
        return false;
    const QDomNodeList nodes = doc.elementsByTagName(QStringLiteral("string"));
    if (nodes.isEmpty())
        return false;
    *text = nodes.at(0).toElement().text();
    return true;
}

QByteArray TKestrovaThread::DataFileBytes(const QString &text)
{
    QString body = text;
    // Line endings are first collapsed to "\n" and then expanded, so mixed "\r\n" and "\n" input
    // all ends up as "\r\n" without doubled carriage returns.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n");
    QDomDocument doc;
    // Checked as XML before anything is written.
    if (!doc.setContent(body))
        return QByteArray();
    // An empty result means the text was not valid XML, and the caller treats that as a failure.
    return Gbk::encode(declaration + body);
}

bool TKestrovaThread::fetch(const QString &path, QByteArray *body)
{
    // The manager and the event loop live on this thread's stack, so the request runs in the
    // worker thread and blocks only that thread.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(FetchTimeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Shut-down asks the thread to stop; the poll aborts the request.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (isInterruptionRequested())
            reply->abort();
    });
    // The 50 ms poll is how a stop request reaches the blocked loop; the transfer timeout set
    // above bounds a stalled request.
    poll.start(50);
    if (!reply->isFinished())
        loop.exec();
    // A stop request that arrives after the reply finished also counts as failure, so nothing is
    // written once shut-down has begun.
    const bool ok = reply->error() == QNetworkReply::NoError && !isInterruptionRequested();
    if (ok)
        *body = reply->readAll();
    // The reply is deleted here, before the manager goes out of scope.
    delete reply;
    return ok;
}

void TKestrovaThread::run()
{
    QByteArray answer;
    QString text;
    double days = 0;
    // Step 1: the server's time.
    if (!fetch(kServerTimePath, &answer) || !StringElement(answer, &text) || !ParseServerTime(text, &days))
        return;
    emit serverTimeFetched(days);

    // Steps 2 and 3: the two data files.
    for (const auto &[path, file] : {std::pair{kExchangeRatePath, kExchangeRateFile}, std::pair{kSaveRatePath, kSaveRateFile}}) {
        if (isInterruptionRequested() || !fetch(path, &answer) || !StringElement(answer, &text))
            return;
        const QByteArray bytes = DataFileBytes(text);
        if (bytes.isEmpty())
            return;
        const QString target = programFile(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return;
        emit dataFileWritten(target);
    }
}
