#pragma once
// Whether the quotes the windows show are current. The quote feeds set it
// when the bank feed goes stale or comes back; a trade confirmation reads
// it to tell the customer that the reference prices on screen are old (the
// confirmation's own rate is always the bank's fresh quote). GUI thread.

#include <QString>

namespace DisplayedQuotes {
// `text` is the feed's "行情已中断 HH:mm:ss".
void SetStale(bool stale, const QString &text);
bool Stale();
// The line a trade confirmation shows, empty while the quotes are current.
QString ConfirmationNote();
} // namespace DisplayedQuotes
