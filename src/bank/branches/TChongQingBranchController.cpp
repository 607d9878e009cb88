/*
 * Builds the 511000000 controller with five named, visible bands, five offered levels, fixed-term
 * support and a spread page. It parses bank quotes in the long record variant. It links news
 * titles to detail pages on its own quote server, which it keeps in m_quoteServer for that
 * purpose.
 */
#include "TChongQingBranchController.h"

#include "model/QuoteFeedText.h"
#include "model/TMarket.h"
#include "model/TForexNews.h"

#include <QUrl>

TChongQingBranchController::TChongQingBranchController(const QString &quoteServer) : m_quoteServer(quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    SpreadPageUrl = quoteServer + QStringLiteral("/rate.html");
    HasFixedTerm = true;
    static const char16_t *bands[] = {u"基本点差", u"3千美元", u"1万美元", u"3万美元", u"10万美元"};
    // Level 2 shows the prices of band 3 under another name.
    static const char16_t *levels[] = {u"基本点差", u"3千美元", u"10万美元", u"1万美元", u"3万美元"};
    for (int i = 0; i < 5; ++i) {
        Bands[size_t(i)].Caption = QString::fromUtf16(bands[i]);
        Bands[size_t(i)].Visible = true;
        Levels[size_t(i)].LevelName = QString::fromUtf16(levels[i]);
        Levels[size_t(i)].LevelOffered = true;
    }
}

QString TChongQingBranchController::BranchCode() const
{
    return QStringLiteral("511000000");
}

// Its bank quotes: pair, levels 0..6 buy and sell divided by PriceDivisor.
std::unique_ptr<TMarket> TChongQingBranchController::ParseBankQuote(QStringView record, QuoteContext &context) const
{
    return QuoteFeedText::ParseBankRecord(record, QuoteFeedText::BankVariant::Long, PriceDivisor, context);
}

bool TChongQingBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    // Currency "18" is rejected before the base check runs.
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}

QString TChongQingBranchController::FormatNewsItem(const TForexNews &item) const
{
    // The title id is percent-encoded before it joins the query, e.g. "a b&c" becomes "a%20b%26c".
    return FormatNewsLink(m_quoteServer + QStringLiteral("/show_detail.jsp?news_id=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(item.TitleId)),
                          item);
}
