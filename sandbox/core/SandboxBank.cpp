/*
 * Holds the sandbox bank's whole state behind one mutex and answers its HTTP routes: the
 * transaction endpoint, the login page and its picture, the control prefix, the quote servers and
 * the bulletin. A scenario text is loaded through resetLocked, which builds a new book before it
 * touches the state, so a failed load keeps the old book and the old text. A transaction request
 * is first logged; a pending control fault for its code may then replace or alter the answer, and
 * otherwise the session, SKEY, USERID and submission interval are checked before a handler from
 * the table builds the XML answer. Refusals thrown during a call become XML errors or bank pages.
 */
#include "SandboxBank.h"

#include "AccountDesk.h"
#include "BankPages.h"
#include "ContractDesk.h"
#include "ControlDesk.h"
#include "NewsDesk.h"
#include "QuoteDesk.h"
#include "Ledger.h"
#include "LoginDesk.h"
#include "RawQuery.h"
#include "ScenarioLoader.h"
#include "TradeDesk.h"
#include "TransactionCall.h"
#include "XmlAnswer.h"

#include <QFile>

namespace {

using Handler = XmlAnswer (*)(TransactionCall &);

// The nineteen transactions, 100101 (the login) apart.
const QHash<QString, Handler> &handlers()
{
    // Function-local static, built on the first call and shared afterwards; several codes share
    // one handler, so the code itself is what a handler must look at when behaviour differs.
    static const QHash<QString, Handler> table = {
        {QStringLiteral("310102"), &AccountDesk::cardAccounts},
        {QStringLiteral("310600"), &AccountDesk::subAccounts},
        {QStringLiteral("310800"), &AccountDesk::subAccounts},
        {QStringLiteral("310700"), &AccountDesk::updateSubAccounts},
        {QStringLiteral("310100"), &AccountDesk::balances},
        {QStringLiteral("310200"), &AccountDesk::statement},
        {QStringLiteral("320102"), &TradeDesk::quote},
        {QStringLiteral("320100"), &TradeDesk::confirm},
        {QStringLiteral("320902"), &TradeDesk::quote},
        {QStringLiteral("320903"), &TradeDesk::confirm},
        {QStringLiteral("320200"), &TradeDesk::placeOrder},
        {QStringLiteral("321002"), &TradeDesk::placeOrder},
        {QStringLiteral("321104"), &TradeDesk::appendOrder},
        {QStringLiteral("321204"), &TradeDesk::appendOrder},
        {QStringLiteral("320400"), &TradeDesk::cancelOrder},
        {QStringLiteral("320700"), &ContractDesk::singleContract},
        {QStringLiteral("320600"), &ContractDesk::contractList},
        {QStringLiteral("320800"), &ContractDesk::contractList},
    };
    return table;
}

// The login has no table entry because it runs without a session and needs the whole request, so
// both serveTransaction and transactionLocked test for it beside the table.
const QString kLoginCode = QStringLiteral("100101");
// The bank quotes the transaction endpoint serves for 310000000.
const QString kBankQuotesCode = QStringLiteral("R00001");

// Every XML answer, error or not, goes out as HTTP 200 with no-cache; a client tells failure only
// from the XML.
HttpReply xmlReply(const XmlAnswer &answer)
{
    HttpReply r = HttpReply::make(200, XmlAnswer::kContentType, answer.toBytes());
    r.addHeader("Cache-Control", "no-cache");
    return r;
}

HttpReply pageReply(BankPages::Kind kind)
{
    return HttpReply::make(200, BankPages::kContentType, BankPages::page(kind));
}

// The code and message end up in the XML error document, not in the HTTP status.
HttpReply refusal(const QString &code, const QString &message)
{
    return xmlReply(XmlAnswer::error(code, {message}));
}

// The bank time comes from the scenario's clock, which may be frozen or set to another day, so the
// wall time is kept beside it.
RequestLogEntry logEntry(const BankState &state, const HttpRequestView &request)
{
    RequestLogEntry e;
    e.bankTime = state.clock.now();
    e.wallTime = QDateTime::currentDateTime();
    e.path = request.path;
    e.rawQuery = request.rawQuery;
    return e;
}

} // namespace

