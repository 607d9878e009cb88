/*
 * Sets up the Zhejiang branch with its own "/httpQuote/" feed files and a "/fxlanchuan/" chart
 * address on the quote server instead of the standard endpoints. It parses bank and international
 * records with QuoteFeedText's short and unscaled variants, like Liaoning, and refuses currency
 * "18". Its news keeps the base formatting, so the quote server is not stored.
 */
#include "TZheJiangBranchController.h"

#include "model/QuoteFeedText.h"
#include "model/TMarket.h"

TZheJiangBranchController::TZheJiangBranchController(const QString &quoteServer)
{
    // The file names differ from Liaoning's, for example "bankQuotes.txt" and "news5Min.xml", so
    // the two classes cannot share one address table.
    BankQuoteUrl = quoteServer + QStringLiteral("/httpQuote/bankQuotes.txt");
    IntlQuoteUrl = quoteServer + QStringLiteral("/httpQuote/internationalQuotes.txt");
    NewsUrl = quoteServer + QStringLiteral("/httpQuote/newsDay.xml");
    News5Url = quoteServer + QStringLiteral("/httpQuote/news5Min.xml");
    ChartUrl = quoteServer + QStringLiteral("/fxlanchuan/");
    HideBands(2, 5);
    Levels[0].LevelName.clear();
    WithdrawLevels(1, 4);
}

QString TZheJiangBranchController::BranchCode() const
{
    return QStringLiteral("330000000");
}

// Its bank quotes: pair, level 0 buy and sell as plain decimals.
std::unique_ptr<TMarket> TZheJiangBranchController::ParseBankQuote(QStringView record, QuoteContext &context) const
{
    // PriceDivisor comes from the base class, because this constructor does not set it.
    return QuoteFeedText::ParseBankRecord(record, QuoteFeedText::BankVariant::Short, PriceDivisor, context);
}

// Its international values are plain decimals.
std::unique_ptr<TMarket> TZheJiangBranchController::ParseInterQuote(QStringView record, const TSettings &settings,
                                                       QuoteContext &context) const
{
    // false selects the unscaled international reading.
    return QuoteFeedText::ParseInterRecord(record, false, settings, context);
}

bool TZheJiangBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    // Code "18" is rejected before the base check is consulted.
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}
