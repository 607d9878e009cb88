#pragma once
// The Zhejiang branch, which speaks the short bank-quote and the unscaled
// international record variants.

#include "model/TBranchBankController.h"

class TZheJiangBranchController : public TBranchBankController
{
public:
    // `quoteServer`: the base address of the branch's quote server
    // ([BranchQuoteServers] of "DededEri.ini"), without trailing "/".
    explicit TZheJiangBranchController(const QString &quoteServer);

    QString BranchCode() const override;
    // The short bank-quote record variant.
    std::unique_ptr<TMarket> ParseBankQuote(QStringView record, QuoteContext &context) const override;
    // The unscaled international record variant.
    std::unique_ptr<TMarket> ParseInterQuote(QStringView record, const TSettings &settings,
                                             QuoteContext &context) const override;
    // Every currency except "18".
    bool IsCurrencySupported(const QString &currencyCode) const override;
};
