#pragma once
// Puts the market window, the news page, the news refresh and the bank
// bulletin into the main window.
//
// The overview page hosts a NewsPane (NewsViewer.h) in its news panel and,
// on MsgNewsRefresh, calls
//     pane->ShowNews(*NewsList, MarketWindows::NewsAddedByLastRefresh());
// The main window routes MsgNewsRefresh twice per refresh: once when the
// load starts (nothing added yet: the pane stays) and once when it ended.

#include "market/core/Bulletin.h"

class TMainfm;
class NewsRefresh;

namespace MarketWindows {

// Registers the pages, fills the main window's news, bulletin and layout
// hooks. The feed hub's owner connects it with Tmarketfm::AttachHub.
void Install(TMainfm *window);
// Starts the bulletin thread once (later calls do nothing); a found
// bulletin goes to the window, scrolls when the window is not shown yet and
// opens by itself at the window's first paint unless the customer closed
// it for good.
void StartBulletin(TMainfm *window);
// Headlines the last finished news refresh added (0 while one runs).
int NewsAddedByLastRefresh();
// The news refresh of the process (after Install).
NewsRefresh *News();
// The bulletin service's base address: DededEri.ini [Server] BulletinSvr,
// else CalculatorSvr.
QString BulletinBase();

} // namespace MarketWindows
