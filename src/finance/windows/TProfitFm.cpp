/*
 * Builds the three-tab profit window and drives it from the globally current user and account.
 * Tabs 0 and 1 share PnlTools. RefreshProfit reads the account summary for the chosen range from
 * TMyDB, passes it through ProfitAnalysis while holding BankFeedLock, and fills the table model
 * and the pie slices from the result. Tab 2 lists the movements stored for the account, and can
 * download a chosen non-local-currency sub-account's statement through SessionBank, which
 * StatementStore writes into the database. ActivatePage reruns ResetPage when the user/account key
 * changes. Every tab switch resets tab 2. m_busy and BankButtonGuard::MayStart gate both bank
 * calls.
 */
#include "TProfitFm.h"
#include "model/TServerClock.h"

#include "controls/core/GridCsv.h"
#include "controls/windows/ListGrid.h"
#include "finance/core/ProfitAnalysis.h"
#include "finance/core/ProfitModels.h"
#include "finance/core/StatementStore.h"
#include "finance/core/TMyDB.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBranchBankController.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/AccountRefresh.h"
#include "shell/core/SessionBank.h"
#include "shell/windows/BankButtonGuard.h"
#include "shell/windows/PrintHook.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QPieSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Sub-accounts whose currency code equals this are left out of the tab 2 list.
const QString kLocalCurrency = QStringLiteral("01");

// Today by the program clock, the default end of both date ranges.
QDate serverDate()
{
    return Formats::dateOf(ProgramNow());
}

