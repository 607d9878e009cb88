#pragma once
// The bank operations of the client. Each sends its bank transaction (or
// every page of a paged query) through one TWebDownloader, checks the
// answer and reads it into the records, on the GUI thread, blocking the
// caller while the event loop runs. Only one runs at a time (see
// TransactionGuard): one that tries to start meanwhile is refused with
// EResponseError. Every failure is an EResponseError whose text is ready to
// show, except where an operation says otherwise.
//
// The money operations (the deal step of SendBargaining, SendDelegate,
// SendDelegateOpponent, SendDelegateCancel) raise EOutcomeUnknown instead
// when their request left but no checked answer came back (time-out, a
// dropped connection, an unusable or unreadable answer): the bank may have
// carried it out. A request refused before it left, a bank ERROR answer and
// the bank's refusal pages stay EResponseError.

#include <QString>
#include <functional>
#include <memory>

class QObject;
class TKLineList;
class TMarketList;
class TSettings;
class TUser;
class TAccount;
class TInCom;
class TBargaining;
class TDelegate;
class TDelegateOpponent;
class TDelegateCancel;
class TBargainingHistory;
class TBargainingToday;

class TGetData
{
public:
    // A page count beyond this is not believed: the query fails.
    static constexpr int kMaxPageCount = 1000;

    // 100101. Sets settings.SessionKey; returns the new user. A fetch that
    // brought no answer document is logged ("验证身份出错" and the page).
    static std::unique_ptr<TUser> Login(const QString &loginNo, const QString &password, const QString &verCode,
                                        const QString &digest, TSettings &settings);
    // 310102. Never raises: any failure ends the reading with a log entry;
    // the accounts read until then stay.
    static void LoadAccounts(TUser &user);
    // 310600 / 310800: appends the card account's sub-accounts.
    static void LoadSubAccounts(TAccount &card);
    // 310700
    static void UpdateSubAccounts(TAccount &card);
    // 310100
    static void LoadBalance(TAccount &account);
    // 310200, paged. A failure on a later page empties the statement, marks
    // it Incomplete, shows the warning "通讯故障，请稍后再试" and ends
    // normally.
    static void LoadStatement(TInCom &query);
    // Step "0001": 320102 / 320902; "0003": 320100 / 320903; "0002" sends
    // nothing. A sent trade clears IsFixedTerm.
    static void SendBargaining(TBargaining &trade);
    // 320200 / 321002
    static void SendDelegate(TDelegate &order);
    // 321104 / 321204 (SignStr := ContractNo first)
    static void SendDelegateOpponent(TDelegateOpponent &order);
    // 320400
    static void SendDelegateCancel(TDelegateCancel &cancel);
    // 320700 at the Shenzhen branch for a query with a contract number,
    // otherwise pages of 320600 ("3115") or 320800, each after the page
    // wait; sorted newest first at the end.
    static void LoadHistory(TBargainingHistory &query);
    // Today's pages of 320600 (no wait) or 320800 (page wait before each).
    static void LoadToday(TBargainingToday &query);

    // Keep-alive requests: start the navigation and return; no answer is
    // read, LastRequestTick is not touched, nothing is raised. Skipped while
    // a transaction is in progress.
    static void KeepAliveOrders(const TAccount &account);
    static void KeepAliveSubAccounts(const TAccount &account);
    static void NavigateNoWait(const QString &url);
    static bool IsPageUnavailable();

    // The image fetch of the login (see ImageFetcher).
    static void FetchToFile(const QString &url, const QString &path);

    // --- One-off loads of the public feeds ----------------------------------
    // Each takes its address from the current branch controller, starts its
    // request and returns at once; nothing waits. When the answer is in, or
    // the load failed or ran out of FeedLoadTimeoutMs, the list is updated on
    // the calling thread (under its feed lock) and `done` runs there. An
    // answer that does not count (not 2xx, cut short, a page) and an answer
    // that arrives after the controller was replaced change nothing. The
    // settings give the proxy and the index visibility (copied at the call).
    // Nothing happens after `context` is destroyed; the lists passed must
    // live as long as it (the shared lists with no context always do).
    static inline int FeedLoadTimeoutMs = 15000;
    // Merges the bank-quote feed; `done(merged)`: some quote was merged.
    static void LoadBankQuotes(TMarketList &list, const TSettings &settings, QObject *context = nullptr,
                               std::function<void(bool merged)> done = {});
    // Merges the international feed when the branch has one.
    static void LoadInterQuotes(TMarketList &pairs, TMarketList &indices, const TSettings &settings,
                                QObject *context = nullptr, std::function<void(bool merged)> done = {});
    // Clears the list at once, then fills it with the chart bars of the pair
    // ("1427") and period (0 day, 1 month, 2 5-minute, 3 15-minute, 4
    // 30-minute, 5 60-minute); `done(bars)` with the number of bars.
    static void LoadKLine(TKLineList &list, const QString &pairCode, int period, QObject *context = nullptr,
                          std::function<void(int bars)> done = {});

    // Makes these operations the bank gateway of the records' Execute.
    static void InstallGateway();
};
