/*
 * Shows the current account's header (masked number, name, totals) and a grid of its sub-accounts,
 * and converts their balances into a target currency chosen in cbDistCurr. Totals are computed
 * through withQuotes, so the bank quotes are read under their feed lock. Fill loads the grid and
 * totals, and Reset clears everything for a new account. Convert lets the user pick holdings and
 * sends their converted shares to hooks.converted; QuotesChanged recomputes either that conversion
 * or the plain totals. Grid actions go through SubAccountAt, which refuses rows that no longer
 * match the account's sub-accounts.
 */
#include "TFrameAcct.h"

#include "shell/core/AccountTexts.h"
#include "BankButtonGuard.h"
#include "PrintHook.h"
#include "model/SharedInstances.h"
#include "shell/core/SubAccountModel.h"
#include "model/TAccount.h"
#include "TAcctDetailfm.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"
#include "model/TUser.h"
#include "TfmSelectCurr.h"
#include "controls/windows/BandedHeaderView.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "platform/core/Formats.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// Totals with the bank quotes under their feed lock.
template <typename F>
auto withQuotes(F f)
{
    // Without a quote list, totals are computed against a static empty list instead of being
    // skipped. When a lock exists, the locker holds it until f returns, so the whole computation
    // runs under it.
    static TMarketList empty;
    if (!BankMarketList)
        return f(empty);
    if (BankFeedLock) {
        QMutexLocker l(BankFeedLock);
        return f(*BankMarketList);
    }
    return f(*BankMarketList);
}
} // namespace