// Gives every date editor in the window the same display format, calendar popup and minimum date.
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QString::fromLatin1(Formats::kDateFormat));
    e->setCalendarPopup(true);
    e->setMinimumDate(QDate(1000, 1, 1));
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A plain QWidget paints the palette's Window colour only with auto-fill turned on.
void setBackground(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

// The wait cursor while the window waits for the bank.
struct BusyCursor {
    // Restored when the object leaves scope. The bank calls below catch inside that scope, so the
    // cursor is put back on every path.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TProfitFm::TProfitFm(QWidget *parent) : QWidget(parent), m_guard(new BankButtonGuard(this))
{
    setObjectName(QStringLiteral("TProfitFm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tool panel of tabs 0 and 1.
    PnlTools = new QWidget(this);
    PnlTools->setObjectName(QStringLiteral("PnlTools"));
    auto *tools = new QHBoxLayout(PnlTools);
    tools->setContentsMargins(6, 4, 6, 4);
    tools->addWidget(new QLabel(QStringLiteral("开始日期"), PnlTools));
    edtBegin = dateEdit(PnlTools, "edtBegin");
    tools->addWidget(edtBegin);
    tools->addWidget(new QLabel(QStringLiteral("结束日期"), PnlTools));
    edtend = dateEdit(PnlTools, "edtend");
    tools->addWidget(edtend);
    tools->addSpacing(8);
    tools->addWidget(new QLabel(QStringLiteral("合计余额按"), PnlTools));
    CbCurrType = new QComboBox(PnlTools);
    CbCurrType->setObjectName(QStringLiteral("CbCurrType"));
    CbCurrType->setPlaceholderText(QStringLiteral("请选择换算币种"));
    CbCurrType->setMinimumWidth(150);
    tools->addWidget(CbCurrType);
    tools->addWidget(new QLabel(QStringLiteral("折算"), PnlTools));
    BtnRefresh = button(PnlTools, "BtnRefresh", QStringLiteral("刷 新"));
    BtnPrint = button(PnlTools, "BtnPrint", QStringLiteral("打印"));
    BtnExport = button(PnlTools, "BtnExport", QStringLiteral("导出"));
    for (QPushButton *b : {BtnRefresh, BtnPrint, BtnExport})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(new QLabel(QStringLiteral("若未下载该时间段明细，请"), PnlTools));
    btnDownTrans = button(PnlTools, "btnDownTrans", QStringLiteral("下载子账户明细"));
    btnDownTrans->setFlat(true);
    btnDownTrans->setStyleSheet(QStringLiteral("color:blue;text-decoration:underline;"));
    tools->addWidget(btnDownTrans);
    layout->addWidget(PnlTools);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    layout->addWidget(Tabs, 1);

    // Tab 0: profit and loss.
    auto *tab0 = new QWidget(Tabs);
    auto *l0 = new QVBoxLayout(tab0);
    l0->setContentsMargins(0, 0, 0, 0);
    Profit = new ProfitModel(this);
    dxTreeList1 = new QTableView(tab0);
    dxTreeList1->setObjectName(QStringLiteral("dxTreeList1"));
    dxTreeList1->setModel(Profit);
    ListGrid::setUp(dxTreeList1);
    dxTreeList1->horizontalHeader()->setSectionResizeMode(ProfitModel::ColNo, QHeaderView::ResizeToContents);
    l0->addWidget(dxTreeList1, 1);
    LabNote = new QLabel(tab0);
    LabNote->setObjectName(QStringLiteral("LabNote"));
    LabNote->setStyleSheet(QStringLiteral("color:#BF0000;padding:4px;"));
    LabNote->setWordWrap(true);
    l0->addWidget(LabNote);
    Tabs->addTab(tab0, QStringLiteral("盈亏分析"));

    // Tab 1: holdings.
    auto *tab1 = new QWidget(Tabs);
    auto *l1 = new QVBoxLayout(tab1);
    l1->setContentsMargins(0, 0, 0, 0);
    Pie = new QPieSeries;
    auto *chart = new QChart;
    chart->addSeries(Pie);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    Chart = new QChartView(chart, tab1);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    l1->addWidget(Chart, 1);
    LabPieNote = new QLabel(tab1);
    LabPieNote->setObjectName(QStringLiteral("LabPieNote"));
    LabPieNote->setStyleSheet(QStringLiteral("color:#BF0000;padding:4px;"));
    LabPieNote->setWordWrap(true);
    l1->addWidget(LabPieNote);
    Tabs->addTab(tab1, QStringLiteral("持仓分析"));

    // Tab 2: sub-account movements.
    auto *tab2 = new QWidget(Tabs);
    auto *l2 = new QVBoxLayout(tab2);
    l2->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(tab2);
    bar->setObjectName(QStringLiteral("PnlDetailTools"));
    auto *b2 = new QHBoxLayout(bar);
    b2->setContentsMargins(6, 4, 6, 4);
    b2->addWidget(new QLabel(QStringLiteral("开始日期"), bar));
    EdtBeginDate = dateEdit(bar, "EdtBeginDate");
    b2->addWidget(EdtBeginDate);
    b2->addWidget(new QLabel(QStringLiteral("结束日期"), bar));
    EdtEndDate = dateEdit(bar, "EdtEndDate");
    b2->addWidget(EdtEndDate);
    b2->addWidget(new QLabel(QStringLiteral("子账户"), bar));
    cbOrder = new QComboBox(bar);
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->setMinimumWidth(170);
    b2->addWidget(cbOrder);
    btnQuery = button(bar, "btnQuery", QStringLiteral("下载明细"));
    RzBitBtn2 = button(bar, "RzBitBtn2", QStringLiteral("打印"));
    btnRefreshAcct = button(bar, "btnRefreshAcct", QStringLiteral("更新子账户信息"));
    for (QPushButton *b : {btnQuery, RzBitBtn2, btnRefreshAcct})
        b2->addWidget(b);
    b2->addStretch(1);
    l2->addWidget(bar);
    Movements = new MovementModel(this);
    dxTreeList = new QTableView(tab2);
    dxTreeList->setObjectName(QStringLiteral("dxTreeList"));
    dxTreeList->setModel(Movements);
    ListGrid::setUp(dxTreeList);
    dxTreeList->setColumnHidden(MovementModel::Coldata, true);
    l2->addWidget(dxTreeList, 1);
    Tabs->addTab(tab2, QStringLiteral("子账户明细"));

    // The print window is another part; its buttons wait for it.
    BtnPrint->setEnabled(PrintHook::Available());
    RzBitBtn2->setEnabled(PrintHook::Available());
    m_guard->add(btnQuery);
    m_guard->add(btnRefreshAcct);

    connect(BtnRefresh, &QPushButton::clicked, this, &TProfitFm::RefreshProfit);
    connect(BtnExport, &QPushButton::clicked, this, &TProfitFm::ExportCsv);
    // This only switches to tab 2; tabChanged then resets that tab's dates and list.
    connect(btnDownTrans, &QPushButton::clicked, this, [this] { Tabs->setCurrentIndex(2); });
    connect(btnQuery, &QPushButton::clicked, this, &TProfitFm::DownloadSubAccountDetails);
    connect(btnRefreshAcct, &QPushButton::clicked, this, &TProfitFm::RefreshSubAccounts);
    connect(Tabs, &QTabWidget::currentChanged, this, &TProfitFm::tabChanged);
    // Both print buttons pass the range of their own tab to PrintHook.
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        PrintHook::PrintGrid(dxTreeList1, PrintHook::ProfitSummary, {{}, edtBegin->date(), edtend->date()});
    });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] {
        PrintHook::PrintGrid(dxTreeList, PrintHook::ProfitDetail, {{}, EdtBeginDate->date(), EdtEndDate->date()});
    });

    // The profit range defaults to the current month so far: 15 March gives 1 March to 15 March.
    const QDate today = serverDate();
    edtBegin->setDate(QDate(today.year(), today.month(), 1));
    edtend->setDate(today);
    ApplyColors();
    // ResetPage fills the currency picker and, through tabChanged, the sub-account tab.
    ResetPage();
}

