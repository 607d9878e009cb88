/*
 * Keeps one application-wide flag for an open trade flow. The private constructor of the TradeFlow
 * that Begin hands out sets it, and that object's destructor clears it. While the flag is up, an
 * event filter on the application drops held-down Enter repeats. TradeFlowState emits
 * activeChanged on each change, once something has created it through Instance. CopyOf makes
 * request copies that the flow owns and that are destroyed with it.
 */
#include "TradeFlow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include <QCoreApplication>
#include <QPointer>

namespace {
// True exactly between a successful Begin and the destruction of the flow it returned.
bool g_active = false;
QString g_what;
// Created by the first Instance call; until then flows emit no activeChanged.
QPointer<TradeFlowState> g_state;

void copyBase(const TBargainingBase &from, TBargainingBase &to)
{
    // Only TransPassword and Owner are taken from the base; settings reach the copy through its
    // constructor.
    to.TransPassword = from.TransPassword;
    to.Owner = from.Owner;
}
} // namespace

TradeFlowState::TradeFlowState(QObject *parent) : QObject(parent) {}

TradeFlowState *TradeFlowState::Instance()
{
    // Parented to the application object, which deletes it; the QPointer then reads null and a
    // later call creates a new one.
    if (!g_state)
        g_state = new TradeFlowState(QCoreApplication::instance());
    return g_state;
}

bool TradeFlowState::Active()
{
    return g_active;
}

namespace {

// While a flow is open, a held Enter key does not go on confirming: its
// repeats would close a success dialog and accept the next confirmation of
// the chain (an appended order, a converted order's rate) unread. Only the
// first press of Enter counts.
class HeldEnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both the key press and its shortcut-override event are checked. An auto-repeated Return
        // or Enter is swallowed; the first press and every other key pass on.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<HeldEnterFilter> g_heldEnter;

void watchHeldEnter(bool on)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application, or when called off the application's thread, nothing is installed or
    // removed.
    if (!app || app->thread() != QThread::currentThread())
        return;
    // At most one filter: turning it on while one exists does nothing.
    if (on && !g_heldEnter) {
        g_heldEnter = new HeldEnterFilter(app);
        app->installEventFilter(g_heldEnter);
    } else if (!on && g_heldEnter) {
        app->removeEventFilter(g_heldEnter);
        // Deleting it nulls the QPointer, so the next flow installs a fresh filter.
        delete g_heldEnter;
    }
}

} // namespace

std::unique_ptr<TradeFlow> TradeFlow::Begin(const QString &what)
{
    // Refused with no side effects: the open flow's description, filter and state are left as they
    // are.
    if (g_active)
        return nullptr;
    return std::unique_ptr<TradeFlow>(new TradeFlow(what));
}

TradeFlow::TradeFlow(const QString &what)
{
    // The flag is raised before the signal, so a receiver that calls Active sees true; the
    // destructor keeps the same order for false.
    g_active = true;
    g_what = what;
    watchHeldEnter(true);
    if (g_state)
        emit g_state->activeChanged(true);
}

TradeFlow::~TradeFlow()
{
    g_active = false;
    g_what.clear();
    watchHeldEnter(false);
    if (g_state)
        emit g_state->activeChanged(false);
}

QString TradeFlow::ActiveWhat()
{
    return g_what;
}

void CopyRequestFields(const TBargaining &from, TBargaining &to)
{
    copyBase(from, to);
    to.ContractNo = from.ContractNo;
    to.TransDir = from.TransDir;
    to.Step = from.Step;
    to.Ratio = from.Ratio;
    to.SignStr = from.SignStr;
    to.BillFlag = from.BillFlag;
    to.BuyCurrency = from.BuyCurrency;
    to.SellCurrency = from.SellCurrency;
    to.BuyAmount = from.BuyAmount;
    to.SellAmount = from.SellAmount;
    to.RepeatFlag = from.RepeatFlag;
    to.IsFixedTerm = from.IsFixedTerm;
    to.SubAcc = from.SubAcc;
    to.SellCurrencyName = from.SellCurrencyName;
    to.ProName = from.ProName;
    to.ProId = from.ProId;
}

void CopyRequestFields(const TDelegate &from, TDelegate &to)
{
    // The TBargaining fields are copied first, then the order's own fields.
    CopyRequestFields(static_cast<const TBargaining &>(from), static_cast<TBargaining &>(to));
    to.OrderType = from.OrderType;
    to.QuotePrice = from.QuotePrice;
    to.ShutRate = from.ShutRate;
    to.BeginDate = from.BeginDate;
    to.EndDate = from.EndDate;
}

void CopyRequestFields(const TDelegateCancel &from, TDelegateCancel &to)
{
    copyBase(from, to);
    to.ContractNo = from.ContractNo;
}

TBargaining &TradeFlow::CopyOf(const TBargaining &shared)
{
    // The vector holds pointers, so the returned reference stays valid as more copies are added,
    // until the flow is destroyed.
    auto copy = std::make_unique<TBargaining>(shared.Settings, shared.Owner);
    CopyRequestFields(shared, *copy);
    TBargaining &ref = *copy;
    m_requests.push_back(std::move(copy));
    return ref;
}

TDelegate &TradeFlow::CopyOf(const TDelegate &shared)
{
    auto copy = std::make_unique<TDelegate>(shared.Settings, shared.Owner);
    CopyRequestFields(shared, *copy);
    TDelegate &ref = *copy;
    m_requests.push_back(std::move(copy));
    return ref;
}

TDelegateOpponent &TradeFlow::CopyOf(const TDelegateOpponent &shared)
{
    auto copy = std::make_unique<TDelegateOpponent>(shared.Settings, shared.Owner);
    // An appended order is filled through the TDelegate overload.
    CopyRequestFields(static_cast<const TDelegate &>(shared), static_cast<TDelegate &>(*copy));
    TDelegateOpponent &ref = *copy;
    m_requests.push_back(std::move(copy));
    return ref;
}

TDelegateCancel &TradeFlow::CopyOf(const TDelegateCancel &shared)
{
    auto copy = std::make_unique<TDelegateCancel>(shared.Settings, shared.Owner);
    CopyRequestFields(shared, *copy);
    TDelegateCancel &ref = *copy;
    m_requests.push_back(std::move(copy));
    return ref;
}
