/*
 * Sets up the Jilin branch on the standard endpoints with the path "/kanpanqi.jsp", uses the same
 * band and level relabelling as Guangxi, hides the deal date and refuses currency "18". The quote
 * server is also kept so news titles can link to their detail pages.
 */
#include "TJiLinBranchController.h"

#include "model/TForexNews.h"

#include <QUrl>

TJiLinBranchController::TJiLinBranchController(const QString &quoteServer) : m_quoteServer(quoteServer)
{
    SetStandardEndpoints(quoteServer, QStringLiteral("/kanpanqi.jsp"));
    Bands[0].Caption.clear();
    Bands[1].Caption.clear();
    Bands[1].BuyCaption = QStringLiteral("最高");
    Bands[1].SellCaption = QStringLiteral("最低");
    HideBands(3, 5);
    Levels[0].LevelName.clear();
    WithdrawLevels(1, 4);
    // This is the only difference from the Guangxi setup above.
    ShowDealDate = false;
}

QString TJiLinBranchController::BranchCode() const
{
    return QStringLiteral("220000000");
}

bool TJiLinBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}

QString TJiLinBranchController::FormatNewsItem(const TForexNews &item) const
{
    // TitleId is percent-encoded so it stays inside the query value; for example "a b&c" becomes
    // "a%20b%26c".
    return FormatNewsLink(m_quoteServer + QStringLiteral("/show_detail.jsp?news_id=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(item.TitleId)),
                          item);
}
