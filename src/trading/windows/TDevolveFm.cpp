/*
 * Builds the deal query page: a clickable title, a filter panel (today or a date range, status,
 * bought and sold currency, contract number) and a TFrmTransDetail grid. Query reads the filter
 * through CurrentQuery and checks the period. It then runs RunDealQuery against the shared
 * BargainingHistory for the current account and hands the result to the grid. The period the
 * history reports is kept for Print. Export writes the grid's CSV to a path from the hook or a
 * save dialog. A history-changed notification redraws the grid.
 */
#include "TDevolveFm.h"
#include "model/TServerClock.h"

#include "TFrmTransDetail.h"

#include "controls/core/GridCsv.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"
#include "shell/core/NotificationRouter.h"
#include "shell/windows/BankButtonGuard.h"
#include "shell/windows/PrintHook.h"
#include "trading/core/BusyGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDevolveFm::TDevolveFm(QWidget *parent) : QWidget(parent), m_guard(new BankButtonGuard(this))
{
    setObjectName(QStringLiteral("TDevolveFm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    LabTitle = new QLabel(QStringLiteral("交易明细"), this);
    LabTitle->setObjectName(QStringLiteral("LabTitle"));
    LabTitle->setStyleSheet(QStringLiteral("color:#075386;font-weight:bold;padding:5px;text-decoration:underline;"));
    LabTitle->setCursor(Qt::PointingHandCursor);
    // Clicks on the title reach eventFilter, which turns a release into hooks.showOverview.
    LabTitle->installEventFilter(this);
    layout->addWidget(LabTitle);

    auto *filter = new QWidget(this);
    filter->setObjectName(QStringLiteral("PnlFilter"));
    filter->setAttribute(Qt::WA_StyledBackground);
    filter->setStyleSheet(QStringLiteral("#PnlFilter{background:#FFFBF0;}"));
    auto *grid = new QGridLayout(filter);
    grid->setContentsMargins(8, 6, 8, 6);
    RBToday = new QRadioButton(QStringLiteral("当天全部"), filter);
    RBHistory = new QRadioButton(QStringLiteral("历史"), filter);
    RBToday->setChecked(true);
    edBegin = new QDateEdit(filter);
    edEnd = new QDateEdit(filter);
    for (QDateEdit *e : {edBegin, edEnd}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    edBegin->setObjectName(QStringLiteral("edBegin"));
    edEnd->setObjectName(QStringLiteral("edEnd"));
    // The defaults come from the program's server clock: the range runs from the first of the
    // server's month to the server's day, e.g. the 17th gives the 1st to the 17th.
    const double server = ProgramNow();
    const QDate day = Formats::dateOf(server);
    edBegin->setDate(QDate(day.year(), day.month(), 1));
    edEnd->setDate(day);
    grid->addWidget(RBToday, 0, 0);
    grid->addWidget(RBHistory, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("开始日期"), filter), 0, 2);
    grid->addWidget(edBegin, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("结束日期"), filter), 0, 4);
    grid->addWidget(edEnd, 0, 5);

    // CurrentQuery sends the chosen index as the status, in this item order; a box without a
    // current index counts as 0.
    CbStat = new QComboBox(filter);
    CbStat->addItems({QStringLiteral("全部"), QStringLiteral("已成交"), QStringLiteral("未成交")});
    CbInCurr = new TMHDropDownList(filter);
    CbOutCurr = new TMHDropDownList(filter);
    // Both currency boxes may hold no choice, shown as "全部"; CurrentQuery turns any key of 0 or
    // below into 0.
    for (TMHDropDownList *box : {CbInCurr, CbOutCurr}) {
        box->SetAllowNone(true);
        box->SetDisplayNoneText(QStringLiteral("全部"));
    }
    grid->addWidget(new QLabel(QStringLiteral("状态"), filter), 1, 0);
    grid->addWidget(CbStat, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("买入币种"), filter), 1, 2);
    grid->addWidget(CbInCurr, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("卖出币种"), filter), 1, 4);
    grid->addWidget(CbOutCurr, 1, 5);

    edDeleNo = new QLineEdit(filter);
    edDeleNo->setMaxLength(50);
    // The real-time/order flag starts hidden; onContractEdited shows it only for a shenzhen grid
    // with a non-blank contract number.
    cbDeleNoFlag = new QComboBox(filter);
    cbDeleNoFlag->addItems({QStringLiteral("实时"), QStringLiteral("委托")});
    cbDeleNoFlag->hide();
    BtnQuery = new QPushButton(QStringLiteral("查 询"), filter);
    BtnPrint = new QPushButton(QStringLiteral("打 印"), filter);
    BtnExport = new QPushButton(QStringLiteral("导 出"), filter);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    grid->addWidget(new QLabel(QStringLiteral("合同号"), filter), 2, 0);
    grid->addWidget(edDeleNo, 2, 1, 1, 2);
    grid->addWidget(cbDeleNoFlag, 2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnQuery);
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnExport);
    grid->addLayout(buttons, 2, 4, 1, 2);
    grid->setColumnStretch(6, 1);
    layout->addWidget(filter);

    Grid = new TFrmTransDetail(0, this);
    layout->addWidget(Grid, 1);

    m_guard->add(BtnQuery);
    connect(RBToday, &QRadioButton::toggled, this, &TDevolveFm::updateDates);
    connect(RBHistory, &QRadioButton::toggled, this, &TDevolveFm::updateDates);
    connect(edDeleNo, &QLineEdit::textChanged, this, &TDevolveFm::onContractEdited);
    connect(BtnQuery, &QPushButton::clicked, this, &TDevolveFm::Query);
    connect(BtnPrint, &QPushButton::clicked, this, &TDevolveFm::Print);
    // An empty path, from a cancelled dialog or a hook answering empty, writes nothing.
    connect(BtnExport, &QPushButton::clicked, this, [this] {
        const QString path = hooks.askExportPath
            ? hooks.askExportPath(this)
            : QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QStringLiteral("交易明细.csv"),
                                           QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty())
            ExportTo(path);
    });
    // Sets the date edits' enabled state for the initial "当天全部" choice.
    updateDates();
}

