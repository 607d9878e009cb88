/*
 * Builds the bank-side news XML, the web quote page, two plain pages and the bulletin XML, with
 * headline times taken from the bank clock in `state`. Every body first goes through
 * QuoteDesk::feedReplyFor, which may spoil it with a fault queued for the branch and feed name. It
 * then goes through `typed`, which swaps the feed's plain-text content type for the real one.
 * `serve` returns false on a path it does not know, so the quote server can keep routing, while
 * `serveBulletin` answers every request.
 */
#include "NewsDesk.h"

#include "BankState.h"
#include "GbkText.h"
#include "QuoteDesk.h"
#include "RawQuery.h"

#include <QDateTime>

namespace NewsDesk {

namespace {

// The pool the documents draw from; titles carry the characters a news
// line must escape.
const char *const kHeadlines[] = {
    "美元指数走强 <非农>数据超预期",
    "欧元区通胀回落 & 央行按兵不动",
    "日元跌至\"关键\"水平附近",
    "英镑受经济数据提振",
    "澳元随商品价格上涨",
    "瑞郎避险需求升温",
    "加元跟随油价回落",
    "港元联系汇率保持稳定",
    "市场关注下周利率决议",
    "黄金价格小幅波动",
    "亚洲股市普遍收高",
    "外汇市场成交清淡",
};
constexpr int kPool = int(sizeof(kHeadlines) / sizeof(kHeadlines[0]));

// Item i becomes titleid 1000 + i, headline i % kPool (twelve in the pool) with <, >, & and quotes
// escaped, and a time i % 50 minutes before now. For example, item 57 gets titleid 1057, headline
// 9 and a time seven minutes ago. QTime arithmetic wraps past midnight.
QByteArray document(const QDateTime &now, const QList<int> &items)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<newslist>\r\n");
    for (int i : items) {
        const QTime t = now.time().addSecs(-60 * (i % 50));
        xml += QStringLiteral("<news><titleid>%1</titleid><news_title>%2</news_title><date>%3</date></news>\r\n")
                   .arg(QString::number(1000 + i), QString::fromUtf8(kHeadlines[i % kPool]).toHtmlEscaped(),
                        t.toString(QStringLiteral("HH:mm:ss")));
    }
    xml += QStringLiteral("</newslist>\r\n");
    return GbkText::encode(xml);
}

// The page reports clicks only through window.status. The history button writes
// "CURRSTEP=K&CURRVIEW=" plus the current pair. The trade buttons write the local date as
// yyyyMMdd, the pair and the button's kind, separated by commas. setChangeStockKLine on qh
// replaces the pair that later clicks use.
const char kQuotePage[] = R"PAGE(<html><head><meta charset="utf-8"><title>外汇行情</title></head>
<body style="font-family:sans-serif">
<h3>外汇行情 (测试页)</h3>
<div id="pair">—</div><div id="history"></div>
<button onclick="askHistory()">持仓记录</button>
<button onclick="trade('001')">实时交易</button>
<button onclick="trade('002')">委托交易</button>
<script>
var current = '14/27';
var qh = {
  setWriteJavaScript: function(t) { document.getElementById('history').textContent = t; qh.lastHistory = t; },
  setChangeStockKLine: function(p) { current = p; document.getElementById('pair').textContent = p; },
  focus: function() { qh.focused = true; }
};
function askHistory() { window.status = 'CURRSTEP=K&CURRVIEW=' + current; }
function trade(kind) {
  var d = new Date();
  window.status = d.getFullYear() + ('0' + (d.getMonth() + 1)).slice(-2) + ('0' + d.getDate()).slice(-2)
      + ',' + current + ',' + kind;
}
document.getElementById('pair').textContent = current;
</script></body></html>)PAGE";

// Only a plain-text type is replaced, so an Html feed fault, which sets its own text/html type,
// keeps that type.
HttpReply typed(HttpReply r, const QByteArray &type)
{
    if (r.contentType.startsWith("text/plain"))
        r.contentType = type;
    return r;
}

} // namespace

