/*
 * Runs one blocking page fetch at a time for each downloader, and keeps a single global pointer to
 * the downloader of the transaction in progress. Download clears the last result, waits only on
 * its own request, then records the outcome, whether the request left and the page text, in that
 * order, before showing the page.
 */
#include "TWebDownloader.h"

#include "BankHttpRequest.h"
#include "BankNetwork.h"
#include "BankTiming.h"
#include "platform/core/BlockingWait.h"

namespace {
TWebDownloader *g_current = nullptr;
} // namespace

TWebDownloader *CurrentDownloader()
{
    return g_current;
}

void SetCurrentDownloader(TWebDownloader *downloader)
{
    g_current = downloader;
}

TWebDownloader::TWebDownloader(BankBrowser *browser) : Browser(browser) {}

TWebDownloader::~TWebDownloader()
{
    // Clears the global only when it points here, so a destroyed downloader never stays current
    // and another downloader's registration is kept.
    if (g_current == this)
        g_current = nullptr;
}

void TWebDownloader::Download(const QString &url)
{
    // A nested call made while this one waits returns at once and leaves the running fetch's
    // results as they are.
    if (m_running)
        return; // one fetch at a time per fetcher
    m_running = true;
    DocumentDone = false;
    m_pageText.clear();
    m_outcome = BankBrowser::Outcome::None;
    m_requestLeft = false;

    BankHttpRequest request(BankNetwork::ToUrl(url));
    BlockingWait wait;
    QObject::connect(&request, &BankHttpRequest::finished, &wait, &BlockingWait::finish);
    request.start();
    if (!request.isFinished())
        wait.run(BankTiming::DownloadLimitMs());

    if (!request.isFinished()) {
        // Out of time: the request is abandoned and this fetch has no answer.
        request.disconnect(&wait);
        request.abort();
        m_outcome = BankBrowser::Outcome::TimedOut;
    } else {
        m_outcome = BankBrowser::OutcomeOf(request);
    }
    // Read on a time-out too: an aborted request may already have reached the connection.
    m_requestLeft = request.requestSent();
    m_pageText = BankBrowser::PageOfReply(request, m_outcome);
    DocumentDone = true;
    m_running = false;
    if (Browser)
        Browser->ShowDocument(m_pageText);
}
