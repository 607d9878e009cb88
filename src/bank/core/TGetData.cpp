/*
 * Carries out the bank transactions and the one-off feed loads. Each transaction builds its URL
 * with TransactionUrls and opens a Session, which holds the transaction guard and publishes its
 * downloader as the current one. It then fetches and checks the answer and reads it into the model
 * objects with AnswerReaders. Money transactions use FetchMoney, so an answer lost after the
 * request left raises EOutcomeUnknown. Feed loads run asynchronously through FeedLoad and report
 * only through their callbacks.
 */
#include "TGetData.h"
#include "model/TServerClock.h"

#include "AnswerCheck.h"
#include "AnswerDocument.h"
#include "AnswerReaders.h"
#include "BankBrowser.h"
#include "BankGatewayImpl.h"
#include "BankNetwork.h"
#include "BankTiming.h"
#include "DiagnosticLog.h"
#include "EAnswerError.h"
#include "FeedFetch.h"
#include "ImageFetcher.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/QuoteContext.h"
#include "model/SharedInstances.h"
#include "model/TInCom.h"
#include "model/TKLineData.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "bank/branches/TShenZhenBranchController.h"
#include "model/TUser.h"
#include "TWebDownloader.h"
#include "TransactionGuard.h"
#include "TransactionUrls.h"
#include "platform/core/BlockingWait.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

// With no settings loaded, every transaction fails here with the customer message before anything
// is sent.
TSettings &settings()
{
    if (!Settings)
        throw EResponseError(QStringLiteral("没有可用的银行连接。"));
    return *Settings;
}

// One transaction (or one paged query): holds the guard, owns the fetcher
// and keeps it in the CurrentDownloader slot while it lives.
class Session
{
public:
    // The body runs after both members exist, so the guard is already held when the downloader
    // becomes current. The destructor clears the slot before the downloader is destroyed and the
    // lock released.
    Session() { SetCurrentDownloader(&m_downloader); }
    ~Session() { SetCurrentDownloader(nullptr); }

    // Downloads the URL and loads its page text.
    AnswerDocument Fetch(const QString &url)
    {
        settings().TouchRequestTick();
        m_downloader.Download(url);
        return AnswerDocument::Load(m_downloader.GetPageText());
    }
    AnswerDocument FetchChecked(const QString &url)
    {
        AnswerDocument doc = Fetch(url);
        AnswerCheck::CheckAnswer(doc);
        return doc;
    }
    QString PageText() const { return m_downloader.GetPageText(); }

    // A money transaction (deal, order, appended order, cancel). A fetch
    // whose request never reached the connection, the bank's refusal pages
    // and ERROR answers are ordinary failures; any other fetch without a
    // usable answer after the request left raises EOutcomeUnknown, since
    // the bank may have carried it out.
    AnswerDocument FetchMoney(const QString &url, const QString &txCode)
    {
        AnswerDocument doc = Fetch(url);
        if (!doc.Root()) {
            // Nothing was carried out when the request never left, or when a real page is a bank
            // refusal page, so an ordinary transport failure is raised. An HTTP error, a time-out,
            // an oversized answer or a page without a document leaves the outcome unknown.
            const bool answered = m_downloader.LastOutcome() == BankBrowser::Outcome::Page;
            if (!m_downloader.RequestLeft() || (answered && AnswerCheck::IsRefusalPage(doc.PageText())))
                throw AnswerCheck::TransportFailure(doc.PageText());
            throw outcomeUnknown(txCode, outcomeName(m_downloader.LastOutcome()));
        }
        AnswerCheck::CheckAnswer(doc);
        return doc;
    }

