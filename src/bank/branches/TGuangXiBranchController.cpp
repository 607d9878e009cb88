/*
 * Sets up the Guangxi branch on the standard endpoints with the path "/kanpanqi.jsp" and relabels
 * its bands and level 0 before narrowing them. It also drops currency "18" ahead of the base
 * currency check.
 */
#include "TGuangXiBranchController.h"

TGuangXiBranchController::TGuangXiBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    // Bands 0 and 1 lose their captions, and band 1 gets its own buy and sell captions in their
    // place.
    Bands[0].Caption.clear();
    Bands[1].Caption.clear();
    Bands[1].BuyCaption = QStringLiteral("最高");
    Bands[1].SellCaption = QStringLiteral("最低");
    HideBands(3, 5);
    Levels[0].LevelName.clear();
    WithdrawLevels(1, 4);
}

QString TGuangXiBranchController::BranchCode() const
{
    return QStringLiteral("450000000");
}

bool TGuangXiBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    // Code "18" is refused first, so the base check is never asked about it.
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}
