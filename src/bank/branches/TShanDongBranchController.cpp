/*
 * Sets up the Shandong branch on the standard endpoints with the path "/kanpanqi.jsp". The
 * captions of bands 0 to 2 are cleared, and bands 1 and 2 get their own buy and sell captions
 * before the remaining bands are hidden.
 */
#include "TShanDongBranchController.h"

TShanDongBranchController::TShanDongBranchController(const QString &quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    Bands[0].Caption.clear();
    Bands[1].Caption.clear();
    Bands[1].BuyCaption = QStringLiteral("最高");
    Bands[1].SellCaption = QStringLiteral("最低");
    // Band 2 is relabelled here as well, unlike Guangxi and Jilin, and the hide call starts one
    // band later to match.
    Bands[2].Caption.clear();
    Bands[2].BuyCaption = QStringLiteral("开盘");
    Bands[2].SellCaption = QStringLiteral("收盘");
    HideBands(4, 5);
    Levels[0].LevelName.clear();
    WithdrawLevels(1, 4);
}

QString TShanDongBranchController::BranchCode() const
{
    return QStringLiteral("370000000");
}