    // Reads a checked money answer; an answer that passed the error check
    // but cannot be read leaves the outcome unknown.
    template <typename Reader>
    static void ReadMoneyAnswer(const QString &txCode, Reader &&read)
    {
        try {
            read();
        } catch (const EAnswerError &e) {
            throw outcomeUnknown(txCode, QStringLiteral("unreadable answer: ") + e.Detail());
        }
    }

private:
    static EOutcomeUnknown outcomeUnknown(const QString &txCode, const QString &detail)
    {
        // The entry is logged before the exception is built, so every unknown outcome reaches the
        // log even if a caller swallows the exception.
        DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n") + txCode
                             + QStringLiteral(" outcome unknown: ") + detail);
        return EOutcomeUnknown(txCode, detail);
    }
    static QString outcomeName(BankBrowser::Outcome outcome)
    {
        switch (outcome) {
        case BankBrowser::Outcome::Page:
            return QStringLiteral("answer without a document");
        case BankBrowser::Outcome::HttpError:
            return QStringLiteral("HTTP error status");
        case BankBrowser::Outcome::NetworkError:
            return QStringLiteral("connection failed after the request left");
        case BankBrowser::Outcome::TimedOut:
            return QStringLiteral("no answer in time");
        case BankBrowser::Outcome::TooLarge:
            return QStringLiteral("answer too large");
        // None, like any value not listed, ends in the generic "no answer" below.
        case BankBrowser::Outcome::None:
            break;
        }
        return QStringLiteral("no answer");
    }

public:

private:
    // Declared before the downloader, so the guard is taken first and released last.
    TransactionGuard::Lock m_lock;
    TWebDownloader m_downloader;
};

// The pacing of paged queries. The window keeps painting and its timers
// keep running; user input is discarded and the session's guard stays
// taken, so no other transaction starts between two pages.
void pageWait()
{
    BlockingWait::sleep(BankTiming::PageWaitMs());
}

int checkedPageCount(int count)
{
    // A count above kMaxPageCount is treated as an unreadable answer, which caps how many pages a
    // loop can request.
    if (count > TGetData::kMaxPageCount)
        throw EAnswerError(QStringLiteral("PAGECOUNT %1 beyond the limit").arg(count));
    return count;
}

const TAccount &ownerOf(const TAccount *owner)
{
    return TransactionUrls::OwnerOf(owner);
}

// The page loops of LoadHistory and LoadToday.
void loadDealPages(Session &session, TBargainingHistory &query, AnswerReaders::DealList kind, double begin,
                   double end, bool waitEachPage, const TBranchBankController *branch)
{
    // Deal lists pass 0 and order lists 1 as the last DealList argument.
    const bool deals = kind == AnswerReaders::DealList::HistoryDeals || kind == AnswerReaders::DealList::TodayDeals;
    const TAccount &account = ownerOf(query.Owner);
    int page = 1;
    // count starts at 1 so page 1 is always fetched. Each reader gets the previous count and
    // returns the total; e.g. 3 from page 1 runs pages 2 and 3, and 0 or 1 stops after page 1.
    int count = 1;
    do {
        const QString url = TransactionUrls::DealList(settings(), account, begin, end, page, deals ? 0 : 1);
        // When asked, the wait comes before every request, the first one included.
        if (waitEachPage)
            pageWait();
        const AnswerDocument doc = session.FetchChecked(url);
        count = checkedPageCount(AnswerReaders::DealListPage(doc, query, kind, count, branch));
        ++page;
    } while (page <= count);
}

// One one-off feed load: a fresh HTTP client with the caller's proxy, owned
// by the context object so that it goes (and its request is given up) when
// the context does.
class FeedLoad : public QObject
{
public:
    using Done = std::function<void(const FeedFetch::Result &)>;

    static void Run(const QString &url, const TSettings &settings, QObject *context, Done done)
    {
        // Without a context the load hangs on the application object and lives until its fetch
        // ends.
        QObject *owner = context ? context : QCoreApplication::instance();
        auto *load = new FeedLoad(owner);
        if (url.trimmed().isEmpty()) {
            // Nothing to fetch: the answer is "nothing", still never inside
            // the caller's own call.
            QTimer::singleShot(0, load, [load, done = std::move(done)] {
                load->deleteLater();
                if (done)
                    done(FeedFetch::Result{});
            });
            return;
        }
        load->m_manager.setProxy(FeedFetch::ProxyFor(settings));
        // The callback clears m_fetch before deleting the load, so the destructor does not abort a
        // fetch that has already ended.
        load->m_fetch = FeedFetch::Start(
            load->m_manager, url.trimmed(), TGetData::FeedLoadTimeoutMs,
            [load, done = std::move(done)](const FeedFetch::Result &r) {
                load->m_fetch = nullptr;
                load->deleteLater();
                if (done)
                    done(r);
            },
            BankNetwork::SslConfiguration());
    }

