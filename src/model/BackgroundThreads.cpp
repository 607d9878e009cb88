/*
 * Keeps a mutex-guarded registry of running threads, each with an optional stop function. add and
 * count first drop entries whose thread is gone or finished. stopAll empties the registry under
 * the lock, then signals every thread and joins each one outside the lock.
 */
#include "BackgroundThreads.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <vector>

namespace BackgroundThreads {
namespace {

struct Entry {
    QPointer<QThread> thread;
    std::function<void()> stop;
};

QMutex g_lock;
std::vector<Entry> g_threads;

void prune()
{
    std::erase_if(g_threads, [](const Entry &e) { return e.thread.isNull() || e.thread->isFinished(); });
}

} // namespace

void add(QThread *thread, std::function<void()> stop)
{
    QMutexLocker l(&g_lock);
    prune();
    g_threads.push_back({thread, std::move(stop)});
}

int count()
{
    QMutexLocker l(&g_lock);
    prune();
    return int(g_threads.size());
}

int stopAll(int timeoutMs)
{
    std::vector<Entry> threads;
    {
        QMutexLocker l(&g_lock);
        prune();
        // Swapping the list out lets the stop functions and joins run without g_lock held, so a
        // stopping thread that calls add or count cannot block on it; threads added after this
        // point are not stopped by this call.
        threads.swap(g_threads);
    }
    // Every thread is signalled before any is joined, so all of them wind down at once while the
    // second loop waits.
    for (Entry &e : threads) {
        if (e.thread.isNull())
            continue;
        e.thread->requestInterruption();
        e.thread->quit();
        if (e.stop)
            e.stop();
    }
    int stuck = 0;
    for (Entry &e : threads) {
        if (e.thread.isNull())
            continue;
        if (!e.thread->wait(QDeadlineTimer(timeoutMs)))
            ++stuck;
    }
    return stuck;
}

} // namespace BackgroundThreads
