#pragma once
// The custom quote list under the trade tabs: pnlCustomMarket with the
// button BtnCustom "自定义实时行情", the trade-tab toggle btnToggleTrans and
// the grid tlCustomBankMarket over CustomQuotes, which shows the visible
// records of BankMarketList at the customer's price level.

#include <QObject>

class QLabel;
class QPoint;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;
class CustomQuoteModel;
class TBranchBankController;

class CustomQuotePanel : public QObject
{
    Q_OBJECT
public:
    explicit CustomQuotePanel(QWidget *parent);

    // Refreshes the grid from BankMarketList; guarded against re-entry,
    // nothing while the list is empty.
    void RefreshCustomQuotes();
    // Selects the pair's row (either order); a pair without a row is made
    // visible in BankMarketList first when a record has it. False when no
    // row has the pair afterwards.
    bool SelectPair(int codeA, int codeB);
    void Clear();
    // The panel shows where the branch offers bank quotes, the up/down
    // column where it offers changes.
    void ApplyBranch(const TBranchBankController *controller);
    // "自定义实时行情" needs the custom quote dialog.
    void UpdateCommands();
    // The toggle shows what a click would do to the trade tabs.
    void SetTradeCollapsed(bool collapsed);
    // The bank quotes are stale: prices greyed and lbStale shows `text`
    // ("行情已中断 HH:mm:ss"); fresh again: both undone.
    void SetStale(bool stale, const QString &text);

    QWidget *pnlCustomMarket = nullptr;
    QPushButton *BtnCustom = nullptr;
    QToolButton *btnToggleTrans = nullptr;
    QTableView *tlCustomBankMarket = nullptr;
    QLabel *lbStale = nullptr;
    CustomQuoteModel *CustomQuotes = nullptr;

signals:
    // A double-click on a row where the branch's chart is shown in the
    // market window: the row's pair ("14/27") for the chart.
    void chartRequested(const QString &pair);
    // A right-click on a row: the pair menu for it.
    void pairMenuRequested(const QString &codeA, const QString &codeB, const QPoint &globalPos);

private:
    bool m_refreshing = false;
};
