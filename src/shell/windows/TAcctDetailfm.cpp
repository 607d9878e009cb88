/*
 * Shows the statement of one sub-account for a chosen period. The dialog keeps its own TAccount,
 * built from the given sub-account's settings and user plus copied account fields. Query loads the
 * statement through SessionBank into the StatementModel that the grid shows. Print uses the period
 * of the last query. Export writes the visible columns, in their on-screen order, as CSV to a path
 * taken from askExportPath or from a save dialog.
 */
#include "TAcctDetailfm.h"
#include "model/TServerClock.h"

#include "shell/core/AccountRefresh.h"
#include "shell/core/AccountTexts.h"
#include "BankButtonGuard.h"
#include "controls/core/GridCsv.h"
#include "PrintHook.h"
#include "shell/core/SessionBank.h"
#include "shell/core/StatementModel.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TAcctDetailfm::TAcctDetailfm(const TAccount &sub, QWidget *parent)
    : QDialog(parent), m_sub(std::make_unique<TAccount>(sub.Settings, sub.User)), m_guard(new BankButtonGuard(this))
{
    // Only these fields are carried over. Every other field of the copy keeps what the TAccount
    // constructor gives it.
    m_sub->AccountNo = sub.AccountNo;
    m_sub->Currency = sub.Currency;
    m_sub->ChaoHui = sub.ChaoHui;
    m_sub->SaveType = sub.SaveType;
    m_sub->AccSign = sub.AccSign;
    m_sub->PdtCode = sub.PdtCode;
    m_sub->BranchId = sub.BranchId;
    m_sub->FlagCard = sub.FlagCard;
    m_sub->Balance = sub.Balance;
    m_sub->UseBalance = sub.UseBalance;

    setObjectName(QStringLiteral("TAcctDetailfm"));
    setWindowTitle(QStringLiteral("明细"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    auto *title = new QLabel(QStringLiteral("子账户明细"), this);
    title->setObjectName(QStringLiteral("LabTitle"));
    title->setStyleSheet(QStringLiteral("background:#3598D9;color:white;font-weight:bold;padding:5px;"));
    layout->addWidget(title);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    // Without a currency the name falls back to TCurrencyList::UnknownName(), followed by a space
    // and the save type.
    const QString name = (m_sub->Currency ? m_sub->Currency->Name : TCurrencyList::UnknownName()) +
                         QLatin1Char(' ') + m_sub->SaveType;
    LabSubAcct = new QLabel(QStringLiteral("子账户：") + name, this);
    LabSubAcct->setObjectName(QStringLiteral("LabSubAcct"));
    bar->addWidget(LabSubAcct);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("发生日期：从"), this));
    const double server = ProgramNow();
    const QDate today = Formats::dateOf(server);
    // The default period runs from the first day of the server-clock month to the current day: on
    // day 17 of a month, the begin date is day 1 and the end date is day 17.
    edtBeginDate = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    edtBeginDate->setObjectName(QStringLiteral("edtBeginDate"));
    edtEndDate = new QDateEdit(today, this);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    for (QDateEdit *e : {edtBeginDate, edtEndDate}) {
        e->setDisplayFormat(QString::fromLatin1(Formats::kDateFormat));
        e->setCalendarPopup(true);
    }
    bar->addWidget(edtBeginDate);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(edtEndDate);
    bar->addStretch(1);
    BtnQuery = new QPushButton(QStringLiteral("查询"), this);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    BtnPrint = new QPushButton(QStringLiteral("打印"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    // Printing stays disabled when PrintHook reports no print support.
    BtnPrint->setEnabled(PrintHook::Available());
    BtnExport = new QPushButton(QStringLiteral("导出"), this);
    BtnExport->setObjectName(QStringLiteral("BtnExport"));
    bar->addWidget(BtnQuery);
    bar->addWidget(BtnPrint);
    bar->addWidget(BtnExport);
    layout->addLayout(bar);

    Model = new StatementModel(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setStyleSheet(QStringLiteral("QHeaderView::section{background:#3598D9;color:white;padding:3px;border:0;}"
                                       "QTableView{selection-background-color:#0958A1;selection-color:white;}"));
    layout->addWidget(Grid, 1);

    m_guard->add(BtnQuery);
    connect(BtnQuery, &QPushButton::clicked, this, &TAcctDetailfm::Query);
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        // The period of the rows shown: that of the last query, else the
        // dates chosen.
        const QDate begin = m_queriedBegin.isValid() ? m_queriedBegin : edtBeginDate->date();
        // Both dates depend on whether m_queriedBegin is valid, because Query always sets the two
        // together.
        const QDate end = m_queriedBegin.isValid() ? m_queriedEnd : edtEndDate->date();
        PrintHook::PrintGrid(Grid, PrintHook::Statement, {m_sub->AccountNo, begin, end});
    });
    connect(BtnExport, &QPushButton::clicked, this, [this] {
        // An empty path, for example from a cancelled dialog, writes nothing.
        const QString path = askExportPath ? askExportPath(this)
                                           : QFileDialog::getSaveFileName(this, QStringLiteral("导出"),
                                                                          QStringLiteral("子账户明细.csv"),
                                                                          QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty())
            ExportTo(path);
    });
}

// header->logicalIndex maps each visual position to a model column, so a moved column keeps its
// on-screen place: if column 2 was dragged to the front, the CSV starts with column 2. Hidden
// columns are left out.
QByteArray TAcctDetailfm::ToCsv() const
{
    QList<int> columns;
    const QHeaderView *header = Grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!Grid->isColumnHidden(c))
            columns << c;
    }
    return GridCsv::Write(*Model, columns);
}

bool TAcctDetailfm::ExportTo(const QString &path)
{
    QString error;
    // A failed save shows the error after "导出失败：" and returns false. Nothing is reported on
    // success.
    if (!GridCsv::Save(path, ToCsv(), &error)) {
        Msg::warning(QStringLiteral("导出失败：") + error);
        return false;
    }
    return true;
}

// The destructor is defined here, where TAccount is a complete type, because the unique_ptr member
// needs that type to delete the copy; the header only forward-declares TAccount.
TAcctDetailfm::~TAcctDetailfm() = default;

void TAcctDetailfm::Query()
{
    // m_querying blocks re-entry while the load runs. A query also does not start when
    // BankButtonGuard::MayStart() refuses it.
    if (m_querying || !BankButtonGuard::MayStart())
        return;
    m_querying = true;
    // The whole dialog is disabled, so the dates and buttons cannot change during the load.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The model is cleared first, so a failed query leaves an empty grid rather than the previous
    // rows.
    Model->clear();
    TInCom query(m_sub->Settings);
    query.Account = m_sub.get();
    query.BeginDate = Formats::toDays(edtBeginDate->date());
    query.EndDate = Formats::toDays(edtEndDate->date());
    // The dates are recorded before the load, so printing after a failed query still uses the
    // period that was asked for.
    m_queriedBegin = edtBeginDate->date();
    m_queriedEnd = edtEndDate->date();
    QString error;
    try {
        SessionBank::Current().LoadStatement(query);
        Model->takeLines(query.Details);
    } catch (...) {
        error = AccountRefresh::ErrorText(std::current_exception());
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    m_querying = false;
    // Only a non-empty error text is reported; a successful query shows no message.
    if (!error.isEmpty())
        Msg::error(error, QStringLiteral("查询失败！"));
}
