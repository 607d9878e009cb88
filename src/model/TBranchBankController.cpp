/*
 * Implements the base branch controller and the process-wide current controller. The current
 * controller is a shared_ptr behind g_controllerLock: readers copy it under the lock and keep it
 * alive for as long as they use it. The base parses feed records with QuoteFeedText and merges the
 * quotes into market lists. Existing entries are matched by currency pair or by index entry, and
 * unknown quotes are appended; a record that fails to parse is dropped on its own. The base also
 * builds news HTML with escaped text, the standard feed addresses, and the band and level flags
 * that subclasses switch off.
 */
#include "TBranchBankController.h"

#include "IntList.h"
#include "QuoteContext.h"
#include "QuoteFeedText.h"
#include "TForexNews.h"
#include "TKLineData.h"
#include "TMarket.h"
#include "TMarketList.h"
#include "platform/core/Formats.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace {
QMutex g_controllerLock;
std::shared_ptr<TBranchBankController> g_controller;
} // namespace

std::shared_ptr<TBranchBankController> CurrentBranchController()
{
    // The copy made under the lock adds a reference, so the caller's controller survives a
    // concurrent SetBranchController.
    QMutexLocker l(&g_controllerLock);
    return g_controller;
}

void SetBranchController(std::shared_ptr<TBranchBankController> controller)
{
    std::shared_ptr<TBranchBankController> old;
    {
        QMutexLocker l(&g_controllerLock);
        // Only the swap happens under the lock. The old controller's destructor, when this was its
        // last reference, therefore never runs while CurrentBranchController callers wait.
        old = std::exchange(g_controller, std::move(controller));
    }
    // `old` is released here, outside the lock.
}

TBranchBankController::TBranchBankController()
{
    // Seven captions, one per band and level. Because of i < 5, the last two are empty and start
    // hidden and not offered.
    static const char16_t *captions[] = {u"基本", u"优惠", u"大额", u"贵宾", u"至尊", u"", u""};
    for (int i = 0; i < 7; ++i) {
        Bands[size_t(i)] = {QString::fromUtf16(captions[i]), i < 5, QStringLiteral("买入"), QStringLiteral("卖出")};
        Levels[size_t(i)] = {QString::fromUtf16(captions[i]), i < 5};
    }
}

TBranchBankController::~TBranchBankController() = default;

std::unique_ptr<TMarket> TBranchBankController::ParseBankQuote(QStringView record, QuoteContext &context) const
{
    // Uses the standard variant with this controller's PriceDivisor (10000 unless changed); a
    // subclass changes either by overriding.
    return QuoteFeedText::ParseBankRecord(record, QuoteFeedText::BankVariant::Standard, PriceDivisor, context);
}

std::unique_ptr<TMarket> TBranchBankController::ParseInterQuote(QStringView record, const TSettings &settings,
                                                                QuoteContext &context) const
{
    return QuoteFeedText::ParseInterRecord(record, true, settings, context);
}

QString TBranchBankController::BranchCode() const
{
    // The base has no branch code and, below, no K-line address; both are virtual and return an
    // empty string here.
    return QString();
}

bool TBranchBankController::IsCurrencySupported(const QString &) const
{
    // Every currency counts as supported unless an override narrows it.
    return true;
}

namespace {

// Copies the price summary an international record carries.
void copySummary(TMarket &to, const TMarket &from)
{
    to.SellPrice0 = from.SellPrice0; // NewPrice
    to.SellPrice6 = from.SellPrice6; // OpenPrice
    to.BuyPrice6 = from.BuyPrice6;   // LastPrice
    to.SellPrice5 = from.SellPrice5; // MaxPrice
    to.BuyPrice5 = from.BuyPrice5;   // MinPrice
    // Only these summary fields move. The entry's bank price levels and other flags keep their
    // values.
    to.UpValue = from.UpValue;
    to.UpRate = from.UpRate;
    to.HasChange = from.HasChange;
}

} // namespace

void TBranchBankController::MergeBankQuotes(TMarketList &list, const QString &feedText, QuoteContext &context) const
{
    QuoteFeedText::ForEachItem(feedText, u'$', [&](QStringView record) {
        std::unique_ptr<TMarket> quote;
        // A throw from the parser skips only this record, as a nullptr result does, so one bad
        // record never stops the rest of the text from merging.
        try {
            quote = ParseBankQuote(record, context);
        } catch (...) {
            return;
        }
        if (!quote)
            return;
        // The first entry that matches in either orientation takes the prices; later duplicates of
        // the pair are never updated.
        for (const auto &entry : list) {
            if (entry->Currency1 == quote->Currency1 && entry->Currency2 == quote->Currency2) {
                for (int level = 0; level < 7; ++level) {
                    entry->SetBuyPrice(level, quote->BuyPrice(level));
                    entry->SetSellPrice(level, quote->SellPrice(level));
                }
                return;
            }
            if (entry->Currency1 == quote->Currency2 && entry->Currency2 == quote->Currency1) {
                for (int level = 0; level < 7; ++level) {
                    // Example for a reversed entry: a record with level-2 buy 6.80 and sell 6.85
                    // gives the entry buy 6.85 and sell 6.80, while levels 5 and 6 are copied
                    // straight.
                    const bool cross = level < 5;
                    entry->SetBuyPrice(level, cross ? quote->SellPrice(level) : quote->BuyPrice(level));
                    entry->SetSellPrice(level, cross ? quote->BuyPrice(level) : quote->SellPrice(level));
                }
                return;
            }
        }
        // An unmatched quote is appended in the record's own orientation, so the next record for
        // that pair matches it directly.
        list.Add(std::move(quote));
    });
}