void TProfitFm::ApplyColors()
{
    setBackground(PnlTools, QColor(0xE1, 0xE1, 0xE1));
    // The detail toolbar is found by its object name because the constructor keeps it only in a
    // local variable.
    setBackground(findChild<QWidget *>(QStringLiteral("PnlDetailTools")), QColor(0xE1, 0xE1, 0xE1));
    Tabs->setStyleSheet(QStringLiteral("QTabWidget::pane{background:#E1E1E1;}"
                                       "QTabBar::tab{background:#3598D9;color:white;padding:4px 12px;}"
                                       "QTabBar::tab:selected{background:#0958A1;}"));
}

QString TProfitFm::accountNo() const
{
    // Empty when no account is current.
    return CurrentAccount ? CurrentAccount->AccountNo : QString();
}

QString TProfitFm::accountKey() const
{
    // The newline keeps user and account apart, so user "ab" with account "c" and user "a" with
    // account "bc" give different keys.
    return (CurrentUser ? CurrentUser->UserId : QString()) + QLatin1Char('\n') + accountNo();
}

void TProfitFm::ActivatePage(int type)
{
    if (m_resetFor != accountKey())
        ResetPage();
    // Any other type leaves the current tab as it is.
    if (type == 0 || type == 1)
        Tabs->setCurrentIndex(type);
}

void TProfitFm::FocusFirstControl(int)
{
    if (Tabs->currentIndex() == 2)
        cbOrder->setFocus();
    else
        CbCurrType->setFocus();
}

void TProfitFm::ResetPage()
{
    m_resetFor = accountKey();
    // The chosen conversion currency is carried over the refill. findData gives -1 when that
    // currency is no longer listed, which leaves no selection and shows the placeholder.
    const QString chosen = CbCurrType->currentData().toString();
    {
        // Keeps the clear and refill from emitting index changes.
        const QSignalBlocker b(CbCurrType);
        CbCurrType->clear();
        if (CurrencyList) {
            const auto controller = CurrentBranchController();
            // With a branch controller only the currencies it supports are listed. Without one an
            // empty filter is passed.
            const auto entries = CurrencyList->PickerList(
                controller ? std::function<bool(const QString &)>(
                                 [controller](const QString &code) { return controller->IsCurrencySupported(code); })
                           : std::function<bool(const QString &)>());
            for (const auto &e : entries)
                CbCurrType->addItem(e.text.section(QChar(4), 0, 0), e.text.section(QChar(4), 1));
        }
        CbCurrType->setCurrentIndex(CbCurrType->findData(chosen));
    }
    clearResults();
    // Re-applies the tool visibility and resets tab 2 for the new account.
    tabChanged(Tabs->currentIndex());
}

void TProfitFm::clearResults()
{
    Profit->clear();
    Pie->clear();
    LabNote->clear();
    LabPieNote->clear();
}

void TProfitFm::tabChanged(int index)
{
    // The date range and currency tools serve only tabs 0 and 1, and printing and export only tab
    // 0.
    PnlTools->setVisible(index == 0 || index == 1);
    BtnPrint->setVisible(index == 0);
    BtnExport->setVisible(index == 0);
    // Runs on every tab change, so the tab 2 range and sub-account list start over each time that
    // tab is shown.
    ResetSubAccountTab();
}

