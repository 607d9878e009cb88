/*
 * Fills the client's user, account, statement and deal records from parsed bank answers. Every
 * public reader starts at the ROOT element through rootOf, which raises EAnswerError when there is
 * none. It then pulls child texts through AnswerValues, whose strict helpers raise on a missing
 * element or bad number and whose lenient ones fall back to zero or the old value. Records are
 * built on the heap and handed to the target's list with Add; whether earlier records survive a
 * later failure depends on whether a reader appends as it goes or collects first. The branch
 * controller passed in selects Shanghai- or Beijing-specific ratio rules by its dynamic type.
 */
#include "AnswerReaders.h"

#include "AnswerDocument.h"
#include "AnswerValues.h"
#include "EAnswerError.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "bank/branches/TBeiJingBranchController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "bank/branches/TShangHaiBranchController.h"
#include "model/TUser.h"

namespace {

using V = AnswerValues;

const AnswerElement &rootOf(const AnswerDocument &doc)
{
    // Root() is null both for a document without elements and for one whose document element is
    // not named ROOT, so either case raises here.
    const AnswerElement *root = doc.Root();
    if (!root)
        throw EAnswerError(QStringLiteral("no ROOT"));
    return *root;
}

TCurrency *currencyByName(const QString &name)
{
    // Without a currency list there is no lookup, and the account's or detail's currency is then
    // null.
    return CurrencyList ? CurrencyList->FindByName(name) : nullptr;
}

// Exact number into a double field; the field keeps its value when the text
// does not parse.
void exactInto(double &field, const QString &text)
{
    // Only a parsed value is converted to double; otherwise the field keeps whatever the
    // constructor or an earlier read put there.
    if (const auto v = V::ExactNumber(text))
        field = v->toDouble();
}

Fixed4 exactOrZero(const QString &text)
{
    // An unparsable text counts as the default Fixed4 value instead of raising, so one bad entry
    // does not stop a sum.
    return V::ExactNumber(text).value_or(Fixed4());
}

bool isShanghai(const TBranchBankController *b)
{
    // A null branch casts to null, so it counts as neither Shanghai nor Beijing.
    return dynamic_cast<const TShangHaiBranchController *>(b) != nullptr;
}

bool isBeijing(const TBranchBankController *b)
{
    return dynamic_cast<const TBeiJingBranchController *>(b) != nullptr;
}

std::unique_ptr<TAccount> readQueryListEntry(const AnswerElement &e, TUser &user)
{
    // Each V::Text call raises when its element is missing; the unique_ptr then frees the
    // half-filled account, so nothing partial is appended.
    auto a = std::make_unique<TAccount>(user.Settings, &user);
    a->BranchId = V::Text(e, "BBANK_NAME");
    a->AccountNo = V::Text(e, "ACCOUNTNO");
    a->AccountType = V::Text(e, "ACCOUNTTYPE");
    a->Currency = currencyByName(V::Text(e, "CASHTYPE"));
    const QString balance = V::Text(e, "BALANCE");
    const QString usable = V::Text(e, "USABLEBALANCE");
    // The frozen balance is taken as a Fixed4 difference before converting. For example, 100.10
    // and 40.05 give exactly 60.05, with no double-subtraction rounding. An unparsable balance
    // counts as the default value.
    const Fixed4 b = V::ExactNumber(balance).value_or(Fixed4());
    const Fixed4 u = V::ExactNumber(usable).value_or(Fixed4());
    a->Balance = b.toDouble();
    a->UseBalance = u.toDouble();
    a->FrozenBalance = (b - u).toDouble();
    a->FlagCard = V::Text(e, "FLAG_CARD");
    a->AccountStatus = V::Text(e, "ACCOUNTSTATUS");
    return a;
}

std::unique_ptr<TAccount> readOtherListEntry(const AnswerElement &e, TUser &user, const char *accountType)
{
    auto a = std::make_unique<TAccount>(user.Settings, &user);
    a->BranchId = V::Text(e, "BBANK_NAME");
    a->AccountNo = V::Text(e, "ACCNO");
    // The service element must exist, since V::Text raises, but a non-numeric value gives 0 and
    // leaves ForexEnabled false. For example, 257 has the 256 bit set and 255 does not.
    const int service = V::WholeNumber(V::Text(e, "service")).value_or(0);
    a->ForexEnabled = (service & 256) != 0;
    // The account type comes from the list the entry sits in, not from the entry itself.
    a->AccountType = QLatin1String(accountType);
    a->Currency = currencyByName(V::Text(e, "CASHTYPE"));
    return a;
}

// Fields every deal-list entry shares (after its skip tests).
void readDealFields(const AnswerElement &e, TBargainingDetail &d, const char *timeElement,
                    const TBranchBankController *branch)
{
    d.ContractTime = V::AnswerDateTime(V::Text(e, timeElement));
    d.BuyCurrency = currencyByName(V::Text(e, "BUYCASH"));
    d.SellCurrency = currencyByName(V::Text(e, "SALECASH"));
    // All four numeric elements must exist even for Shanghai, whose ratios are overwritten below;
    // unparsable numbers become 0.
    d.BuyAmount = V::NumberOrZero(V::Text(e, "BUYAMOUNT"));
    d.SaleAmount = V::NumberOrZero(V::Text(e, "SALEAMOUNT"));
    d.ProfitRatio = V::NumberOrZero(V::Text(e, "PROFITRATIO"));
    d.BadRatio = V::NumberOrZero(V::Text(e, "BADRATIO"));
    // The bank-defined texts may be missing; they are then empty.
    const QString define1 = V::OptionalText(e, "BANKDEFINE1");
    const QString define2 = V::OptionalText(e, "BANKDEFINE2");
    // For Shanghai the ratios come from the bank-defined texts instead; other branches keep
    // PROFITRATIO and BADRATIO.
    if (isShanghai(branch)) {
        d.ProfitRatio = V::NumberOrZero(define1);
        d.BadRatio = V::NumberOrZero(define2);
    }
    // The raw texts are kept for every branch because DealListPage derives the Beijing history
    // rate from them.
    d.BankDefine1 = define1;
    d.BankDefine2 = define2;
}

} // namespace

