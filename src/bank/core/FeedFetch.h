#pragma once
// One GET of a public feed: a branch's quote or chart server. Used by the
// one-off loads on the GUI thread and by the quote threads, each with a
// QNetworkAccessManager of the thread it runs on.
//
// An answer counts only when it is whole: a 2xx status, every byte of a
// declared length, no transport error, and text rather than a page of
// markup (an error page a proxy or server sends with status 200). Its body
// is then decoded by the declared character set (GBK when none) up to the
// first NUL byte.

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TSettings;

class FeedFetch : public QObject
{
    Q_OBJECT
public:
    struct Result {
        bool ok = false;                // a whole 2xx text answer; `text` holds it
        int status = 0;                 // HTTP status, 0 without an answer
        bool proxyAuthRequired = false; // the proxy asked for credentials
        QString text;
        QString problem;                // why the answer does not count
    };

    // Agent name sent with every feed request.
    static constexpr const char *kUserAgent = "Dudora";

    // Judges an answer: `declaredLength` is the Content-Length (-1 when
    // none was given). True with the decoded text, else false with the
    // reason.
    static bool AcceptAnswer(int status, const QByteArray &contentType, const QByteArray &body,
                             qint64 declaredLength, QString *text, QString *problem);
    // The HTTP proxy the settings name (ProxyEnabled with a host), with
    // their user and password; no proxy otherwise.
    static QNetworkProxy ProxyFor(const TSettings &settings);

    // Starts a GET of `url` on `manager` (which belongs to the calling
    // thread). `done` runs on that thread exactly once with the outcome —
    // unless Abort() comes first. After `timeoutMs` the request is given up.
    // The fetch deletes itself after `done`.
    static FeedFetch *Start(QNetworkAccessManager &manager, const QString &url, int timeoutMs,
                            std::function<void(const Result &)> done,
                            const QSslConfiguration &tls = QSslConfiguration::defaultConfiguration());

    // Gives the request up without calling `done`, and deletes the fetch
    // later. Call on the fetch's thread.
    void Abort();

private:
    FeedFetch(QNetworkReply *reply, int timeoutMs, std::function<void(const Result &)> done);
    void finish();

    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
    std::function<void(const Result &)> m_done;
    bool m_timedOut = false;
};