bool TProfitFm::RefreshProfit()
{
    const QString target = CbCurrType->currentData().toString();
    // An empty result means the range and currency are accepted; otherwise it is the message to
    // show.
    const QString refused = ProfitAnalysis::CheckRange(edtBegin->date(), edtend->date(), target);
    if (!refused.isEmpty()) {
        Msg::warning(refused);
        // Focus goes to the currency picker only when the dates are in order and no currency is
        // chosen; otherwise it goes to the start date.
        if (target.isEmpty() && edtBegin->date() <= edtend->date())
            CbCurrType->setFocus();
        else
            edtBegin->setFocus();
        return false;
    }
    // Cleared before reading, so a failed read leaves both tabs empty.
    clearResults();
    TMyDB *db = TMyDB::Current();
    bool ok = false;
    const auto summary =
        db ? db->OpenSummary(accountNo(), edtBegin->date(), edtend->date(), &ok) : std::vector<TBSummaryRow>();
    // ok also stays false when no database is open.
    if (!ok) {
        // The tables stay empty; the reason is shown beneath them.
        const QString why = db ? db->LastError() : QStringLiteral("本机数据文件未打开");
        LabNote->setText(why);
        LabPieNote->setText(why);
        return false;
    }
    ProfitAnalysis::Table table;
    {
        // The market and currency lists are read only while BankFeedLock is held.
        QMutexLocker lock(BankFeedLock);
        table = ProfitAnalysis::RefreshProfit(summary, target, *BankMarketList, *CurrencyList);
    }
    Profit->setTable(table);
    // One labelled pie slice per slice of the computed table.
    for (const ProfitAnalysis::Slice &s : table.Slices) {
        QPieSlice *slice = Pie->append(s.Label, s.Value);
        slice->setLabelVisible(true);
    }
    // The same note is shown under the table and under the pie.
    LabNote->setText(table.Note());
    LabPieNote->setText(table.Note());
    return true;
}

int TProfitFm::SliceCount() const
{
    return Pie->count();
}

QStringList TProfitFm::SliceLabels() const
{
    QStringList out;
    for (QPieSlice *s : Pie->slices())
        out << s->label();
    return out;
}

void TProfitFm::ResetSubAccountTab()
{
    const QDate today = serverDate();
    // Defaults to the first of the current month up to today, like tab 0.
    EdtBeginDate->setDate(QDate(today.year(), today.month(), 1));
    EdtEndDate->setDate(today);
    cbOrder->clear();
    if (CurrentAccount)
        for (int i = 0; i < CurrentAccount->SubAccounts.Count(); ++i) {
            const TAccount *sub = CurrentAccount->SubAccounts.Item(i);
            // A sub-account is listed only if it has a currency that is not the local one. Its
            // AccSign is stored as the item data.
            if (sub->Currency && sub->Currency->Code != kLocalCurrency)
                cbOrder->addItem(StatementStore::SubAccountText(*sub), sub->AccSign);
        }
    if (cbOrder->count() > 0)
        cbOrder->setCurrentIndex(0);
    // Downloading needs at least one listed sub-account and the guard's permission.
    btnQuery->setEnabled(cbOrder->count() > 0 && BankButtonGuard::MayStart());
    // Reloads the stored movements of the whole account.
    LoadSubAccountDetails();
}

TAccount *TProfitFm::ChosenSubAccount() const
{
    // Returns nullptr with no account or no selection.
    if (!CurrentAccount || cbOrder->currentIndex() < 0)
        return nullptr;
    const QString sign = cbOrder->currentData().toString();
    const QString text = cbOrder->currentText();
    for (int i = 0; i < CurrentAccount->SubAccounts.Count(); ++i) {
        TAccount *sub = CurrentAccount->SubAccounts.Item(i);
        // Both the sign and the shown text must match. A list filled before a sub-account refresh
        // then yields nullptr rather than a different record. The first match wins.
        if (sub->AccSign == sign && StatementStore::SubAccountText(*sub) == text)
            return sub;
    }
    return nullptr;
}

void TProfitFm::LoadSubAccountDetails()
{
    TMyDB *db = TMyDB::Current();
    if (!db) {
        Movements->clear();
        return;
    }
    // Lists all movements of the account, not just those of the chosen sub-account or range.
    Movements->setMovements(db->ListMovements(accountNo()));
}

