/*
 * Answers the sandbox's control requests. serve() treats the path after the control prefix as a
 * command, parses the raw query once, and dispatches to a helper. It receives the bank state while
 * SandboxBank holds its lock, so the helpers change the book, clock, faults and quotes directly.
 * Every reply is a compact JSON object carrying ok: failures use status 400 with an error text,
 * and successes use 200 with any extra fields merged in. Requests from outside the loopback are
 * refused before the query is read.
 */
#include "ControlDesk.h"

#include "BankPages.h"
#include "FaultPlan.h"
#include "Ledger.h"
#include "QuoteDesk.h"
#include "RawQuery.h"
#include "SandboxBank.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

HttpReply json(int status, const QJsonObject &o)
{
    return HttpReply::make(status, "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// ok is set after the caller's fields, so any field named ok that was passed in ends up true.
HttpReply ok(QJsonObject o = {})
{
    o[QStringLiteral("ok")] = true;
    return json(200, o);
}

// Every failure is status 400 with ok false, whatever its cause.
HttpReply fail(const QString &error)
{
    return json(400, QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

// Only a 14-digit stamp in exactly this form parses. Any other shape gives an invalid date-time,
// which callers check for.
QDateTime parseStamp(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"));
}

// The clock is read twice, so while it runs the two fields can differ by the time between the
// reads. A frozen clock gives the same value for both.
QJsonObject clockJson(const BankState &s)
{
    return {{QStringLiteral("now"), s.clock.now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))},
            {QStringLiteral("stamp"), s.clock.now().toString(QStringLiteral("yyyyMMddHHmmss"))},
            {QStringLiteral("frozen"), s.clock.isFrozen()}};
}

// Uses the request's Host header, so the URLs returned match the address the caller used. Without
// that header, it falls back to the loopback address with no port.
QString base(const HttpRequestView &request)
{
    const QByteArray host = request.header("host");
    return QStringLiteral("http://") + (host.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(host));
}

QJsonObject contractJson(const BankBook &book, const Contract &c)
{
    // int(c.kind) indexes this array, so the order of ContractKind must match these three names.
    static const char *kinds[] = {"deal", "order", "appended"};
    return {{QStringLiteral("contractNo"), c.contractNo},
            {QStringLiteral("kind"), QLatin1String(kinds[int(c.kind)])},
            {QStringLiteral("status"), c.status},
            {QStringLiteral("accountNo"), c.accountNo},
            {QStringLiteral("sell"), c.sellCurrency},
            {QStringLiteral("buy"), c.buyCurrency},
            {QStringLiteral("sellName"), book.currencyName(c.sellCurrency)},
            {QStringLiteral("buyName"), book.currencyName(c.buyCurrency)},
            {QStringLiteral("billFlag"), c.billFlag},
            {QStringLiteral("sellAmount"), c.sellAmount.toText()},
            {QStringLiteral("buyAmount"), c.buyAmount.toText()},
            {QStringLiteral("quotePrice"), c.quotePrice.toFixed(4)},
            {QStringLiteral("shutRate"), c.shutRate.toFixed(4)},
            {QStringLiteral("dealRate"), c.dealRate.toFixed(4)},
            {QStringLiteral("frozen"), c.frozen.toText()},
            {QStringLiteral("parent"), c.parent},
            {QStringLiteral("child"), c.child},
            {QStringLiteral("placed"), c.placed.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))}};
}

