/*
 * Gives quote parsers their view of the shared currency and index tables. The two factories differ
 * only in whether an unknown currency code is added to the table or just noted in the context's
 * own list.
 */
#include "QuoteContext.h"

#include "SharedInstances.h"
#include "TCurrencyList.h"
#include "TIndexInfoList.h"

QuoteContext::QuoteContext(TCurrencyList *currencies, TIndexInfoList *indices, Currencies mode)
    : m_currencies(currencies), m_indices(indices), m_mode(mode)
{
}

QuoteContext QuoteContext::ForGuiThread()
{
    return QuoteContext(CurrencyList, IndexInfoList, Currencies::FindOrAdd);
}

QuoteContext QuoteContext::ForQuoteThread()
{
    return QuoteContext(CurrencyList, IndexInfoList, Currencies::LookUpOnly);
}

TCurrency *QuoteContext::Currency(QStringView code)
{
    if (!m_currencies)
        return nullptr;
    if (TCurrency *c = m_currencies->Lookup(code))
        return c;
    // Lookup is tried first in both modes. FindOrAdd then falls through to FindByCode, while
    // LookUpOnly notes each unknown code once, in the order met, and returns nullptr.
    if (m_mode == Currencies::FindOrAdd)
        return m_currencies->FindByCode(code.toString());
    if (!m_unknown.contains(code))
        m_unknown << code.toString();
    return nullptr;
}

TIndexInfo *QuoteContext::Index(QStringView code)
{
    return m_indices ? m_indices->IndexFor(code) : nullptr;
}
