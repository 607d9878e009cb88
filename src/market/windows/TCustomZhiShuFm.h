#pragma once
// "指数显示设置": which indices the indices strip scrolls, in which order.

#include "QuoteChoiceDlg.h"

class TCustomZhiShuFm : public TQuoteChoiceDlg
{
    Q_OBJECT
public:
    // Boxes from IndexMarketList.
    explicit TCustomZhiShuFm(QWidget *parent = nullptr);

    // Runs the dialog: 1 when a choice was made, -1 when nothing changed.
    static int Choose(QWidget *parent);

protected:
    int AcceptChoice() override;
};
