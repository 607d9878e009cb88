/*
 * Serves the calculator data service. Each text is built from the bank state inside withState, and
 * answer() wraps it in an XML string element after applying any fault set for that document.
 * Faults sit in a hash keyed by document name and guarded by the desk's own mutex, not the bank's
 * lock, so the control route can change them at any time. Rates and savings rates are read from
 * the book's currency list on every call, and the savings rows are matched to it by code.
 */
#include "CalculatorDesk.h"

#include "SandboxBank.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

// The ampersand is replaced first, so the entities added afterwards are not escaped again. The
// data text is itself XML, and without this its tags would become children of the string element.
QString escaped(const QString &text)
{
    QString s = text;
    s.replace(u'&', QLatin1String("&amp;"));
    s.replace(u'<', QLatin1String("&lt;"));
    s.replace(u'>', QLatin1String("&gt;"));
    return s;
}

// Writes the whole units, then the remainder zero-padded to two digits. Example: 12345 gives
// "123.45", and 5 gives "0.05".
QString cents(qint64 c)
{
    return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

// The bank's savings rates, per cent a year, for deposits of 0 (demand), 1,
// 3, 6, 12 and 24 months.
struct SaveRates {
    const char *code;
    double rates[6];
};
// Column i of each rate row belongs with kMonths[i] and kTerms[i], so the three arrays must keep
// the same order.
const int kMonths[6] = {0, 1, 3, 6, 12, 24};
const char *const kTerms[6] = {"活期", "一个月", "三个月", "六个月", "一年", "二年"};
// A book currency without a row here gets no Currency element. A row whose code is not in the book
// is never written.
const SaveRates kSaveRates[] = {
    {"12", {0.20, 3.10, 3.50, 3.70, 3.90, 4.00}}, {"13", {0.80, 2.25, 2.50, 2.62, 2.75, 2.80}},
    {"14", {1.15, 2.75, 3.00, 3.15, 3.35, 3.40}}, {"15", {0.05, 0.50, 0.80, 0.90, 1.00, 1.05}},
    {"18", {0.01, 0.40, 0.60, 0.70, 0.80, 0.85}}, {"27", {0.01, 0.01, 0.01, 0.01, 0.01, 0.01}},
    {"28", {0.10, 1.70, 1.95, 2.10, 2.25, 2.30}}, {"29", {0.10, 2.80, 3.10, 3.25, 3.40, 3.50}},
    {"38", {0.10, 1.60, 1.90, 2.05, 2.20, 2.25}},
};

QJsonObject fail(const QString &error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

HttpReply json(const QJsonObject &o)
{
    return HttpReply::make(200, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

CalculatorDesk::CalculatorDesk(SandboxBank &bank) : m_bank(bank) {}

void CalculatorDesk::registerRoutes(Router &router)
{
    router.add(kBase + QStringLiteral("ServerTime"), [this](const HttpRequestView &r) { return serveTime(r); });
    router.add(kBase + QStringLiteral("VODExchangeRate"), [this](const HttpRequestView &r) { return serveRates(r); });
    router.add(kBase + QStringLiteral("ForeignSaveRate"), [this](const HttpRequestView &r) { return serveSaveRates(r); });
    router.add(kControlPath, [this](const HttpRequestView &r) { return serveControl(r); });
}

QString CalculatorDesk::timeText() const
{
    // The bank's clock as Beijing time (UTC+8).
    const QDateTime now = m_bank.withState([](BankState &s) { return s.clock.now(); });
    // The conversion is repeated regardless of the zone the clock returns, so the text is always
    // UTC+8 even if the clock was set in another offset.
    const QDateTime beijing = now.toTimeZone(QTimeZone(8 * 3600));
    return QStringLiteral("<TIME>") + beijing.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral("</TIME>");
}

QString CalculatorDesk::ratesText() const
{
    // The clock and every currency are read inside a single withState call.
    return m_bank.withState([](BankState &s) {
        const QDateTime now = s.clock.now().toTimeZone(QTimeZone(8 * 3600));
        QString text = QStringLiteral("<ExchangeRates time=\"%1\">\n").arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        for (const CurrencyInfo &c : s.book.currencies) {
            // Currency code "01" gets no Rate element.
            if (c.code == QLatin1String("01"))
                continue;
            // Per 100 units in renminbi cents: the middle rate, the bank
            // buying 0.25 % (cash 2 %) below and selling 0.25 % above it.
            const qint64 mid = c.rmbRate.units();
            // Adding 5000 before dividing by 10000 rounds to the nearest cent. Example: mid 64000
            // gives buy 63840, cashBuy 62720 and sell 64160, written as "638.40", "627.20" and
            // "641.60".
            const qint64 buy = (mid * 9975 + 5000) / 10000;
            const qint64 cashBuy = (mid * 9800 + 5000) / 10000;
            const qint64 sell = (mid * 10025 + 5000) / 10000;
            // %5 appears twice, so cashSell always equals sell.
            text += QStringLiteral("<Rate code=\"%1\" name=\"%2\" unit=\"100\" buy=\"%3\" cashBuy=\"%4\" sell=\"%5\" "
                                   "cashSell=\"%5\"/>\n")
                        .arg(c.code, c.name, cents(buy), cents(cashBuy), cents(sell));
        }
        return text + QStringLiteral("</ExchangeRates>");
    });
}

QString CalculatorDesk::saveRatesText() const
{
    return m_bank.withState([](BankState &s) {
        // The date is taken after converting to UTC+8, so it turns over at Beijing midnight.
        const QDate today = s.clock.now().toTimeZone(QTimeZone(8 * 3600)).date();
        QString text = QStringLiteral("<SaveRates date=\"%1\">\n").arg(today.toString(Qt::ISODate));
        for (const CurrencyInfo &c : s.book.currencies)
            for (const SaveRates &r : kSaveRates) {
                if (c.code != QLatin1String(r.code))
                    continue;
                text += QStringLiteral("<Currency code=\"%1\" name=\"%2\">\n").arg(c.code, c.name);
                // Each rate is written with two decimals; for example, 3.5 becomes "3.50".
                for (int i = 0; i < 6; ++i)
                    text += QStringLiteral("<Rate months=\"%1\" term=\"%2\" rate=\"%3\"/>\n")
                                .arg(kMonths[i])
                                .arg(QString::fromUtf8(kTerms[i]))
                                .arg(QString::number(r.rates[i], 'f', 2));
                text += QStringLiteral("</Currency>\n");
            }
        return text + QStringLiteral("</SaveRates>");
    });
}

HttpReply CalculatorDesk::answer(const QString &doc, const QString &text)
{
    // The fault is copied out under the mutex, and the lock is released before the reply is built,
    // so a control request waiting on it is not held up.
    Fault fault;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A document with no fault gets a default Fault. Its empty kind matches none of the checks
        // below, so the answer is normal.
        fault = m_faults.value(doc);
    }
    QString body = text;
    if (fault.kind == QLatin1String("missing"))
        return HttpReply::make(404, "text/html; charset=utf-8", "<html><body>404</body></html>");
    // Keeps the first half of the text and appends an unclosed tag. The escaped envelope stays
    // intact, but the inner document is cut short.
    if (fault.kind == QLatin1String("corrupt"))
        body = body.left(body.size() / 2) + QStringLiteral("<broken");
    HttpReply r = HttpReply::make(200, "text/xml; charset=utf-8",
                                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                                  "<string xmlns=\"http://tempuri.org/\">") +
                                   escaped(body) + QStringLiteral("</string>"))
                                      .toUtf8());
    // A delay fault only sets the reply's delay; the body itself is correct.
    if (fault.kind == QLatin1String("delay"))
        r.delayMs = fault.delayMs;
    return r;
}

HttpReply CalculatorDesk::serveTime(const HttpRequestView &)
{
    return answer(QStringLiteral("time"), timeText());
}

HttpReply CalculatorDesk::serveRates(const HttpRequestView &)
{
    return answer(QStringLiteral("rates"), ratesText());
}

HttpReply CalculatorDesk::serveSaveRates(const HttpRequestView &)
{
    return answer(QStringLiteral("save"), saveRatesText());
}

// The doc and kind values are validated before the fault table is touched, so a rejected request
// leaves every fault as it was.
HttpReply CalculatorDesk::serveControl(const HttpRequestView &request)
{
    const QUrlQuery q(QString::fromUtf8(request.rawQuery));
    const QString doc = q.queryItemValue(QStringLiteral("doc"));
    const QString kind = q.queryItemValue(QStringLiteral("kind"));
    if (doc != QLatin1String("time") && doc != QLatin1String("rates") && doc != QLatin1String("save"))
        return json(fail(QStringLiteral("doc is time, rates or save")));
    static const QStringList kinds{QStringLiteral("corrupt"), QStringLiteral("missing"), QStringLiteral("delay"),
                                   QStringLiteral("none")};
    if (!kinds.contains(kind))
        return json(fail(QStringLiteral("kind is corrupt, missing, delay or none")));
    Fault f{kind, 0};
    if (kind == QLatin1String("delay")) {
        bool ok = false;
        // Without delay_ms, a delay fault waits 95000 ms. With it, the value must parse and lie
        // between 0 and 600000, or the request fails.
        f.delayMs = q.hasQueryItem(QStringLiteral("delay_ms")) ? q.queryItemValue(QStringLiteral("delay_ms")).toInt(&ok)
                                                              : 95000;
        if (q.hasQueryItem(QStringLiteral("delay_ms")) && (!ok || f.delayMs < 0 || f.delayMs > 600000))
            return json(fail(QStringLiteral("delay_ms is 0 to 600000")));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kind none removes the entry, so the document answers normally again. insert replaces any
    // earlier fault for the same document.
    if (kind == QLatin1String("none"))
        m_faults.remove(doc);
    else
        m_faults.insert(doc, f);
    return json({{QStringLiteral("ok"), true}});
}
