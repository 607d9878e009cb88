/*
 * Simulates a branch's quote server: bank dealing prices, international pair and index quotes, and
 * chart bars, with news and pages handed to NewsDesk. Prices are the rates in state.book, which
 * stepRates walks around the anchor copies that reset takes. Index levels walk around their seeds,
 * and both walks draw from the one generator in state.quotes, so the order of requests decides the
 * path. Every feed body passes through feedReply, which consumes a matching queued fault. serve
 * logs each request, and addFault, setWalk and anchorRate change the shared feed state.
 */
#include "QuoteDesk.h"

#include "BankState.h"
#include "NewsDesk.h"
#include "GbkText.h"
#include "RawQuery.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

// The book pair kReversedBase/kReversedQuote is written quote code first in both texts; the bank
// text also swaps its buy and sell prices.
const QString kReversedBase = QStringLiteral("12");
const QString kReversedQuote = QStringLiteral("14");
// A currency no client has in its table, quoted against the US dollar.
const QString kUnknownBase = QStringLiteral("14");
const QString kUnknownQuote = QStringLiteral("90");
constexpr qint64 kUnknownBid = 36725, kUnknownAsk = 36825;

constexpr const char *kContentType = "text/plain; charset=GBK";

// decimals sets both the digits of the plain text and the power of ten of the scaled integer.
struct IndexSeed {
    const char *code;
    int decimals;
    double value;
};

// The 23 indices every client knows, then one it does not (KSPI), which has
// no previous close.
const IndexSeed kIndices[] = {
    {"NIXI", 0, 38250},    {"DINI", 2, 104.25},   {"DJII", 1, 39012.5},  {"NSDI", 2, 16340.87},
    {"TRAI", 1, 15870.3},  {"COMI", 1, 12950.6},  {"NQCI", 2, 18210.44}, {"E000", 1, 9650.2},
    {"D000", 2, 3050.12},  {"MMCI", 2, 3310.55},  {"MCAI", 2, 7560.31},  {"FTLI", 1, 8120.4},
    {"DAXI", 2, 18450.27}, {"TAXI", 2, 20310.66}, {"PITI", 2, 2710.35},  {"HSKI", 0, 17850},
    {"FITI", 2, 20150.73}, {"FFTI", 2, 1850.42},  {"FETI", 2, 960.18},   {"CRNI", 2, 290.35},
    {"S5CI", 2, 5210.48},  {"RTNI", 2, 2045.91},  {"UTLI", 2, 935.62},   {"KSPI", 2, 2650.4},
};

// Parallel to kPeriodMinutes. Day and month bars are dated by calendar and have no minute length;
// the rest are bar lengths in minutes.
const char *kPeriodWords[] = {"day", "month", "5minute", "15minute", "30minute", "60minute"};
const int kPeriodMinutes[] = {0, 0, 5, 15, 30, 60};

// The names the feedfault control accepts and the outcome log shows; "none" is not a kind, and
// addFault handles it before this table.
const struct {
    const char *name;
    FeedFault::Kind kind;
} kFaultKinds[] = {
    {"empty", FeedFault::Kind::Empty}, {"html", FeedFault::Kind::Html},   {"truncated", FeedFault::Kind::Truncated},
    {"delay", FeedFault::Kind::Delay}, {"drop", FeedFault::Kind::Drop},   {"status", FeedFault::Kind::Status},
};

qint64 midOf(const QuotedRate &r)
{
    return (r.bid.units() + r.ask.units()) / 2;
}

// The smallest move of a pair's walk: about half a hundredth of a percent.
qint64 pipOf(const QuotedRate &anchor)
{
    // For example, an anchor mid of 650000 units gives 32; any mid below 40000 gives the floor of
    // 1.
    return std::max<qint64>(1, midOf(anchor) / 20000);
}

// Returns null for a pair that reset did not copy. The texts then use the rate as its own anchor,
// and the walk skips it.
const QuotedRate *anchorOf(const QuoteFeedState &q, const QuotedRate &rate)
{
    for (const QuotedRate &a : q.anchors)
        if (a.base == rate.base && a.quote == rate.quote)
            return &a;
    return nullptr;
}

QString units(qint64 value, bool scaled)
{
    return scaled ? QString::number(value) : FixedAmount::fromUnits(value).toFixed(4);
}

