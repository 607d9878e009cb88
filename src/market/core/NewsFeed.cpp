/*
 * Turns headline XML into TForexNews items and keeps the shared news list filled from the branch's
 * news server. Parse walks the elements by depth and dates each headline with HeadlineTime.
 * NewsRefresh snapshots a Source and starts one GET. In finished it parses the body, skips ids
 * already seen, replaces the list's items with the batch and prepends the batch's lines to the
 * accumulated HTML. A generation counter, bumped by Reset, drops loads begun earlier.
 */
#include "NewsFeed.h"

#include "bank/core/DiagnosticLog.h"
#include "model/TBranchBankController.h"
#include "model/TSettings.h"
#include "model/SharedInstances.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>
#include <QXmlStreamReader>
#include <cmath>

namespace NewsFeed {

namespace {

// The declared encoding of the XML declaration, GBK when none.
QString declaredEncoding(const QByteArray &xml)
{
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const auto m = decl.match(QString::fromLatin1(xml.left(200)));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString withoutDeclaration(const QString &text)
{
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    QString t = text;
    return t.remove(decl);
}

} // namespace

double HeadlineTime(const QString &text, double loadMoment)
{
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        return loadMoment;
    // Example: loadMoment 45000.5 (noon). "13:00:00" gives 0.5417, which is later than 0.5, so the
    // result is 44999.5417, yesterday at one. "9:30:00" gives 45000.3958, today. Text that does
    // not match H:mm:ss returns loadMoment itself.
    const double timeOfDay = t.msecsSinceStartOfDay() / 86400000.0;
    double day = std::floor(loadMoment);
    if (timeOfDay > loadMoment - day + 1e-9)
        day -= 1; // a time still ahead today belongs to yesterday
    return day + timeOfDay;
}

ParseResult Parse(const QByteArray &xml, double loadMoment, std::vector<TForexNews> *out)
{
    if (xml.trimmed().isEmpty())
        return ParseResult::Empty;
    const QString text = withoutDeclaration(Gbk::decodeAs(xml, declaredEncoding(xml)));
    QXmlStreamReader r(text);
    std::vector<TForexNews> items;
    // Depth 1 is the root, 2 a headline and 3 one of its fields; deeper elements only add their
    // text to the field that holds them.
    int depth = 0;
    bool sawRoot = false;
    TForexNews current;
    QString field;
    QString fieldText;
    QString dateText;
    bool hasDate = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                // A web page (a server's or proxy's error page, well-formed
                // or not) is no news document, whatever its label.
                if (r.name().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
                    return ParseResult::Malformed;
                sawRoot = true;
            } else if (depth == 2) {
                current = TForexNews{};
                hasDate = false;
                dateText.clear();
            } else if (depth == 3) {
                field = r.name().toString();
                fieldText.clear();
            }
        } else if (token == QXmlStreamReader::Characters && depth >= 3) {
            fieldText += r.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3) {
                if (field == QLatin1String("news_title"))
                    current.Title = fieldText;
                else if (field == QLatin1String("titleid"))
                    current.TitleId = fieldText;
                else if (field == QLatin1String("date")) {
                    dateText = fieldText;
                    hasDate = true;
                }
            } else if (depth == 2) {
                // A headline without a date gets NewsTime 0. A repeated field is overwritten, so
                // the later one wins.
                current.NewsTime = hasDate ? HeadlineTime(dateText, loadMoment) : 0;
                items.push_back(current);
            }
            --depth;
        }
    }
    // Any reader error discards every headline collected so far; `out` is written only on Read.
    if (r.hasError())
        return ParseResult::Malformed;
    if (!sawRoot)
        return ParseResult::Empty;
    if (out)
        *out = std::move(items);
    return ParseResult::Read;
}

} // namespace NewsFeed

