/*
 * Adds a price-level combo to the shared choice dialog. The pairs come from BankMarketList
 * filtered through the current branch controller, the levels from that same controller, and the
 * preselected level from Settings->UserMarketType. On accept, the pair choice is written into the
 * list under BankFeedLock, and the chosen level is stored in Settings and returned.
 */
#include "TUserMarketFm.h"

#include "model/SharedInstances.h"
#include "model/TBranchBankController.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMutexLocker>

TUserMarketFm::TUserMarketFm(QWidget *parent)
    : TQuoteChoiceDlg(QStringLiteral("自选行情显示设置"), QStringLiteral("显示那些币种的行情请选择"), 257, parent)
{
    setObjectName(QStringLiteral("UserMarketFm"));
    const auto controller = CurrentBranchController();
    if (BankMarketList) {
        QMutexLocker l(BankFeedLock);
        SetChoice(QuoteChoiceRules::ForPairs(*BankMarketList, controller.get()));
    }
    lbPriceType = new QLabel(QStringLiteral("自选显示价格"), RzPanel1);
    lbPriceType->setObjectName(QStringLiteral("lbPriceType"));
    cbPriceType = new QComboBox(RzPanel1);
    cbPriceType->setObjectName(QStringLiteral("cbPriceType"));
    const auto levels = QuoteChoiceRules::PriceLevels(controller.get());
    for (const auto &level : levels)
        cbPriceType->addItem(level.Name, level.Level);
    cbPriceType->setCurrentIndex(QuoteChoiceRules::PreselectedRow(levels, Settings ? Settings->UserMarketType : 0));
    // The label and combo are shown only when there is more than one level to choose from.
    const bool choose = cbPriceType->count() > 1;
    lbPriceType->setVisible(choose);
    cbPriceType->setVisible(choose);
    // Bottom left, before the buttons.
    if (auto *bottom = RzPanel1->findChild<QHBoxLayout *>(QStringLiteral("bottom"))) {
        bottom->insertWidget(0, cbPriceType);
        bottom->insertWidget(0, lbPriceType);
    }
}

int TUserMarketFm::AcceptChoice()
{
    // With no current item the level is 0. Otherwise it is the item data that was stored from
    // level.Level.
    const int level = cbPriceType->currentIndex() >= 0 ? cbPriceType->currentData().toInt() : 0;
    if (BankMarketList) {
        QMutexLocker l(BankFeedLock);
        QuoteChoiceRules::ApplyPairs(*BankMarketList, Choice());
    }
    if (Settings)
        Settings->UserMarketType = level;
    return level;
}

int TUserMarketFm::Choose(QWidget *parent)
{
    TUserMarketFm dlg(parent);
    dlg.exec();
    return dlg.Result();
}
