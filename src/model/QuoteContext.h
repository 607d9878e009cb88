#pragma once
// How the quote-feed parsers reach the shared tables.
//
// Only the GUI thread adds to the currency table. A parse on the GUI thread
// (FindOrAdd) gives an unknown currency code its "未知货币" entry at once. A
// quote thread (LookUpOnly) only looks codes up: a record that names a code
// the table does not have is skipped, and the code is kept in UnknownCodes()
// for the GUI thread to add when the poll is handed over; the next poll then
// finds it.
//
// Indices are appended to the index table by whoever merges international
// quotes, under the international feed lock.

#include <QString>
#include <QStringList>
#include <QStringView>

class TCurrencyList;
class TIndexInfoList;
struct TCurrency;
struct TIndexInfo;

class QuoteContext
{
public:
    enum class Currencies { FindOrAdd, LookUpOnly };

    QuoteContext(TCurrencyList *currencies, TIndexInfoList *indices, Currencies mode);

    // Over the shared CurrencyList and IndexInfoList.
    static QuoteContext ForGuiThread();
    static QuoteContext ForQuoteThread();

    // The table's entry for the code; nullptr when the code is unknown and
    // this context only looks up (the code is then noted), or when there is
    // no table.
    TCurrency *Currency(QStringView code);
    // The index entry for the code, appended when unknown; nullptr without a
    // table.
    TIndexInfo *Index(QStringView code);

    // Codes the table did not have, each once, in the order met.
    const QStringList &UnknownCodes() const { return m_unknown; }
    // Records that parsed into a quote since construction.
    int ParsedRecords() const { return m_parsed; }
    void CountParsed() { ++m_parsed; }

private:
    TCurrencyList *m_currencies;
    TIndexInfoList *m_indices;
    Currencies m_mode;
    QStringList m_unknown;
    int m_parsed = 0;
};
