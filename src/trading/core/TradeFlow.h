#pragma once
// One trade flow at a time in the whole application. A page takes the flow
// before it shows its first dialog and keeps it until the action has ended
// (the last dialog closed); a second attempt meanwhile (a double click on
// "提交" or "确定", Enter held down, another page, the deal list) is refused
// and changes nothing. Automatic reloads wait while a flow is open
// (TradeFlowState::Active, activeChanged).
//
// Each flow fills its own copies of the requests (CopyOf): the shared
// records of the model are never overwritten by a flow that was started
// inside another one, and the copy is what is sent.

#include "model/TBargaining.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TradeFlow
{
public:
    // Takes the flow; nullptr when one is open (nothing else happens then).
    static std::unique_ptr<TradeFlow> Begin(const QString &what);
    ~TradeFlow();
    TradeFlow(const TradeFlow &) = delete;
    TradeFlow &operator=(const TradeFlow &) = delete;

    // What the open flow is doing (for the log); empty when none is open.
    static QString ActiveWhat();

    // A copy of a request record owned by this flow: same type, every field
    // (owner and settings included) copied.
    TBargaining &CopyOf(const TBargaining &shared);
    TDelegate &CopyOf(const TDelegate &shared);
    TDelegateOpponent &CopyOf(const TDelegateOpponent &shared);
    TDelegateCancel &CopyOf(const TDelegateCancel &shared);

private:
    explicit TradeFlow(const QString &what);
    std::vector<std::unique_ptr<TBargainingBase>> m_requests;
};

// Field copies of the request records (TForexBase is not copyable).
void CopyRequestFields(const TBargaining &from, TBargaining &to);
void CopyRequestFields(const TDelegate &from, TDelegate &to);
void CopyRequestFields(const TDelegateCancel &from, TDelegateCancel &to);

// Whether a flow is open, with a signal for the windows' timers.
class TradeFlowState : public QObject
{
    Q_OBJECT
public:
    static TradeFlowState *Instance();
    static bool Active();

signals:
    void activeChanged(bool active);

private:
    explicit TradeFlowState(QObject *parent);
    friend class TradeFlow;
};
