/*
 * Sets up the Jiangsu branch on the standard endpoints with the path "/kanpanqi.jsp", clears level
 * 0's name, narrows its bands and levels through the base helpers and refuses currency "18".
 */
#include "TJiangSuBranchController.h"

TJiangSuBranchController::TJiangSuBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    HideBands(2, 5);
    Levels[0].LevelName.clear();
    WithdrawLevels(1, 4);
}

QString TJiangSuBranchController::BranchCode() const
{
    return QStringLiteral("320000000");
}

bool TJiangSuBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}
