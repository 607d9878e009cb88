/*
 * Sets up the Jiangxi group on the standard endpoints with the path "/kanpanqi.jsp", shows open
 * and last prices, and reports code 360000000 for every branch it serves.
 */
#include "TJiangXiBranchController.h"

TJiangXiBranchController::TJiangXiBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    ShowOpenPrice = true;
    ShowLastPrice = true;
}

QString TJiangXiBranchController::BranchCode() const
{
    return QStringLiteral("360000000");
}
