/*
 * Builds the account page: a clickable title, a pie chart of converted shares, the account frame
 * and an update button. The frame computes the converted totals and passes the per-currency shares
 * back through its converted hook, which rebuilds the pie. Notifications and quote changes are
 * forwarded to the frame. UpdateSubAccounts runs the bank update and then the sub-account fetch.
 * On success it raises MsgAccountChanged through notifyMain, or handles that message itself when
 * no hook is set.
 */
#include "TAccountFm.h"

#include "shell/core/AccountRefresh.h"
#include "BankButtonGuard.h"
#include "shell/core/NotificationRouter.h"
#include "shell/core/SessionBank.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "TFrameAcct.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "platform/core/MessageBoxes.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QVBoxLayout>

TAccountFm::TAccountFm(QWidget *parent) : QWidget(parent), m_guard(new BankButtonGuard(this))
{
    setObjectName(QStringLiteral("TAccountFm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    LabTitle = new QLabel(QStringLiteral("账户信息"), this);
    LabTitle->setObjectName(QStringLiteral("LabTitle"));
    LabTitle->setStyleSheet(QStringLiteral("background:#3598D9;color:white;font-weight:bold;padding:5px;"));
    LabTitle->setCursor(Qt::PointingHandCursor);
    // The filter routes a click on the title label to eventFilter, which opens the overview.
    LabTitle->installEventFilter(this);
    layout->addWidget(LabTitle);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("外汇分布图"));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    Series = new QPieSeries(chart);
    chart->addSeries(Series);
    Chart = new QChartView(chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMinimumHeight(200);
    layout->addWidget(Chart, 2);

    Frame = new TFrameAcct(this);
    layout->addWidget(Frame, 3);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch(1);
    BtnUpdate = new QPushButton(QStringLiteral("更新子账户信息"), this);
    BtnUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    buttons->addWidget(BtnUpdate);
    layout->addLayout(buttons);
    m_guard->add(BtnUpdate);
    connect(BtnUpdate, &QPushButton::clicked, this, &TAccountFm::UpdateSubAccounts);

    // The pie is rebuilt from scratch on each conversion. Shares whose total is zero, negative or
    // NaN are skipped, because !(total > 0) is true in all three cases. Without a currency list
    // the slice uses the raw code: target name T and code "14" give T + "(14折算)".
    Frame->hooks.converted = [this](const QString &target, const std::vector<AccountTotals::Share> &shares) {
        Series->clear();
        for (const auto &s : shares) {
            if (!(s.total > 0))
                continue;
            const QString name = CurrencyList ? CurrencyList->NameOf(s.code) : s.code;
            auto *slice = Series->append(target + QStringLiteral("(") + name + QStringLiteral("折算)"), s.total);
            slice->setLabelVisible(false);
        }
    };
}

bool TAccountFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabTitle && event->type() == QEvent::MouseButtonRelease && hooks.showOverview) {
        hooks.showOverview();
        // The release is consumed only when showOverview is set; otherwise the event goes on to
        // QWidget.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TAccountFm::FocusFirstControl(int)
{
    // The type argument is ignored; focus always goes to the frame's target-currency list.
    Frame->cbDistCurr->setFocus();
}

void TAccountFm::ResetPage()
{
    Series->clear();
    Frame->Reset();
}

void TAccountFm::HandleNotification(int message, int)
{
    if (message != MsgAccountChanged)
        return;
    // Fill drops the frame's chosen conversion, so the pie is emptied to match it. The trade
    // pages' sub-account lists are refreshed last.
    Frame->Fill();
    Series->clear();
    if (hooks.subAccountsShown)
        hooks.subAccountsShown();
}

void TAccountFm::QuotesChanged()
{
    Frame->QuotesChanged();
}

int TAccountFm::SliceCount() const
{
    return Series->count();
}

QStringList TAccountFm::SliceLabels() const
{
    QStringList out;
    for (QPieSlice *s : Series->slices())
        out << s->label();
    return out;
}

void TAccountFm::UpdateSubAccounts()
{
    // m_updating blocks a second run while the wait cursor is up. Without a current account there
    // is nothing to refresh.
    if (m_updating || !BankButtonGuard::MayStart() || !CurrentAccount)
        return;
    m_updating = true;
    BtnUpdate->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool ok = false;
    try {
        SessionBank::Current().UpdateSubAccounts(*CurrentAccount);
        // The refresh is told here whether it worked.
        ok = AccountRefresh::FetchSubAccounts(*CurrentAccount, SessionBank::Current(), &error);
    } catch (...) {
        error = AccountRefresh::ErrorText(std::current_exception());
    }
    QApplication::restoreOverrideCursor();
    // The button is re-enabled only if BankButtonGuard::MayStart() allows it now, not
    // unconditionally.
    BtnUpdate->setEnabled(BankButtonGuard::MayStart());
    m_updating = false;
    // ok stays false when either call throws, so the text from ErrorText is shown and no
    // notification is sent.
    if (!ok) {
        Msg::error(error, QStringLiteral("交易失败！"));
        return;
    }
    // Every page shows the fetched sub-accounts.
    if (hooks.notifyMain)
        hooks.notifyMain(MsgAccountChanged, 1);
    else
        HandleNotification(MsgAccountChanged, 1);
    Msg::information(QStringLiteral("更新子账户信息完成！"));
}
