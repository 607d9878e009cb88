/*
 * Fills the shared choice dialog from the index market list and, on accept, writes the choice back
 * into that list. Both steps hold IntlFeedLock, and with no index list both are skipped.
 */
#include "TCustomZhiShuFm.h"

#include "model/SharedInstances.h"
#include "model/TMarketList.h"

#include <QMutexLocker>

TCustomZhiShuFm::TCustomZhiShuFm(QWidget *parent)
    : TQuoteChoiceDlg(QStringLiteral("指数显示设置"), QStringLiteral("显示那些指数请选择"), 254, parent)
{
    setObjectName(QStringLiteral("CustomZhiShuFm"));
    if (IndexMarketList) {
        QMutexLocker l(IntlFeedLock);
        SetChoice(QuoteChoiceRules::ForIndices(*IndexMarketList));
    }
}

int TCustomZhiShuFm::AcceptChoice()
{
    if (IndexMarketList) {
        QMutexLocker l(IntlFeedLock);
        QuoteChoiceRules::ApplyIndices(*IndexMarketList, Choice());
    }
    return 1;
}

int TCustomZhiShuFm::Choose(QWidget *parent)
{
    TCustomZhiShuFm dlg(parent);
    dlg.exec();
    return dlg.Result();
}