// The secret is made fresh for each bank object.
SandboxBank::SandboxBank()
{
    m_state.secret = SessionRegistry::randomToken(16);
    // The quote walk differs from run to run unless a seed is set.
    m_state.quotes.seed = quint32(QDateTime::currentMSecsSinceEpoch());
}

// On an open failure the message carries the path and the system's reason; error must point
// somewhere, as it is written without a check.
bool SandboxBank::loadFile(const QString &scenarioPath, QString *error)
{
    QFile f(scenarioPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(scenarioPath, f.errorString());
        return false;
    }
    return loadJson(f.readAll(), error);
}

// The new text is put in place first because resetLocked reads m_scenario; if it fails, the
// previous text is restored, and since resetLocked changes nothing before its load succeeds, text
// and book still match.
bool SandboxBank::loadJson(const QByteArray &scenarioJson, QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray previous = m_scenario;
    m_scenario = scenarioJson;
    if (!resetLocked({}, false, error)) {
        m_scenario = previous;
        return false;
    }
    return true;
}

// Caller holds m_mutex. A valid clock overrides both the scenario's start and its frozen flag; an
// invalid one keeps the scenario's own setting.
bool SandboxBank::resetLocked(const QDateTime &clock, bool frozen, QString *error)
{
    ScenarioLoader::ClockSetting setting;
    if (!ScenarioLoader::readClock(m_scenario, &setting, error))
        return false;
    if (clock.isValid()) {
        setting.start = clock;
        setting.frozen = frozen;
    }
    // A scenario start of "now" reads as an invalid time, which means the current Beijing time.
    QDateTime start = setting.start.isValid() ? setting.start : BankClock::beijingNow();
    // Milliseconds are dropped, so a start read at 10:00:00.734 becomes 10:00:00.
    start = start.addMSecs(-start.time().msec());
    BankBook book;
    // The book is built into a local first; on failure the current state is left exactly as it
    // was.
    if (!ScenarioLoader::load(m_scenario, start, &book, error))
        return false;
    m_state.book = std::move(book);
    m_state.clock.set(start, setting.frozen);
    // Sessions, faults and the log belong to the old book and are cleared with it.
    m_state.sessions.clear();
    m_state.faults.clear();
    m_state.log.clear();
    m_state.lastCode.clear();
    m_state.lastSessionId.clear();
    // Last, because the quote walk restarts from the rates of the book just stored.
    QuoteDesk::reset(m_state);
    return true;
}

void SandboxBank::registerRoutes(Router &router)
{
    // The paths are read once here, so a later load with other paths does not move these routes.
    const BankSettings settings = withState([](BankState &s) { return s.book.settings; });
    router.add(settings.transactionPath, [this](const HttpRequestView &r) { return serveTransaction(r); });
    router.add(settings.loginPath, [this](const HttpRequestView &r) { return serveLoginPage(r); });
    router.add(settings.picturePath, [this](const HttpRequestView &r) { return servePicture(r); });
    router.addPrefix(kControlPrefix, [this](const HttpRequestView &r) { return serveControl(r); });
    // The quote and bulletin desks work on the state directly, so these routes take the lock
    // themselves; the other serve methods lock inside.
    router.addPrefix(QuoteDesk::kPrefix, [this](const HttpRequestView &r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return QuoteDesk::serve(m_state, r);
    });
    router.add(NewsDesk::kBulletinPath, [this](const HttpRequestView &r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return NewsDesk::serveBulletin(m_state, r);
    });
}

