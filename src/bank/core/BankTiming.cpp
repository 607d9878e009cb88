/*
 * Keeps process-wide timing values in atomics, so any thread may read them while an Override swaps
 * them. Override's constructor exchanges in the new values and keeps the old ones, and its
 * destructor stores them back. Overlapping overrides therefore restore correctly only when they
 * end in reverse order of creation.
 */
#include "BankTiming.h"

#include <atomic>

namespace {
std::atomic<int> g_downloadLimitMs{BankTiming::kDefaultDownloadLimitMs};
std::atomic<int> g_fetchStallLimitMs{BankTiming::kDefaultFetchStallLimitMs};
std::atomic<int> g_pageWaitMs{BankTiming::kDefaultPageWaitMs};
} // namespace

int BankTiming::DownloadLimitMs()
{
    return g_downloadLimitMs.load();
}

int BankTiming::FetchStallLimitMs()
{
    return g_fetchStallLimitMs.load();
}

int BankTiming::PageWaitMs()
{
    return g_pageWaitMs.load();
}

BankTiming::Override::Override(int downloadLimitMs, int fetchStallLimitMs, int pageWaitMs)
    : m_download(g_downloadLimitMs.exchange(downloadLimitMs)),
      m_stall(g_fetchStallLimitMs.exchange(fetchStallLimitMs)),
      m_page(g_pageWaitMs.exchange(pageWaitMs))
{
}

BankTiming::Override::~Override()
{
    g_downloadLimitMs.store(m_download);
    g_fetchStallLimitMs.store(m_stall);
    g_pageWaitMs.store(m_page);
}
