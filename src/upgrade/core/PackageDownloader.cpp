/*
 * Downloads one package into a file. start checks the address and opens the file; from then on the
 * reply's signals drive the work. onReadyRead writes 2xx data and enforces the size cap, and
 * onFinished drains what is left and reports. The read timer, the cap, a short write and abort all
 * go through fail, which keeps the first reason and aborts the reply, so onFinished is the one
 * place that emits finished. A set m_reply is what marks a transfer as running.
 */
#include "PackageDownloader.h"

#include "UpgradeTexts.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

PackageDownloader::PackageDownloader(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    // With no proxy set explicitly, the request goes directly and ignores any application-wide
    // proxy until setProxy names a host.
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_readTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, [this] {
        // The timer is single-shot and is restarted by every sign of life from the reply, so it
        // fires only after m_readTimeoutMs of silence; fail then aborts the reply.
        fail(QStringLiteral("no data for %1 ms").arg(m_readTimeoutMs));
    });
}

PackageDownloader::~PackageDownloader()
{
    // The connection is dropped when the program goes.
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort triggers from reaching
        // onFinished and emitting finished while the downloader is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void PackageDownloader::setProxy(const QString &host, quint16 port)
{
    // An empty host means a direct connection, as after construction.
    if (host.isEmpty())
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port));
}

QUrl PackageDownloader::urlFor(const QString &address)
{
    QString a = address.trimmed();
    a.replace(QLatin1Char(' '), QLatin1String("%20"));
    const QUrl url(a, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QString PackageDownloader::fileNameFor(const QString &address)
{
    const QString a = address.trimmed();
    const qsizetype cut = qMax(a.lastIndexOf(QLatin1Char('/')), a.lastIndexOf(QLatin1Char('\\')));
    const QString name = a.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QStringLiteral("package.zip");
    return name;
}

void PackageDownloader::start(const QString &address, const QString &file)
{
    // Per-transfer state is reset so that status texts and the size count start fresh.
    m_failure.clear();
    m_received = 0;
    m_connected = false;
    m_transferring = false;
    const QUrl url = urlFor(address);
    if (!url.isValid()) {
        // The invalid-URL failure is emitted from the event loop rather than at once, so a caller
        // that connects to finished after start still receives it.
        QTimer::singleShot(0, this, [this, address] {
            emit finished(false, QStringLiteral("not an http address: %1").arg(address));
        });
        return;
    }
    m_file.setFileName(file);
    // Truncate discards any earlier content. A failed open is reported asynchronously, like a bad
    // address.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = m_file.errorString();
        QTimer::singleShot(0, this, [this, why] { emit finished(false, why); });
        return;
    }
    emit statusChanged(UpgradeTexts::kHintResolving);
    QNetworkRequest request(url);
    // NoLessSafeRedirectPolicy follows redirects but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager->get(request);
    emit statusChanged(UpgradeTexts::kHintConnecting);
    // Header arrival restarts the read timer. The connected text is emitted only for the first
    // header block, guarded by m_connected.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_readTimer.start(m_readTimeoutMs);
        if (!m_connected) {
            m_connected = true;
            emit statusChanged(UpgradeTexts::kHintConnected);
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &PackageDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_readTimer.start(m_readTimeoutMs);
        emit progress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &PackageDownloader::onFinished);
    m_readTimer.start(m_readTimeoutMs);
}

void PackageDownloader::onReadyRead()
{
    if (!m_reply)
        return;
    m_readTimer.start(m_readTimeoutMs);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the status is not known yet, and that data is written. Any known non-2xx
    // status leaves the data unread, so an error page never reaches the file.
    if (status != 0 && (status < 200 || status > 299))
        return; // an error page: not written, reported when finished
    if (!m_transferring) {
        m_transferring = true;
        emit statusChanged(UpgradeTexts::kHintTransferring);
    }
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    // The cap is checked before writing, and the offending chunk is dropped. Example: with 511 MiB
    // written and a 2 MiB chunk arriving, m_received is 513 MiB, which exceeds the 512 MiB cap;
    // fail runs and nothing more is written.
    if (m_received > kMaxPackageBytes) {
        fail(QStringLiteral("the package is larger than %1 bytes").arg(kMaxPackageBytes));
        return;
    }
    if (m_file.write(data) != data.size())
        fail(m_file.errorString());
}

void PackageDownloader::fail(const QString &detail)
{
    if (!m_reply)
        return;
    // Only the first reason is kept, so a later time-out or cancel does not hide the original
    // failure.
    if (m_failure.isEmpty())
        m_failure = detail;
    // When the transfer has already ended (m_reply is null), fail and abort do nothing.
    m_reply->abort(); // finished() follows
}

void PackageDownloader::abort()
{
    if (!m_reply)
        return;
    emit statusChanged(UpgradeTexts::kHintAborted);
    fail(QStringLiteral("cancelled"));
}

void PackageDownloader::onFinished()
{
    m_readTimer.stop();
    if (!m_reply)
        return;
    // The final drain runs only on a clean end. A cap or write failure found here still lands in
    // m_failure before that field is read below.
    if (m_failure.isEmpty() && m_reply->error() == QNetworkReply::NoError)
        onReadyRead(); // what is still buffered
    QNetworkReply *reply = m_reply;
    // m_reply is cleared before anything is emitted, so isRunning is false inside finished
    // handlers and late fail or abort calls do nothing.
    m_reply = nullptr;
    QString detail = m_failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The reasons are taken in order: the downloader's own failure, then the network error, then a
    // status outside 200..299 (including 0 when none arrived), then a flush error.
    if (detail.isEmpty() && reply->error() != QNetworkReply::NoError)
        detail = reply->errorString();
    if (detail.isEmpty() && (status < 200 || status > 299))
        detail = QStringLiteral("HTTP status %1").arg(status);
    if (detail.isEmpty() && !m_file.flush())
        detail = m_file.errorString();
    m_file.close();
    // The reply is deleted later because this runs inside its own finished signal.
    reply->deleteLater();
    emit statusChanged(UpgradeTexts::kHintDisconnected);
    emit finished(detail.isEmpty(), detail);
}
