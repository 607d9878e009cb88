#pragma once
// Headline documents of the branch's news server and the refresh of the
// shared news list.
//
// A document is XML whose root holds one element per headline; inside it
// "news_title", "titleid" and "date" are read (exact names, the later of
// two wins, others ignored). A "date" that is a time of day is dated on
// the day of loading, or the day before when that time still lies ahead.
//
// NewsRefresh keeps one load in flight. The first refresh (and the first
// after Reset) reads the daily document, every later one the five-minute
// document. A load that was started before a Reset is dropped when it
// ends. A document that cannot be fetched counts as read (nothing new); a
// document that is fetched but cannot be read is logged and retried at the
// next refresh, never shown to the customer: the news feed is public.

#include "model/TForexNews.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include <QNetworkReply>
class QNetworkAccessManager;

namespace NewsFeed {

enum class ParseResult { Read, Empty, Malformed };

// Reads the headlines of `xml` (GBK unless the document declares another
// encoding) in document order. `loadMoment` is the local date-time of the
// load as a day count.
ParseResult Parse(const QByteArray &xml, double loadMoment, std::vector<TForexNews> *out);

// The date-time a headline's "date" text stands for (see above).
double HeadlineTime(const QString &text, double loadMoment);

} // namespace NewsFeed

class NewsRefresh : public QObject
{
    Q_OBJECT
public:
    // What one refresh needs from the branch: whether it offers news, the
    // two addresses and the line format of one headline.
    struct Source {
        bool HasNews = false;
        QString DailyUrl;
        QString FiveMinuteUrl;
        std::function<QString(const TForexNews &)> Format;
    };
    // The source of the current branch controller and Settings.
    static Source CurrentSource();

    // A load is given up after this long.
    static inline int LoadTimeoutMs = 15000;
    // The accumulated text stops growing past this many characters: the
    // oldest lines are dropped.
    static inline int MaxHtmlChars = 200000;

    explicit NewsRefresh(TForexNewsList &list, QObject *parent = nullptr);
    ~NewsRefresh() override;

    // The source used by Refresh (tests give their own).
    void SetSourceProvider(std::function<Source()> provider) { m_provider = std::move(provider); }

    // Starts a load; false (nothing started) while one is in flight or the
    // branch has no news. `refreshed` follows when it ends.
    bool Refresh();
    // Empties the list and makes the next refresh read the daily document;
    // a load in flight is dropped.
    void Reset();
    bool IsLoading() const { return m_reply != nullptr; }

signals:
    // A load ended and its headlines are in the list (`added` new ones,
    // possibly none). Not emitted for a dropped or unreadable load.
    void refreshed(int added);

private:
    void finished(QNetworkReply *reply, quint64 generation);

    TForexNewsList &m_list;
    std::function<Source()> m_provider;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
    Source m_source; // of the load in flight
    QSet<QString> m_seenIds;
};
