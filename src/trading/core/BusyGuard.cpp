/*
 * Keeps the installed indicator and the count of open BusyScope objects in file-level globals.
 * Scopes only adjust that count and forward calls to the indicator, which may be null.
 */
#include "BusyGuard.h"

namespace {
BusyIndicator *g_indicator = nullptr;
int g_depth = 0;
} // namespace

BusyIndicator *BusyIndicator::Current()
{
    return g_indicator;
}

void BusyIndicator::Install(BusyIndicator *indicator)
{
    g_indicator = indicator;
}

BusyScope::BusyScope(bool show)
{
    ++g_depth;
    if (show)
        Show();
}

BusyScope::~BusyScope()
{
    if (--g_depth == 0 && g_indicator) {
        // Any exception from CloseBusy is swallowed, since a destructor must not throw.
        try {
            g_indicator->CloseBusy();
        } catch (...) {
            // closing a window never turns into an error of the action
        }
    }
}

void BusyScope::Show()
{
    if (g_indicator)
        g_indicator->ShowBusy();
}

void BusyScope::Hide()
{
    if (g_indicator)
        g_indicator->HideBusy();
}

int BusyScope::Depth()
{
    return g_depth;
}