// performed is the real answer only when wasPerformed is true; otherwise it is a default reply.
HttpReply SandboxBank::applyFault(const Fault &fault, HttpReply performed, bool wasPerformed)
{
    switch (fault.kind) {
    case Fault::Kind::Error:
        // An empty fault text falls back to the bank's stock busy message.
        return refusal(QStringLiteral("9999"),
                       fault.text.isEmpty() ? QStringLiteral("系统忙，请稍后再试") : fault.text);
    case Fault::Kind::Html:
        return pageReply(fault.page);
    case Fault::Kind::Malformed: {
        QByteArray body = wasPerformed ? performed.body : XmlAnswer().toBytes();
        // Cut the document inside its root element: no well-formed ROOT.
        body = body.left(qMax<qsizetype>(body.indexOf("<ROOT>") + 8, body.size() / 2));
        return HttpReply::make(200, XmlAnswer::kContentType, body);
    }
    case Fault::Kind::Empty:
        return HttpReply::make(200, XmlAnswer::kContentType, QByteArray());
    case Fault::Kind::Delay:
        // Without a performed answer the delayed reply has an empty XML body.
        if (!wasPerformed)
            performed = HttpReply::make(200, XmlAnswer::kContentType, QByteArray());
        performed.delayMs = fault.delayMs;
        return performed;
    case Fault::Kind::Drop:
        // The server closes the connection instead of sending this reply.
        performed.dropConnection = true;
        return performed;
    }
    // Reached only by a kind value outside the listed cases.
    return performed;
}

HttpReply SandboxBank::serveTransaction(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    BankState &s = m_state;
    const QDateTime now = s.clock.now();
    // Idle sessions and the ledger are updated against the bank clock before any check, so each
    // request sees them up to date.
    s.sessions.expireIdle(now, s.book.settings.sessionIdleSeconds);
    Ledger::sweepExpired(s.book, now.date());

    const RawQuery query = RawQuery::parse(request.rawQuery);
    RequestLogEntry entry = logEntry(s, request);
    // An unreadable query yields an empty code, which is neither known nor the quote code.
    const QString txcode = query.isReadable() ? query.text(QStringLiteral("TXCODE")) : QString();
    // Only known codes may consume a pending fault; an unknown code leaves the faults queued.
    const bool known = txcode == kLoginCode || handlers().contains(txcode);
    entry.txcode = txcode;
    // Handled before the sequence number is taken and before any fault lookup, so the quote answer
    // needs no session and is never spoiled by a transaction fault.
    if (txcode == kBankQuotesCode) {
        // The public bank quotes of 310000000: no session needed.
        HttpReply quotes = QuoteDesk::serveR00001(s);
        entry.outcome = QStringLiteral("feed");
        s.log.append(entry);
        return quotes;
    }
    // The sequence number lets the outcome be filled in once the answer is known.
    const qint64 seq = s.log.append(entry);

    Fault fault;
    // Removes the fault it returns, so each pending fault spoils one call.
    const bool faulty = known && s.faults.take(txcode, &fault);
    QString outcome;
    HttpReply reply;
    // With perform set the handler runs first and its effects stay, so a delayed or dropped answer
    // can still have changed the book.
    if (!faulty || fault.perform)
        reply = transactionLocked(request, query, txcode, &outcome);
    if (faulty) {
        reply = applyFault(fault, reply, fault.perform);
        // A fault's outcome replaces the handler's in the log.
        outcome = QStringLiteral("fault:") + Fault::kindName(fault.kind);
    }
    s.log.setOutcome(seq, outcome);
    return reply;
}

