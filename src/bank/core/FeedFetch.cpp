/*
 * Fetches a public feed with one uncached GET and judges whether the answer is whole. Start wraps
 * the reply in a FeedFetch; the deadline timer and the reply's finished signal both lead to
 * finish, which builds a Result, schedules the reply and itself for deletion and calls the
 * callback last. Abort clears the callback and disconnects first, so its own abort cannot deliver
 * a result. AcceptAnswer is the pure check and needs no network.
 */
#include "FeedFetch.h"

#include "BankNetwork.h"
#include "model/TSettings.h"
#include "platform/core/GbkText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The declared charset of a Content-Type, lower case; empty when none.
QString charsetOf(const QByteArray &contentType)
{
    // The value may be quoted, and capture stops at a quote, semicolon or blank; e.g. 'text/plain;
    // charset="GBK"' yields "gbk".
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// A body whose first visible character opens a tag is a page, not a feed.
bool looksLikeMarkup(const QByteArray &body)
{
    // Only space, tab, CR and LF are skipped; an empty or all-blank body is not markup.
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

} // namespace

bool FeedFetch::AcceptAnswer(int status, const QByteArray &contentType, const QByteArray &body,
                             qint64 declaredLength, QString *text, QString *problem)
{
    auto refuse = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (status < 200 || status > 299)
        return refuse(QStringLiteral("HTTP status %1").arg(status));
    if (declaredLength >= 0 && body.size() != declaredLength)
        return refuse(QStringLiteral("body of %1 bytes, %2 declared").arg(body.size()).arg(declaredLength));
    if (contentType.toLower().contains("html") || looksLikeMarkup(body))
        return refuse(QStringLiteral("a page, not a feed"));
    // Bytes from the first NUL on are dropped before decoding; a body without NUL is used whole.
    const qsizetype nul = body.indexOf('\0');
    const QByteArray bytes = nul < 0 ? body : body.left(nul);
    if (text)
        *text = Gbk::decodeAs(bytes, charsetOf(contentType));
    return true;
}

QNetworkProxy FeedFetch::ProxyFor(const TSettings &settings)
{
    if (!settings.ProxyEnabled || settings.ProxyHost.trimmed().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    // A port outside 1..65535 falls back to 80.
    const int port = settings.ProxyPort > 0 && settings.ProxyPort < 65536 ? settings.ProxyPort : 80;
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.ProxyHost.trimmed(), quint16(port), settings.ProxyUser,
                         settings.ProxyPassword);
}

FeedFetch *FeedFetch::Start(QNetworkAccessManager &manager, const QString &url, int timeoutMs,
                            std::function<void(const Result &)> done, const QSslConfiguration &tls)
{
    const QUrl u = BankNetwork::ToUrl(url);
    QNetworkRequest request(u);
    // The cache attributes and the no-cache headers make every read go to the server. HTTP/2 is
    // turned off.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    // A stall gives up as early as the whole request would.
    request.setTransferTimeout(timeoutMs);
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setSslConfiguration(tls);
    // The fetch gets no parent and frees itself through deleteLater in finish or Abort.
    return new FeedFetch(manager.get(request), timeoutMs, std::move(done));
}

FeedFetch::FeedFetch(QNetworkReply *reply, int timeoutMs, std::function<void(const Result &)> done)
    : m_reply(reply), m_deadline(new QTimer(this)), m_done(std::move(done))
{
    m_deadline->setSingleShot(true);
    // The flag is set before the abort, so finish reports "no answer in time" instead of the
    // abort's error.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort(); // finishes the reply: finish() runs
    });
    connect(reply, &QNetworkReply::finished, this, &FeedFetch::finish);
    m_deadline->start(timeoutMs);
}

void FeedFetch::finish()
{
    m_deadline->stop();
    // Once the reply has been taken, or QPointer has cleared it because it was destroyed, finish
    // does nothing.
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    Result r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 407 is the HTTP proxy-authentication status. It is caught whether Qt reports it as an error
    // or only as the status.
    r.proxyAuthRequired = reply->error() == QNetworkReply::ProxyAuthenticationRequiredError || r.status == 407;
    if (m_timedOut) {
        r.problem = QStringLiteral("no answer in time");
    } else if (reply->error() != QNetworkReply::NoError && r.status / 100 == 2) {
        // A 2xx answer cut short (the connection closed before its end).
        r.problem = reply->errorString();
    } else if (reply->error() != QNetworkReply::NoError && r.status == 0) {
        // Status 0 with an error means no HTTP answer at all. An error with another status, e.g.
        // 404, falls through to AcceptAnswer, which refuses it by status.
        r.problem = reply->errorString();
    } else {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        r.ok = AcceptAnswer(r.status, reply->rawHeader("Content-Type"),
                            reply->readAll(), length.isValid() ? length.toLongLong() : -1, &r.text, &r.problem);
    }
    reply->deleteLater();
    // The callback is moved out and run last, after both deletions are scheduled, so nothing of
    // this object is used once done runs.
    auto done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done)
        done(r);
}

void FeedFetch::Abort()
{
    m_done = nullptr;
    m_deadline->stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Disconnecting first keeps the abort's finished signal from reaching finish.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    deleteLater();
}
