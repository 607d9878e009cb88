/*
 * Sets up the Fujian branch on the standard endpoints with the path "/vod/kanpanqi.jsp", turns on
 * HasFixedTerm and reports code 350000000.
 */
#include "TFuJianBranchController.h"

TFuJianBranchController::TFuJianBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/vod/kanpanqi.jsp"));
    HasFixedTerm = true;
}

QString TFuJianBranchController::BranchCode() const
{
    return QStringLiteral("350000000");
}