QString AnswerReaders::MapStatusCode(const QString &bankCode)
{
    // Comparisons are exact, without trimming, so " 1" maps to empty.
    if (bankCode == QLatin1String("0"))
        return QStringLiteral("4");
    if (bankCode == QLatin1String("1"))
        return QStringLiteral("1");
    if (bankCode == QLatin1String("2"))
        return QStringLiteral("2");
    if (bankCode == QLatin1String("3"))
        return QStringLiteral("6");
    return QString();
}

std::unique_ptr<TUser> AnswerReaders::Login(const AnswerDocument &doc, TSettings *settings, const QString &passwordSent,
                                            QString *sessionKey)
{
    // All four texts are read before the user is made, so a missing element raises before any user
    // exists or sessionKey changes.
    const AnswerElement &root = rootOf(doc);
    const QString userId = V::Text(root, "USERID");
    const QString userName = V::Text(root, "USERNAME");
    const QString cookies = V::Text(root, "COOKIES");
    const QString skey = V::Text(root, "SKEY");
    auto user = std::make_unique<TUser>(settings);
    user->UserId = userId;
    user->UserName = userName;
    user->Cookies = cookies;
    user->LoginPassword = passwordSent;
    // sessionKey may be null when the caller does not want SKEY.
    if (sessionKey)
        *sessionKey = skey;
    return user;
}

