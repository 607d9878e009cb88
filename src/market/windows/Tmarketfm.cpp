/*
 * Builds the market window: a tab bar over four stacked pages (chart, bank quotes, international
 * quotes, indices), a tool strip, a news pane, and a menu bar used only by the native chart. The
 * three tables are QuoteTableModel views refreshed from MarketFeedHub signals through
 * TakeMarketSnapshot. Each refresh merges the snapshot into the shown rows, keeps the selected
 * pair by key, and is skipped while a row is dragged or a header is held. The chart page either
 * draws K-line bars loaded through TGetData, guarded by a request counter and a timeout, or hosts
 * a web quote page that talks back through window.status. Row orders and sort settings go to
 * Settings in SaveLayout.
 */
#include "Tmarketfm.h"

#include "KLineChart.h"
#include "NewsViewer.h"
#include "OpenLink.h"
#include "QuoteTableModel.h"
#include "bank/core/TGetData.h"
#include "controls/windows/BandedHeaderView.h"
#include "market/core/ChartText.h"
#include "market/core/MarketFeedHub.h"
#include "market/core/MarketFeeds.h"
#include "market/core/QuoteTable.h"
#include "model/IntList.h"
#include "model/TBargainingHistory.h"
#include "model/TMarketList.h"
#include "model/TBranchBankController.h"
#include "model/TKLineData.h"
#include "model/TServerClock.h"
#include "model/SharedInstances.h"
#include "model/TForexNews.h"
#include "model/TSettings.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/MainWindowLogic.h"
#include "shell/core/NotificationRouter.h"
#include "trading/windows/TProgressFM.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

// The branch's quote page: no new windows; the page's status texts (what it
// writes to window.status) come out through `statusText`.
class QuotePage : public QWebEnginePage
{
public:
    explicit QuotePage(QObject *parent) : QWebEnginePage(parent)
    {
        QWebEngineScript bridge;
        bridge.setName(QStringLiteral("ostrel-status"));
        bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
        bridge.setWorldId(QWebEngineScript::MainWorld);
        // Only the top frame gets the bridge, so status texts written in subframes never arrive.
        bridge.setRunsOnSubFrames(false);
        bridge.setSourceCode(QStringLiteral(
            "(function(){var s='';try{Object.defineProperty(window,'status',{configurable:true,"
            "get:function(){return s;},set:function(v){s=String(v);console.log('\\u0001ostrel-status:'+s);}});}"
            "catch(e){}})();"));
        scripts().insert(bridge);
    }
    std::function<void(const QString &)> statusText;
    // Counts the window requests turned down. Only createWindow changes it.
    int refusedWindows = 0;

protected:
    QWebEnginePage *createWindow(WebWindowType) override
    {
        ++refusedWindows;
        return nullptr; // the page may not open windows
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        // Messages without the marker, or arriving while no statusText callback is set, are
        // ignored. Only the text after the marker is passed on.
        static const QString marker = QStringLiteral("\u0001ostrel-status:");
        if (message.startsWith(marker) && statusText)
            statusText(message.mid(marker.size()));
    }
};

// A quote table that knows when one of its rows is being dragged (the
// tables are not redrawn meanwhile).
class QuoteTableView : public QTableView
{
public:
    using QTableView::QTableView;
    // True only for the duration of startDrag, which runs Qt's blocking drag loop.
    // Tmarketfm::tablesHeld reads it so that feed refreshes do not replace rows under a drag.
    bool dragging = false;

protected:
    void startDrag(Qt::DropActions actions) override
    {
        dragging = true;
        QTableView::startDrag(actions);
        dragging = false;
    }
};

namespace {

QPushButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QTableView *makeTable(const QString &name, QuoteTableModel *model, QWidget *parent, bool banded)
{
    auto *t = new QuoteTableView(parent);
    t->setObjectName(name);
    if (banded) {
        // Only the bank table gets the banded header, which draws the model's BandRole captions
        // above the columns.
        auto *header = new BandedHeaderView(t);
        t->setHorizontalHeader(header);
    }
    t->setModel(model);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are dragged onto another row of the same table.
    t->setDragEnabled(true);
    t->setAcceptDrops(true);
    t->setDropIndicatorShown(true);
    t->setDragDropMode(QAbstractItemView::DragDrop);
    // Overwrite mode makes a drop land on an item rather than between rows, so the model's
    // canDropMimeData receives the target row as its parent index.
    t->setDragDropOverwriteMode(true);
    // CopyAction matches the model's supportedDropActions, so Qt removes nothing after a drop. The
    // move happens through rowDropped.
    t->setDefaultDropAction(Qt::CopyAction);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionsMovable(true);
    t->setSortingEnabled(true);
    // The indicator is cleared so that no column shows as sorted until one is chosen or restored
    // from Settings.
    t->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    t->setStyleSheet(QStringLiteral("QTableView { gridline-color: #79B3DA; selection-background-color: #0958A1; "
                                    "selection-color: white; } QHeaderView::section { background: #3598D9; "
                                    "color: white; }"));
    // The constructor's customContextMenuRequested handler opens quotePopup for the clicked row.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    return t;
}

bool supported(const QString &code)
{
    // With no branch controller, every currency code counts as supported.
    const auto c = CurrentBranchController();
    return !c || c->IsCurrencySupported(code);
}

QString pairCaption(const QuoteRow &r)
{
    return r.Name1 + QLatin1Char('/') + r.Name2;
}

} // namespace

