/*
 * Parses the bulletin service's XML answer into a record, builds the dialog's page from that
 * record, and fetches the answer on a worker thread. TGetBulletin builds its URL once in the
 * constructor. Its run() does a blocking GET with its own network manager and event loop, then
 * passes the body to Parse. On any network or HTTP failure that body is empty. run() emits found
 * only when an id came back. The thread object deletes itself when it finishes, so a caller must
 * not keep or delete it after starting it.
 */
#include "Bulletin.h"

#include "platform/core/GbkText.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

namespace BulletinText {

namespace {

// The page, split at its three "%s"; "%%" already written as "%".
const QString kPageParts[4] = {
    QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                   "<style type=\"text/css\"> BODY { FONT-SIZE: 11px; FONT-FAMILY:宋体}TD{FONT-SIZE: 12px}"
                   "TD.title{FONT-SIZE: 16px;FONT-FAMILY:黑体}</head><body bgcolor=\"#F6F8FB\">"
                   "<table height=100% width=100% border=0><tr height=30 align=center><td class=title>"),
    QStringLiteral("</td></tr><tr valign=top><td>"),
    QStringLiteral("</td></tr><tr height=30  align=right valign=bottom><td>"),
    QStringLiteral("</td></tr></table></html></body>"),
};

} // namespace

TBulletinRec Parse(const QByteArray &xml)
{
    TBulletinRec rec;
    // Only ASCII is needed to find the encoding name, so the first 200 bytes are read as Latin-1.
    // The captured name, or none, then picks how the whole answer is decoded.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const auto m = decl.match(QString::fromLatin1(xml.left(200)));
    QString text = Gbk::decodeAs(xml, m.hasMatch() ? m.captured(1) : QString());
    // The text is already decoded and reaches the reader as a QString, so the encoding declaration
    // is stripped first.
    text.remove(QRegularExpression(QStringLiteral("^\\s*<\\?xml[^>]*\\?>")));
    QXmlStreamReader r(text);
    // The root element is depth 1, its children are depth 2 and their fields are depth 3. Only
    // fields seen while children is 1 are stored: in <r><b><id>7</id></b><b>…</b></r>, "7" becomes
    // Id and the second <b> is never reached.
    int depth = 0;
    int children = 0;
    QString field, value;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                ++children;
            if (depth == 3) {
                field = r.name().toString();
                value.clear();
            }
        } else if (token == QXmlStreamReader::Characters && depth >= 3) {
            value += r.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // The end of an element nested deeper than a field passes here at depth 4, so it
            // stores nothing.
            if (depth == 3 && children == 1) {
                if (field == QLatin1String("id"))
                    rec.Id = value;
                else if (field == QLatin1String("depart"))
                    rec.Depart = value;
                else if (field == QLatin1String("thetitle"))
                    rec.Title = value;
                else if (field == QLatin1String("content"))
                    rec.Content = QString(value).replace(QStringLiteral("\\b\\"), QStringLiteral("<br>"));
            }
            --depth;
            if (depth == 1 && children == 1)
                break; // only the first child counts
        }
    }
    return rec;
}

QString Page(const TBulletinRec &b)
{
    // The parts are joined by concatenation, not formatting, so no value is scanned for
    // placeholders.
    return kPageParts[0] + b.Title.toHtmlEscaped() + kPageParts[1] + b.Content + kPageParts[2]
           + b.Depart.toHtmlEscaped() + kPageParts[3];
}

QString Address(const QString &base, const QString &branchCode)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b + QStringLiteral("/ForeBulletin/Bulletin/GetBulletin.aspx?BankCode=") + branchCode;
}

} // namespace BulletinText

TGetBulletin::TGetBulletin(const QString &base, const QString &branchCode, QObject *parent)
    : QThread(parent), m_url(BulletinText::Address(base, branchCode))
{
    // deleteLater runs when run() has returned, so the object is never deleted while its thread is
    // still using it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TGetBulletin::run()
{
    QByteArray body;
    {
        // The manager, reply and loop all live inside this scope. They are created on the worker
        // thread and gone before parsing starts.
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(m_url)};
        // The transfer timeout ends a stalled transfer, and the single-shot deadline caps the
        // total time; both use TimeoutMs.
        request.setTransferTimeout(TimeoutMs);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // Aborting makes the reply finish with an error. The loop then quits and the body stays
        // empty.
        QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(TimeoutMs);
        // If the reply has already finished, its signal was already sent, so exec would wait for
        // nothing.
        if (!reply->isFinished())
            loop.exec();
        // With no HTTP status the attribute gives 0, which fails the 200–299 check.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            body = reply->readAll();
        // The reply is deleted while its manager still exists.
        delete reply;
    }
    const TBulletinRec rec = BulletinText::Parse(body);
    if (!rec.Id.isEmpty())
        emit found(rec);
}
