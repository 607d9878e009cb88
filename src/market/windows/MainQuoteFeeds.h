#pragma once
// The quote feeds of the logged-in client: the hub runs while an account is
// applied and follows its branch; each hand-over refreshes what the main
// window shows from the quotes (custom quote list, indices strip, account
// page totals and pie, trade pages' reference rates), and a stale feed greys
// its prices there with "行情已中断 HH:mm:ss".

#include "market/core/MarketFeedHub.h"

#include <QObject>
#include <QPointer>

class TMainfm;

class MainQuoteFeeds : public QObject
{
    Q_OBJECT
public:
    // Belongs to the window; starts the feeds whenever it applies an account.
    explicit MainQuoteFeeds(TMainfm *window);
    ~MainQuoteFeeds() override;

    MarketFeedHub &Hub() { return m_hub; }
    // Starts the feeds, or (same branch, already running) copies the
    // settings again; another branch stops and restarts them.
    void AccountApplied();
    // Stops and joins the feed threads (at shutdown, before the shared
    // lists go); no hand-over reaches the windows afterwards.
    bool Shutdown();

    // The windows' work of the last hand-over, in microseconds.
    qint64 LastHandOverUs() const { return m_lastUs; }

signals:
    // The windows were refreshed from a hand-over of `feed`.
    void windowsRefreshed(QuoteFeed feed);

private:
    void bankHandedOver();
    void intlHandedOver();
    void staleChanged(QuoteFeed feed, bool stale);
    void proxyCredentialsNeeded();

    QPointer<TMainfm> m_window;
    MarketFeedHub m_hub;
    QString m_branch;
    qint64 m_lastUs = 0;
};

namespace MarketWindows {
// The custom quote and index dialogs behind the main window's commands, and
// the quote feeds for the window.
MainQuoteFeeds *InstallQuoteFeeds(TMainfm *window);
} // namespace MarketWindows
