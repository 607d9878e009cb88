/*
 * Runs a small loopback HTTP/1.1 server for tests. The constructor chooses plain TCP or TLS,
 * listens on a port the system picks, and hands each accepted socket to onConnection, which keeps
 * a byte buffer per socket. onReadable cuts each complete request head out of that buffer and
 * records it as a TestRequest with its arrival time. It then asks the handler for a TestResponse.
 * answer writes the status line, headers and body, all at once, after a delay, or in timed pieces.
 */
#include "TestHttpServer.h"

#include "platform/core/GbkText.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

QByteArray TestRequest::param(const QByteArray &name) const
{
    // The first pair whose text before '=' equals name byte for byte wins. A pair without '='
    // never matches, and a missing name gives the same empty result as an empty value. In
    // "a=1&b=x%20y", param("b") is "x%20y".
    for (const QByteArray &pair : query().split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq >= 0 && pair.left(eq) == name)
            return pair.mid(eq + 1);
    }
    return QByteArray();
}

QByteArray gbkXml(const QString &xml)
{
    // The declaration is prepended before encoding, so the whole document, declaration included,
    // ends up in GBK bytes.
    return Gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n") + xml);
}

TestHttpServer::TestHttpServer(Handler handler, const QString &certFile, const QString &keyFile)
    : m_handler(std::move(handler))
{
    // Started here so every TestRequest::atMs counts from construction.
    m_clock.start();
    // An empty certFile selects plain HTTP; otherwise keyFile is read as a PEM RSA key.
    if (!certFile.isEmpty()) {
        auto *ssl = new QSslServer;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile c(certFile), k(keyFile);
        c.open(QIODevice::ReadOnly);
        k.open(QIODevice::ReadOnly);
        config.setLocalCertificate(QSslCertificate(c.readAll(), QSsl::Pem));
        config.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem));
        // VerifyNone: clients are not asked for a certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(config);
        m_server.reset(ssl);
        m_tls = true;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Several connections can queue before one signal, so all pending ones are drained.
        while (QTcpSocket *s = m_server->nextPendingConnection())
            onConnection(s);
    });
    // Port 0 lets the system choose; port() and base() report the chosen one.
    m_server->listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::~TestHttpServer()
{
    // The disconnected handlers touch m_buffers. Cutting them off keeps them from running when the
    // child sockets are deleted after the members are gone.
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        it.key()->disconnect(this);
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QString TestHttpServer::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

void TestHttpServer::onConnection(QTcpSocket *socket)
{
    // As a child, the socket is deleted along with the server if it is still open.
    socket->setParent(this);
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    // Bytes may already have arrived before readyRead was connected, so they are handled now.
    if (socket->bytesAvailable() > 0)
        onReadable(socket);
}

void TestHttpServer::onReadable(QTcpSocket *socket)
{
    // operator[] makes an empty buffer if the socket has none.
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    // Loops so that several requests arriving in one read are all answered. A partial head stays
    // in the buffer until more bytes come.
    for (;;) {
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        buf.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        TestRequest req;
        // "GET /a?b HTTP/1.1" gives method "GET" and target "/a?b"; missing parts become empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        req.atMs = m_clock.elapsed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray l = lines[i].trimmed();
            const qsizetype colon = l.indexOf(':');
            // A colon at position 0 or none skips the line. Names are lower-cased, and a repeated
            // header keeps its last value.
            if (colon > 0)
                req.headers.insert(l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed());
        }
        m_requests.push_back(req);
        // With no handler the default response is 200 with an empty body.
        TestResponse r = m_handler ? m_handler(req) : TestResponse{};
        // Recorded but never answered; the socket stays open and later requests in the buffer are
        // still handled.
        if (r.never)
            continue;
        if (r.closeWithoutAnswer) {
            // Aborting drops any further requests still in the buffer.
            socket->abort();
            return;
        }
        // The socket may be disconnected and deleted before the timer fires; the guard then skips
        // the answer.
        QPointer<QTcpSocket> guard(socket);
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, this, [this, guard, r] {
                if (guard)
                    answer(guard, r);
            });
        else
            answer(socket, r);
    }
}

void TestHttpServer::answer(QTcpSocket *socket, const TestResponse &r)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
    if (!r.contentType.isEmpty())
        head += "Content-Type: " + r.contentType + "\r\n";
    for (const auto &[k, v] : r.headers)
        head += k + ": " + v + "\r\n";
    // Content-Length is always the whole body, even when sent in pieces. chunkBytes only paces the
    // writes; it is not HTTP chunked encoding.
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n";
    socket->write(head);
    if (r.chunkBytes <= 0) {
        socket->write(r.body);
        return;
    }
    // The body in pieces with pauses between them.
    QPointer<QTcpSocket> guard(socket);
    // The counter and the function are shared so each timer callback continues where the previous
    // one stopped. A 10-byte body with chunkBytes 4 goes out as 4, 4 and 2 bytes, with sent
    // reaching 12 and stopping.
    auto sent = std::make_shared<qsizetype>(0);
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, guard, r, sent, step] {
        if (!guard)
            return;
        // mid past the remaining length just returns the bytes that are left.
        guard->write(r.body.mid(*sent, r.chunkBytes));
        *sent += r.chunkBytes;
        if (*sent < r.body.size())
            QTimer::singleShot(r.chunkGapMs, this, *step);
    };
    (*step)();
}
