#pragma once
// The text formats of the branches' quote and chart feeds.
//
// Splitting: items are separated by the given character and also by CR and
// LF; spaces and tabs at the start of an item are skipped; empty items are
// dropped (so a record with an empty field has one field too few); a single
// or double quote opens a stretch, closed by the same quote character, in
// which separators do not split; quote characters stay in the item.
//
// Unlike a lax reading that takes a field that is not a number as 0, every
// price here must be a number: a record with one that is not is skipped, so
// the list keeps the quote it had.

#include <QStringView>
#include <array>
#include <memory>

class QuoteContext;
class TMarket;
class TSettings;
struct TKLineData;

namespace QuoteFeedText {

// Calls f(item) for every item of `text` split at `separator`.
template <typename F>
void ForEachItem(QStringView text, char16_t separator, F &&f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        const qsizetype start = i;
        char16_t quote = 0;
        for (; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == separator || c == u'\r' || c == u'\n') {
                break;
            }
        }
        if (i > start)
            f(text.sliced(start, i - start));
        ++i;
    }
}

// The comma-separated fields of one record: the first kMaxFields of them,
// and how many there were in all.
struct Fields {
    static constexpr int kMaxFields = 16;
    std::array<QStringView, kMaxFields> at;
    int count = 0;
};
Fields SplitFields(QStringView record);

// A decimal number with "." as the point and an optional sign, blanks
// around it allowed; false when the text is not a finite number.
bool ParseNumber(QStringView text, double *value);

// A pair field: two two-digit currency codes, with or without "/" between
// them ("1427", "14/27", "14/2/7"). False unless removing every "/" leaves
// exactly four digits.
bool SplitPair(QStringView field, std::array<char16_t, 4> *digits);

enum class BankVariant {
    Standard, // 11 fields: pair, levels 0..4 buy and sell, divided by the divisor
    Short,    // 3 fields: pair, level 0 buy and sell, plain decimals
    Long,     // 15 fields: pair, levels 0..6 buy and sell, divided by the divisor
};
std::unique_ptr<TMarket> ParseBankRecord(QStringView record, BankVariant variant, int divisor, QuoteContext &context);

// An international record (6 fields): a pair ("/" in its first field) or an
// index, then latest, high, low, previous close and opening. Scaled: a
// pair's values are divided by 10000 and an index's by 10 to the power of
// its decimals; unscaled: plain decimals.
std::unique_ptr<TMarket> ParseInterRecord(QStringView record, bool scaled, const TSettings &settings,
                                          QuoteContext &context);

// UpValue and UpRate from NewPrice and LastPrice; without a previous close
// there is no change (HasChange false, both 0).
void SetChange(TMarket &quote);

// A chart record (5 fields): date or date-time, high, low, open, close.
// False when a field does not parse.
bool ParseKLineRecord(QStringView record, TKLineData *bar);

} // namespace QuoteFeedText