// Buying and selling price of levels 0..6 of a pair in its own orientation.
struct Levels {
    qint64 buy[7];
    qint64 sell[7];
};

// Level 0 is the live bid and ask. Levels 1 to 4 shrink the half spread by 15% per level around
// the live mid, so bid 1000 and ask 1100 give 1008/1093 at level 1 and 1030/1070 at level 4
// (llround rounds halves away from zero). Levels 5 and 6 come from the anchor alone and do not
// follow the walk.
Levels levelsOf(const QuotedRate &rate, const QuotedRate &anchor)
{
    Levels l{};
    const double mid = (rate.bid.units() + rate.ask.units()) / 2.0;
    const double half = (rate.ask.units() - rate.bid.units()) / 2.0;
    l.buy[0] = rate.bid.units();
    l.sell[0] = rate.ask.units();
    // Larger deals get narrower spreads.
    for (int k = 1; k < 5; ++k) {
        const double factor = 1.0 - 0.15 * k;
        l.buy[k] = std::llround(mid - half * factor);
        l.sell[k] = std::llround(mid + half * factor);
    }
    const qint64 anchorMid = midOf(anchor);
    l.buy[5] = std::llround(anchorMid * 0.996);  // day low
    l.sell[5] = std::llround(anchorMid * 1.004); // day high
    l.buy[6] = anchorMid;                        // previous close
    l.sell[6] = anchorMid + pipOf(anchor);       // opening
    return l;
}

QString pairCode(const QString &a, const QString &b, bool slash)
{
    return slash ? a + QLatin1Char('/') + b : a + b;
}

HttpReply textReply(const QByteArray &body)
{
    HttpReply r = HttpReply::make(200, kContentType, body);
    r.addHeader("Cache-Control", "no-cache");
    return r;
}

HttpReply notFound()
{
    return HttpReply::make(404, "text/html; charset=gb2312", "<html><body>404 Not Found</body></html>");
}

// Hands out the first fault for this branch and feed as it stands, then counts it down. With count
// 2, the first call leaves 1, the second reaches 0 and removes it, and the third finds none. A
// fault with remaining 0 is never removed here, so count=0 lasts until kind=none.
bool takeFault(QuoteFeedState &q, const QString &branch, const QString &feed, FeedFault *fault)
{
    for (qsizetype i = 0; i < q.faults.size(); ++i) {
        FeedFault &f = q.faults[i];
        if (f.branch != branch || f.feed != feed)
            continue;
        *fault = f;
        if (f.remaining > 0 && --f.remaining == 0)
            q.faults.removeAt(i);
        return true;
    }
    return false;
}

// Truncated announces the full body but sends half of it (7 of 15 bytes, 0 of an empty body). Html
// replaces both body and type. Status keeps the body under a 503 status.
HttpReply spoil(HttpReply reply, const FeedFault &fault)
{
    switch (fault.kind) {
    case FeedFault::Kind::Empty:
        reply.body.clear();
        break;
    case FeedFault::Kind::Html:
        reply.contentType = "text/html; charset=gb2312";
        reply.body = GbkText::encode(QStringLiteral("<html><head><title>错误</title></head>"
                                                    "<body><h1>服务暂时不可用</h1><p>请稍后再试。</p></body></html>"));
        break;
    case FeedFault::Kind::Truncated:
        reply.truncateAt = int(reply.body.size() / 2);
        break;
    case FeedFault::Kind::Delay:
        reply.delayMs = fault.delayMs;
        break;
    case FeedFault::Kind::Drop:
        reply.dropConnection = true;
        break;
    case FeedFault::Kind::Status:
        reply.status = 503;
        break;
    }
    return reply;
}

// One seeded step of every rate, bounded to 30 of its smallest moves around
// its anchor; the spread stays.
void stepRates(BankState &s)
{
    QuoteFeedState &q = s.quotes;
    // With walking off, nothing moves and no numbers are drawn.
    if (!q.walking)
        return;
    std::uniform_int_distribution<int> step(-2, 2);
    for (QuotedRate &r : s.book.rates) {
        const QuotedRate *a = anchorOf(q, r);
        if (!a)
            continue;
        const qint64 pip = pipOf(*a);
        // The offset is the current distance from the anchor bid plus -2 to +2 pips. For example,
        // anchor 649000/651000 has a pip of 32 and a bound of 960. A bid at 649960 that draws +2
        // reaches 1024, is clamped back to 960, and so stays at 649960.
        qint64 offset = r.bid.units() - a->bid.units() + step(q.random) * pip;
        offset = std::clamp(offset, -30 * pip, 30 * pip);
        // A step that would make the bid zero or negative is dropped, and the rate keeps its
        // price.
        if (a->bid.units() + offset <= 0)
            continue;
        r.bid = FixedAmount::fromUnits(a->bid.units() + offset);
        r.ask = FixedAmount::fromUnits(a->ask.units() + offset);
    }
}