TFrameAcct::TFrameAcct(QWidget *parent) : QWidget(parent), m_guard(new BankButtonGuard(this))
{
    setObjectName(QStringLiteral("TFrameAcct"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("PnlHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#PnlHeader{background:#FBF7E8;}"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(caption(QStringLiteral("账户："), header), 0, 0);
    LabAcctNo = new QLabel(header);
    LabAcctNo->setObjectName(QStringLiteral("LabAcctNo"));
    grid->addWidget(LabAcctNo, 0, 1);
    LabNameCaption = caption(QStringLiteral("姓名："), header);
    grid->addWidget(LabNameCaption, 0, 2);
    LabName = new QLabel(header);
    LabName->setObjectName(QStringLiteral("LabName"));
    grid->addWidget(LabName, 0, 3);
    grid->addWidget(caption(QStringLiteral("外币市值折成："), header), 0, 4);
    cbDistCurr = new TMHDropDownList(header);
    cbDistCurr->setObjectName(QStringLiteral("cbDistCurr"));
    cbDistCurr->setPlaceholderText(QStringLiteral("请选择"));
    // The blue first entry takes the choice back (no totals).
    cbDistCurr->SetAllowNone(true);
    cbDistCurr->SetDisplayNoneText(QStringLiteral("请选择"));
    cbDistCurr->setMinimumWidth(150);
    grid->addWidget(cbDistCurr, 0, 5);
    grid->addWidget(caption(QStringLiteral("总折算参考余额："), header), 1, 0);
    LabTotal = new QLabel(QStringLiteral("-"), header);
    LabTotal->setObjectName(QStringLiteral("LabTotal"));
    grid->addWidget(LabTotal, 1, 1);
    grid->addWidget(caption(QStringLiteral("可用折算参考余额："), header), 1, 2);
    LabCurr = new QLabel(QStringLiteral("-"), header);
    LabCurr->setObjectName(QStringLiteral("LabCurr"));
    grid->addWidget(LabCurr, 1, 3);
    auto *buttons = new QHBoxLayout;
    BtnQuery = new QPushButton(QStringLiteral("查询"), header);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    BtnPrint = new QPushButton(QStringLiteral("打 印"), header);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnConvert = new QPushButton(QStringLiteral("折 算"), header);
    BtnConvert->setObjectName(QStringLiteral("BtnConvert"));
    buttons->addWidget(BtnQuery);
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnConvert);
    grid->addLayout(buttons, 1, 4, 1, 2);
    grid->setColumnStretch(6, 1);
    layout->addWidget(header);

    Model = new SubAccountModel(this);
    tlAcct = new QTableView(this);
    tlAcct->setObjectName(QStringLiteral("tlAcct"));
    Header = new BandedHeaderView(tlAcct);
    tlAcct->setHorizontalHeader(Header);
    tlAcct->setModel(Model);
    tlAcct->setSelectionBehavior(QAbstractItemView::SelectRows);
    tlAcct->setSelectionMode(QAbstractItemView::SingleSelection);
    tlAcct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlAcct->setContextMenuPolicy(Qt::CustomContextMenu);
    tlAcct->verticalHeader()->hide();
    tlAcct->verticalHeader()->setDefaultSectionSize(22);
    tlAcct->setStyleSheet(QStringLiteral("QTableView{selection-background-color:#0958A1;selection-color:white;}"));
    Header->setSectionResizeMode(QHeaderView::Stretch);
    // Every column stretches except the number column, which is fixed at 44 pixels.
    Header->setSectionResizeMode(SubAccountModel::ColNo, QHeaderView::Fixed);
    Header->resizeSection(SubAccountModel::ColNo, 44);
    layout->addWidget(tlAcct, 1);

    BtnPrint->setEnabled(PrintHook::Available());
    m_guard->add(BtnQuery);

    // The refresh itself is left to requestRefresh. The click does nothing when MayStart refuses
    // or no hook is set.
    connect(BtnQuery, &QPushButton::clicked, this, [this] {
        if (BankButtonGuard::MayStart() && hooks.requestRefresh)
            hooks.requestRefresh();
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { PrintHook::PrintGrid(tlAcct, PrintHook::AccountOverview); });
    connect(BtnConvert, &QPushButton::clicked, this, &TFrameAcct::Convert);
    // Closing the list shows plain totals for the new target. m_converted is kept, so the next
    // quote change shows the chosen conversion again.
    connect(cbDistCurr, &TMHDropDownList::closeUp, this, [this] { UpdateTotals(); });
    connect(tlAcct, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        TAccount *sub = SubAccountAt(index.row());
        if (!sub)
            return;
        if (hooks.openStatement) {
            hooks.openStatement(*sub);
            return;
        }
        // Without an openStatement hook, the statement dialog is run here with exec on the
        // sub-account.
        TAcctDetailfm dlg(*sub, window());
        dlg.exec();
    });
    connect(tlAcct, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = tlAcct->indexAt(pos);
        TAccount *sub = index.isValid() ? SubAccountAt(index.row()) : nullptr;
        // Rows whose currency code is "01" get no context menu. For other rows, the row under the
        // cursor is selected before the menu is asked for.
        if (!sub || AccountTexts::CurrencyCode(*sub) == QLatin1String("01"))
            return;
        tlAcct->selectRow(index.row());
        if (hooks.subAccountMenu)
            hooks.subAccountMenu(*sub, tlAcct->viewport()->mapToGlobal(pos));
    });
}

QString TFrameAcct::TargetCode() const
{
    // The list's keys are the currency codes as numbers ("01" is 1).
    const int key = cbDistCurr->Key();
    // Key 1 gives "01" and key 14 gives "14". A key of 0 or below means no target and gives an
    // empty string.
    return key > 0 ? QStringLiteral("%1").arg(key, 2, 10, QLatin1Char('0')) : QString();
}

void TFrameAcct::SetTarget(const QString &code)
{
    // toInt gives 0 for an empty or non-numeric code, which sets the list to no target.
    cbDistCurr->SetKey(code.toInt());
    UpdateTotals();
}

TAccount *TFrameAcct::SubAccountAt(int row) const
{
    // A row outside the model, or no current account, gives nullptr.
    if (!CurrentAccount || row < 0 || row >= Model->rowCount())
        return nullptr;
    TAccount *sub = CurrentAccount->SubAccounts.Item(row);
    const SubAccountModel::Row &r = Model->rowAt(row);
    // The grid shows the list as it was at the last fill; a row whose
    // sub-account has changed since is not acted on.
    if (!sub || AccountTexts::CurrencyCode(*sub) != r.code || sub->ChaoHui != r.chaoHui || sub->AccSign != r.accSign)
        return nullptr;
    return sub;
}

void TFrameAcct::Reset()
{
    // Dropping the conversion makes QuotesChanged fall back to plain totals.
    m_converted.clear();
    BtnPrint->setVisible(true);
    LabNameCaption->setVisible(false);
    LabName->setVisible(false);
    // The name is filled in but hidden together with its caption.
    LabName->setText(CurrentUser ? CurrentUser->UserName : QString());
    Model->clear();
    const QString no = CurrentAccount ? CurrentAccount->AccountNo : QString();
    LabAcctNo->setText(AccountTexts::MaskAccountNo(no));
    LabAcctNo->setToolTip(no);
    LabTotal->setText(QStringLiteral("-"));
    LabCurr->setText(QStringLiteral("-"));
    // The blocker keeps the list from sending signals while its items are reloaded and its key is
    // reset to none.
    const QSignalBlocker block(cbDistCurr);
    if (CurrencyList) {
        // With a branch controller, only currencies it supports are offered. Without one, an empty
        // filter function is passed.
        const auto controller = CurrentBranchController();
        cbDistCurr->LoadCurrencies(*CurrencyList,
                                   controller ? std::function<bool(const QString &)>([controller](const QString &code) {
                                       return controller->IsCurrencySupported(code);
                                   })
                                              : std::function<bool(const QString &)>());
    } else {
        cbDistCurr->Clear();
    }
    cbDistCurr->SetKey(0);
}

void TFrameAcct::showTotals(const AccountTotals::Totals &t)
{
    // An invalid result shows "-" in both labels. Valid values are shown grouped, with two
    // decimals.
    LabCurr->setText(t.valid ? Formats::formatGrouped(t.usable, 2) : QStringLiteral("-"));
    LabTotal->setText(t.valid ? Formats::formatGrouped(t.total, 2) : QStringLiteral("-"));
}

void TFrameAcct::UpdateTotals()
{
    if (!CurrentAccount) {
        showTotals({});
        return;
    }
    const QString target = TargetCode();
    showTotals(withQuotes([&](const TMarketList &q) {
        return AccountTotals::FrameTotals(CurrentAccount->SubAccounts, target, q);
    }));
}

void TFrameAcct::Fill()
{
    // The conversion is dropped, totals are recomputed and the grid is refilled. balancesShown
    // runs last, so its handler sees the new rows.
    m_converted.clear();
    UpdateTotals();
    if (CurrentAccount)
        Model->fill(CurrentAccount->SubAccounts);
    else
        Model->clear();
    if (hooks.balancesShown)
        hooks.balancesShown();
}

void TFrameAcct::Convert()
{
    const QString target = TargetCode();
    // With no target, the list is opened instead of the dialog, so a target is picked first.
    if (target.isEmpty()) {
        cbDistCurr->setFocus();
        cbDistCurr->DropDown();
        return;
    }
    if (!CurrentAccount)
        return;
    TfmSelectCurr dlg(AccountTotals::HoldingsOf(CurrentAccount->SubAccounts), window());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The chosen holdings are kept, so later quote changes recompute this same conversion.
    m_converted = dlg.Chosen();
    showConversion(target);
}

void TFrameAcct::showConversion(const QString &target)
{
    const auto selection = withQuotes(
        [&](const TMarketList &q) { return AccountTotals::ConvertSelected(m_converted, target, q); });
    showTotals(selection.totals);
    if (hooks.converted)
        hooks.converted(CurrencyList ? CurrencyList->NameOf(target) : target, selection.shares);
}

void TFrameAcct::QuotesChanged()
{
    const QString target = TargetCode();
    // Without an account or a target nothing is recomputed, and the labels keep their last values.
    if (!CurrentAccount || target.isEmpty())
        return;
    if (m_converted.empty())
        UpdateTotals();
    else
        showConversion(target);
}

bool TFrameAcct::SelectSubAccount(int code, const QString &flagOrSign)
{
    const auto &rows = Model->rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const SubAccountModel::Row &r = rows[i];
        // A non-zero code must equal the row's numeric code (14 matches "14"), and flagOrSign must
        // equal r.chaoHui. A code of 0 compares flagOrSign with r.accSign only. The first matching
        // row is selected, and false means no row matched.
        const bool match = code != 0 ? (r.code.toInt() == code && r.chaoHui == flagOrSign) : r.accSign == flagOrSign;
        if (match) {
            tlAcct->selectRow(int(i));
            return true;
        }
    }
    return false;
}
