/*
 * Builds the custom quote panel: a button bar, a read-only grid with single-row selection over
 * CustomQuotes, and a grey stale label beneath it. RefreshCustomQuotes copies quotes out of
 * BankMarketList, and out of IntlMarketList when changes are shown, while holding their feed
 * locks, then fills the model after the locks are released. SelectPair first looks for the pair
 * among the rows, and otherwise marks it visible and refreshes. Double-clicks and right-clicks on
 * rows become signals carrying the row's pair codes, and the owner handles them.
 */
#include "CustomQuotePanel.h"

#include "MainExtensions.h"
#include "model/SharedInstances.h"
#include "model/TBranchBankController.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "shell/core/CustomQuoteModel.h"
#include "shell/core/MainWindowLogic.h"
#include "shell/core/QuoteLayouts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

CustomQuotePanel::CustomQuotePanel(QWidget *parent) : QObject(parent)
{
    pnlCustomMarket = new QWidget(parent);
    pnlCustomMarket->setObjectName(QStringLiteral("pnlCustomMarket"));
    auto *cm = new QVBoxLayout(pnlCustomMarket);
    cm->setContentsMargins(0, 0, 0, 0);
    auto *cmBar = new QHBoxLayout;
    BtnCustom = new QPushButton(QStringLiteral("自定义实时行情"), pnlCustomMarket);
    BtnCustom->setObjectName(QStringLiteral("BtnCustom"));
    btnToggleTrans = new QToolButton(pnlCustomMarket);
    btnToggleTrans->setObjectName(QStringLiteral("btnToggleTrans"));
    // btnToggleTrans must exist before this call, which sets its tooltip and arrow for the
    // expanded state.
    SetTradeCollapsed(false);
    cmBar->addWidget(BtnCustom, 1);
    cmBar->addWidget(btnToggleTrans);
    cm->addLayout(cmBar);
    CustomQuotes = new CustomQuoteModel(this);
    tlCustomBankMarket = new QTableView(pnlCustomMarket);
    tlCustomBankMarket->setObjectName(QStringLiteral("tlCustomBankMarket"));
    tlCustomBankMarket->setModel(CustomQuotes);
    tlCustomBankMarket->setSelectionBehavior(QAbstractItemView::SelectRows);
    tlCustomBankMarket->setSelectionMode(QAbstractItemView::SingleSelection);
    tlCustomBankMarket->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlCustomBankMarket->setContextMenuPolicy(Qt::CustomContextMenu);
    tlCustomBankMarket->verticalHeader()->hide();
    tlCustomBankMarket->verticalHeader()->setDefaultSectionSize(20);
    tlCustomBankMarket->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tlCustomBankMarket->horizontalHeader()->setSectionResizeMode(CustomQuoteModel::ColUpDown,
                                                                QHeaderView::ResizeToContents);
    cm->addWidget(tlCustomBankMarket, 1);
    lbStale = new QLabel(pnlCustomMarket);
    lbStale->setObjectName(QStringLiteral("lbStale"));
    lbStale->setStyleSheet(QStringLiteral("color:gray;"));
    lbStale->hide();
    cm->addWidget(lbStale);

    connect(tlCustomBankMarket, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const auto c = CurrentBranchController();
        // No chart is requested when the branch's chart mode is the plug-in or none; without a
        // controller the request goes ahead.
        if (!index.isValid()
            || (c && (c->ChartMode == MainWindowLogic::kChartPlugin || c->ChartMode == MainWindowLogic::kChartNone)))
            return;
        const auto &q = CustomQuotes->quoteAt(index.row());
        emit chartRequested(q.code1 + QLatin1Char('/') + q.code2);
    });
    connect(tlCustomBankMarket, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right-click outside any row gives an invalid index and opens no menu.
        const QModelIndex index = tlCustomBankMarket->indexAt(pos);
        if (!index.isValid())
            return;
        const auto &q = CustomQuotes->quoteAt(index.row());
        emit pairMenuRequested(q.code1, q.code2, tlCustomBankMarket->viewport()->mapToGlobal(pos));
    });
}

void CustomQuotePanel::SetTradeCollapsed(bool collapsed)
{
    btnToggleTrans->setToolTip(collapsed ? QStringLiteral("显示交易区") : QStringLiteral("隐藏交易区"));
    btnToggleTrans->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
}

void CustomQuotePanel::ApplyBranch(const TBranchBankController *c)
{
    pnlCustomMarket->setVisible(c && c->HasBankQuotes);
    // Without a controller both the up/down column and the model's change display are off.
    tlCustomBankMarket->setColumnHidden(CustomQuoteModel::ColUpDown, !(c && c->ShowUpDown));
    CustomQuotes->setShowChanges(c && c->ShowUpDown);
}

void CustomQuotePanel::SetStale(bool stale, const QString &text)
{
    CustomQuotes->setStale(stale, text);
    lbStale->setText(stale ? text : QString());
    lbStale->setVisible(stale);
}

void CustomQuotePanel::UpdateCommands()
{
    BtnCustom->setEnabled(bool(MainExtensions::Current().chooseCustomQuotes));
}

void CustomQuotePanel::Clear()
{
    CustomQuotes->clear();
}

void CustomQuotePanel::RefreshCustomQuotes()
{
    // m_refreshing stops a call nested inside a refresh from running a second one; without
    // BankMarketList there is nothing to read.
    if (m_refreshing || !BankMarketList)
        return;
    m_refreshing = true;
    const auto c = CurrentBranchController();
    // Without Settings the market type is taken as 0 when the price level is chosen.
    const int level = CustomQuoteModel::LevelFor(Settings ? Settings->UserMarketType : 0, c.get());
    std::vector<CustomQuoteModel::Quote> quotes;
    {
        QMutexLocker bl(BankFeedLock);
        if (!BankMarketList->IsEmpty()) {
            // IntlFeedLock is always taken after BankFeedLock, and the international list is read
            // only when the branch shows up/down changes.
            QMutexLocker il(IntlFeedLock);
            quotes = CustomQuoteModel::Collect(*BankMarketList, c && c->ShowUpDown ? IntlMarketList : nullptr,
                                               c.get(), level);
        }
    }
    // An empty result leaves the grid with its previous rows and captions.
    if (!quotes.empty()) {
        // The captions use the branch's level name at index `level`, or "基本" when there is no
        // controller.
        CustomQuotes->setCaptions(c ? c->Levels[size_t(level)].LevelName : QStringLiteral("基本"));
        CustomQuotes->refresh(quotes);
    }
    m_refreshing = false;
}

bool CustomQuotePanel::SelectPair(int a, int b)
{
    // rowOf is checked first, so a pair already in the grid needs no lock and no refresh.
    int row = CustomQuotes->rowOf(a, b);
    if (row < 0 && BankMarketList) {
        bool marked = false;
        {
            QMutexLocker l(BankFeedLock);
            // Marking happens under the bank lock, but the refresh runs only after that lock is
            // released, because RefreshCustomQuotes takes BankFeedLock itself.
            marked = QuoteLayouts::MarkPairVisible(*BankMarketList, a, b);
        }
        if (marked) {
            RefreshCustomQuotes();
            row = CustomQuotes->rowOf(a, b);
        }
    }
    if (row < 0)
        return false;
    tlCustomBankMarket->selectRow(row);
    // Setting the current index as well as selecting the row puts the view's current cell on the
    // row's first column.
    tlCustomBankMarket->setCurrentIndex(CustomQuotes->index(row, 0));
    return true;
}
