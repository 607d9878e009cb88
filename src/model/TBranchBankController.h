#pragma once
// The capabilities, captions, price levels, feed addresses, feed parsers
// and news format of one bank branch. The base holds the common values; the
// branch subclasses and CreateForBranch live in the bank session core.
//
// The current controller is shared with the quote threads, so it is held by
// shared ownership: replacing it never frees one that a thread still reads.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <memory>

class QuoteContext;
class TMarket;
class TMarketList;
class TKLineList;
class TSettings;
class IntList;
struct TForexNews;

class TBranchBankController
{
public:
    struct Band {
        QString Caption;
        bool Visible = true;
        QString BuyCaption;
        QString SellCaption;
    };
    struct Level {
        QString LevelName;
        bool LevelOffered = true;
    };

    TBranchBankController();
    virtual ~TBranchBankController();

    // Feed record parsers and merges (the formats: QuoteFeedText.h). The
    // context says how currencies and indices are found: a quote thread
    // passes one that only looks currency codes up (see QuoteContext).
    //
    // One bank-quote record → a new quote, or nullptr when the record is
    // malformed, a price is not a number or a currency is not found. The
    // base reads the standard record (11 fields, prices divided by
    // PriceDivisor).
    virtual std::unique_ptr<TMarket> ParseBankQuote(QStringView record, QuoteContext &context) const;
    // One international record → a pair or index quote, or nullptr. The base
    // reads the scaled variant.
    virtual std::unique_ptr<TMarket> ParseInterQuote(QStringView record, const TSettings &settings,
                                                     QuoteContext &context) const;
    virtual QString BranchCode() const;
    virtual bool IsCurrencySupported(const QString &currencyCode) const;
    // Merges every record of a bank-quote text into `list`: an entry with
    // the same pair takes all fourteen prices; an entry with the pair
    // reversed takes levels 0..4 crosswise (its buying price from the
    // record's selling price and vice versa) and levels 5 and 6 as they are;
    // otherwise the quote is appended. Entries keep their orientation.
    virtual void MergeBankQuotes(TMarketList &list, const QString &feedText, QuoteContext &context) const;
    // Merges an international text: pairs into `pairs` (matched in either
    // orientation, never swapped), indices into `indices` (matched by index
    // entry); a match takes the latest, opening, previous close, high, low
    // and the change, not its Visible flag; others are appended.
    virtual void MergeInterQuotes(TMarketList &pairs, const QString &feedText, TMarketList &indices,
                                  const TSettings &settings, QuoteContext &context) const;
    // Clears `list` and fills it with the text's bars in feed order; a
    // record with a field that does not parse is skipped.
    virtual void ParseKLine(TKLineList &list, const QString &feedText) const;
    virtual QString KLineUrl(const QString &pairCode, int period) const;
    virtual QString FormatNewsItem(const TForexNews &item) const;

    // The merges on the GUI thread, over the shared tables: unknown
    // currencies get their entries at once.
    void MergeBankQuotes(TMarketList &list, const QString &feedText) const;
    void MergeInterQuotes(TMarketList &pairs, const QString &feedText, TMarketList &indices,
                          const TSettings &settings) const;

    // Visible flag of an index record: true when the code is not in the
    // user's list, else true exactly when the list marks it 1.
    static bool IndexVisible(const QString &indexCode, const IntList &visibility);

    // Bank-quote table bands 1..7 (index 0..6); band 1 is always shown.
    std::array<Band, 7> Bands;
    // Quote-panel price levels 0..6; level 0 is always offered.
    std::array<Level, 7> Levels;

    bool HasBankQuotes = true;
    bool HasInterQuotes = true;
    bool HasIndices = true;
    bool HasNews = true;
    int ChartMode = 1;
    bool ShowUpDown = true;
    bool ShowOpenPrice = false;
    bool ShowLastPrice = false;
    bool HasFixedTerm = false;
    bool AllowFixedTermIn = true;
    bool AllowAppend = true;
    bool ShowDealDate = true;
    int PriceDivisor = 10000;
    QString IntlQuoteUrl;
    QString BankQuoteUrl;
    QString NewsUrl;
    QString News5Url;
    QString ChartUrl;
    QString SpreadPageUrl;

protected:
    // The feed paths most branches share, on their quote server (a base
    // address without trailing "/"); `chartPath` is the web quote page.
    void SetStandardEndpoints(const QString &quoteServer, const QString &chartPath);
    // Bands `from`..`to` (1-based, as the bank-quote table numbers them)
    // are hidden.
    void HideBands(int from, int to);
    // Quote-panel levels `from`..`to` (0-based) are not offered.
    void WithdrawLevels(int from, int to);
    // A news line whose title links to the item's page: an anchor with
    // target "_blank", the time in parentheses, then "<br><br>".
    static QString FormatNewsLink(const QString &href, const TForexNews &item);
    // The time of a news line, "yyyy-MM-dd HH:mm:ss".
    static QString NewsTimeText(const TForexNews &item);
};

// The current branch's controller, set by the account choice on the GUI
// thread. Threads take their own reference once per poll with
// CurrentBranchController(); replacing it never frees one still in use.
std::shared_ptr<TBranchBankController> CurrentBranchController();
void SetBranchController(std::shared_ptr<TBranchBankController> controller);
