/*
 * Follows the session's busy signal: while it is busy, each added widget that is still enabled is
 * disabled and recorded in m_disabled, and only those are enabled again when it clears.
 */
#include "BankButtonGuard.h"

#include "shell/core/SessionBank.h"

BankButtonGuard::BankButtonGuard(QObject *parent) : QObject(parent)
{
    connect(SessionBusy::Instance(), &SessionBusy::busyChanged, this, &BankButtonGuard::onBusyChanged);
}

void BankButtonGuard::add(QWidget *widget)
{
    m_widgets.emplace_back(widget);
    // A widget added in the middle of a transaction is disabled at once, because no busy signal
    // will arrive for it.
    if (SessionBusy::Busy() && widget->isEnabled()) {
        widget->setEnabled(false);
        m_disabled.emplace_back(widget);
    }
}

bool BankButtonGuard::MayStart()
{
    return !SessionBusy::Busy();
}

void BankButtonGuard::onBusyChanged(bool busy)
{
    if (busy) {
        for (const auto &w : m_widgets)
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                m_disabled.push_back(w);
            }
    } else {
        for (const auto &w : m_disabled)
            if (w)
                w->setEnabled(true);
        m_disabled.clear();
    }
}
