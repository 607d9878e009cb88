/*
 * Sets up the Hubei branch without the standard endpoints: only the bank quote file on the quote
 * server is set, and international quotes, indices, news and up/down display are switched off.
 * Candle data comes from a second host kept in m_chartServer, and KLineUrl builds its addresses
 * from that host.
 */
#include "THuBeiBranchController.h"

THuBeiBranchController::THuBeiBranchController(const QString &quoteServer, const QString &chartServer) : m_chartServer(chartServer)
{
    // This is the only URL set here; the other feeds are disabled by the flags below rather than
    // given addresses.
    BankQuoteUrl = quoteServer + QStringLiteral("/waihui/yhbj.txt");
    HideBands(3, 5);
    WithdrawLevels(2, 4);
    HasInterQuotes = false;
    HasIndices = false;
    HasNews = false;
    ShowUpDown = false;
    ChartMode = 0;
    PriceDivisor = 1;
}

QString THuBeiBranchController::BranchCode() const
{
    return QStringLiteral("420000000");
}

bool THuBeiBranchController::IsCurrencySupported(const QString &currencyCode) const
{
    return currencyCode != QLatin1String("18") && TBranchBankController::IsCurrencySupported(currencyCode);
}

void THuBeiBranchController::MergeInterQuotes(TMarketList &, const QString &, TMarketList &, const TSettings &,
                                              QuoteContext &) const
{
}

// Checks the range and the chart host before indexing words, so a bad period never reads past the
// table. Example: period 2 with pair "AB" gives the chart host + "/waihui/5minuteAB.txt", and an
// empty chart host gives an empty string for any period.
QString THuBeiBranchController::KLineUrl(const QString &pairCode, int period) const
{
    static const char *words[] = {"day", "month", "5minute", "15minute", "30minute", "60minute"};
    if (period < 0 || period > 5 || m_chartServer.isEmpty())
        return QString();
    return m_chartServer + QStringLiteral("/waihui/") + QLatin1String(words[period]) + pairCode + QStringLiteral(".txt");
}