NewsRefresh::Source NewsRefresh::CurrentSource()
{
    Source s;
    const auto controller = CurrentBranchController();
    if (!controller)
        return s;
    s.HasNews = controller->HasNews;
    // A non-null Settings overrides both addresses. Without a controller HasNews stays false and
    // Refresh starts nothing.
    s.DailyUrl = Settings ? Settings->NewsUrl : controller->NewsUrl;
    s.FiveMinuteUrl = Settings ? Settings->News5Url : controller->News5Url;
    s.Format = [controller](const TForexNews &item) { return controller->FormatNewsItem(item); };
    return s;
}

NewsRefresh::NewsRefresh(TForexNewsList &list, QObject *parent)
    : QObject(parent), m_list(list), m_provider(&NewsRefresh::CurrentSource),
      m_manager(new QNetworkAccessManager(this))
{
}

NewsRefresh::~NewsRefresh()
{
    // Disconnecting before the abort keeps the finished signal, which abort raises, from calling
    // finished on an object being destroyed.
    if (QNetworkReply *reply = m_reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool NewsRefresh::Refresh()
{
    if (m_reply)
        return false;
    // The source is kept in m_source so that finished formats with the branch the load was started
    // for.
    m_source = m_provider ? m_provider() : Source{};
    if (!m_source.HasNews)
        return false;
    const QString url = (m_list.FirstLoad ? m_source.DailyUrl : m_source.FiveMinuteUrl).trimmed();
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(LoadTimeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] { finished(reply, generation); });
    // The timer has the reply as its context and goes away with it. An aborted load ends with an
    // error and is then treated as an empty document.
    QTimer::singleShot(LoadTimeoutMs, reply, [reply] { reply->abort(); });
    return true;
}

void NewsRefresh::Reset()
{
    // The bump drops the finish of any earlier load. m_reply is cleared before the abort so that a
    // Refresh right after can start a new load.
    ++m_generation;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_list.Reset();
    m_seenIds.clear();
}

void NewsRefresh::finished(QNetworkReply *reply, quint64 generation)
{
    // deleteLater comes first so the reply is freed on every return path below.
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    if (generation != m_generation)
        return; // started before a reset: belongs to the previous account
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is judged, not its label: a news servlet may call its XML
    // "text/html", and an error page read as news is malformed.
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    std::vector<TForexNews> items;
    // A non-2xx status or a network error counts as Empty. The list then still moves past its
    // first load and refreshed(0) is emitted.
    const auto result = status >= 200 && status < 300 ? NewsFeed::Parse(body, Formats::now(), &items)
                                                      : NewsFeed::ParseResult::Empty;
    if (result == NewsFeed::ParseResult::Malformed) {
        DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n资讯文档无法读取: ")
                             + reply->url().toString());
        return; // FirstLoad stays: the next refresh reads the same document
    }
    // Items holds only this batch, while the history lives in Html. Headlines without a TitleId
    // are never deduplicated.
    m_list.Items.Clear();
    QString lines;
    int added = 0;
    for (const TForexNews &item : items) {
        if (!item.TitleId.isEmpty()) {
            if (m_seenIds.contains(item.TitleId))
                continue; // the five-minute documents overlap
            m_seenIds.insert(item.TitleId);
        }
        m_list.Items.Add(std::make_unique<TForexNews>(item));
        // One headline a line, so the cap below can cut between headlines.
        lines += (m_source.Format ? m_source.Format(item) : item.Title.toHtmlEscaped() + QStringLiteral("<br>"))
                 + QLatin1Char('\n');
        ++added;
    }
    m_list.FirstLoad = false;
    if (added > 0) {
        // New lines go above the older text, so the newest headlines come first.
        QString html = lines + m_list.Html;
        if (html.size() > MaxHtmlChars) {
            // Cut at a line end so no headline is left half.
            const qsizetype cut = html.lastIndexOf(QLatin1Char('\n'), MaxHtmlChars);
            html.truncate(cut > 0 ? cut + 1 : MaxHtmlChars);
        }
        m_list.Html = html;
    }
    emit refreshed(added);
}