Tmarketfm::Tmarketfm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tmarketfm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MarkedMenu"));
    m_menuBar->setNativeMenuBar(false);
    m_periodMenu = m_menuBar->addMenu(QStringLiteral("栏目切换"));
    m_instrumentMenu = m_menuBar->addMenu(QStringLiteral("品种选择"));
    // The object names are looked up by period number, so their order follows the period values
    // from 0 up to ChartText::Min60.
    const char *periodNames[] = {"dxBBDay", "dxBBMonth", "dxBB5Min", "dxBB15Min", "dxBB30Min", "dxBB60Min"};
    for (int p = 0; p <= ChartText::Min60; ++p) {
        QAction *a = m_periodMenu->addAction(ChartText::PeriodCaption(p));
        a->setObjectName(QString::fromLatin1(periodNames[p]));
        a->setCheckable(true);
        a->setData(p);
        // The period is checked in the menu right away. Drawing waits for the next event-loop
        // turn, after the menu has closed.
        connect(a, &QAction::triggered, this, [this, p] {
            SelectPeriod(p);
            QTimer::singleShot(0, this, &Tmarketfm::DrawChart);
        });
    }

    auto *strip = new QWidget(this);
    strip->setStyleSheet(QStringLiteral("background: #E1E1E1"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(strip);
    m_tabs->setObjectName(QStringLiteral("RzTabControl"));
    // The tab order matches the order of the pages added to m_pages and the numbers used by
    // tableOf and ActivatePage.
    for (const char *t : {"行情图表", "银行报价", "国际行情", "行情指数"})
        m_tabs->addTab(QString::fromUtf8(t));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab:selected { background: #3598D9; color: white; }"));
    stripRow->addWidget(m_tabs);
    stripRow->addStretch(1);

    m_tool = new QWidget(strip);
    m_tool->setObjectName(QStringLiteral("pnlTool"));
    auto *toolRow = new QHBoxLayout(m_tool);
    toolRow->setContentsMargins(4, 0, 4, 0);
    toolRow->addWidget(new QLabel(QStringLiteral("查询"), m_tool));
    m_query = new QLineEdit(m_tool);
    m_query->setObjectName(QStringLiteral("edtQryCode"));
    m_query->setMaximumWidth(90);
    toolRow->addWidget(m_query);
    m_refresh = toolButton("btnRefresh", QStringLiteral("刷新"), m_tool);
    m_rateIntro = toolButton("btnRateIntro", QStringLiteral("银行点差说明"), m_tool);
    m_up = toolButton("UpBit", QStringLiteral("上移"), m_tool);
    m_down = toolButton("DownBit", QStringLiteral("下移"), m_tool);
    m_prev = toolButton("btnPrevious", QStringLiteral("上一页"), m_tool);
    m_next = toolButton("btnNext", QStringLiteral("下一页"), m_tool);
    for (QPushButton *b : {m_refresh, m_rateIntro, m_up, m_down, m_prev, m_next})
        toolRow->addWidget(b);
    stripRow->addWidget(m_tool);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook1"));
    m_chartPage = new QWidget(m_pages);
    auto *chartStack = new QStackedLayout(m_chartPage);
    m_chart = new KLineChart(m_chartPage);
    chartStack->addWidget(m_chart);
    m_pages->addWidget(m_chartPage);

    m_bankModel = new QuoteTableModel(QuoteTableModel::Kind::Bank, this);
    m_intlModel = new QuoteTableModel(QuoteTableModel::Kind::Intl, this);
    m_indexModel = new QuoteTableModel(QuoteTableModel::Kind::Index, this);
    m_bank = makeTable(QStringLiteral("tlBankMarket"), m_bankModel, m_pages, true);
    m_intl = makeTable(QStringLiteral("tlInterestMarket"), m_intlModel, m_pages, false);
    m_index = makeTable(QStringLiteral("tlIndices"), m_indexModel, m_pages, false);
    // The index table hides the open, last and code columns, located by name through ColumnNamed.
    for (const char *hidden : {"TreeListIndexOpen", "TreeListIndexLast", "TreeListIndexCode"})
        m_index->setColumnHidden(m_indexModel->ColumnNamed(QString::fromLatin1(hidden)), true);
    m_pages->addWidget(m_bank);
    m_pages->addWidget(m_intl);
    m_pages->addWidget(m_index);

    m_news = new NewsPane(this);
    m_news->setMinimumHeight(80);
    m_news->setMaximumHeight(160);

    layout->addWidget(m_menuBar);
    layout->addWidget(strip);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_news);

    connect(m_tabs, &QTabBar::currentChanged, this, &Tmarketfm::tabChanged);
    connect(m_refresh, &QPushButton::clicked, this, [this] { LocatePair(m_query->text(), m_tabs->currentIndex(), true); });
    // Enter does the same as the refresh button and then empties the field. LocatePair itself
    // writes the query into the field.
    connect(m_query, &QLineEdit::returnPressed, this, [this] {
        LocatePair(m_query->text(), m_tabs->currentIndex(), true);
        m_query->clear();
    });
    connect(m_rateIntro, &QPushButton::clicked, this, [this] {
        const auto c = CurrentBranchController();
        if (c && !c->SpreadPageUrl.trimmed().isEmpty())
            OpenLink(c->SpreadPageUrl.trimmed(), window());
    });
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelectedRow(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelectedRow(1); });
    connect(m_prev, &QPushButton::clicked, this, [this] { m_chart->ShowPage(m_chart->Page() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_chart->ShowPage(m_chart->Page() + 1); });
    // A right-click on the chart opens the quote popup for the current instrument. The tag text is
    // split into its first two characters and everything from the fourth on.
    connect(m_chart, &KLineChart::rightClicked, this, [this](const QPoint &pos) {
        if (m_instrument > 0 && quotePopup) {
            const QString t = ChartText::TagText(m_instrument);
            quotePopup(t.left(2), t.mid(3), pos);
        }
    });
    // Drops are refused while the matching feed is busy. The index table shares the international
    // flag.
    m_bankModel->dropAllowed = [] { return !BankMarketBusy.load(); };
    m_intlModel->dropAllowed = [] { return !IntlMarketBusy.load(); };
    m_indexModel->dropAllowed = [] { return !IntlMarketBusy.load(); };
    for (QTableView *t : {m_bank, m_intl, m_index}) {
        // The table filter handles Alt+Up/Down. The header viewport filter tracks presses so that
        // tablesHeld can pause refreshes.
        t->installEventFilter(this);
        t->horizontalHeader()->viewport()->installEventFilter(this);
        connect(static_cast<QuoteTableModel *>(t->model()), &QuoteTableModel::rowDropped, this,
                [this, t](int from, int onto) { moveRow(t, from, onto); });
        connect(t, &QTableView::clicked, this, [this, t](const QModelIndex &i) { rowClicked(t, i); });
        connect(t, &QTableView::doubleClicked, this, [this, t](const QModelIndex &i) { rowDoubleClicked(t, i); });
        // There is no popup on the index table, none while the table's feed is busy, and none
        // outside a row.
        connect(t, &QWidget::customContextMenuRequested, this, [this, t](const QPoint &p) {
            if (t == m_index || !quotePopup)
                return;
            if ((t == m_bank && BankMarketBusy.load()) || (t == m_intl && IntlMarketBusy.load()))
                return;
            const QModelIndex i = t->indexAt(p);
            if (!i.isValid())
                return;
            const QuoteRow &r = static_cast<QuoteTableModel *>(t->model())->Rows()[size_t(i.row())];
            quotePopup(r.Code1, r.Code2, t->viewport()->mapToGlobal(p));
        });
    }

    // Restore the saved sort orders.
    if (Settings) {
        // The stored value is 1 for ascending, 2 for descending and 0 for none, and a column name
        // the model lacks is skipped. sortByColumn reaches the model's sort, which stores the
        // column and order.
        auto restore = [](QTableView *t, QuoteTableModel *m, const QString &column, int sorted) {
            const int c = m->ColumnNamed(column);
            if (c >= 0 && sorted > 0)
                t->sortByColumn(c, sorted == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        };
        restore(m_bank, m_bankModel, Settings->CurrRTSortColumn, Settings->CurrRTSorted);
        restore(m_intl, m_intlModel, Settings->CurrITSortColumn, Settings->CurrITSorted);
        restore(m_index, m_indexModel, Settings->IndexSortColumn, Settings->IndexSorted);
    }
    // The quote page is told about the customer's deal history.
    deals = [] {
        std::vector<const TBargainingDetail *> list;
        if (BargainingHistory)
            for (const auto &d : BargainingHistory->Details)
                list.push_back(d.get());
        return list;
    };
    // This runs last because it touches the tabs, pages, chart and menus created above.
    InitChartTab();
}

Tmarketfm::~Tmarketfm()
{
    // If a chart load is still pending, the busy indicator that DrawChart opened is closed with
    // the window.
    if (m_loading)
        TProgressFM::CloseBusy();
}

void Tmarketfm::ActivatePage(int type)
{
    // Types 0 to 3 are tab indexes, and other values leave the tab as it is.
    if (type >= 0 && type < 4)
        m_tabs->setCurrentIndex(type);
    // The quote page takes the keyboard through the page itself.
    if (type == 0 && !m_native)
        FocusQuotePage();
}

void Tmarketfm::AttachHub(MarketFeedHub *hub)
{
    if (!hub)
        return;
    connect(hub, &MarketFeedHub::bankQuotesHandedOver, this, [this] {
        // Exceptions from a refresh are swallowed inside the slot. The next handover tries again
        // with a fresh snapshot.
        try {
            RefreshBankTable();
        } catch (...) {
        }
    });
    connect(hub, &MarketFeedHub::intlQuotesHandedOver, this, [this] {
        try {
            RefreshInterTables();
        } catch (...) {
        }
    });
}

void Tmarketfm::HandleNotification(int message, int flag)
{
    (void)flag;
    // News is shown with 1 as the added count; the flag is not used.
    if (message == MsgNewsRefresh && NewsList)
        m_news->ShowNews(*NewsList, 1);
}

void Tmarketfm::applyBranch()
{
    const auto c = CurrentBranchController();
    if (!c)
        return;
    // m_native is set here from the effective chart mode, and InitChartTab reads it right after.
    const int mode = chartMode();
    m_native = mode == MainWindowLogic::kChartNative;
    // The chart tab stays for the native and web-page modes and is hidden for the plugin and none
    // modes.
    m_tabs->setTabVisible(0, mode != MainWindowLogic::kChartPlugin && mode != MainWindowLogic::kChartNone);
    m_tabs->setTabVisible(1, c->HasBankQuotes);
    m_tabs->setTabVisible(2, c->HasInterQuotes);
    m_tabs->setTabVisible(3, c->HasIndices);
    m_news->setVisible(c->HasNews);
    ApplyBranchCaptions();
}

void Tmarketfm::ApplyBranchCaptions()
{
    const auto c = CurrentBranchController();
    if (!c)
        return;
    m_bankModel->upDownShown = c->ShowUpDown;
    m_bank->setColumnHidden(m_bankModel->ColumnNamed(QStringLiteral("ColUpDown")), !c->ShowUpDown);
    m_intl->setColumnHidden(m_intlModel->ColumnNamed(QStringLiteral("Colopen_price")), !c->ShowOpenPrice);
    m_intl->setColumnHidden(m_intlModel->ColumnNamed(QStringLiteral("Collast_price")), !c->ShowLastPrice);
    auto &cols = m_bankModel->Columns();
    // The seven branch bands map onto bank columns 3 to 16, two per band. Band 2, for example,
    // sets columns 7 (buy) and 8 (sell).
    for (int band = 0; band < 7; ++band) {
        const auto &b = c->Bands[size_t(band)];
        const int first = 3 + band * 2;
        for (int k = 0; k < 2; ++k) {
            auto &col = cols[size_t(first + k)];
            // The five price levels take the branch's captions as they are
            // (an empty band caption leaves the columns' own captions);
            // the two extension bands keep their own unless the branch
            // names them.
            if (band < 5 || !b.Caption.isEmpty()) {
                col.band = b.Caption;
                col.caption = k == 0 ? b.BuyCaption : b.SellCaption;
            }
            // Band 0 is always shown, and the other bands follow their Visible flag.
            m_bank->setColumnHidden(first + k, band > 0 && !b.Visible);
        }
    }
    // The signal is emitted on the model's behalf so that the header rereads captions and bands.
    // The viewport update repaints the band row.
    emit m_bankModel->headerDataChanged(Qt::Horizontal, 0, m_bankModel->columnCount() - 1);
    m_bank->horizontalHeader()->viewport()->update();
}

void Tmarketfm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reapplied on every show, since the branch may have changed while the window was hidden.
    ApplyBranchCaptions();
}

void Tmarketfm::InitChartTab()
{
    m_pages->setCurrentIndex(0);
    m_tabs->setCurrentIndex(0);
    applyBranch();
    // The menu bar and native chart appear only in native mode, and the web view appears
    // otherwise.
    m_menuBar->setVisible(m_native);
    m_chart->setVisible(m_native);
    if (m_web)
        m_web->setVisible(!m_native);
    m_prev->setVisible(m_native && m_tabs->currentIndex() == 0);
    m_next->setVisible(m_native && m_tabs->currentIndex() == 0);
    m_up->setVisible(false);
    m_down->setVisible(false);
    m_rateIntro->setVisible(false);
    if (m_native) {
        buildInstrumentMenu();
        m_chart->Clear();
        // The instrument starts at 0, so DrawChart does nothing until one is picked.
        m_instrument = 0;
        // Day is preselected only when both menus have items. Otherwise followInstruments picks it
        // later, once the bank list fills and m_period is still negative.
        if (!m_periodMenu->actions().isEmpty() && !m_instrumentMenu->actions().isEmpty())
            SelectPeriod(ChartText::Day);
    } else if (chartMode() == MainWindowLogic::kChartWebPage) {
        // The plugin and none modes do nothing here.
        OpenQuotePage();
    }
}

int Tmarketfm::chartMode() const
{
    const auto c = CurrentBranchController();
    // Without a branch controller the chart is native.
    if (!c)
        return MainWindowLogic::kChartNative;
    return MainWindowLogic::EffectiveChartMode(c->ChartMode, QFileInfo::exists(MainWindowLogic::PluginProgram()));
}

void Tmarketfm::ResetPage()
{
    // A new account (perhaps at another branch): the bank table starts
    // empty and the chart tab is set up for the branch.
    m_bankModel->SetRows({});
    // The old branch's arrow values are dropped along with the rows.
    m_bankModel->upDown.clear();
    InitChartTab();
}

void Tmarketfm::SelectPairInTables(int codeA, int codeB)
{
    if (codeA <= 0 || codeB <= 0)
        return;
    // The codes are padded to two digits, so 5 and 12 make the key "0512".
    const QString a = QString::number(codeA).rightJustified(2, QLatin1Char('0'));
    const QString b = QString::number(codeB).rightJustified(2, QLatin1Char('0'));
    // Selected without taking the focus from where the customer types.
    const int tab = m_tabs->currentIndex();
    // Only the bank and international tabs take part, and any other tab ignores the call.
    QTableView *t = tab == 1 || tab == 2 ? tableOf(tab) : nullptr;
    if (!t)
        return;
    const int row = QuoteTable::FindPair(static_cast<QuoteTableModel *>(t->model())->Rows(), a + b);
    if (row >= 0) {
        // Unlike the member selectRow, this one does not move the focus to the table.
        t->selectRow(row);
        t->setCurrentIndex(t->model()->index(row, 0));
    }
}

void Tmarketfm::buildInstrumentMenu()
{
    // The menu is built from the current snapshot's bank list.
    buildInstrumentMenu(TakeMarketSnapshot().Bank);
}

namespace {

// The instruments of the bank list: pairs the branch supports, list order.
std::vector<std::pair<int, const QuoteRow *>> instruments(const std::vector<QuoteRow> &bank)
{
    // The tag is the two codes joined and read as a number: "05" and "12" give 512. The pointers
    // refer into the vector passed in.
    std::vector<std::pair<int, const QuoteRow *>> out;
    for (const QuoteRow &r : bank)
        if (supported(r.Code1) && supported(r.Code2))
            out.emplace_back((r.Code1 + r.Code2).toInt(), &r);
    return out;
}

} // namespace

void Tmarketfm::buildInstrumentMenu(const std::vector<QuoteRow> &bank)
{
    // The menu is rebuilt from scratch, and each item's check follows m_instrument.
    m_instrumentMenu->clear();
    for (const auto &[tag, row] : instruments(bank)) {
        const QuoteRow &r = *row;
        QAction *a = m_instrumentMenu->addAction(pairCaption(r));
        a->setCheckable(true);
        a->setData(tag);
        // The tag is copied into its own capture because C++17 lambdas cannot capture structured
        // bindings.
        connect(a, &QAction::triggered, this, [this, tag = tag] {
            SelectInstrument(tag);
            QTimer::singleShot(0, this, &Tmarketfm::DrawChart);
        });
        a->setChecked(tag == m_instrument);
    }
}

void Tmarketfm::followInstruments(const std::vector<QuoteRow> &bank)
{
    // The menu is built from the bank list, which may fill only after the
    // window was set up: it follows the list's pairs.
    if (!m_native)
        return;
    // The tag lists are compared in order, and the menu is rebuilt only when the pairs or their
    // order changed.
    QList<int> now;
    for (const auto &i : instruments(bank))
        now << i.first;
    QList<int> shown;
    for (QAction *a : m_instrumentMenu->actions())
        shown << a->data().toInt();
    if (now == shown)
        return;
    buildInstrumentMenu(bank);
    // A negative m_period means no period has been chosen yet.
    if (m_period < 0 && !m_instrumentMenu->actions().isEmpty())
        SelectPeriod(ChartText::Day);
}

void Tmarketfm::SelectInstrument(int tag)
{
    for (QAction *a : m_instrumentMenu->actions())
        a->setChecked(a->data().toInt() == tag);
    m_instrument = tag;
    // The query field shows the chosen instrument's tag text.
    m_query->setText(ChartText::TagText(tag));
}

void Tmarketfm::SelectPeriod(int period)
{
    for (QAction *a : m_periodMenu->actions())
        a->setChecked(a->data().toInt() == period);
    m_period = period;
}

QString Tmarketfm::instrumentCaption() const
{
    for (QAction *a : m_instrumentMenu->actions())
        if (a->data().toInt() == m_instrument)
            return a->text();
    // An instrument without a menu item is shown by its tag text.
    return ChartText::TagText(m_instrument);
}

void Tmarketfm::DrawChart()
{
    if (m_instrument <= 0 || m_period < 0)
        return;
    // Each call bumps the counter, and only the callback or timeout carrying the latest number
    // acts. With request 3 pending, a new pick makes 4, and the answer for 3 is dropped in
    // chartLoaded.
    const quint64 request = ++m_chartRequest;
    // The busy indicator is shown once, even when a new request starts during a load.
    if (!m_loading)
        TProgressFM::ShowBusy();
    m_loading = true;
    m_chart->Clear();
    // The bar list is shared with the callback, which keeps it alive until the load answers.
    auto bars = std::make_shared<TKLineList>();
    // The tag is padded to four digits for the server, so 512 becomes "0512".
    const QString code = QString::number(m_instrument).rightJustified(4, QLatin1Char('0'));
    TGetData::LoadKLine(*bars, code, m_period, this, [this, request, bars](int) { chartLoaded(request, bars); });
    QTimer::singleShot(ChartLoadTimeoutMs, this, [this, request] {
        // A silent chart server: the window is given back, without a box;
        // a late answer is dropped.
        if (request == m_chartRequest && m_loading) {
            m_loading = false;
            // The counter is bumped so that a late answer fails the check in chartLoaded.
            ++m_chartRequest;
            TProgressFM::CloseBusy();
            // -1 reports a timeout, while chartLoaded reports the bar count, which is 0 when
            // nothing came.
            emit chartDrawn(-1);
        }
    });
}

void Tmarketfm::chartLoaded(quint64 request, const std::shared_ptr<TKLineList> &bars)
{
    if (request != m_chartRequest || !m_loading)
        return; // a newer request is on its way, or this one timed out
    m_loading = false;
    TProgressFM::CloseBusy();
    // Day bars lose repeated days, and the other periods lose bars with bad times.
    if (m_period == ChartText::Day)
        ChartText::DropRepeatedDays(*bars);
    else
        ChartText::DropBadTimes(*bars);
    if (bars->Count() > 0) {
        m_chart->SetBars(*bars, m_period, instrumentCaption());
    } else {
        m_chart->Clear();
        // An empty result clears the chart and shows a warning box naming the instrument and
        // period.
        Msg::Request box;
        box.caption = QStringLiteral("提醒");
        box.text = ChartText::NoDataText(instrumentCaption(), m_period);
        box.icon = Msg::Icon::Warning;
        Msg::show(box);
    }
    emit chartDrawn(bars->Count());
}

void Tmarketfm::tabChanged(int tab)
{
    if (tab < 0)
        return;
    m_pages->setCurrentIndex(tab);
    // Up and down buttons appear only on the table tabs, and the spread note only on the bank tab
    // when the branch has a spread page address.
    m_up->setVisible(tab >= 1);
    m_down->setVisible(tab >= 1);
    const auto c = CurrentBranchController();
    m_rateIntro->setVisible(tab == 1 && c && !c->SpreadPageUrl.trimmed().isEmpty());
    m_prev->setVisible(tab == 0 && m_native);
    m_next->setVisible(tab == 0 && m_native);
    m_menuBar->setVisible(tab == 0 && m_native);
    // The query field takes the focus on every tab change.
    m_query->setFocus();
}

QTableView *Tmarketfm::tableOf(int tab) const
{
    // Tab 0 and any unknown tab have no table.
    return tab == 1 ? m_bank : tab == 2 ? m_intl : tab == 3 ? m_index : nullptr;
}

void Tmarketfm::selectRow(QTableView *table, int row)
{
    // A -1 from the find functions selects nothing.
    if (row < 0)
        return;
    table->setFocus();
    table->selectRow(row);
    table->setCurrentIndex(table->model()->index(row, 0));
}

void Tmarketfm::LocatePair(const QString &query, int tab, bool selectTab)
{
    // Hidden tabs and numbers outside 0 to 3 are refused before anything changes.
    if (tab < 0 || tab > 3 || !m_tabs->isTabVisible(tab))
        return;
    if (selectTab)
        ActivatePage(tab);
    m_query->setText(query);
    if (tab == 0) {
        if (m_native) {
            if (query.trimmed().isEmpty())
                return;
            // In native mode the query becomes a tag, and a chart is drawn only when the tag is
            // positive and has a menu item.
            const int tag = ChartText::InstrumentTag(query);
            for (QAction *a : m_instrumentMenu->actions()) {
                if (a->data().toInt() == tag && tag > 0) {
                    SelectInstrument(tag);
                    QTimer::singleShot(0, this, &Tmarketfm::DrawChart);
                    return;
                }
            }
            return;
        }
        QString text = query;
        // In web-page mode, a query that reads as pair digits is replaced by the key of the
        // matching international row, and a pair missing from those rows stops here. Any other
        // text is passed on as it stands.
        if (const auto digits = ChartText::PairDigits(query)) {
            const int row = QuoteTable::FindPair(m_intlRows, *digits);
            if (row < 0)
                return;
            text = m_intlRows[size_t(row)].Key();
        }
        // The text is JSON-encoded as a one-element array and the brackets are stripped, which
        // leaves a quoted, escaped JavaScript string. abc becomes "abc".
        if (m_page)
            m_page->runJavaScript(QStringLiteral("try{var q=document.getElementById('qh')||window.qh;"
                                                 "if(q&&q.setChangeStockKLine)q.setChangeStockKLine(%1);}catch(e){}")
                                      .arg(QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text})
                                                                 .toJson(QJsonDocument::Compact))
                                               .mid(1)
                                               .chopped(1)));
        return;
    }
    if (tab == 3) {
        // The index tab searches by the trimmed query and needs no pair digits.
        selectRow(m_index, QuoteTable::FindIndex(m_indexModel->Rows(), query.trimmed()));
        return;
    }
    // The bank and international tabs need a query that reads as pair digits.
    if (!ChartText::PairDigits(query))
        return;
    QTableView *t = tableOf(tab);
    selectRow(t, QuoteTable::FindPair(static_cast<QuoteTableModel *>(t->model())->Rows(), query));
}