void TBranchBankController::MergeInterQuotes(TMarketList &pairs, const QString &feedText, TMarketList &indices,
                                             const TSettings &settings, QuoteContext &context) const
{
    QuoteFeedText::ForEachItem(feedText, u'$', [&](QStringView record) {
        std::unique_ptr<TMarket> quote;
        try {
            quote = ParseInterQuote(record, settings, context);
        } catch (...) {
            return;
        }
        if (!quote)
            return;
        // Index quotes are matched only against `indices`, by the IndexInfo pointer, and never
        // reach `pairs`.
        if (quote->IndexInfo) {
            for (const auto &entry : indices) {
                if (entry->IndexInfo == quote->IndexInfo) {
                    copySummary(*entry, *quote);
                    return;
                }
            }
            indices.Add(std::move(quote));
            return;
        }
        for (const auto &entry : pairs) {
            if ((entry->Currency1 == quote->Currency1 && entry->Currency2 == quote->Currency2)
                || (entry->Currency1 == quote->Currency2 && entry->Currency2 == quote->Currency1)) {
                copySummary(*entry, *quote);
                return;
            }
        }
        pairs.Add(std::move(quote));
    });
}

void TBranchBankController::MergeBankQuotes(TMarketList &list, const QString &feedText) const
{
    QuoteContext context = QuoteContext::ForGuiThread();
    MergeBankQuotes(list, feedText, context);
}

void TBranchBankController::MergeInterQuotes(TMarketList &pairs, const QString &feedText, TMarketList &indices,
                                             const TSettings &settings) const
{
    QuoteContext context = QuoteContext::ForGuiThread();
    MergeInterQuotes(pairs, feedText, indices, settings, context);
}

void TBranchBankController::ParseKLine(TKLineList &list, const QString &feedText) const
{
    // Clearing first means an empty or fully malformed text leaves an empty list rather than the
    // previous bars.
    list.Clear();
    QuoteFeedText::ForEachItem(feedText, u'$', [&list](QStringView record) {
        TKLineData bar;
        // The bar is parsed into a local value and copied into a new list item only when the parse
        // reports success.
        if (QuoteFeedText::ParseKLineRecord(record, &bar))
            list.Add(std::make_unique<TKLineData>(bar));
    });
}

QString TBranchBankController::KLineUrl(const QString &, int) const
{
    return QString();
}

// Titles come from the quote server's feed and are shown as HTML, so they
// are escaped: a title can never add markup of its own.
QString TBranchBankController::FormatNewsItem(const TForexNews &item) const
{
    return QStringLiteral("%1 (%2)<br><br>").arg(item.Title.toHtmlEscaped(), NewsTimeText(item));
}

QString TBranchBankController::NewsTimeText(const TForexNews &item)
{
    return Formats::formatDateTime(item.NewsTime);
}

QString TBranchBankController::FormatNewsLink(const QString &href, const TForexNews &item)
{
    // Both href and title are escaped, so a quote in href or markup in a title cannot break out of
    // the anchor.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a> (%3)<br><br>")
        .arg(href.toHtmlEscaped(), item.Title.toHtmlEscaped(), NewsTimeText(item));
}

void TBranchBankController::SetStandardEndpoints(const QString &quoteServer, const QString &chartPath)
{
    // Each address is the server plus a fixed path, joined with no separator; ChartUrl appends
    // chartPath the same way.
    BankQuoteUrl = quoteServer + QStringLiteral("/servlet/get?arg=jhData");
    IntlQuoteUrl = quoteServer + QStringLiteral("/servlet/get?arg=shihuaData");
    NewsUrl = quoteServer + QStringLiteral("/servlet/get?arg=newsData");
    News5Url = quoteServer + QStringLiteral("/servlet/get?arg=newsData5");
    ChartUrl = quoteServer + chartPath;
}

void TBranchBankController::HideBands(int from, int to)
{
    // Band b is index b - 1. The lower bound of 2 keeps band 1 visible, and 7 is the last band.
    // Example: HideBands(0, 9) hides indices 1..6.
    for (int b = std::max(from, 2); b <= std::min(to, 7); ++b)
        Bands[size_t(b - 1)].Visible = false;
}

void TBranchBankController::WithdrawLevels(int from, int to)
{
    // Level l is index l. Starting at 1 keeps level 0 offered. Example: WithdrawLevels(5, 6)
    // leaves levels 0..4 offered.
    for (int l = std::max(from, 1); l <= std::min(to, 6); ++l)
        Levels[size_t(l)].LevelOffered = false;
}

bool TBranchBankController::IndexVisible(const QString &indexCode, const IntList &visibility)
{
    // An absent code gives an empty v and counts as visible. A listed code is visible only at
    // value 1, so 0 or 2 hide it.
    const auto v = visibility.valueOf(indexCode);
    return !v || *v == 1;
}
