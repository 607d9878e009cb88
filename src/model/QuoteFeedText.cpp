/*
 * Parses comma-separated bank, international and chart feed records into TMarket quotes and
 * TKLineData bars. Each parser splits the record with SplitFields, demands an exact field count
 * and reads every price through ParseNumber, so one bad field rejects the record. Only then are
 * currencies or indices resolved through the QuoteContext, which counts each successful parse.
 */
#include "QuoteFeedText.h"

#include "QuoteContext.h"
#include "TIndexInfo.h"
#include "TKLineData.h"
#include "TMarket.h"
#include "TSettings.h"
#include "platform/core/Formats.h"

#include <cmath>

namespace QuoteFeedText {
namespace {

// Exact powers of ten as doubles.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

QStringView trimmed(QStringView s)
{
    // Only spaces and tabs are trimmed, whereas QString::trimmed would also strip CR, LF and other
    // whitespace.
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t'))
        s.chop(1);
    return s;
}

// The quote's prices as a buy/sell pair per level.
void setLevel(TMarket &m, int level, double buy, double sell)
{
    m.SetBuyPrice(level, buy);
    m.SetSellPrice(level, sell);
}

// Reads fields [first, first + count) as numbers, each divided by `divisor`.
bool numbers(const Fields &f, int first, int count, double divisor, double *out)
{
    // Callers keep first + count within the stored fields; each parser checks the field count
    // before calling.
    for (int i = 0; i < count; ++i) {
        double v = 0;
        if (!ParseNumber(f.at[size_t(first + i)], &v))
            return false;
        out[i] = divisor == 1.0 ? v : v / divisor;
    }
    return true;
}

} // namespace

Fields SplitFields(QStringView record)
{
    Fields f;
    ForEachItem(record, u',', [&f](QStringView item) {
        // Fields past kMaxFields are counted but not stored, so count can exceed 16 and the
        // exact-count checks reject such a record.
        if (f.count < Fields::kMaxFields)
            f.at[size_t(f.count)] = item;
        ++f.count;
    });
    return f;
}

bool ParseNumber(QStringView text, double *value)
{
    const QStringView s = trimmed(text);
    if (s.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        i = 1;
    }
    // Up to 15 digits the mantissa is exact as a double and one division by
    // an exact power of ten rounds correctly, as a full conversion would.
    quint64 mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // A 16th digit stops the loop short of the end, so the number goes to the full
            // conversion.
            if (++digits > 15)
                break;
            mantissa = mantissa * 10 + (c - u'0');
            if (point)
                ++fraction;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Example: "-12.50" gives mantissa 1250 and fraction 2, so 1250 / 100 = 12.5, then negated. A
    // lone "." or sign has no digits and is refused.
    if (i == s.size()) {
        if (digits == 0)
            return false;
        const double v = double(mantissa) / kPow10[fraction];
        *value = negative ? -v : v;
        return true;
    }
    // Longer or unusual forms: the full conversion.
    bool ok = false;
    // Exponents, trailing text and long mantissas end up here; a result that is infinite or NaN is
    // refused.
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool SplitPair(QStringView field, std::array<char16_t, 4> *digits)
{
    int n = 0;
    for (const QChar ch : field) {
        const char16_t c = ch.unicode();
        if (c == u'/')
            continue;
        // A fifth digit or any character other than a digit or "/" fails at once.
        if (c < u'0' || c > u'9' || n == 4)
            return false;
        (*digits)[size_t(n++)] = c;
    }
    return n == 4;
}

std::unique_ptr<TMarket> ParseBankRecord(QStringView record, BankVariant variant, int divisor, QuoteContext &context)
{
    const Fields f = SplitFields(record);
    // Short has 1 level, Standard 5 and Long 7, so the record needs exactly 3, 11 or 15 fields.
    const int levels = variant == BankVariant::Short ? 1 : variant == BankVariant::Standard ? 5 : 7;
    if (f.count != 1 + 2 * levels)
        return nullptr;
    std::array<char16_t, 4> code;
    if (!SplitPair(f.at[0], &code))
        return nullptr;
    // Room for the Long variant's 7 levels of buy and sell.
    double prices[14];
    // Short records and a zero divisor are read as plain decimals; otherwise "68123" with divisor
    // 10000 becomes 6.8123.
    const double scale = variant == BankVariant::Short || divisor == 0 ? 1.0 : double(divisor);
    if (!numbers(f, 1, 2 * levels, scale, prices))
        return nullptr;
    // The currencies last: a record that fails anyway names no unknown code.
    TCurrency *c1 = context.Currency(QStringView(code.data(), 2));
    // Both codes are looked up before the check, so in LookUpOnly mode each unknown code is noted
    // even when the first already failed.
    TCurrency *c2 = context.Currency(QStringView(code.data() + 2, 2));
    if (!c1 || !c2)
        return nullptr;
    auto m = std::make_unique<TMarket>();
    m->Currency1 = c1;
    m->Currency2 = c2;
    for (int level = 0; level < levels; ++level)
        setLevel(*m, level, prices[2 * level], prices[2 * level + 1]);
    context.CountParsed();
    return m;
}

std::unique_ptr<TMarket> ParseInterRecord(QStringView record, bool scaled, const TSettings &settings,
                                          QuoteContext &context)
{
    const Fields f = SplitFields(record);
    if (f.count != 6)
        return nullptr;
    double v[5];
    // All five values must parse before the head field is looked at.
    if (!numbers(f, 1, 5, 1.0, v))
        return nullptr;
    auto m = std::make_unique<TMarket>();
    const QStringView head = trimmed(f.at[0]);
    double divisor = 1.0;
    // A "/" in the head marks a currency pair; anything else is an index code.
    if (head.contains(u'/')) {
        std::array<char16_t, 4> code;
        if (!SplitPair(head, &code))
            return nullptr;
        m->Currency1 = context.Currency(QStringView(code.data(), 2));
        m->Currency2 = context.Currency(QStringView(code.data() + 2, 2));
        if (!m->Currency1 || !m->Currency2)
            return nullptr;
        if (scaled)
            divisor = 10000.0;
    } else {
        if (head.isEmpty())
            return nullptr;
        m->IndexInfo = context.Index(head);
        if (!m->IndexInfo)
            return nullptr;
        // An index missing from IndexShowSortList is visible; one that is listed is visible only
        // with value 1.
        const auto shown = settings.IndexShowSortList.valueOf(m->IndexInfo->Code);
        m->Visible = !shown || *shown == 1;
        if (scaled) {
            const int d = m->IndexInfo->Decimals;
            // Decimals 2 turns 345678 into 3456.78 using the exact power table; a Decimals value
            // outside 0..22 uses 1 / PriceUnit() as the divisor.
            divisor = d >= 0 && d <= 22 ? kPow10[d] : 1.0 / m->IndexInfo->PriceUnit();
        }
    }
    for (double &x : v)
        x /= divisor;
    m->SellPrice0 = v[0]; // NewPrice
    m->SellPrice5 = v[1]; // MaxPrice
    m->BuyPrice5 = v[2];  // MinPrice
    m->BuyPrice6 = v[3];  // LastPrice
    m->SellPrice6 = v[4]; // OpenPrice
    // SetChange reads the latest price and previous close back from the slots just filled.
    SetChange(*m);
    context.CountParsed();
    return m;
}

void SetChange(TMarket &quote)
{
    // A zero previous close would make UpRate a division by zero, so the change is cleared. With
    // NewPrice 105 and LastPrice 100, UpValue is 5 and UpRate 0.05.
    if (quote.LastPrice() == 0) {
        quote.UpValue = 0;
        quote.UpRate = 0;
        quote.HasChange = false;
        return;
    }
    quote.UpValue = quote.NewPrice() - quote.LastPrice();
    quote.UpRate = quote.UpValue / quote.LastPrice();
    quote.HasChange = true;
}

bool ParseKLineRecord(QStringView record, TKLineData *bar)
{
    const Fields f = SplitFields(record);
    if (f.count != 5)
        return false;
    const QStringView when = trimmed(f.at[0]);
    double days = 0;
    // A bar needs its date; a time alone is not one.
    if (!when.contains(u'-') || !Formats::parseDateTime(when.toString(), &days))
        return false;
    double v[4];
    // The bar is written only after all five fields parse, so a rejected record leaves it
    // unchanged.
    if (!numbers(f, 1, 4, 1.0, v))
        return false;
    bar->KTime = days;
    bar->Price1 = v[0];
    bar->Price2 = v[1];
    bar->Price3 = v[2];
    bar->Price4 = v[3];
    return true;
}

} // namespace QuoteFeedText