void Tmarketfm::rowClicked(QTableView *table, const QModelIndex &index)
{
    // A click fills the query with the row's key. On the bank table it is ignored while the bank
    // feed is busy.
    if (!index.isValid() || (table == m_bank && BankMarketBusy.load()))
        return;
    const QuoteRow &r = static_cast<QuoteTableModel *>(table->model())->Rows()[size_t(index.row())];
    m_query->setText(r.Key());
}

void Tmarketfm::rowDoubleClicked(QTableView *table, const QModelIndex &index)
{
    // m_handlingDoubleClick blocks a nested double-click while LocatePair for the previous one is
    // still running.
    if (!index.isValid() || m_handlingDoubleClick)
        return;
    m_handlingDoubleClick = true;
    const QString key = static_cast<QuoteTableModel *>(table->model())->Rows()[size_t(index.row())].Key();
    // A double-click opens the chart tab for the row's key.
    LocatePair(key, 0, true);
    m_handlingDoubleClick = false;
}

void Tmarketfm::MoveSelectedRow(int delta)
{
    QTableView *t = tableOf(m_tabs->currentIndex());
    const int row = t ? t->currentIndex().row() : -1;
    // row + delta may fall outside the table; moveRow rejects that, for example the top row moved
    // up to -1.
    if (row >= 0)
        moveRow(t, row, row + delta);
}