bool TDevolveFm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on the title is consumed, and only while the hook is set; other events
    // pass on unchanged.
    if (watched == LabTitle && event->type() == QEvent::MouseButtonRelease && hooks.showOverview) {
        hooks.showOverview();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The shenzhen option is read from the grid's model, the same source the query itself uses.
bool TDevolveFm::shenzhen() const
{
    return Grid->Model->Options().shenzhen;
}

void TDevolveFm::updateDates()
{
    edBegin->setEnabled(RBHistory->isChecked());
    edEnd->setEnabled(RBHistory->isChecked());
}

// Outside shenzhen the flag box is left as it is, hidden since construction or the last reset.
void TDevolveFm::onContractEdited()
{
    if (shenzhen())
        cbDeleNoFlag->setVisible(!edDeleNo->text().trimmed().isEmpty());
}

void TDevolveFm::FocusFirstControl(int)
{
    RBToday->setFocus();
}

void TDevolveFm::HandleNotification(int message, int)
{
    if (message == MsgHistoryChanged)
        Grid->ShowDetails();
}

void TDevolveFm::ResetQuery()
{
    // The grid's columns are prepared again before the filter is reset.
    Grid->PrepareColumns();
    RBToday->setChecked(true);
    for (TMHDropDownList *box : {CbInCurr, CbOutCurr}) {
        box->Clear();
        if (CurrencyList)
            box->LoadCurrencies(*CurrencyList);
        // Key 0 leaves the refilled box with nothing chosen; when no CurrencyList exists the box
        // stays empty.
        box->SetKey(0);
    }
    CbStat->setCurrentIndex(0);
    edDeleNo->clear();
    cbDeleNoFlag->hide();
    // Printing is offered only while PrintHook reports it available.
    BtnPrint->setEnabled(PrintHook::Available());
    updateDates();
}

// The dates are filled even when today is chosen; whether they are used is left to the query code.
DealQuery TDevolveFm::CurrentQuery() const
{
    DealQuery q;
    q.today = RBToday->isChecked();
    q.begin = Formats::toDays(edBegin->date());
    q.end = Formats::toDays(edEnd->date());
    q.status = CbStat->currentIndex() < 0 ? 0 : CbStat->currentIndex();
    q.contractNo = edDeleNo->text();
    q.transFlag = cbDeleNoFlag->currentIndex() < 0 ? 0 : cbDeleNoFlag->currentIndex();
    q.inCode = CbInCurr->Key() > 0 ? CbInCurr->Key() : 0;
    q.outCode = CbOutCurr->Key() > 0 ? CbOutCurr->Key() : 0;
    return q;
}

void TDevolveFm::Query()
{
    // m_querying blocks re-entry; the query is also skipped when the guard refuses a start or no
    // shared history exists.
    if (m_querying || !BankButtonGuard::MayStart() || !BargainingHistory)
        return;
    // The contract-number column stays hidden unless the query below succeeds with a contract
    // number.
    Grid->SetTransNoShown(false);
    const DealQuery q = CurrentQuery();
    const double today = ProgramToday();
    bool focusBegin = true;
    // CheckQueryPeriod returns an empty string for an acceptable period, otherwise the message;
    // focusBegin tells which date edit gets the focus.
    const QString refused = CheckQueryPeriod(q, today, &focusBegin);
    if (!refused.isEmpty()) {
        (focusBegin ? edBegin : edEnd)->setFocus();
        Msg::warning(refused);
        return;
    }
    m_querying = true;
    // The shared history is pointed at the current account before the fetch.
    BargainingHistory->Owner = CurrentAccount;
    TBargainDetailList fresh;
    bool noRecords = false;
    DealFetch f;
    {
        // The busy scope covers the fetch and the grid update; m_begin and m_end are taken from
        // the history even when the fetch fails.
        BusyScope busy(true);
        f = RunDealQuery(*BargainingHistory, q, shenzhen(), today, fresh, &noRecords);
        m_begin = BargainingHistory->BeginDate;
        m_end = BargainingHistory->EndDate;
        // On failure the grid redraws from what the history already holds instead of being
        // replaced.
        if (f.ok)
            Grid->ReplaceDetails(fresh);
        else
            Grid->ShowDetails();
    }
    // The flag is cleared before any message box appears, so a failed or empty query can be
    // repeated.
    m_querying = false;
    if (!f.ok) {
        Msg::error(f.error, QStringLiteral("响应错误"));
        return;
    }
    if (!f.warning.isEmpty())
        Msg::warning(f.warning);
    if (noRecords)
        Msg::information(QStringLiteral("此次查询无记录！"));
    // The contract column shows only for a shenzhen grid queried by a non-blank contract number.
    Grid->SetTransNoShown(shenzhen() && !q.contractNo.trimmed().isEmpty());
}

void TDevolveFm::Print()
{
    ReportContext context;
    context.accountNo = CurrentAccount ? CurrentAccount->AccountNo : QString();
    // m_begin stays 0 until a query has run, so a report printed before any query carries no
    // period.
    if (m_begin > 0) {
        context.begin = Formats::dateOf(m_begin);
        context.end = Formats::dateOf(m_end);
    }
    PrintHook::PrintGrid(Grid, PrintHook::DealList, context);
}

bool TDevolveFm::ExportTo(const QString &path)
{
    QString error;
    // On failure the warning repeats the error text GridCsv::Save filled in.
    if (!GridCsv::Save(path, Grid->ToCsv(), &error)) {
        Msg::warning(QStringLiteral("导出失败：") + error);
        return false;
    }
    return true;
}
