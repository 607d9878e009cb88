#pragma once
// The bank-quote thread: the branch's bank-quote feed into BankMarketList.

#include "TBaseMarketThread.h"

class TRTMarketThread : public TBaseMarketThread
{
    Q_OBJECT
public:
    // The pause between two polls.
    static inline int PollIntervalMs = 2000;

    explicit TRTMarketThread(QObject *parent = nullptr);
    int IntervalMs() const override { return PollIntervalMs; }

protected:
    QString FeedUrl(const TBranchBankController &controller) const override;
    void Merge(const TBranchBankController &controller, const QString &text, const TSettings &settings,
               QuoteContext &context) override;
};