void stepIndices(QuoteFeedState &q)
{
    if (!q.walking)
        return;
    std::uniform_int_distribution<int> step(-2, 2);
    for (IndexLevel &x : q.indices) {
        // Each step moves the value by 0, 1 or 2 times 0.02% of the anchor, within 1% of it. An
        // anchor of 10000 moves by 0, 2 or 4 and stays between 9900 and 10100.
        const double move = x.anchor * 0.0002 * step(q.random);
        x.value = std::clamp(x.value + move, x.anchor * 0.99, x.anchor * 1.01);
    }
}

RequestLogEntry logEntry(const BankState &s, const HttpRequestView &request, const QString &outcome)
{
    RequestLogEntry e;
    e.bankTime = s.clock.now();
    e.wallTime = QDateTime::currentDateTime();
    e.path = request.path;
    e.rawQuery = request.rawQuery;
    e.outcome = outcome;
    return e;
}

// Every feed body starts as GBK plain text with no-cache, and at most one queued fault is taken
// per reply.
HttpReply feedReply(BankState &s, const QString &branch, const QString &feed, const QByteArray &body,
                    QString *outcome)
{
    FeedFault fault;
    if (takeFault(s.quotes, branch, feed, &fault)) {
        *outcome = QStringLiteral("fault:") + FeedFault::kindName(fault.kind);
        return spoil(textReply(body), fault);
    }
    *outcome = QStringLiteral("feed");
    return textReply(body);
}

} // namespace