bool TProfitFm::DownloadSubAccountDetails()
{
    // Refuses while another bank call of this window runs or the guard does not allow a start.
    if (m_busy || !BankButtonGuard::MayStart())
        return false;
    TAccount *sub = ChosenSubAccount();
    if (!sub) {
        Msg::information(QStringLiteral("请先选择子帐户！"));
        return false;
    }
    const QDate start = EdtBeginDate->date(), end = EdtEndDate->date();
    // Equal dates are accepted, giving a one-day range.
    if (start > end) {
        Msg::warning(QStringLiteral("开始日期不能大于结束日期"));
        EdtBeginDate->setFocus();
        return false;
    }
    TMyDB *db = TMyDB::Current();
    // Checked before the bank call, so a statement is not fetched when it cannot be stored.
    if (!db || !db->IsOpen()) {
        Msg::warning(db ? db->LastError() : QStringLiteral("本机数据文件未打开"));
        return false;
    }
    // The sub-account is copied: a refresh of the sub-accounts during the
    // download must not leave this reading freed records.
    TAccount copy(sub->Settings, sub->User);
    copy.AccountNo = sub->AccountNo;
    copy.Currency = sub->Currency;
    copy.ChaoHui = sub->ChaoHui;
    copy.SaveType = sub->SaveType;
    copy.AccSign = sub->AccSign;
    copy.PdtCode = sub->PdtCode;
    copy.BranchId = sub->BranchId;
    copy.FlagCard = sub->FlagCard;
    // The user and account are taken before the call and used for storing.
    const QString userId = CurrentUser ? CurrentUser->UserId : QString();
    const QString account = accountNo();

    m_busy = true;
    // The whole window is disabled while waiting for the bank.
    setEnabled(false);
    StatementStore::Result stored;
    QString error;
    {
        BusyCursor cursor;
        TInCom query(copy.Settings);
        query.Account = &copy;
        // The query takes day numbers from Formats::toDays, not QDate.
        query.BeginDate = Formats::toDays(start);
        query.EndDate = Formats::toDays(end);
        try {
            SessionBank::Current().LoadStatement(query);
            // Reached only when LoadStatement returned without throwing.
            stored = StatementStore::Store(*db, userId, account, copy, start, end, query);
            if (!stored.ok)
                error = stored.error;
        } catch (...) {
            // Any exception becomes message text, so the window is always re-enabled below.
            error = AccountRefresh::ErrorText(std::current_exception());
        }
    }
    setEnabled(true);
    m_busy = false;
    if (!error.isEmpty()) {
        Msg::warning(error);
        return false;
    }
    // Reloaded only after a successful store.
    LoadSubAccountDetails();
    return true;
}

void TProfitFm::RefreshSubAccounts()
{
    // Returns silently when busy, when the guard refuses, or when there is no current account.
    if (m_busy || !BankButtonGuard::MayStart() || !CurrentAccount)
        return;
    m_busy = true;
    QString error;
    {
        BusyCursor cursor;
        try {
            // cbOrder is not refilled here; it changes only when ResetSubAccountTab runs again.
            SessionBank::Current().UpdateSubAccounts(*CurrentAccount);
        } catch (...) {
            error = AccountRefresh::ErrorText(std::current_exception());
        }
    }
    m_busy = false;
    if (!error.isEmpty())
        Msg::error(error, QStringLiteral("交易失败！"));
    else
        Msg::information(QStringLiteral("更新子账户信息完成！"));
}

bool TProfitFm::ExportCsv()
{
    if (Profit->isEmpty()) {
        Msg::information(QStringLiteral("请先刷新盈亏分析。"));
        return false;
    }
    // When set, ChooseCsvFile replaces the save dialog. An empty name means cancelled.
    const QString file = ChooseCsvFile ? ChooseCsvFile(this)
                                       : QFileDialog::getSaveFileName(this, QStringLiteral("导出"),
                                                                      QStringLiteral("盈亏分析.csv"),
                                                                      QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty())
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile out(file);
    // write returning a negative count counts as a failure, like a failed open or commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(GridCsv::Write(*Profit)) < 0 || !out.commit()) {
        Msg::warning(QStringLiteral("无法写入文件%1：%2").arg(file, out.errorString()));
        return false;
    }
    return true;
}