void Tmarketfm::moveRow(QTableView *table, int from, int onto)
{
    // Not while the table's feed merges into its list.
    if ((table == m_bank ? BankMarketBusy : IntlMarketBusy).load())
        return;
    auto *m = static_cast<QuoteTableModel *>(table->model());
    if (from < 0 || onto < 0 || from >= m->rowCount() || onto >= m->rowCount() || from == onto)
        return;
    // A manual move turns sorting off in both the header and the model, so the next SetRows does
    // not sort the row back.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m->sortColumn = -1;
    m->MoveRow(from, onto);
    // The market list takes the new order, and the moved row stays selected at its destination.
    listFollowsRows(m);
    selectRow(table, onto);
}

void Tmarketfm::listFollowsRows(const QuoteTableModel *model)
{
    // The bank list keeps its own order; the international and index lists
    // follow their tables.
    TMarketList *list = model == m_intlModel ? IntlMarketList : model == m_indexModel ? IndexMarketList : nullptr;
    // The bank model, and a missing lock, leave the lists as they are.
    if (!list || !IntlFeedLock)
        return;
    QStringList keys;
    for (const QuoteRow &r : model->Rows())
        keys << r.Key();
    QMutexLocker lock(IntlFeedLock);
    // The list follows the keys under the international feed lock, because that feed updates the
    // same lists.
    QuoteTable::FollowRowOrder(*list, keys);
}

