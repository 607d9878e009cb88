/*
 * Lists the current user's other accounts through OtherAccountModel in a table and loads the
 * balance of the selected row on "查询选定账户余额". The query runs synchronously through SessionBank,
 * then marks the row as queried in the model. The query button is also registered with
 * BankButtonGuard, which together with m_querying decides whether a query may start at all.
 */
#include "TOtherAcctlistFm.h"

#include "shell/core/AccountRefresh.h"
#include "BankButtonGuard.h"
#include "shell/core/OtherAccountModel.h"
#include "shell/core/SessionBank.h"
#include "model/SharedInstances.h"
#include "model/TUser.h"
#include "platform/core/MessageBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include "controls/windows/ListGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TOtherAcctlistFm::TOtherAcctlistFm(QWidget *parent) : QDialog(parent), m_guard(new BankButtonGuard(this))
{
    setObjectName(QStringLiteral("TOtherAcctlistFm"));
    setWindowTitle(QStringLiteral("非外汇账号信息"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(620, 300);
    auto *layout = new QVBoxLayout(this);
    Model = new OtherAccountModel(this);
    Model->setUser(CurrentUser.get());
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    ListGrid::setUp(Grid);
    layout->addWidget(Grid, 1);
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    layout->addWidget(LblStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnQuery = new QPushButton(QStringLiteral("查询选定账户余额"), this);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    BtnClose = new QPushButton(QStringLiteral("关  闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    buttons->addWidget(BtnQuery);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    m_guard->add(BtnQuery);
    connect(BtnQuery, &QPushButton::clicked, this, &TOtherAcctlistFm::QueryBalance);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The first row is selected at once, so the query works without a click when accounts exist.
    if (Model->rowCount() > 0)
        Grid->selectRow(0);
}

void TOtherAcctlistFm::QueryBalance()
{
    // Nothing happens while a query is running or while the guard does not allow a new one to
    // start.
    if (m_querying || !BankButtonGuard::MayStart())
        return;
    const QModelIndexList rows = Grid->selectionModel()->selectedRows();
    // With no selected row the row is -1, and a null account from the model ends the query without
    // a message.
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    TAccount *account = Model->accountAt(row);
    if (!account)
        return;
    m_querying = true;
    LblStatus->setText(QStringLiteral("通讯中......"));
    // Both buttons stay disabled during the blocking call, so the dialog cannot be queried again
    // or closed halfway through.
    BtnQuery->setEnabled(false);
    BtnClose->setEnabled(false);
    QString error;
    try {
        SessionBank::Current().LoadBalance(*account);
        Model->setQueried(row);
    } catch (...) {
        // Any exception is turned into a message text. The message is shown only after the buttons
        // and the flag are restored.
        error = AccountRefresh::ErrorText(std::current_exception());
    }
    LblStatus->clear();
    // The query button comes back only if the guard still allows starting a query.
    BtnQuery->setEnabled(BankButtonGuard::MayStart());
    BtnClose->setEnabled(true);
    m_querying = false;
    if (!error.isEmpty())
        Msg::error(error, QStringLiteral("获取账户余额失败"));
}