// Contracts are found by scanning the whole book for this customer's user id, not by walking the
// customer's accounts.
QJsonObject customerJson(const BankBook &book, const Customer &c)
{
    QJsonArray accounts;
    for (const CardAccount &a : c.accounts) {
        QJsonArray subs;
        for (const SubAccount &s : a.subAccounts)
            subs.append(QJsonObject{{QStringLiteral("accSign"), s.accSign},
                                    {QStringLiteral("currency"), s.currency},
                                    {QStringLiteral("chaoHui"), s.chaoHui},
                                    {QStringLiteral("saveType"), s.saveType},
                                    {QStringLiteral("balance"), s.balance.toText()},
                                    {QStringLiteral("usable"), s.usable().toText()},
                                    {QStringLiteral("frozen"), s.frozen.toText()},
                                    {QStringLiteral("statementLines"), int(s.statement.size())}});
        accounts.append(QJsonObject{{QStringLiteral("accountNo"), a.accountNo},
                                    {QStringLiteral("list"), a.list},
                                    {QStringLiteral("accountType"), a.accountType},
                                    {QStringLiteral("branchId"), a.branchId},
                                    {QStringLiteral("subAccounts"), subs}});
    }
    QJsonArray contracts;
    for (const Contract &k : book.contracts)
        if (k.userId == c.userId)
            contracts.append(contractJson(book, k));
    return {{QStringLiteral("userId"), c.userId},
            {QStringLiteral("userName"), c.userName},
            {QStringLiteral("loginNumbers"), QJsonArray::fromStringList(c.loginNumbers)},
            {QStringLiteral("loginPassword"), c.loginPassword},
            {QStringLiteral("tradePassword"), c.tradePassword},
            {QStringLiteral("accounts"), accounts},
            {QStringLiteral("contracts"), contracts}};
}

// DataSvrIp and DataSvrIpWithCer get the same URL, built on the transaction path.
HttpReply info(BankState &s, const HttpRequestView &request)
{
    const BankSettings &st = s.book.settings;
    QJsonArray customers;
    for (const Customer &c : s.book.customers)
        customers.append(QJsonObject{{QStringLiteral("userName"), c.userName},
                                     {QStringLiteral("loginNumbers"), QJsonArray::fromStringList(c.loginNumbers)},
                                     {QStringLiteral("loginPassword"), c.loginPassword},
                                     {QStringLiteral("tradePassword"), c.tradePassword},
                                     {QStringLiteral("locked"), c.locked}});
    QJsonObject o = clockJson(s);
    o[QStringLiteral("base")] = base(request);
    o[QStringLiteral("DataSvrIp")] = base(request) + st.transactionPath;
    o[QStringLiteral("DataSvrIpWithCer")] = base(request) + st.transactionPath;
    o[QStringLiteral("LoginUrl")] = base(request) + st.loginPath;
    o[QStringLiteral("notes")] = s.book.notes;
    o[QStringLiteral("customers")] = customers;
    return ok(o);
}

// Only orders can be acted on; an unknown number or an instant deal is refused.
HttpReply order(BankState &s, const RawQuery &q)
{
    Contract *c = s.book.contract(q.text(QStringLiteral("contract")));
    if (!c || c->kind == ContractKind::InstantDeal)
        return fail(QStringLiteral("no such order"));
    const QString action = q.text(QStringLiteral("action"));
    // Expire closes an open order with the expired status and needs no rate.
    if (action == QLatin1String("expire")) {
        if (!c->isOpen())
            return fail(QStringLiteral("the order is not open"));
        Ledger::closeOrder(s.book, *c, QString::fromLatin1(Contract::kExpired));
        return ok({{QStringLiteral("contract"), contractJson(s.book, *c)}});
    }
    if (action != QLatin1String("execute"))
        return fail(QStringLiteral("action is execute or expire"));
    // The order runs at the quoted price, or at the shut rate when the quoted price is zero. A
    // rate parameter overrides both but must parse and be nonzero.
    FixedAmount rate = c->quotePrice.isZero() ? c->shutRate : c->quotePrice;
    if (q.has(QStringLiteral("rate"))) {
        const auto r = FixedAmount::parse(q.text(QStringLiteral("rate")));
        if (!r || r->isZero())
            return fail(QStringLiteral("bad rate"));
        rate = *r;
    }
    // Ledger returns an empty text on success; any other text is passed back as the failure.
    const QString error = Ledger::executeOrder(s.book, *c, rate, s.clock.now());
    if (!error.isEmpty())
        return fail(error);
    return ok({{QStringLiteral("contract"), contractJson(s.book, *c)}});
}