    ~FeedLoad() override
    {
        // Destroying the context destroys the load, which aborts a pending fetch, so its callback
        // never runs.
        if (m_fetch)
            m_fetch->Abort();
    }

private:
    explicit FeedLoad(QObject *parent) : QObject(parent) {}

    QNetworkAccessManager m_manager;
    QPointer<FeedFetch> m_fetch;
};

} // namespace

void TGetData::LoadBankQuotes(TMarketList &list, const TSettings &settings, QObject *context,
                              std::function<void(bool)> done)
{
    // The controller is captured and compared again when the answer arrives. If the branch changed
    // meanwhile, the answer is discarded and done gets false.
    const auto controller = CurrentBranchController();
    const QString url = controller ? controller->BankQuoteUrl : QString();
    FeedLoad::Run(url, settings, context, [&list, controller, done = std::move(done)](const FeedFetch::Result &r) {
        bool merged = false;
        if (r.ok && controller && CurrentBranchController() == controller) {
            try {
                QuoteContext quotes = QuoteContext::ForGuiThread();
                // Merging happens under BankFeedLock. Any exception counts as no merge, and
                // success needs at least one parsed record.
                QMutexLocker l(BankFeedLock);
                controller->MergeBankQuotes(list, r.text, quotes);
                merged = quotes.ParsedRecords() > 0;
            } catch (...) {
            }
        }
        if (done)
            done(merged);
    });
}

void TGetData::LoadInterQuotes(TMarketList &pairs, TMarketList &indices, const TSettings &settings, QObject *context,
                               std::function<void(bool)> done)
{
    const auto controller = CurrentBranchController();
    const QString url = controller ? controller->IntlQuoteUrl : QString();
    FeedLoad::Run(url, settings, context,
                  [&pairs, &indices, controller, copy = settings, done = std::move(done)](const FeedFetch::Result &r) {
                      bool merged = false;
                      if (r.ok && controller && CurrentBranchController() == controller) {
                          try {
                              QuoteContext quotes = QuoteContext::ForGuiThread();
                              QMutexLocker l(IntlFeedLock);
                              controller->MergeInterQuotes(pairs, r.text, indices, copy, quotes);
                              merged = quotes.ParsedRecords() > 0;
                          } catch (...) {
                          }
                      }
                      if (done)
                          done(merged);
                  });
}

void TGetData::LoadKLine(TKLineList &list, const QString &pairCode, int period, QObject *context,
                         std::function<void(int)> done)
{
    // The list is cleared at once and stays empty until the callback fills it. done gets the
    // record count, 0 after any failure.
    list.Clear();
    const auto controller = CurrentBranchController();
    const QString url = controller ? controller->KLineUrl(pairCode, period) : QString();
    TSettings proxyOnly;
    if (Settings)
        proxyOnly = *Settings;
    FeedLoad::Run(url, proxyOnly, context, [&list, controller, done = std::move(done)](const FeedFetch::Result &r) {
        if (r.ok && controller) {
            try {
                controller->ParseKLine(list, r.text);
            } catch (...) {
            }
        }
        if (done)
            done(list.Count());
    });
}

std::unique_ptr<TUser> TGetData::Login(const QString &loginNo, const QString &password, const QString &verCode,
                                       const QString &digest, TSettings &s)
{
    const QString url = TransactionUrls::Login(s, loginNo, password, verCode, digest);
    Session session;
    const AnswerDocument doc = session.Fetch(url);
    // A login answer without a document is logged with its page text before the transport failure
    // is raised.
    if (!doc.Root()) {
        DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n验证身份出错\r\n")
                             + doc.PageText());
        throw AnswerCheck::TransportFailure(doc.PageText());
    }
    AnswerCheck::CheckAnswer(doc);
    QString sessionKey;
    auto user = AnswerReaders::Login(doc, &s, password, &sessionKey);
    // The session key reaches the settings only after the answer has been checked and read.
    s.SessionKey = sessionKey;
    return user;
}

