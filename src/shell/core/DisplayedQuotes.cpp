/*
 * Holds the stale flag and its text as file-local state that SetStale writes and that Stale and
 * ConfirmationNote only read.
 */
#include "DisplayedQuotes.h"

namespace DisplayedQuotes {
namespace {
bool g_stale = false;
QString g_text;
} // namespace

void SetStale(bool stale, const QString &text)
{
    g_stale = stale;
    g_text = stale ? text : QString();
}

bool Stale()
{
    return g_stale;
}

QString ConfirmationNote()
{
    if (!g_stale)
        return {};
    // An empty feed text falls back to the bare phrase, so the note is never left without a
    // reason.
    const QString since = g_text.isEmpty() ? QStringLiteral("行情已中断") : g_text;
    return QStringLiteral("注意：%1，屏幕上的参考行情不是最新价格，成交以银行报价为准。").arg(since);
}

} // namespace DisplayedQuotes
