/*
 * Holds one optional callback per page target and routes main-window notifications to them. Send
 * runs the callback at once; Post queues a lambda on this object's event loop that looks the
 * callback up only on delivery. handleMain fixes, per message, which hooks run, which pages are
 * reached and whether each reach is immediate or queued.
 */
#include "NotificationRouter.h"

#include <QMetaObject>
#include <QPointer>

NotificationRouter::NotificationRouter(QObject *parent) : QObject(parent) {}

void NotificationRouter::SetReceiver(PageTarget page, Receiver receiver)
{
    // size_t(page) indexes the array directly, so page must be below PageTarget::Count.
    m_receivers[size_t(page)] = std::move(receiver);
}

bool NotificationRouter::HasReceiver(PageTarget page) const
{
    return bool(m_receivers[size_t(page)]);
}

void NotificationRouter::deliver(PageTarget page, int message, int flag)
{
    // A copy: the receiver may replace itself while it runs.
    const Receiver r = m_receivers[size_t(page)];
    if (r)
        r(message, flag);
}

void NotificationRouter::Send(PageTarget page, int message, int flag)
{
    deliver(page, message, flag);
}

void NotificationRouter::Post(PageTarget page, int message, int flag)
{
    // The receiver is looked up when the notification arrives, so a page
    // removed meanwhile is skipped.
    QMetaObject::invokeMethod(
        this, [this, page, message, flag] { deliver(page, message, flag); }, Qt::QueuedConnection);
}

void NotificationRouter::SendToMain(int message, int flag)
{
    handleMain(message, flag);
}

void NotificationRouter::PostToMain(int message, int flag)
{
    QMetaObject::invokeMethod(
        this, [this, message, flag] { handleMain(message, flag); }, Qt::QueuedConnection);
}

void NotificationRouter::handleMain(int message, int flag)
{
    switch (message) {
    case MsgAccountChanged:
        // Only flag 0 refreshes the account here; both flags are still passed on to the pages.
        if (flag == 0 && hooks.refreshAccount)
            hooks.refreshAccount();
        // Posted, so these pages see the message only after the refresh hook and after control
        // returns to the event loop.
        Post(PageTarget::Overview, message, flag);
        Post(PageTarget::Account, message, flag);
        break;
    case MsgDealsChanged:
        Send(PageTarget::Overview, message, flag);
        Send(PageTarget::AppendOrder, message, flag);
        Send(PageTarget::CancelPage, message, flag);
        break;
    case MsgHistoryChanged:
        Post(PageTarget::DealList, message, flag);
        break;
    case MsgMarketChanged:
        Post(PageTarget::Market, message, flag);
        break;
    case MsgNewsRefresh:
        // The news is refreshed before the three pages are sent the message, so they read the new
        // data.
        if (hooks.refreshNews)
            hooks.refreshNews();
        Send(PageTarget::News, message, flag);
        Send(PageTarget::Overview, message, flag);
        Send(PageTarget::Market, message, flag);
        break;
    case MsgTradePairChanged:
        if (hooks.tradePairChanged)
            hooks.tradePairChanged();
        break;
    // Unknown messages are ignored without reaching any page.
    default:
        break;
    }
}