void TGetData::LoadAccounts(TUser &user)
{
    // The page is kept before CheckAnswer, so a refused answer is logged with the bank's own text.
    // Every exception is logged and not rethrown.
    QString page;
    try {
        const QString url = TransactionUrls::AccountList(settings(), user);
        Session session;
        const AnswerDocument doc = session.Fetch(url);
        page = doc.PageText();
        AnswerCheck::CheckAnswer(doc);
        AnswerReaders::Accounts(doc, user);
    } catch (const std::exception &e) {
        if (page.isEmpty())
            page = QString::fromUtf8(e.what());
        DiagnosticLog::Write(QStringLiteral("Error Response:") + page + QStringLiteral("\r\n"));
    }
}

void TGetData::LoadSubAccounts(TAccount &card)
{
    const QString url = TransactionUrls::SubAccounts(settings(), card);
    Session session;
    AnswerReaders::SubAccounts(session.FetchChecked(url), card);
}

void TGetData::UpdateSubAccounts(TAccount &card)
{
    const QString url = TransactionUrls::UpdateSubAccounts(settings(), card);
    Session session;
    session.FetchChecked(url);
}

void TGetData::LoadBalance(TAccount &account)
{
    const QString url = TransactionUrls::Balance(settings(), account);
    Session session;
    AnswerReaders::Balance(session.FetchChecked(url), account);
}

void TGetData::LoadStatement(TInCom &query)
{
    const auto branch = CurrentBranchController();
    // Cleared up front and set again only when a later page fails.
    query.Incomplete = false;
    const QString first = TransactionUrls::Statement(settings(), query, 1, 1, QString());
    Session session;
    const AnswerReaders::StatementPage page1 =
        AnswerReaders::Statement(session.FetchChecked(first), query, true, branch.get());
    const int count = checkedPageCount(page1.PageCount);
    // Each later request carries the previous answer's AStr and page - 1; e.g. page 3 goes out
    // with 2 and page 2's AStr.
    QString aStr = page1.AStr;
    for (int page = 2; page <= count; ++page) {
        try {
            const QString url = TransactionUrls::Statement(settings(), query, page, page - 1, aStr);
            pageWait();
            aStr = AnswerReaders::Statement(session.FetchChecked(url), query, false, branch.get()).AStr;
        } catch (const std::exception &) {
            query.Details.Clear();
            query.Incomplete = true;
            Msg::warning(QStringLiteral("通讯故障，请稍后再试"));
            return;
        }
    }
}

void TGetData::SendBargaining(TBargaining &trade)
{
    // Step "0002" is skipped silently; only "0001" (rate request) and "0003" (deal confirmation)
    // go out.
    if (trade.Step == QLatin1String("0002"))
        return;
    const bool rate = trade.Step == QLatin1String("0001");
    if (!rate && trade.Step != QLatin1String("0003"))
        throw EResponseError(QStringLiteral("交易步骤无效，交易未发送！"));
    const QString url = rate ? TransactionUrls::RateRequest(settings(), trade)
                             : TransactionUrls::DealConfirm(settings(), trade);
    {
        Session session;
        if (rate) {
            AnswerReaders::RateAnswer(session.FetchChecked(url), trade);
        } else {
            // Fixed-term deals use 320903 and no deal answer is read for them; others use 320100.
            const QString code = trade.IsFixedTerm ? QStringLiteral("320903") : QStringLiteral("320100");
            const AnswerDocument doc = session.FetchMoney(url, code);
            if (!trade.IsFixedTerm)
                Session::ReadMoneyAnswer(code, [&] { AnswerReaders::DealAnswer(doc, trade); });
        }
    }
    trade.IsFixedTerm = false;
}

