/*
 * Downloads one http(s) address into memory or into a target file, with a size cap and a deadline.
 * start() sets up the request and connects the reply's signals. onReadyRead() counts and stores
 * each chunk and onFinished() checks the outcome, while the deadline timer, an announced length
 * above the cap, or abort() can end the download early. Each ending goes through finish(), which
 * acts at most once per start(), cleans up the reply and the file, and emits finished().
 */
#include "LimitedGet.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

LimitedGet::LimitedGet(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // No proxy by default, so system proxy settings are not used unless setProxy() names a proxy.
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(Result::TimedOut, QStringLiteral("deadline passed")); });
}

LimitedGet::~LimitedGet()
{
    // The reply is disconnected first, so aborting it during destruction reaches none of this
    // object's handlers.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply.data();
    }
}

void LimitedGet::setProxy(const QString &host, int port)
{
    if (host.trimmed().isEmpty())
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host.trimmed(), quint16(port > 0 ? port : 80)));
}

void LimitedGet::start(const QUrl &url)
{
    // m_running is set before the address check, so even an early failure goes through finish()
    // and emits finished().
    m_running = true;
    m_body.clear();
    m_detail.clear();
    m_received = 0;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Reported from the event loop, like every other ending.
        QTimer::singleShot(0, this, [this] { finish(Result::Failed, QStringLiteral("not an http(s) address")); });
        return;
    }
    if (!m_targetFile.isEmpty()) {
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed or aborted download leaves the target as it was.
        m_file = std::make_unique<QSaveFile>(m_targetFile);
        if (!m_file->open(QIODevice::WriteOnly)) {
            const QString why = m_file->errorString();
            QTimer::singleShot(0, this, [this, why] { finish(Result::Failed, why); });
            return;
        }
    }
    QNetworkRequest request(url);
    // Redirects are followed at most five times and only when they are not less secure, so https
    // never goes on to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &LimitedGet::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &LimitedGet::onFinished);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        bool ok = false;
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // A Content-Length above the cap ends the download before the body arrives. When the
        // header is missing or cannot be parsed, the running count in onReadyRead() is the only
        // check.
        if (ok && announced > m_maxBytes)
            finish(Result::TooLarge, QStringLiteral("announced %1 bytes").arg(announced));
    });
    m_deadline.start(m_deadlineMs);
}

void LimitedGet::abort()
{
    if (m_running)
        finish(Result::Aborted, QStringLiteral("aborted"));
}

void LimitedGet::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    const QByteArray chunk = m_reply->readAll();
    // The count includes the chunk being checked. With a cap of 100 and 90 bytes already received,
    // a 20-byte chunk makes 110 and ends the download without being stored.
    m_received += chunk.size();
    if (m_received > m_maxBytes) {
        finish(Result::TooLarge, QStringLiteral("more than %1 bytes").arg(m_maxBytes));
        return;
    }
    if (m_file) {
        if (m_file->write(chunk) != chunk.size())
            finish(Result::Failed, m_file->errorString());
    } else {
        m_body += chunk;
    }
}

void LimitedGet::onFinished()
{
    if (!m_reply || !m_running)
        return;
    // Any bytes still buffered are read before the result is judged, and that read can itself end
    // the download as too large or unwritable.
    onReadyRead();
    if (!m_running)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError) {
        finish(Result::Failed, m_reply->errorString());
        return;
    }
    // A status outside 2xx is a failure even without a network error, and this includes 0 when the
    // reply carries no HTTP status.
    if (status < 200 || status > 299) {
        finish(Result::Failed, QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    // Only a committed file counts as Ok. It is reset before finish() so that finish() does not
    // cancel the write.
    if (m_file && !m_file->commit()) {
        finish(Result::Failed, m_file->errorString());
        return;
    }
    m_file.reset();
    finish(Result::Ok, QString());
}

void LimitedGet::finish(Result result, const QString &detail)
{
    if (!m_running)
        return;
    m_running = false;
    m_deadline.stop();
    m_result = result;
    m_detail = detail;
    // Only a successful download keeps its body.
    if (result != Result::Ok)
        m_body.clear();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    if (m_reply) {
        // m_reply is cleared and disconnected before abort(), so any signals that abort() emits
        // reach none of this object's handlers.
        QNetworkReply *reply = m_reply.data();
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        // deleteLater() is used instead of delete because finish() may be running inside a handler
        // of this same reply's signals.
        reply->deleteLater();
    }
    emit finished(result);
}