void AnswerReaders::Accounts(const AnswerDocument &doc, TUser &user)
{
    const AnswerElement &root = rootOf(doc);
    // Without ACCQUERYLIST the three other lists are not read at all.
    if (const AnswerElement *list = root.Child(u"ACCQUERYLIST")) {
        // Each entry is appended as soon as it is complete, so an entry that raises leaves the
        // accounts before it in the user.
        for (const auto &e : list->Children())
            user.Accounts.Add(readQueryListEntry(*e, user));
    } else {
        return;
    }
    // The lists are read in this order, each stamping its account type on its entries; the first
    // missing list ends the reading and skips those after it.
    const std::pair<const char16_t *, const char *> others[] = {
        {u"CHILDACCTLIST", "91"}, {u"FINAACCTLIST", "16"}, {u"LKTACCTLIST", "12"}};
    for (const auto &[name, type] : others) {
        const AnswerElement *list = root.Child(QStringView(name));
        if (!list)
            return;
        for (const auto &e : list->Children())
            user.Accounts.Add(readOtherListEntry(*e, user, type));
    }
}

void AnswerReaders::SubAccounts(const AnswerDocument &doc, TAccount &card)
{
    const AnswerElement &list = V::Element(rootOf(doc), "ACCOUNTINFOLIST");
    // Entries are collected here and appended only after the loop, so a missing element in any
    // entry leaves card.SubAccounts untouched.
    std::vector<std::unique_ptr<TAccount>> read;
    read.reserve(size_t(list.ChildCount()));
    for (const auto &e : list.Children()) {
        auto a = std::make_unique<TAccount>(card.Settings, card.User);
        // Sub-accounts take their branch, settings and user from the card, not from the answer.
        a->BranchId = card.BranchId;
        a->Currency = currencyByName(V::Text(*e, "CASHTYPE"));
        a->SaveType = V::Text(*e, "SAVETYPE");
        a->ChaoHui = V::Text(*e, "CHAOHUI");
        a->AccountNo = V::Text(*e, "ACC_NO");
        a->AccSign = V::Text(*e, "ACC_SIGN");
        a->PdtCode = V::Text(*e, "PDT_CODE");
        // An unparsable BALANCE or USEBALANCE leaves the constructor's value instead of raising.
        exactInto(a->Balance, V::Text(*e, "BALANCE"));
        exactInto(a->UseBalance, V::Text(*e, "USEBALANCE"));
        read.push_back(std::move(a));
    }
    for (auto &a : read)
        card.SubAccounts.Add(std::move(a));
}

void AnswerReaders::Balance(const AnswerDocument &doc, TAccount &account)
{
    const AnswerElement &list = V::Element(rootOf(doc), "ACCQUERYLIST");
    // Sums stay in Fixed4 and reach the account only after the loop. For example, entries
    // 10.50/8.00 and 2.25/2.25 give balance 12.75, usable 10.25 and frozen 2.50.
    Fixed4 balance;
    Fixed4 usable;
    for (const auto &e : list.Children()) {
        // A missing element still raises here, before the account is changed.
        balance += exactOrZero(V::Text(*e, "BALANCE"));
        usable += exactOrZero(V::Text(*e, "USABLEBALANCE"));
    }
    account.Balance = balance.toDouble();
    account.UseBalance = usable.toDouble();
    account.FrozenBalance = (balance - usable).toDouble();
}