bool Tmarketfm::tablesHeld() const
{
    for (QTableView *t : {m_bank, m_intl, m_index})
        if (static_cast<QuoteTableView *>(t)->dragging)
            return true;
    // Only while a button is still down: a release that went elsewhere
    // never leaves the tables standing still.
    return m_headerHeld && QGuiApplication::mouseButtons() != Qt::NoButton;
}

bool Tmarketfm::eventFilter(QObject *watched, QEvent *event)
{
    // A press on any table's header viewport marks the header held, and a release clears it.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        // A header held down may be a band or column on its way elsewhere.
        for (QTableView *t : {m_bank, m_intl, m_index})
            if (watched == t->horizontalHeader()->viewport())
                m_headerHeld = event->type() == QEvent::MouseButtonPress;
    }
    if (event->type() == QEvent::KeyPress && (watched == m_bank || watched == m_intl || watched == m_index)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Alt+Up and Alt+Down move the selected row.
        if ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            // Consumed even when refused, so the keys never move the focus.
            MoveSelectedRow(k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tmarketfm::RefreshBankTable()
{
    if (tablesHeld())
        return;
    const MarketSnapshot snap = TakeMarketSnapshot();
    // An empty bank snapshot leaves the table as it is.
    if (snap.Bank.empty())
        return;
    // The snapshot merges into a copy of the shown rows, using the saved order from Settings and
    // whether a sort column is set, and only supported pairs take part.
    std::vector<QuoteRow> rows = m_bankModel->Rows();
    const QStringList saved = Settings ? QuoteTable::SavedOrder(Settings->CurrRT) : QStringList();
    QuoteTable::MergePairs(rows, snap.Bank, saved, m_bankModel->sortColumn >= 0, supported);
    // The international rows are kept from the same snapshot for LocatePair's web-page lookups.
    m_intlRows = snap.Intl;
    for (const QuoteRow &r : rows)
        m_bankModel->upDown.insert(r.Key(), QuoteTable::UpDown(QuoteTable::PairChange(snap.Intl, r.Code1, r.Code2)));
    setRows(m_bank, std::move(rows));
    // The instrument menu follows the bank pairs.
    followInstruments(snap.Bank);
    // A minute chart's newest bar follows the bank's basic selling price.
    if (m_native && m_instrument > 0 && !m_loading) {
        const int r = QuoteTable::FindPair(snap.Bank, ChartText::TagText(m_instrument));
        if (r >= 0)
            m_chart->FollowPrice(snap.Bank[size_t(r)].Sell[0], ProgramNow());
    }
}

void Tmarketfm::RefreshInterTables()
{
    if (tablesHeld())
        return;
    const MarketSnapshot snap = TakeMarketSnapshot();
    if (snap.Intl.empty())
        return;
    // The international rows are updated even when only international and index quotes arrived.
    m_intlRows = snap.Intl;
    std::vector<QuoteRow> rows = m_intlModel->Rows();
    const QStringList saved = Settings ? QuoteTable::SavedOrder(Settings->CurrIT) : QStringList();
    QuoteTable::MergePairs(rows, snap.Intl, saved, m_intlModel->sortColumn >= 0, supported);
    setRows(m_intl, std::move(rows));
    // Indices are merged only when the snapshot has some, and otherwise the index table is kept.
    if (!snap.Indices.empty()) {
        std::vector<QuoteRow> idx = m_indexModel->Rows();
        const QStringList savedIdx = Settings ? QuoteTable::SavedOrder(Settings->IndexListSortList) : QStringList();
        QuoteTable::MergeIndices(idx, snap.Indices, savedIdx, m_indexModel->sortColumn >= 0);
        setRows(m_index, std::move(idx));
    }
}

void Tmarketfm::setRows(QTableView *table, std::vector<QuoteRow> rows)
{
    auto *m = static_cast<QuoteTableModel *>(table->model());
    const QModelIndex current = table->currentIndex();
    // The selected pair's key is taken before the rows are replaced.
    const QString selected = current.isValid() ? m->Rows()[size_t(current.row())].Key() : QString();
    if (!m->SetRows(std::move(rows)) || selected.isEmpty())
        return; // same rows in the same order: the selection stands
    // The rows changed: the selected pair stays selected where it went.
    const int row = m->RowOf(selected);
    if (row >= 0) {
        // The pair is reselected at its new row in the same column. If it is gone, nothing is
        // selected.
        table->selectionModel()->setCurrentIndex(m->index(row, current.column()),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void Tmarketfm::SaveLayout()
{
    if (!Settings)
        return;
    // A table the feeds never filled keeps the order saved before.
    auto order = [](const QuoteTableModel *m, const IntList &saved) {
        if (m->Rows().empty())
            return saved;
        // Each row's key goes into the list with 1 as its value, in display order.
        IntList list;
        for (const QuoteRow &r : m->Rows())
            list.append(r.Key(), 1);
        return list;
    };
    auto column = [](const QuoteTableModel *m) {
        return m->sortColumn >= 0 ? m->Columns()[size_t(m->sortColumn)].name : QString();
    };
    auto direction = [](const QuoteTableModel *m) {
        // 0 for unsorted, 1 for ascending and 2 for descending, matching how the constructor
        // restores them.
        return m->sortColumn < 0 ? 0 : m->sortOrder == Qt::AscendingOrder ? 1 : 2;
    };
    Settings->CurrRT = order(m_bankModel, Settings->CurrRT);
    Settings->CurrIT = order(m_intlModel, Settings->CurrIT);
    Settings->IndexListSortList = order(m_indexModel, Settings->IndexListSortList);
    Settings->CurrRTSortColumn = column(m_bankModel);
    Settings->CurrRTSorted = direction(m_bankModel);
    Settings->CurrITSortColumn = column(m_intlModel);
    Settings->CurrITSorted = direction(m_intlModel);
    Settings->IndexSortColumn = column(m_indexModel);
    Settings->IndexSorted = direction(m_indexModel);
}

void Tmarketfm::ShowNews(const TForexNewsList &list, int added)
{
    m_news->ShowNews(list, added);
}

void Tmarketfm::OpenQuotePage()
{
    const auto c = CurrentBranchController();
    // A ChartUrl in Settings takes precedence over the branch's, and the address is empty when
    // neither has one.
    const QString chartUrl = Settings && !Settings->ChartUrl.isEmpty() ? Settings->ChartUrl : c ? c->ChartUrl : QString();
    // The view and page are created once and reused on later calls.
    if (!m_web) {
        m_web = new QWebEngineView(m_chartPage);
        m_web->setObjectName(QStringLiteral("WebBrowser"));
        m_page = new QuotePage(m_web);
        m_page->statusText = [this](const QString &t) { QuotePageStatus(t); };
        m_web->setPage(m_page);
        static_cast<QStackedLayout *>(m_chartPage->layout())->addWidget(m_web);
        // A failed load falls back once to the local hq.htm. The address check stops a loop when
        // the fallback itself fails.
        connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            const QString fallback = ProgramDir() + QStringLiteral("hq.htm");
            if (!ok && m_page->url() != QUrl::fromLocalFile(fallback) && QFileInfo::exists(fallback))
                m_page->load(QUrl::fromLocalFile(fallback));
        });
    }
    static_cast<QStackedLayout *>(m_chartPage->layout())->setCurrentWidget(m_web);
    m_web->setVisible(true);
    const QString code1 = Settings ? Settings->DefultHistoryIncode : QString();
    const QString code2 = Settings ? Settings->DefultHistoryOutcode : QString();
    const QString history = ChartText::DealHistoryText(deals ? deals() : std::vector<const TBargainingDetail *>{},
                                                       code1, code2, false);
    // A non-empty deal history is added as the history parameter, and otherwise the bare chart
    // address loads.
    QUrl url(history.isEmpty() ? chartUrl : chartUrl + QStringLiteral("?history=") + history);
    m_page->load(url);
}

void Tmarketfm::QuotePageStatus(const QString &text)
{
    const ChartText::PageRequest r = ChartText::ReadPageStatus(text);
    // A History request is answered with the deal history for the codes the page named.
    if (r.kind == ChartText::PageRequest::History) {
        QString answer = ChartText::DealHistoryText(deals ? deals() : std::vector<const TBargainingDetail *>{},
                                                    r.Code1, r.Code2, true);
        // An empty answer becomes a single space, so the page always receives a non-empty string.
        if (answer.isEmpty())
            answer = QStringLiteral(" ");
        const QString arg = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{answer}).toJson(QJsonDocument::Compact));
        if (m_page)
            m_page->runJavaScript(QStringLiteral("try{var q=document.getElementById('qh')||window.qh;"
                                                 "if(q&&q.setWriteJavaScript)q.setWriteJavaScript(%1);}catch(e){}")
                                      .arg(arg.mid(1).chopped(1)));
        FocusQuotePage();
    } else if (r.kind == ChartText::PageRequest::Trade) {
        // A Trade request opens trading only with UseCert set and an openTrade callback. The codes
        // are passed as Code2 then Code1.
        if (Settings && Settings->UseCert && openTrade)
            openTrade(r.Code2, r.Code1, r.Request);
    }
}

void Tmarketfm::FocusQuotePage()
{
    // Without a page there is nothing to focus yet.
    if (!m_web || !m_page)
        return;
    m_web->setFocus(Qt::OtherFocusReason);
    m_page->runJavaScript(QStringLiteral("try{var q=document.getElementById('qh')||window.qh;if(q&&q.focus)q.focus();}"
                                         "catch(e){}"));
}
