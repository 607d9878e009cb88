/*
 * Sets up the Liaoning branch with its own feed addresses instead of the standard endpoints:
 * quotes and news files under "/httpQuote/" and a chart page under "/fxlanchuan/". Its bank and
 * international records go to QuoteFeedText's short and unscaled parsers. News titles link to one
 * HTML page per item, so the quote server is kept in m_quoteServer.
 */
#include "TLiaoNingBranchController.h"

#include "model/QuoteFeedText.h"
#include "model/TMarket.h"
#include "model/TForexNews.h"

#include <QUrl>

TLiaoNingBranchController::TLiaoNingBranchController(const QString &quoteServer) : m_quoteServer(quoteServer)
{
    // Each feed is set one by one because the file names differ from the standard layout, for
    // example "BankQuotes.txt" and "NewsIn5Min.xml".
    BankQuoteUrl = quoteServer + QStringLiteral("/httpQuote/BankQuotes.txt");
    IntlQuoteUrl = quoteServer + QStringLiteral("/httpQuote/interQuotes.txt");
    NewsUrl = quoteServer + QStringLiteral("/httpQuote/NewsInDay.xml");
    News5Url = quoteServer + QStringLiteral("/httpQuote/NewsIn5Min.xml");
    ChartUrl = quoteServer + QStringLiteral("/fxlanchuan/index.jsp");
    HideBands(2, 5);
    Levels[0].LevelName.clear();
    WithdrawLevels(1, 4);
}

QString TLiaoNingBranchController::BranchCode() const
{
    return QStringLiteral("211000000");
}

// Its bank quotes: pair, level 0 buy and sell as plain decimals.
std::unique_ptr<TMarket> TLiaoNingBranchController::ParseBankQuote(QStringView record, QuoteContext &context) const
{
    // PriceDivisor is not set in this class, so whatever the base holds is passed through to the
    // parser.
    return QuoteFeedText::ParseBankRecord(record, QuoteFeedText::BankVariant::Short, PriceDivisor, context);
}

// Its international values are plain decimals.
std::unique_ptr<TMarket> TLiaoNingBranchController::ParseInterQuote(QStringView record, const TSettings &settings,
                                                       QuoteContext &context) const
{
    // false selects the unscaled reading of international values in the shared parser.
    return QuoteFeedText::ParseInterRecord(record, false, settings, context);
}

QString TLiaoNingBranchController::FormatNewsItem(const TForexNews &item) const
{
    // For example, TitleId "123" gives the quote server + "/httpQuote/newsContent/123.html".
    // Percent-encoding also turns "/" into "%2F", so an id cannot step into another path.
    return FormatNewsLink(m_quoteServer + QStringLiteral("/httpQuote/newsContent/")
                              + QString::fromLatin1(QUrl::toPercentEncoding(item.TitleId)) + QStringLiteral(".html"),
                          item);
}