bool FeedFault::kindFromName(const QString &name, Kind *kind)
{
    for (const auto &k : kFaultKinds) {
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

QString FeedFault::kindName(Kind kind)
{
    for (const auto &k : kFaultKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

// The anchors become a copy of the book's current rates, so later walks, day ranges and previous
// closes centre on these prices. Queued faults are cleared, and index levels restart from their
// seeds, with only KSPI lacking a previous close. The seed and the walking flag stay as they were.
void QuoteDesk::reset(BankState &state)
{
    QuoteFeedState &q = state.quotes;
    q.random.seed(q.seed);
    q.anchors = state.book.rates;
    q.faults.clear();
    q.indices.clear();
    for (const IndexSeed &x : kIndices) {
        IndexLevel level;
        level.code = QLatin1String(x.code);
        level.decimals = x.decimals;
        level.anchor = level.value = x.value;
        level.noPreviousClose = level.code == QLatin1String("KSPI");
        q.indices.append(level);
    }
}

QByteArray QuoteDesk::bankText(const BankState &state, BankFormat format)
{
    // Standard writes scaled integers with codes run together and 5 levels; Long is the same with
    // 7. Decimal writes four-decimal prices with slashed codes and 5 levels. Short is like Decimal
    // with level 0 only, and each record ends with CRLF after "$". A record reads the code, then
    // buy,sell for each level, then "$".
    const bool scaled = format == BankFormat::Standard || format == BankFormat::Long;
    const bool slash = format == BankFormat::Decimal || format == BankFormat::Short;
    const int levels = format == BankFormat::Short ? 1 : format == BankFormat::Long ? 7 : 5;
    QString text;
    auto record = [&](const QString &a, const QString &b, const Levels &l) {
        text += pairCode(a, b, slash);
        for (int k = 0; k < levels; ++k)
            text += QLatin1Char(',') + units(l.buy[k], scaled) + QLatin1Char(',') + units(l.sell[k], scaled);
        text += format == BankFormat::Short ? QStringLiteral("$\r\n") : QStringLiteral("$");
    };
    for (const QuotedRate &r : state.book.rates) {
        const QuotedRate *anchor = anchorOf(state.quotes, r);
        const Levels l = levelsOf(r, anchor ? *anchor : r);
        if (r.base == kReversedBase && r.quote == kReversedQuote) {
            // The other way round: the bank's selling price first.
            Levels swapped = l;
            // Only levels 0 to 4 are swapped; in Long format, levels 5 and 6 keep their order.
            for (int k = 0; k < 5; ++k)
                std::swap(swapped.buy[k], swapped.sell[k]);
            record(r.quote, r.base, swapped);
        } else {
            record(r.base, r.quote, l);
        }
    }
    // A pair no client knows closes every bank text at a fixed price; it is its own anchor and
    // never walks.
    QuotedRate unknown{kUnknownBase, kUnknownQuote, FixedAmount::fromUnits(kUnknownBid),
                       FixedAmount::fromUnits(kUnknownAsk)};
    record(unknown.base, unknown.quote, levelsOf(unknown, unknown));
    return GbkText::encode(text);
}

QByteArray QuoteDesk::interText(const BankState &state, bool scaled)
{
    QString text;
    // Each record holds the live mid, the anchor mid raised and lowered by 0.4%, the anchor mid,
    // and that plus one pip. The reversed pair swaps only its code, not its values.
    auto pairRecord = [&](const QString &a, const QString &b, const QuotedRate &r, const QuotedRate &anchor) {
        const qint64 mid = midOf(r), anchorMid = midOf(anchor);
        text += pairCode(a, b, true);
        for (qint64 v : {mid, qint64(std::llround(anchorMid * 1.004)), qint64(std::llround(anchorMid * 0.996)),
                         anchorMid, anchorMid + pipOf(anchor)})
            text += QLatin1Char(',') + units(v, scaled);
        text += QLatin1Char('$');
    };
    for (const QuotedRate &r : state.book.rates) {
        const QuotedRate *anchor = anchorOf(state.quotes, r);
        if (r.base == kReversedBase && r.quote == kReversedQuote)
            pairRecord(r.quote, r.base, r, anchor ? *anchor : r);
        else
            pairRecord(r.base, r.quote, r, anchor ? *anchor : r);
    }
    const QuotedRate unknown{kUnknownBase, kUnknownQuote, FixedAmount::fromUnits(kUnknownBid),
                             FixedAmount::fromUnits(kUnknownAsk)};
    pairRecord(unknown.base, unknown.quote, unknown, unknown);
    for (const IndexLevel &x : state.quotes.indices) {
        // The fields are the value, the anchor plus and minus 1%, a previous close of 0 for KSPI,
        // and the anchor. Scaled, DJII at its seed 39012.5 with one decimal reads 390125.
        const double values[] = {x.value, x.anchor * 1.01, x.anchor * 0.99, x.noPreviousClose ? 0.0 : x.anchor,
                                 x.anchor};
        text += x.code;
        for (double v : values) {
            text += QLatin1Char(',');
            text += scaled ? QString::number(std::llround(v * std::pow(10.0, x.decimals)))
                           : QString::number(v, 'f', x.decimals);
        }
        text += QLatin1Char('$');
    }
    return GbkText::encode(text);
}

QByteArray QuoteDesk::chartText(const BankState &state, const QString &periodWord, const QString &pair)
{
    int period = -1;
    for (int i = 0; i < 6; ++i)
        if (periodWord == QLatin1String(kPeriodWords[i]))
            period = i;
    // An unknown period word, a pair not four characters long, or a pair absent from the book
    // gives an empty body.
    if (period < 0 || pair.size() != 4)
        return {};
    const QuotedRate *rate = state.book.rate(pair.left(2), pair.mid(2));
    if (!rate)
        return {};
    const QuotedRate *anchor = anchorOf(state.quotes, *rate);
    // Bars centre on the anchor mid in whole units, so the walk does not move the chart.
    const double mid = midOf(anchor ? *anchor : *rate) / double(FixedAmount::kScale);
    // There are 60 daily, 24 monthly or 100 minute bars. The phase below joins the two codes into
    // a number: codes 12 and 14 would give 1214 % 97 = 50, so 5.0 plus the period index.
    const int count = period == 0 ? 60 : period == 1 ? 24 : 100;
    // The same bars whichever way round the pair is asked for.
    const double phase = ((rate->base + rate->quote).toInt() % 97) * 0.1 + period;
    // The close of bar i swings up to 0.6% around mid through two sines; bar 0 is the newest.
    auto closeAt = [&](int i) {
        return mid * (1 + 0.004 * std::sin(i * 0.37 + phase) + 0.002 * std::sin(i * 1.31 + 2 * phase));
    };
    const QDateTime now = state.clock.now();
    QDateTime lastMinuteBar;
    if (period >= 2) {
        const int minutes = kPeriodMinutes[period];
        const QTime t = now.time();
        // The newest minute bar starts at the period boundary at or before now, with seconds
        // dropped. At 10:07 with 15-minute bars it is 10:00, and bar i sits 15·i minutes earlier.
        const int floored = (t.hour() * 60 + t.minute()) / minutes * minutes;
        lastMinuteBar = QDateTime(now.date(), QTime(floored / 60, floored % 60));
    }
    QString text;
    for (int i = 0; i < count; ++i) {
        QString when;
        // Bar i is i days back up to bar 9 and i - 1 days back after that, so bar 59 lands 58 days
        // back.
        if (period == 0) {
            // Bars 9 and 10 (counted from the newest) share their day.
            when = now.date().addDays(-(i <= 9 ? i : i - 1)).toString(QStringLiteral("yyyy-MM-dd"));
        } else if (period == 1) {
            const QDate first(now.date().year(), now.date().month(), 1);
            when = first.addMonths(-i).toString(QStringLiteral("yyyy-MM-dd"));
        } else {
            when = lastMinuteBar.addSecs(-60LL * kPeriodMinutes[period] * i).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        }
        // Each open is the next older bar's close, so the bars join without gaps. Highs add 0.07%,
        // 0.14% or 0.21% of mid in turn, and lows subtract 0.07% or 0.14%.
        const double close = closeAt(i), open = closeAt(i + 1);
        const double high = std::max(open, close) + mid * 0.0007 * (1 + i % 3);
        const double low = std::min(open, close) - mid * 0.0007 * (1 + i % 2);
        text += when;
        for (double v : {high, low, open, close})
            text += QLatin1Char(',') + QString::number(v, 'f', 4);
        text += QLatin1Char('$');
    }
    return GbkText::encode(text);
}

HttpReply QuoteDesk::serve(BankState &state, const HttpRequestView &request)
{
    // The path after kPrefix starts with a host segment whose first nine characters name the
    // branch; the rest, possibly empty, is matched below.
    const QString rest = request.path.mid(kPrefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString host = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString() : rest.mid(slash + 1);
    const QString branch = host.left(9);
    QString outcome = QStringLiteral("not found");
    HttpReply reply;
    static const QStringList shortBank = {QStringLiteral("httpQuote/bankQuotes.txt"),
                                          QStringLiteral("httpQuote/BankQuotes.txt")};
    static const QStringList shortInter = {QStringLiteral("httpQuote/internationalQuotes.txt"),
                                           QStringLiteral("httpQuote/interQuotes.txt")};
    if (NewsDesk::serve(state, branch, path, request.rawQuery, &reply, &outcome)) {
        // news documents and quote pages
    } else if (path == QLatin1String("servlet/get")) {
        const QString arg = RawQuery::parse(request.rawQuery).text(QStringLiteral("arg"));
        if (arg == QLatin1String("jhData")) {
            // Each feed fetch steps the walk before writing, so with walking on, every request
            // sees new prices. Branch 511000000 alone gets seven levels.
            stepRates(state);
            const auto format = branch == QLatin1String("511000000") ? BankFormat::Long : BankFormat::Standard;
            reply = feedReply(state, branch, QStringLiteral("bank"), bankText(state, format), &outcome);
        } else if (arg == QLatin1String("shihuaData")) {
            stepIndices(state.quotes);
            reply = feedReply(state, branch, QStringLiteral("intl"), interText(state, true), &outcome);
        } else {
            reply = notFound();
        }
    } else if (shortBank.contains(path)) {
        stepRates(state);
        reply = feedReply(state, branch, QStringLiteral("bank"), bankText(state, BankFormat::Short), &outcome);
    } else if (shortInter.contains(path)) {
        stepIndices(state.quotes);
        reply = feedReply(state, branch, QStringLiteral("intl"), interText(state, false), &outcome);
    } else if (path == QLatin1String("waihui/yhbj.txt")) {
        stepRates(state);
        reply = feedReply(state, branch, QStringLiteral("bank"), bankText(state, BankFormat::Decimal), &outcome);
    } else if (path.startsWith(QLatin1String("waihui/")) && path.endsWith(QLatin1String(".txt")) && path.size() > 15) {
        // For "waihui/day1214.txt" (18 characters), the name is "day1214", the word "day" and the
        // pair "1214". A known word with an unknown pair still passes the fault queue, with an
        // empty body.
        const QString name = path.mid(7, path.size() - 11);
        const QString word = name.left(name.size() - 4), pair = name.right(4);
        bool known = false;
        for (const char *w : kPeriodWords)
            known = known || word == QLatin1String(w);
        reply = known ? feedReply(state, branch, QStringLiteral("chart"), chartText(state, word, pair), &outcome)
                      : notFound();
    } else {
        reply = notFound();
    }
    // Every request is logged, and a 404 is logged under "not found".
    state.log.append(logEntry(state, request, outcome));
    return reply;
}

HttpReply QuoteDesk::feedReplyFor(BankState &state, const QString &branch, const QString &feed,
                                  const QByteArray &body, QString *outcome)
{
    return feedReply(state, branch, feed, body, outcome);
}

// Uses a fixed branch and the Decimal format; the outcome is dropped, and nothing is logged in
// this function.
HttpReply QuoteDesk::serveR00001(BankState &state)
{
    stepRates(state);
    QString outcome;
    return feedReply(state, QStringLiteral("310000000"), QStringLiteral("bank"), bankText(state, BankFormat::Decimal),
                     &outcome);
}

QString QuoteDesk::addFault(BankState &state, const RawQuery &q)
{
    FeedFault f;
    f.branch = q.text(QStringLiteral("branch"));
    f.feed = q.text(QStringLiteral("feed"));
    // Checks run in order, and the first failing one returns its message; an empty string means
    // the fault was taken.
    if (f.branch.size() != 9)
        return QStringLiteral("branch is a nine-digit province code");
    static const QStringList feeds = {QStringLiteral("bank"), QStringLiteral("intl"), QStringLiteral("chart"),
                                      QStringLiteral("news"), QStringLiteral("page"), QStringLiteral("bulletin")};
    if (!feeds.contains(f.feed))
        return QStringLiteral("feed is bank, intl, chart, news, page or bulletin");
    const QString kind = q.text(QStringLiteral("kind"));
    // kind=none removes every fault for the branch and feed and needs no valid kind.
    if (kind == QLatin1String("none")) {
        state.quotes.faults.removeIf([&](const FeedFault &x) { return x.branch == f.branch && x.feed == f.feed; });
        return {};
    }
    if (!FeedFault::kindFromName(kind, &f.kind))
        return QStringLiteral("kind is empty, html, truncated, delay, drop, status or none");
    if (q.has(QStringLiteral("delay_ms")))
        f.delayMs = qBound(0, q.text(QStringLiteral("delay_ms")).toInt(), 600000);
    // count defaults to 1; 0 makes a fault that takeFault never removes.
    f.remaining = q.has(QStringLiteral("count")) ? qBound(0, q.text(QStringLiteral("count")).toInt(), 1000) : 1;
    state.quotes.faults.append(f);
    return {};
}

QString QuoteDesk::setWalk(BankState &state, const RawQuery &q)
{
    QuoteFeedState &feeds = state.quotes;
    if (q.has(QStringLiteral("seed"))) {
        bool ok = false;
        const uint seed = q.text(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            return QStringLiteral("seed is a number");
        feeds.seed = seed;
    }
    if (q.has(QStringLiteral("step")))
        feeds.walking = q.text(QStringLiteral("step")) != QLatin1String("0");
    // Back to the anchors, the walk from its start.
    feeds.random.seed(feeds.seed);
    // Even without arguments, the walk restarts: the generator is reseeded, and each anchored rate
    // and every index returns to its anchor.
    for (QuotedRate &r : state.book.rates)
        if (const QuotedRate *a = anchorOf(feeds, r))
            r = *a;
    for (IndexLevel &x : feeds.indices)
        x.value = x.anchor;
    return {};
}

// Replaces the anchor of a pair that already has one; a pair without an anchor still gets none and
// does not walk.
void QuoteDesk::anchorRate(BankState &state, const QuotedRate &rate)
{
    for (QuotedRate &a : state.quotes.anchors)
        if (a.base == rate.base && a.quote == rate.quote)
            a = rate;
}
