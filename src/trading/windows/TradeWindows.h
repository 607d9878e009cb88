#pragma once
// Puts the trade windows into the client: the busy window as the trade
// executor's indicator, the instant-trade pages in the trade area's
// notebook (instant trade, pending and appended orders) and the cancel
// page in the cancel tab, with their hooks to the main window, the pair menu's trade
// command, and the automatic reloads that wait while a trade flow is open.

class QWidget;
class TMainfm;
class TFrmJSTrans;
class TFrmJSTransDQ;
class TFrmHangTrans;
class TFrmHangTransDQ;
class TFrmAddTrans;
class TFrmAddTransDQ;
class TFrmDeleCancel;
class TCollFm;
class TDevolveFm;

namespace TradeWindows {

struct Pages {
    TFrmJSTrans *demand = nullptr;
    TFrmJSTransDQ *fixedTerm = nullptr;
    TFrmHangTrans *order = nullptr;
    TFrmHangTransDQ *fixedOrder = nullptr;
    TFrmAddTrans *append = nullptr;
    TFrmAddTransDQ *fixedAppend = nullptr;
    TFrmDeleCancel *cancel = nullptr;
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
