/*
 * Sets up the Shanghai branch with bank quotes from a separate bank endpoint and international
 * quotes, news and the chart page from servlet addresses on the quote server. It sets PriceDivisor
 * to 1, turns on fixed-term deals, turns off appending, and refuses currency "18".
 */
#include "TShangHaiBranchController.h"

TShangHaiBranchController::TShangHaiBranchController(const QString &quoteServer, const QString &bankEndpoint)
{
    // An empty bankEndpoint leaves BankQuoteUrl empty instead of producing a bare
    // "?PT_STYLE=9&TXCODE=R00001" query.
    BankQuoteUrl = bankEndpoint.isEmpty() ? QString() : bankEndpoint + QStringLiteral("?PT_STYLE=9&TXCODE=R00001");
    IntlQuoteUrl = quoteServer + QStringLiteral("/servlet/get?arg=shihuaData");
    NewsUrl = quoteServer + QStringLiteral("/servlet/get?arg=newsData");
    News5Url = quoteServer + QStringLiteral("/servlet/get?arg=newsData5");
    ChartUrl = quoteServer + QStringLiteral("/kanpanqi/fx/kanpanqi.jsp");
    HideBands(2, 5);
    WithdrawLevels(1, 4);
    // The divisor is set explicitly here instead of keeping the base value.
    PriceDivisor = 1;
    HasFixedTerm = true;
    AllowAppend = false;
}

QString TShangHaiBranchController::BranchCode() const
{
    return QStringLiteral("310000000");
}

bool TShangHaiBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}
