#pragma once
// The trade area at the right of the main window: pnlTransArea with the
// page control pgcDoTrans — the trade tab TabSheet3 (trade type CbTransType,
// the deposit kind rdbHuoqi/rdbDingqi on the hidden pnlFix, the notebook
// Notebook1 whose six pages hold the trade pages) and the cancel tab
// TabSheet4 (edtBeginDate, edtEndDate, FrmDeleCancel) — and the switch
// strip pnlShowHideTrans with ShapeBtn at the window's right edge.
//
// The trade commands do nothing unless Settings->UseCert.

#include <QList>
#include <QObject>
#include <QPointer>

class QComboBox;
class TTradePage;
class QDate;
class QDateEdit;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

class TradeArea : public QObject
{
    Q_OBJECT
public:
    explicit TradeArea(QWidget *parent);

    // Places a panel under the trade tabs (the custom quote list); without
    // it the tabs stay at the top.
    void AddBelowTabs(QWidget *panel);

    // The notebook page and the area's height for the trade type and the
    // deposit kind; an appended order where the branch offers none is
    // refused with a warning.
    void SelectTransPage();
    // Insert and ShapeBtn: shows or hides pnlTransArea.
    void ToggleTradeArea();
    // btnToggleTrans: collapses the trade tabs so only the panel below
    // them shows, or expands them.
    void ToggleTransCollapsed();
    void SetCollapsed(bool collapsed);
    // F2–F4: the trade tab with the trade type 0, 1 or 2.
    void TradeCommand(int type);
    // F5: the cancel tab.
    void CancelCommand();
    // A freshly applied account: the trade tab with the instant trade.
    void ShowTradeTab();
    // A freshly applied account: the cancel tab's dates are the first of
    // the month and today.
    void ResetCancelDates(const QDate &today);
    int TransType() const { return m_transType; }

    // Puts a trade page on a notebook page (0 jsTrans … 5 OppTransDQ);
    // a page that is a TTradePage takes part in resets, the session's
    // trade password and the pair notifications.
    void PlacePage(int notebookPage, QWidget *page);
    // Puts the order-cancel page into the cancel tab; it takes part in
    // resets and the session's trade password like the notebook's pages.
    void PlaceCancelPage(QWidget *page);
    // The trade pages placed, in notebook order, then the cancel page.
    QList<TTradePage *> TradePages() const;
    // The trade page of the notebook page shown, or nullptr.
    TTradePage *VisibleTradePage() const;

    QWidget *pnlTransArea = nullptr;
    QTabWidget *pgcDoTrans = nullptr;
    QWidget *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    QComboBox *CbTransType = nullptr;
    QWidget *pnlFix = nullptr;
    QRadioButton *rdbHuoqi = nullptr, *rdbDingqi = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QDateEdit *edtBeginDate = nullptr, *edtEndDate = nullptr;
    QWidget *FrmDeleCancel = nullptr;
    QWidget *pnlShowHideTrans = nullptr;
    QToolButton *ShapeBtn = nullptr;

    // Extra height added to the trade tabs for the current page.
    int TransAreaExtra = 0;
    bool TransCollapsed = false;

signals:
    void collapsedChanged(bool collapsed);

private:
    void showArea();

    QVBoxLayout *m_column = nullptr;
    int m_transType = 0;
    QList<QPointer<QWidget>> m_tradePages; // per notebook page, nullptr when none
    QPointer<QWidget> m_cancelPage;
};