// Builds one fault from the query and adds count copies of it to the plan (1 to 100, default 1).
// The reply reports how many are pending.
HttpReply fault(BankState &s, const RawQuery &q)
{
    Fault f;
    f.target = q.text(QStringLiteral("txcode"));
    if (f.target.isEmpty())
        return fail(QStringLiteral("txcode is missing"));
    if (!Fault::kindFromName(q.text(QStringLiteral("kind")), &f.kind))
        return fail(QStringLiteral("kind is error, html, malformed, empty, delay or drop"));
    f.text = q.text(QStringLiteral("text"));
    if (q.has(QStringLiteral("page")) && !BankPages::kindFromName(q.text(QStringLiteral("page")), &f.page))
        return fail(QStringLiteral("page is interval, timeout, code, unavailable or server"));
    // delay_ms is clamped to 0 to 600000 instead of being rejected, and text that is not a number
    // reads as 0.
    if (q.has(QStringLiteral("delay_ms")))
        f.delayMs = qBound(0, q.text(QStringLiteral("delay_ms")).toInt(), 600000);
    // When perform is given, it is true only for "1". By default it is set only for delay and drop
    // faults.
    f.perform = q.has(QStringLiteral("perform")) ? q.text(QStringLiteral("perform")) == QLatin1String("1")
                                                 : (f.kind == Fault::Kind::Delay || f.kind == Fault::Kind::Drop);
    const int count = q.has(QStringLiteral("count")) ? qBound(1, q.text(QStringLiteral("count")).toInt(), 100) : 1;
    for (int i = 0; i < count; ++i)
        s.faults.add(f);
    return ok({{QStringLiteral("pending"), s.faults.size()}});
}

// Each knob pairs a query name with a member pointer and a minimum, so one loop checks and sets
// them all. Example: statement_page_size=0 fails against its minimum of 1, while quote_valid_ms=0
// passes.
HttpReply config(BankState &s, const RawQuery &q)
{
    BankSettings &st = s.book.settings;
    static const struct
    {
        const char *name;
        int BankSettings::*field;
        int min;
    } knobs[] = {{"quote_valid_ms", &BankSettings::quoteValidMs, 0},
                 {"session_idle_s", &BankSettings::sessionIdleSeconds, 1},
                 {"submit_interval_ms", &BankSettings::submitIntervalMs, 0},
                 {"statement_page_size", &BankSettings::statementPageSize, 1},
                 {"deal_page_size", &BankSettings::dealPageSize, 1}};
    QJsonObject o;
    for (const auto &k : knobs) {
        const QString name = QString::fromLatin1(k.name);
        if (q.has(name)) {
            bool good = false;
            const int v = q.text(name).toInt(&good);
            // A bad value fails the whole request, but knobs earlier in the table that were
            // already set keep their new values.
            if (!good || v < k.min)
                return fail(QStringLiteral("bad value for ") + name);
            st.*k.field = v;
        }
        // Every knob is echoed whether or not it was set, so the reply shows the full
        // configuration.
        o[name] = st.*k.field;
    }
    return ok(o);
}

HttpReply rate(BankState &s, const RawQuery &q)
{
    QuotedRate *r = s.book.rate(q.text(QStringLiteral("base")), q.text(QStringLiteral("quote")));
    const auto bid = FixedAmount::parse(q.text(QStringLiteral("bid")));
    const auto ask = FixedAmount::parse(q.text(QStringLiteral("ask")));
    // The pair must exist and be named in its stored order, with base matching the stored base.
    // The bid must be nonzero and the ask not below it.
    if (!r || r->base != q.text(QStringLiteral("base")) || !bid || !ask || bid->isZero() || *ask < *bid)
        return fail(QStringLiteral("name a quoted pair in its order with bid <= ask"));
    r->bid = *bid;
    r->ask = *ask;
    // The new bid and ask are written first, then the quote desk anchors the rate on them.
    QuoteDesk::anchorRate(s, *r);
    return ok();
}

} // namespace

