#include "TShenZhenBranchController.h"

// Sets up the Shenzhen branch on the standard endpoints with the path "/kanpanqi.jsp", turns on
// HasFixedTerm and reports code 442000000.
TShenZhenBranchController::TShenZhenBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    HasFixedTerm = true;
}

QString TShenZhenBranchController::BranchCode() const
{
    return QStringLiteral("442000000");
}