AnswerReaders::StatementPage AnswerReaders::Statement(const AnswerDocument &doc, TInCom &query, bool firstPage,
                                                      const TBranchBankController *branch)
{
    const AnswerElement &root = rootOf(doc);
    StatementPage page;
    page.AStr = V::Text(root, "A_STR");
    const AnswerElement &list = V::Element(root, "DETAILLIST");
    const TAccount *sub = query.Account;
    // Without an account or its currency the code is empty; in Shanghai only lines with an empty
    // CURRTYPE then pass the filter below.
    const QString currencyCode = sub && sub->Currency ? sub->Currency->Code : QString();
    const QString saveType = sub ? sub->SaveType : QString();
    const bool shanghai = isShanghai(branch);
    for (const auto &e : list.Children()) {
        const QString changeDate = V::Text(*e, "CHANGEDATE");
        // The blank-date test comes before the Shanghai filter, so a line of another currency can
        // still raise. On later pages a blank date becomes Formats::kMissingDate through
        // AnswerDate.
        if (firstPage && changeDate.trimmed().isEmpty())
            throw EResponseError(QStringLiteral("信息提示") + QLatin1Char('\r') + QStringLiteral("未找到记录"));
        if (shanghai && V::Text(*e, "CURRTYPE") != currencyCode)
            continue;
        auto d = std::make_unique<TInComDetail>();
        d->CurrencyCode = currencyCode;
        d->SaveType = saveType;
        d->ChangePlace = V::Text(*e, "CHANGEPLACE");
        const Fixed4 amount = V::StrictNumber(V::Text(*e, "CHANGEAMOUNT"), "CHANGEAMOUNT");
        // INOUT "1" keeps the amount positive and any other value negates it; for example,
        // CHANGEAMOUNT 50.00 with INOUT "2" gives -50.00.
        d->ChangeAmount = V::Text(*e, "INOUT") == QLatin1String("1") ? amount : -amount;
        d->ChangeDate = V::AnswerDate(changeDate);
        d->Memo = V::Text(*e, "MEMO");
        d->Balance = V::StrictNumber(V::Text(*e, "BALANCE"), "BALANCE");
        query.Details.Add(std::move(d));
    }
    // The test counts all entries, filtered ones included; a first page without entries, or any
    // later page, leaves PageCount at 0.
    if (firstPage && list.ChildCount() > 0)
        page.PageCount = V::StrictWholeNumber(V::Text(root, "PAGECOUNT"), "PAGECOUNT");
    return page;
}

void AnswerReaders::RateAnswer(const AnswerDocument &doc, TBargaining &trade)
{
    const AnswerElement &root = rootOf(doc);
    // All three texts are read before the trade is touched; a RATIO that is not a number becomes
    // 0.
    const double ratio = V::NumberOrZero(V::Text(root, "RATIO").trimmed());
    const QString sign = V::Text(root, "PT_SIGN_STR");
    const QString contract = V::Text(root, "CONTRACT_NO");
    trade.Ratio = ratio;
    trade.SignStr = sign;
    trade.ContractNo = contract;
}

void AnswerReaders::DealAnswer(const AnswerDocument &doc, TBargaining &trade)
{
    const AnswerElement &result = V::Element(rootOf(doc), "RESULTMSG");
    // LeadingNumber drops the text from its first non-ASCII character, so "1000.00" followed by a
    // Chinese currency name gives 1000.
    const double bought = V::LeadingNumber(V::Text(result, "BUY_CUR"));
    const double sold = V::LeadingNumber(V::Text(result, "SALE_CUR"));
    const QString contract = V::Text(result, "CONTRCTNO");
    trade.BuyAmount = bought;
    trade.SellAmount = sold;
    trade.ContractNo = contract;
}

void AnswerReaders::DelegateAnswer(const AnswerDocument &doc, TDelegate &order, bool fixedTerm)
{
    const AnswerElement &result = V::Element(rootOf(doc), "RESULTMSG");
    // fixedTerm selects the element name; the same contract number fills both ContractNo and
    // SignStr.
    const QString contract = V::Text(result, fixedTerm ? "CONTRACTNO" : "CONTRCTNO");
    order.ContractNo = contract;
    order.SignStr = contract;
}

void AnswerReaders::DelegateOpponentAnswer(const AnswerDocument &doc, TDelegateOpponent &order)
{
    const AnswerElement &result = V::Element(rootOf(doc), "RESULTMSG");
    const QString contract = V::Text(result, "NEWCONTRACTNO");
    order.ContractNo = contract;
    order.SignStr = contract;
}

