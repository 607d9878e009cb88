#pragma once
// One HTTP GET with limits: an overall deadline (not one that restarts with
// every byte, so a server that trickles cannot hold it open), a cap on the
// body, an optional HTTP proxy. Only a 2xx answer counts. The body is kept
// in memory or written to a file (replaced atomically when the whole body
// arrived, left untouched otherwise).
//
// Works on any thread that runs an event loop; finished() comes exactly
// once, also after abort().

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

class LimitedGet : public QObject
{
    Q_OBJECT
public:
    enum class Result { Ok, Failed, TimedOut, TooLarge, Aborted };
    Q_ENUM(Result)

    explicit LimitedGet(QObject *parent = nullptr);
    ~LimitedGet() override;

    void setProxy(const QString &host, int port);
    void setDeadline(int ms) { m_deadlineMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // Writes the body to this file instead of keeping it.
    void setTargetFile(const QString &file) { m_targetFile = file; }

    // Starts the request; only http and https addresses are fetched.
    void start(const QUrl &url);
    void abort();
    bool isRunning() const { return m_running; }

    Result result() const { return m_result; }
    QByteArray body() const { return m_body; }
    QString detail() const { return m_detail; }

signals:
    void finished(LimitedGet::Result result);

private:
    void onReadyRead();
    void onFinished();
    void finish(Result result, const QString &detail);

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QTimer m_deadline;
    QString m_targetFile;
    QByteArray m_body;
    QString m_detail;
    qint64 m_received = 0;
    qint64 m_maxBytes = 64 * 1024;
    int m_deadlineMs = 5000;
    Result m_result = Result::Failed;
    bool m_running = false;
};
