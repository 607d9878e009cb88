#pragma once

#include "BankRecords.h"
#include "HttpExchange.h"

#include <QList>
#include <QString>
#include <random>

struct BankState;
class RawQuery;

// A fault the control path has asked for, waiting for the next answers of
// one feed of one branch's quote server.
struct FeedFault
{
    enum class Kind { Empty, Html, Truncated, Delay, Drop, Status };

    QString branch;         // province code of the server ("420000000")
    QString feed;           // "bank", "intl" or "chart"
    Kind kind = Kind::Empty;
    int delayMs = 95000;
    int remaining = 1;      // answers still to spoil; 0: until cleared

    static bool kindFromName(const QString &name, Kind *kind);
    static QString kindName(Kind kind);
};

// One index of the index feed: its code, decimals and level.
struct IndexLevel
{
    QString code;
    int decimals = 2;
    double anchor = 0;      // where the walk started and the previous close
    double value = 0;
    bool noPreviousClose = false;
};

// The quote servers' own state: the random walk of the prices, the index
// levels and the feed faults. Part of the bank's state, under its lock.
struct QuoteFeedState
{
    quint32 seed = 1;
    bool walking = true;
    std::mt19937 random;
    QList<QuotedRate> anchors;   // the scenario's (or the control's) rates
    QList<IndexLevel> indices;
    QList<FeedFault> faults;
};

// The branches' public quote servers, written from the bank's side.
//
// Each branch's server lives under /quote/<code>/ (the addresses
// DededEri.ini's [BranchQuoteServers] names; the chart host of 420000000 is
// /quote/420000000chart/). Paths and formats:
//
//   /servlet/get?arg=jhData        bank quotes, 11 fields, prices x10000
//                                  (511000000: 15 fields, levels 0..6)
//   /servlet/get?arg=shihuaData    international quotes, 6 fields, pairs
//                                  x10000, indices x10^decimals
//   /httpQuote/bankQuotes.txt, /httpQuote/BankQuotes.txt
//                                  bank quotes, 3 fields, plain decimals
//   /httpQuote/internationalQuotes.txt, /httpQuote/interQuotes.txt
//                                  international quotes, plain decimals
//   /waihui/yhbj.txt               bank quotes, 11 fields, plain decimals
//   /waihui/<period><pair>.txt     chart bars, newest first
//   the transaction endpoint with TXCODE=R00001
//                                  bank quotes, 11 fields, plain decimals
//
// Bank quotes carry the bank's own current rates (what a deal would get)
// for every quoted pair, levels 1..4 with narrower spreads; GBP/USD (12/14)
// comes reversed as 14/12 with buying and selling price swapped; a pair with
// the currency 90, which no client knows, comes last. Every bank-quote
// answer moves each rate a seeded random step (bounded around its anchor),
// so feed and deal rate always agree; international answers move the
// indices. International quotes carry the same pairs at their middle rate,
// the 23 indices and one more index (KSPI) without a previous close.
class QuoteDesk
{
public:
    static inline const QString kPrefix = QStringLiteral("/quote/");

    // The walk starts again from the book's rates with the state's seed;
    // faults are forgotten. Call after the book was (re)loaded.
    static void reset(BankState &state);

    static HttpReply serve(BankState &state, const HttpRequestView &request);
    // The bank quotes of 310000000 on the transaction endpoint.
    static HttpReply serveR00001(BankState &state);
    // A feed's answer with the feed's pending fault applied (news, pages
    // and bulletins use it too).
    static HttpReply feedReplyFor(BankState &state, const QString &branch, const QString &feed, const QByteArray &body,
                                  QString *outcome);

    // Control: feedfault?branch=B&feed=bank|intl|chart&kind=K[&delay_ms=N][&count=N]
    // (kind none clears the feed's faults; count 0 keeps it until cleared).
    static QString addFault(BankState &state, const RawQuery &query);
    // Control: walk?seed=N[&step=0|1] — restarts the walk from the anchors.
    static QString setWalk(BankState &state, const RawQuery &query);
    // A rate set by the control path becomes the pair's anchor too.
    static void anchorRate(BankState &state, const QuotedRate &rate);

    // The texts as the feeds send them now (no walk step, no fault).
    enum class BankFormat { Standard, Decimal, Short, Long };
    static QByteArray bankText(const BankState &state, BankFormat format);
    static QByteArray interText(const BankState &state, bool scaled);
    // Chart bars of a pair ("1427") for a period word; empty when the pair
    // is not quoted or the word is not a period.
    static QByteArray chartText(const BankState &state, const QString &periodWord, const QString &pair);
};
