/*
 * Sets up the Henan branch on the standard endpoints with the path "/kanpanqi.jsp" and reports
 * code 420000000's neighbour 410000000.
 */
#include "THeNanBranchController.h"

THeNanBranchController::THeNanBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
}

QString THeNanBranchController::BranchCode() const
{
    return QStringLiteral("410000000");
}
