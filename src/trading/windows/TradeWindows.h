#pragma once
// Puts the trade windows into the client: the busy window as the trade
// executor's indicator, the instant-trade pages in the trade area's
// notebook with their hooks to the main window, the pair menu's trade
// command, and the automatic reloads that wait while a trade flow is open.

class QWidget;
class TMainfm;
class TFrmJSTrans;
class TFrmJSTransDQ;
class TCollFm;
class TDevolveFm;

namespace TradeWindows {

struct Pages {
    TFrmJSTrans *demand = nullptr;
    TFrmJSTransDQ *fixedTerm = nullptr;
    TCollFm *overview = nullptr;
    TDevolveFm *dealList = nullptr;
};

// Creates and builds the pages in `window`'s trade area and wires them,
// and registers the overview and deal query pages with their deal grids. A
// page definition file that cannot be used is reported once, after the
// window shows.
Pages Install(TMainfm *window);

// At start-up: the journal's actions whose outcome was never known are
// checked against today's deals of the current account, and what was found
// is shown. Returns the number of actions checked.
int RecoverAtStart(QWidget *parent);

} // namespace TradeWindows
