/*
 * Builds the market and news pages into the main window and fills TMainfm::Ext hooks with lambdas.
 * Most of those lambdas guard their page or window with a QPointer, so a hook called after it is
 * gone does nothing. A finished news refresh publishes its added count in g_added only while the
 * pages are being notified. The bulletin is opened either by FirstPaintWatch at the window's first
 * paint or later through the showBulletin hook; StartBulletin only fetches it once per process and
 * hands it to the window.
 */
#include "MarketWindows.h"

#include "TBulletinFm.h"
#include "TjhInfoFm.h"
#include "Tmarketfm.h"
#include "market/core/NewsFeed.h"
#include "model/SharedInstances.h"
#include "model/TForexNews.h"
#include "model/TSettings.h"
#include "shell/core/NotificationRouter.h"
#include "shell/windows/TMainfm.h"

#include <QEvent>
#include <QPointer>

namespace MarketWindows {

namespace {

// Nonzero only while tellPages runs inside the refreshed handler; NewsAddedByLastRefresh reads it
// then.
int g_added = 0;
// Becomes null once the refresh object, owned by the window, is destroyed, so News() never returns
// a dangling pointer.
QPointer<NewsRefresh> g_news;
// Makes StartBulletin one-shot for the whole process.
bool g_bulletinStarted = false;

void tellPages(TMainfm *window)
{
    // Each page of the three that is registered and is a TMainPage gets MsgNewsRefresh with 1; the
    // others are skipped.
    for (auto id : {MainPageId::News, MainPageId::Overview, MainPageId::Market})
        if (auto *p = dynamic_cast<TMainPage *>(window->Page(id)))
            p->HandleNotification(MsgNewsRefresh, 1);
}

// Opens the bulletin at the window's first paint, when it is there by then.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(TMainfm *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint counts. The filter removes itself there, so later paints cost
        // nothing.
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            const MainBulletin b = m_window->Bulletin;
            TBulletinRec rec{b.Id, b.Depart, b.Title, b.Text};
            if (Settings && TBulletinFm::ShowsAutomatically(rec, *Settings, LoginName)) {
                QPointer<TMainfm> w = m_window;
                // Queued so the modal dialog runs after the paint has finished, not inside the
                // filter; w covers the window going away in between.
                QMetaObject::invokeMethod(
                    m_window, [w] { if (w) TMainfm::Ext().showBulletin(w, w->Bulletin); }, Qt::QueuedConnection);
            }
            // Deleted later because the object is still inside its own eventFilter.
            deleteLater();
        }
        // False lets the paint itself go on.
        return false;
    }

private:
    TMainfm *m_window;
};

} // namespace

int NewsAddedByLastRefresh() { return g_added; }
NewsRefresh *News() { return g_news; }

QString BulletinBase()
{
    // Whitespace-only counts as unset: "  " falls back to CalculatorSvr, and without Settings the
    // result is an empty string.
    const QString own = TSettings::ReadIniString(QStringLiteral("Server"), QStringLiteral("BulletinSvr"),
                                                 TSettings::SystemIniFile());
    if (!own.trimmed().isEmpty())
        return own.trimmed();
    return Settings ? Settings->CalculatorSvr : QString();
}

void Install(TMainfm *window)
{
    auto *market = new Tmarketfm(window);
    window->RegisterPage(MainPageId::Market, market);
    TMainfm::Ext().collectMarketLayouts = [market] { market->SaveLayout(); };
    QPointer<TMainfm> owner = window;
    // The pair menu: code 1 as its hint, code 2 as its caption.
    market->quotePopup = [owner](const QString &code1, const QString &code2, const QPoint &pos) {
        if (owner)
            owner->ShowPairMenu(code1, code2, pos);
    };
    // The quote page's trade requests: "001" the instant trade, "002" the
    // take-profit/stop-loss order, each with the pair to buy and to sell.
    market->openTrade = [](const QString &buy, const QString &sell, const QString &request) {
        // "001" gives 0; any other request, "002" included, gives 1.
        if (TMainfm::Ext().openTradePage)
            TMainfm::Ext().openTradePage(buy, sell, request == QLatin1String("001") ? 0 : 1);
    };
    // The custom quote list's pair: its chart, and its row in the tables.
    QPointer<Tmarketfm> marketPage = market;
    TMainfm::Ext().showPairChart = [marketPage](const QString &pair) {
        if (marketPage)
            marketPage->LocatePair(pair, 0, false);
    };
    TMainfm::Ext().selectMarketPair = [marketPage](int a, int b) {
        if (marketPage)
            marketPage->SelectPairInTables(a, b);
    };
    // Without a NewsList there is no news page and no refresh: News() stays null and
    // refreshNews/resetNews stay unset.
    if (NewsList) {
        auto *newsPage = new TjhInfoFm(*NewsList, window);
        window->RegisterPage(MainPageId::News, newsPage);
        newsPage->showOverview = [owner] {
            if (owner)
                owner->ShowPage(MainPageId::Overview);
        };
        auto *news = new NewsRefresh(*NewsList, window);
        g_news = news;
        QPointer<TMainfm> w = window;
        // The count is set only while the pages are notified, then reset. With 3 added, the pages
        // read 3 during tellPages and 0 afterwards.
        QObject::connect(news, &NewsRefresh::refreshed, window, [w](int added) {
            g_added = added;
            if (w)
                tellPages(w);
            g_added = 0;
        });
        TMainfm::Ext().refreshNews = [news] {
            // Zeroed first so a notification routed while the load runs reads 0.
            g_added = 0;
            news->Refresh();
        };
        TMainfm::Ext().resetNews = [news] { news->Reset(); };
    }
    TMainfm::Ext().showBulletin = [](QWidget *parent, const MainBulletin &b) {
        // No Settings, no dialog.
        if (!Settings)
            return;
        TBulletinFm dlg(TBulletinRec{b.Id, b.Depart, b.Title, b.Text}, *Settings, LoginName, parent);
        dlg.exec();
    };
    // Parented to the window; it deletes itself after the first paint.
    new FirstPaintWatch(window);
}

void StartBulletin(TMainfm *window)
{
    if (g_bulletinStarted || !Settings)
        return;
    g_bulletinStarted = true;
    auto *thread = new TGetBulletin(BulletinBase(), Settings->BranchCode);
    QPointer<TMainfm> w = window;
    // The window is the connection's context, so the handler is dropped with the window; w still
    // guards the call.
    QObject::connect(thread, &TGetBulletin::found, window, [w](const TBulletinRec &rec) {
        if (w)
            w->SetBulletin(MainBulletin{rec.Id, rec.Title, rec.Content, rec.Depart});
    });
    thread->start();
}

} // namespace MarketWindows