HttpReply SandboxBank::transactionLocked(const HttpRequestView &request, const RawQuery &query,
                                         const QString &txcode, QString *outcome)
{
    BankState &s = m_state;
    *outcome = QStringLiteral("error");
    // The checks run in this order, so a request with both a repeated name and a wrong PT_STYLE is
    // refused for the repetition.
    if (!query.isReadable())
        return refusal(QStringLiteral("0001"), query.problem());
    if (!query.repeatedNames().isEmpty())
        return refusal(QStringLiteral("0002"), QStringLiteral("参数%1重复").arg(query.repeatedNames().first()));
    if (query.text(QStringLiteral("PT_STYLE")) != QLatin1String("9"))
        return refusal(QStringLiteral("0003"), QStringLiteral("参数PT_STYLE的值不正确"));
    if (txcode != kLoginCode && !handlers().contains(txcode))
        return refusal(QStringLiteral("0004"), QStringLiteral("交易码%1不存在").arg(txcode.left(12)));

    try {
        if (txcode == kLoginCode) {
            const XmlAnswer a = LoginDesk::login(s, query, request);
            *outcome = QStringLiteral("answer");
            return xmlReply(a);
        }
        // A missing session, or one that is not logged in, gets the idle-timeout page rather than
        // an XML error.
        Session *session = s.sessions.find(request.cookie(SessionRegistry::kCookieName));
        if (!session || !session->isLoggedIn())
            throw BankPageRefusal{BankPages::Kind::IdleTimeout};
        const QDateTime now = s.clock.now();
        // Set before the SKEY and USERID checks, so a call refused by them still counts as
        // activity.
        session->lastActivity = now;
        if (!query.has(QStringLiteral("SKEY")) || query.text(QStringLiteral("SKEY")) != session->skey)
            TransactionCall::refuse(QStringLiteral("0010"), QStringLiteral("会话标识不正确，请重新登录"));
        if (query.text(QStringLiteral("USERID")) != session->userId)
            TransactionCall::refuse(QStringLiteral("0011"), QStringLiteral("客户号与登录客户不符"));
        Customer *customer = s.book.customerByUserId(session->userId);
        if (!customer)
            throw BankPageRefusal{BankPages::Kind::IdleTimeout};

        const BankSettings &settings = s.book.settings;
        // A zero or negative interval turns the submission limit off for every code.
        const bool submission = settings.submitIntervalMs > 0 && settings.submitCodes.contains(txcode);
        // With a 1000 ms interval and the last submission at 10:00:00.000, a call at 10:00:00.600
        // is 600 ms later and gets the too-quick page.
        if (submission && session->lastSubmit.isValid()
            && session->lastSubmit.msecsTo(now) < settings.submitIntervalMs)
            throw BankPageRefusal{BankPages::Kind::TooQuick};

        TransactionCall call(s, query, txcode, session, customer);
        const XmlAnswer a = handlers().value(txcode)(call);
        // Recorded only after the handler returned, so a refused submission does not restart the
        // interval.
        if (submission)
            session->lastSubmit = now;
        *outcome = QStringLiteral("answer");
        return xmlReply(a);
    } catch (const BankRefusal &r) {
        // A BankRefusal leaves the outcome at "error".
        return refusal(r.code, r.message);
    } catch (const BankPageRefusal &p) {
        *outcome = QStringLiteral("page");
        return pageReply(p.kind);
    }
}

// A LOGINPAGE fault is logged with its kind; without perform, applyFault gets an empty reply.
HttpReply SandboxBank::serveLoginPage(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RequestLogEntry entry = logEntry(m_state, request);
    entry.outcome = QStringLiteral("login page");
    Fault fault;
    if (m_state.faults.take(QStringLiteral("LOGINPAGE"), &fault)) {
        entry.outcome = QStringLiteral("fault:") + Fault::kindName(fault.kind);
        m_state.log.append(entry);
        return applyFault(fault, fault.perform ? LoginDesk::page(m_state, request) : HttpReply(), fault.perform);
    }
    m_state.log.append(entry);
    return LoginDesk::page(m_state, request);
}

// Same pattern as the login page, with the PICTURE fault key.
HttpReply SandboxBank::servePicture(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RequestLogEntry entry = logEntry(m_state, request);
    entry.outcome = QStringLiteral("picture");
    Fault fault;
    if (m_state.faults.take(QStringLiteral("PICTURE"), &fault)) {
        entry.outcome = QStringLiteral("fault:") + Fault::kindName(fault.kind);
        m_state.log.append(entry);
        return applyFault(fault, fault.perform ? LoginDesk::picture(m_state, request) : HttpReply(), fault.perform);
    }
    m_state.log.append(entry);
    return LoginDesk::picture(m_state, request);
}

// The ledger is swept first so control reads see the current book; the bank itself is passed
// because control requests may reload it.
HttpReply SandboxBank::serveControl(const HttpRequestView &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Ledger::sweepExpired(m_state.book, m_state.clock.now().date());
    return ControlDesk::serve(*this, m_state, request);
}
