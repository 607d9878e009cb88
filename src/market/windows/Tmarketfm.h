#pragma once
// The market window: tabs "行情图表", "银行报价", "国际行情", "行情指数",
// the tool panel, the three quote tables, the candle chart or the branch's
// web quote page, and the news pane.
//
// The tables hold value copies of the quote lists keyed by pair; the
// window redraws them when the feed hub hands quotes over (connect
// RefreshBankTable / RefreshInterTables). Chart loads run without waiting,
// under the busy window, for at most ChartLoadTimeoutMs; a newer request
// drops the results of older ones.

#include "market/core/QuoteSnapshot.h"
#include "shell/windows/TMainPage.h"

#include <QWidget>
#include <functional>
#include <memory>

class KLineChart;
class MarketFeedHub;
class NewsPane;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QWebEngineView;
class QuotePage;
class QuoteTableModel;
class TForexNewsList;
class TKLineList;
struct TBargainingDetail;

class Tmarketfm : public QWidget, public TMainPage
{
    Q_OBJECT
public:
    static inline int ChartLoadTimeoutMs = 20000;

    explicit Tmarketfm(QWidget *parent = nullptr);
    ~Tmarketfm() override;

    QString PageClassName() const override { return QStringLiteral("Tmarketfm"); }
    void ActivatePage(int type) override;
    void HandleNotification(int message, int flag) override;
    // A new account: the bank table emptied, the chart tab set up again.
    void ResetPage() override;
    // The pair (two codes) selected in the bank or international table,
    // whichever is shown, without taking the focus.
    void SelectPairInTables(int codeA, int codeB);

    // Redraws the tables at the hub's hand-overs (does not start or stop it).
    void AttachHub(MarketFeedHub *hub);
    void InitChartTab();
    // Band and column captions, band visibility and the optional columns
    // from the branch (at every show).
    void ApplyBranchCaptions();
    void RefreshBankTable();
    void RefreshInterTables();
    void LocatePair(const QString &query, int tab, bool selectTab);
    // Writes the sort column, direction and row order of the three tables
    // into Settings.
    void SaveLayout();
    void ShowNews(const TForexNewsList &list, int added);
    void OpenQuotePage();
    // Chart mode 1: the page's status text (see the quote page's protocol).
    void QuotePageStatus(const QString &text);
    // Gives the quote page's view and its quote object the focus, through
    // the page (no global input).
    void FocusQuotePage();

    // Selects an instrument (its tag, 1427) and a period (0..5), then draws.
    void SelectInstrument(int tag);
    void SelectPeriod(int period);
    void DrawChart();

    // The deals the quote page is told about (default: none); the trade
    // request of the page (codeBuy, codeSell, "001"/"002").
    std::function<std::vector<const TBargainingDetail *>()> deals;
    std::function<void(const QString &buy, const QString &sell, const QString &request)> openTrade;
    std::function<void(const QString &code1, const QString &code2, const QPoint &globalPos)> quotePopup;

    // Parts, for the main window and tests.
    QTabBar *Tabs() const { return m_tabs; }
    QTableView *BankTable() const { return m_bank; }
    QTableView *IntlTable() const { return m_intl; }
    QTableView *IndexTable() const { return m_index; }
    QuoteTableModel *BankModel() const { return m_bankModel; }
    QuoteTableModel *IntlModel() const { return m_intlModel; }
    QuoteTableModel *IndexModel() const { return m_indexModel; }
    KLineChart *Chart() const { return m_chart; }
    QWebEngineView *WebBrowser() const { return m_web; }
    QLineEdit *QueryBox() const { return m_query; }
    QMenu *InstrumentMenu() const { return m_instrumentMenu; }
    QMenu *PeriodMenu() const { return m_periodMenu; }
    NewsPane *News() const { return m_news; }
    bool NativeChart() const { return m_native; }
    bool ChartLoading() const { return m_loading; }
    int CurrentInstrument() const { return m_instrument; }
    int CurrentPeriod() const { return m_period; }
    // Rows up or down in the table of the current tab.
    void MoveSelectedRow(int delta);

protected:
    // Alt+Up / Alt+Down in a quote table move its selected row; a header
    // held down stops the tables' redraws.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

signals:
    // A chart load ended: the bars shown, or -1 when it timed out.
    void chartDrawn(int bars);

private:
    void tabChanged(int tab);
    void buildInstrumentMenu();
    void buildInstrumentMenu(const std::vector<QuoteRow> &bank);
    void followInstruments(const std::vector<QuoteRow> &bank);
    // The branch's chart mode, the plug-in's falling back to the own chart.
    int chartMode() const;
    // New rows for a table, its selected pair kept selected.
    void setRows(QTableView *table, std::vector<QuoteRow> rows);
    void applyBranch();
    void chartLoaded(quint64 request, const std::shared_ptr<TKLineList> &bars);
    QString instrumentCaption() const;
    QTableView *tableOf(int tab) const;
    void selectRow(QTableView *table, int row);
    void rowClicked(QTableView *table, const QModelIndex &index);
    void rowDoubleClicked(QTableView *table, const QModelIndex &index);
    // A row moved (keys, buttons or a drop): the sort order cleared, the
    // list following, the row selected where it went.
    void moveRow(QTableView *table, int from, int onto);
    void listFollowsRows(const QuoteTableModel *model);
    // A row dragged or a header held down: hand-overs leave the tables be.
    bool tablesHeld() const;

    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    QWidget *m_tool;
    QLineEdit *m_query;
    QPushButton *m_refresh, *m_rateIntro, *m_up, *m_down, *m_prev, *m_next;
    QMenuBar *m_menuBar;
    QMenu *m_periodMenu, *m_instrumentMenu;
    KLineChart *m_chart;
    QWebEngineView *m_web = nullptr;
    QuotePage *m_page = nullptr;
    QWidget *m_chartPage;
    QTableView *m_bank, *m_intl, *m_index;
    QuoteTableModel *m_bankModel, *m_intlModel, *m_indexModel;
    NewsPane *m_news;
    std::vector<QuoteRow> m_intlRows; // the last international hand-over
    bool m_native = true;
    int m_instrument = 0;
    int m_period = -1;
    quint64 m_chartRequest = 0;
    bool m_loading = false;
    bool m_handlingDoubleClick = false;
    bool m_headerHeld = false;
};