int AnswerReaders::DealListPage(const AnswerDocument &doc, TBargainingHistory &query, DealList kind, int previousCount,
                                const TBranchBankController *branch)
{
    const AnswerElement &root = rootOf(doc);
    int pageCount = previousCount;
    // History deals treat PAGECOUNT as optional: a missing or non-numeric value keeps
    // previousCount.
    if (kind == DealList::HistoryDeals) {
        if (const AnswerElement *pc = root.Child(u"PAGECOUNT"))
            pageCount = V::WholeNumber(pc->Text()).value_or(previousCount);
    } else {
        // Every other list needs a numeric PAGECOUNT, and a bad one raises before any entry of the
        // page is appended.
        pageCount = V::StrictWholeNumber(V::Text(root, "PAGECOUNT"), "PAGECOUNT");
    }
    const bool deals = kind == DealList::HistoryDeals || kind == DealList::TodayDeals;
    const AnswerElement &list = V::Element(root, "CONTRACTLIST");
    for (const auto &e : list.Children()) {
        QString contractNo;
        QString status;
        // Today's orders test STATUSCODE first, so an entry with status "1" needs no CONTRACTNO.
        // The other lists test the number first, so an entry with an empty number needs no
        // STATUSCODE. Deal lists never read STATUSCODE.
        if (kind == DealList::TodayOrders) {
            status = V::Text(*e, "STATUSCODE");
            if (status == QLatin1String("1"))
                continue;
            contractNo = V::Text(*e, "CONTRACTNO");
            if (contractNo.isEmpty())
                continue;
        } else {
            contractNo = V::Text(*e, "CONTRACTNO");
            if (contractNo.isEmpty())
                continue;
            if (!deals) {
                status = V::Text(*e, "STATUSCODE");
                if (status == QLatin1String("1"))
                    continue;
            }
        }
        auto d = std::make_unique<TBargainingDetail>();
        d->ContractNo = contractNo;
        // Deals carry their time in BUYTIME, orders in CONTRACTTIME.
        readDealFields(*e, *d, deals ? "BUYTIME" : "CONTRACTTIME", branch);
        if (deals) {
            if (kind == DealList::HistoryDeals) {
                // Beijing takes BANKDEFINE1 when it is nonzero, else BANKDEFINE2. Other branches
                // take ProfitRatio when nonzero, else BadRatio, which for Shanghai already hold
                // the defines. Today's deals leave Ratio unset.
                if (isBeijing(branch)) {
                    const double r1 = V::NumberOrZero(d->BankDefine1);
                    d->Ratio = r1 != 0 ? r1 : V::NumberOrZero(d->BankDefine2);
                } else {
                    d->Ratio = d->ProfitRatio != 0 ? d->ProfitRatio : d->BadRatio;
                }
            }
            // Deal entries are all marked "1". Orders map the bank code, for example "3" to "6",
            // and never end up as "1" because code "1" was skipped above.
            d->StatusCode = QStringLiteral("1");
        } else {
            d->StatusCode = MapStatusCode(status);
        }
        // Entries are appended one by one, so an entry that raises leaves the earlier ones in
        // query.Details.
        query.Details.Add(std::move(d));
    }
    return pageCount;
}

void AnswerReaders::SingleContract(const AnswerDocument &doc, TBargainingHistory &query)
{
    const AnswerElement &result = V::Element(rootOf(doc), "RESULTMSG");
    const QString contractNo = V::Text(result, "CONTRACTNO");
    // RESULTMSG is still required; only an empty CONTRACTNO skips the record.
    if (contractNo.isEmpty())
        return;
    auto d = std::make_unique<TBargainingDetail>();
    d->ContractNo = contractNo;
    d->StatusCode = MapStatusCode(V::Text(result, "STATUSCODE"));
    // No branch is passed, so the ratios always come from PROFITRATIO and BADRATIO.
    readDealFields(result, *d, "CONTRACTTIME", nullptr);
    query.Details.Add(std::move(d));
}
