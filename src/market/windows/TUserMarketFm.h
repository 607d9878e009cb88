#pragma once
// "自选行情显示设置": which bank-quote pairs the custom quote list shows, in
// which order, and at which price level.

#include "QuoteChoiceDlg.h"

class QComboBox;

class TUserMarketFm : public TQuoteChoiceDlg
{
    Q_OBJECT
public:
    // Boxes from BankMarketList (the pairs the branch supports), price
    // levels from the branch.
    explicit TUserMarketFm(QWidget *parent = nullptr);

    // Runs the dialog: the chosen price level, or -1 when nothing changed.
    static int Choose(QWidget *parent);

    QLabel *lbPriceType = nullptr;
    QComboBox *cbPriceType = nullptr;

protected:
    int AcceptChoice() override;
};
