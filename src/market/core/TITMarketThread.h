#pragma once
// The international-quote thread: the branch's international feed into
// IntlMarketList (pairs) and IndexMarketList (indices; unknown indices are
// appended to the index table too).

#include "TBaseMarketThread.h"

class TITMarketThread : public TBaseMarketThread
{
    Q_OBJECT
public:
    // The pause between two polls.
    static inline int PollIntervalMs = 1000;

    explicit TITMarketThread(QObject *parent = nullptr);
    int IntervalMs() const override { return PollIntervalMs; }

protected:
    QString FeedUrl(const TBranchBankController &controller) const override;
    void Merge(const TBranchBankController &controller, const QString &text, const TSettings &settings,
               QuoteContext &context) override;
};