bool serve(BankState &state, const QString &branch, const QString &path, const QByteArray &rawQuery,
           HttpReply *reply, QString *outcome)
{
    static const QStringList daily = {QStringLiteral("httpQuote/NewsInDay.xml"), QStringLiteral("httpQuote/newsDay.xml")};
    static const QStringList five = {QStringLiteral("httpQuote/NewsIn5Min.xml"), QStringLiteral("httpQuote/news5Min.xml")};
    static const QStringList pages = {QStringLiteral("kanpanqi.jsp"), QStringLiteral("client/kanpanqi.jsp"),
                                      QStringLiteral("vod/kanpanqi.jsp"), QStringLiteral("kanpanqi/fx/kanpanqi.jsp"),
                                      QStringLiteral("fxlanchuan/"), QStringLiteral("fxlanchuan/index.jsp")};
    // The arg parameter counts only on servlet/get; on other paths it stays empty and only the
    // path lists below can match.
    const QString arg = path == QLatin1String("servlet/get") ? RawQuery::parse(rawQuery).text(QStringLiteral("arg"))
                                                              : QString();
    const QDateTime now = state.clock.now();
    // The day's document always holds items 0 to 5: titleids 1000 to 1005, stamped from now back
    // to five minutes ago.
    if (arg == QLatin1String("newsData") || daily.contains(path)) {
        QList<int> items;
        for (int i = 0; i < 6; ++i)
            items << i;
        *reply = typed(QuoteDesk::feedReplyFor(state, branch, QStringLiteral("news"), document(now, items), outcome),
                       "text/xml; charset=gb2312");
        return true;
    }
    // The window counts five-minute blocks since midnight. At 10:07 it is 121, giving items 128
    // and 127 (titleids 1128 and 1127). At 10:10 it is 122, giving 129 and 128, so item 128
    // appears in both.
    if (arg == QLatin1String("newsData5") || five.contains(path)) {
        // Two headlines a five-minute window; the older one was the newer
        // of the window before.
        const int window = int((now.time().msecsSinceStartOfDay() / 300000) % 1000);
        *reply = typed(QuoteDesk::feedReplyFor(state, branch, QStringLiteral("news"),
                                               document(now, {6 + window + 1, 6 + window}), outcome),
                       "text/xml; charset=gb2312");
        return true;
    }
    // This page is sent as its UTF-8 source bytes, unlike the GBK documents, and faults on the
    // "page" feed apply to it.
    if (pages.contains(path)) {
        *reply = typed(QuoteDesk::feedReplyFor(state, branch, QStringLiteral("page"), QByteArray(kQuotePage), outcome),
                       "text/html; charset=utf-8");
        return true;
    }
    if (path == QLatin1String("rate.html") || path == QLatin1String("hq.htm")) {
        const QString title = path == QLatin1String("rate.html") ? QStringLiteral("银行点差说明") : QStringLiteral("行情");
        *reply = typed(QuoteDesk::feedReplyFor(state, branch, QStringLiteral("page"),
                                               GbkText::encode(QStringLiteral("<html><head><title>%1</title></head>"
                                                                              "<body><p>%1</p></body></html>")
                                                                   .arg(title)),
                                               outcome),
                       "text/html; charset=gb2312");
        return true;
    }
    return false;
}

// The branch is the first nine characters of BankCode. Any code starting with "42" gets an empty
// Bulletins list. The fault lookup still uses the shortened code, so "bulletin" faults apply
// either way.
HttpReply serveBulletin(BankState &state, const HttpRequestView &request)
{
    const QString bank = RawQuery::parse(request.rawQuery).text(QStringLiteral("BankCode"));
    QString outcome;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<Bulletins>");
    if (!bank.startsWith(QLatin1String("42"))) {
        xml += QStringLiteral("<Bulletin><id>B%1-17</id><depart>个人金融部 & 外汇业务中心</depart>"
                              "<thetitle>关于春节期间外汇交易安排的公告 &lt;重要&gt;</thetitle>"
                              "<content>尊敬的客户：\\b\\春节期间个人外汇买卖暂停交易，节后首个工作日恢复。"
                              "\\b\\详情请见 &lt;a href=\"http://www.example.com/notice\"&gt;公告页面&lt;/a&gt;。"
                              "</content></Bulletin>"
                              "<Bulletin><id>ignored</id><thetitle>第二条不读</thetitle></Bulletin>")
                   .arg(bank.left(9));
        // After the arg is filled in, the raw ampersand in the department becomes "&amp;". The
        // title and content already carry entity-escaped angle brackets and keep them. The content
        // separates its sentences with a literal backslash, b, backslash sequence.
        xml.replace(QStringLiteral("个人金融部 & "), QStringLiteral("个人金融部 &amp; "));
    }
    xml += QStringLiteral("</Bulletins>\r\n");
    HttpReply r = QuoteDesk::feedReplyFor(state, bank.left(9), QStringLiteral("bulletin"), GbkText::encode(xml),
                                          &outcome);
    return typed(r, "text/xml; charset=gb2312");
}

} // namespace NewsDesk