HttpReply ControlDesk::serve(SandboxBank &bank, BankState &s, const HttpRequestView &request)
{
    // Accepts only addresses starting with "127." or exactly "::1"; any other form is refused.
    if (!request.remoteAddress.startsWith(QLatin1String("127.")) && request.remoteAddress != QLatin1String("::1"))
        return fail(QStringLiteral("the control path answers the loopback only"));
    // The command is whatever follows the control prefix; for example, the prefix followed by
    // "clock" gives "clock".
    const QString what = request.path.mid(SandboxBank::kControlPrefix.size());
    const RawQuery q = RawQuery::parse(request.rawQuery);
    // An unreadable query fails every command, including info and stop.
    if (!q.isReadable())
        return fail(q.problem());

    if (what == QLatin1String("info"))
        return info(s, request);
    if (what == QLatin1String("reset")) {
        QDateTime clock;
        // An absent clock parameter passes an invalid date-time to resetLocked; a clock that is
        // present must parse.
        if (q.has(QStringLiteral("clock")) && !(clock = parseStamp(q.text(QStringLiteral("clock")))).isValid())
            return fail(QStringLiteral("clock is yyyyMMddHHmmss"));
        QString error;
        if (!bank.resetLocked(clock, q.text(QStringLiteral("frozen")) == QLatin1String("1"), &error))
            return fail(error);
        return ok(clockJson(s));
    }
    if (what == QLatin1String("clock")) {
        // frozen keeps its current setting unless it is given. set replaces the time, while frozen
        // alone restarts the clock from its current reading, so the time does not jump.
        const bool frozen = q.has(QStringLiteral("frozen")) ? q.text(QStringLiteral("frozen")) == QLatin1String("1")
                                                            : s.clock.isFrozen();
        if (q.has(QStringLiteral("set"))) {
            const QDateTime t = parseStamp(q.text(QStringLiteral("set")));
            if (!t.isValid())
                return fail(QStringLiteral("set is yyyyMMddHHmmss"));
            s.clock.set(t, frozen);
        } else if (q.has(QStringLiteral("frozen"))) {
            s.clock.set(s.clock.now(), frozen);
        }
        // advance is in seconds and is applied after set. Example: set plus advance=90 gives the
        // set time plus 90000 ms. Text that is not a number advances by 0.
        if (q.has(QStringLiteral("advance")))
            s.clock.advance(qint64(q.text(QStringLiteral("advance")).toLongLong()) * 1000);
        return ok(clockJson(s));
    }
    if (what == QLatin1String("order"))
        return order(s, q);
    if (what == QLatin1String("fault"))
        return fault(s, q);
    if (what == QLatin1String("log"))
        return ok({{QStringLiteral("entries"), s.log.toJson(q.text(QStringLiteral("since")).toLongLong())}});
    // Returns the verification code and the session id of the latest login page, so a test can
    // answer that page.
    if (what == QLatin1String("code"))
        return ok({{QStringLiteral("code"), s.lastCode}, {QStringLiteral("session"), QString::fromLatin1(s.lastSessionId)}});
    if (what == QLatin1String("rate"))
        return rate(s, q);
    if (what == QLatin1String("config"))
        return config(s, q);
    // Both commands go to the quote desk. Either reply reports the seed, the walking flag and the
    // number of feed faults after the change.
    if (what == QLatin1String("feedfault") || what == QLatin1String("walk")) {
        const QString error = what == QLatin1String("walk") ? QuoteDesk::setWalk(s, q) : QuoteDesk::addFault(s, q);
        if (!error.isEmpty())
            return fail(error);
        return ok({{QStringLiteral("seed"), qint64(s.quotes.seed)}, {QStringLiteral("walking"), s.quotes.walking},
                   {QStringLiteral("faults"), int(s.quotes.faults.size())}});
    }
    if (what == QLatin1String("state")) {
        // When both are given, user takes precedence over login.
        Customer *c = q.has(QStringLiteral("user")) ? s.book.customerByUserId(q.text(QStringLiteral("user")))
                                                    : s.book.customerByLoginNumber(q.text(QStringLiteral("login")));
        if (!c)
            return fail(QStringLiteral("no such customer"));
        return ok(customerJson(s.book, *c));
    }
    // Stop is an ordinary ok reply with stopServer set on it.
    if (what == QLatin1String("stop")) {
        HttpReply r = ok();
        r.stopServer = true;
        return r;
    }
    // An unknown command fails, and the name is echoed back in the error.
    return fail(QStringLiteral("unknown control ") + what);
}