void TGetData::SendDelegate(TDelegate &order)
{
    const QString url = TransactionUrls::Delegate(settings(), order);
    const QString code = order.IsFixedTerm ? QStringLiteral("321002") : QStringLiteral("320200");
    Session session;
    const AnswerDocument doc = session.FetchMoney(url, code);
    Session::ReadMoneyAnswer(code, [&] { AnswerReaders::DelegateAnswer(doc, order, order.IsFixedTerm); });
}

void TGetData::SendDelegateOpponent(TDelegateOpponent &order)
{
    // The existing contract travels as the signature field.
    order.SignStr = order.ContractNo;
    const QString url = TransactionUrls::DelegateOpponent(settings(), order);
    const QString code = order.IsFixedTerm ? QStringLiteral("321204") : QStringLiteral("321104");
    Session session;
    const AnswerDocument doc = session.FetchMoney(url, code);
    Session::ReadMoneyAnswer(code, [&] { AnswerReaders::DelegateOpponentAnswer(doc, order); });
}

void TGetData::SendDelegateCancel(TDelegateCancel &cancel)
{
    const QString url = TransactionUrls::DelegateCancel(settings(), cancel);
    Session session;
    // The cancel answer is only checked, never read.
    session.FetchMoney(url, QStringLiteral("320400"));
}

void TGetData::LoadHistory(TBargainingHistory &query)
{
    const auto branch = CurrentBranchController();
    // The single-contract lookup runs only for a contract number under a
    // TShenZhenBranchController; every other case pages through the deal list.
    const bool single = !query.ContractNo.trimmed().isEmpty()
        && dynamic_cast<const TShenZhenBranchController *>(branch.get()) != nullptr;
    if (single) {
        const QString url = TransactionUrls::SingleContract(settings(), query);
        Session session;
        pageWait();
        AnswerReaders::SingleContract(session.FetchChecked(url), query);
    } else {
        // Called only for its effect, before any session opens; the result is unused.
        ownerOf(query.Owner);
        Session session;
        const auto kind = query.ListsDeals() ? AnswerReaders::DealList::HistoryDeals
                                             : AnswerReaders::DealList::HistoryOrders;
        loadDealPages(session, query, kind, query.BeginDate, query.EndDate, true, branch.get());
    }
    query.SortNewestFirst();
}

void TGetData::LoadToday(TBargainingToday &query)
{
    const auto branch = CurrentBranchController();
    ownerOf(query.Owner);
    const double today = ProgramToday();
    const bool deals = query.ListsDeals();
    {
        Session session;
        // Today's deal lists page without waits; order lists wait before each page.
        loadDealPages(session, query,
                      deals ? AnswerReaders::DealList::TodayDeals : AnswerReaders::DealList::TodayOrders, today, today,
                      !deals, branch.get());
    }
    query.SortNewestFirst();
}

void TGetData::KeepAliveOrders(const TAccount &account)
{
    try {
        // Keep-alives skip while a transaction holds the guard or when no settings exist, and
        // every error is swallowed, so they never interrupt the user.
        if (TransactionGuard::Busy() || !Settings)
            return;
        const double today = ProgramToday();
        NavigateNoWait(TransactionUrls::DealList(*Settings, account, today, today, 1, 1));
    } catch (...) {
    }
}

void TGetData::KeepAliveSubAccounts(const TAccount &account)
{
    try {
        if (TransactionGuard::Busy() || !Settings)
            return;
        NavigateNoWait(TransactionUrls::UpdateSubAccounts(*Settings, account));
    } catch (...) {
    }
}

void TGetData::NavigateNoWait(const QString &url)
{
    try {
        BankBrowser::Instance()->NavigateNoWait(url);
    } catch (...) {
    }
}

bool TGetData::IsPageUnavailable()
{
    return BankBrowser::Instance()->IsPageUnavailable();
}

void TGetData::FetchToFile(const QString &url, const QString &path)
{
    ImageFetcher::FetchToFile(url, path);
}

void TGetData::InstallGateway()
{
    // One gateway lives for the whole program and is installed again on every call.
    static BankGatewayImpl gateway;
    BankGateway::Install(&gateway);
}
