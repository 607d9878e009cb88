/*
 * Builds the request URL of each bank transaction with BankQuery, from the settings' base URL and
 * session key and the fields of the record. Calls that need an account first resolve the record's
 * owner and that account's user, and raise EResponseError when either is missing, before any URL
 * exists. Most operations choose between a fixed-term and a regular transaction code on
 * IsFixedTerm. Only the regular money operations append the settings' ExtraTransParams.
 */
#include "TransactionUrls.h"

#include "BankQuery.h"
#include "model/ForexErrors.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TCurrency.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "model/TUser.h"

namespace {

BankQuery query(const TSettings &s, const char *txCode)
{
    return BankQuery(s.BankBaseUrl(), txCode);
}

// A record with no currency chosen gives an empty code instead of raising, so the URL is still
// built with an empty value.
QString codeOf(const TCurrency *c)
{
    return c ? c->Code : QString();
}

// Every transaction here that carries a branch sends the province branch derived from BranchId,
// except 310800, which sends the card's own BranchId.
QString province(const TAccount &a)
{
    return BankQuery::ProvinceBranch(a.BranchId);
}

} // namespace

// Raising here stops the operation while its URL is being built, before any request has been made.
const TUser &TransactionUrls::UserOf(const TAccount &account)
{
    if (!account.User)
        throw EResponseError(QStringLiteral("账户没有所属用户，请重新登录！"));
    return *account.User;
}

const TAccount &TransactionUrls::OwnerOf(const TAccount *owner)
{
    if (!owner)
        throw EResponseError(QStringLiteral("请先选择一个账户！"));
    return *owner;
}

// The login code and digest go out as PT_CONFIRM_PWD and VOD_PWD_MAP_GIGEST. No session key is
// sent; the key that every later transaction sends is in settings.SessionKey.
QString TransactionUrls::Login(const TSettings &s, const QString &loginNo, const QString &password,
                               const QString &verCode, const QString &digest)
{
    return query(s, "100101")
        .Add("USERID", loginNo)
        .Add("LOGPASS", password)
        .Add("PT_CONFIRM_PWD", verCode)
        .Add("VOD_PWD_MAP_GIGEST", digest)
        .Url();
}

// Sends no branch, but adds the user's Cookies to the session key and user id.
QString TransactionUrls::AccountList(const TSettings &s, const TUser &user)
{
    return query(s, "310102").Add("SKEY", s.SessionKey).Add("USERID", user.UserId).Add("COOKIES", user.Cookies).Url();
}

// Account type "16" selects 310800, sent with the card's own branch and IS_UPDATE=1. Any other
// type selects 310600, sent with the province branch and no update flag. Both read from row 1.
QString TransactionUrls::SubAccounts(const TSettings &s, const TAccount &card)
{
    const TUser &user = UserOf(card);
    if (card.AccountType == QLatin1String("16"))
        return query(s, "310800")
            .Add("SKEY", s.SessionKey)
            .Add("BRANCHID", card.BranchId)
            .Add("USERID", user.UserId)
            .Add("ACC_NO", card.AccountNo)
            .Add("IS_UPDATE", 1)
            .Add("ROW_NO", 1)
            .Url();
    return query(s, "310600")
        .Add("SKEY", s.SessionKey)
        .Add("USERID", user.UserId)
        .Add("BRANCHID", province(card))
        .Add("ACC_NO", card.AccountNo)
        .Add("ROW_NO", 1)
        .Url();
}

// Always 310700, whatever the account type, with the same update flag and starting row as 310800.
QString TransactionUrls::UpdateSubAccounts(const TSettings &s, const TAccount &card)
{
    return query(s, "310700")
        .Add("SKEY", s.SessionKey)
        .Add("BRANCHID", province(card))
        .Add("USERID", UserOf(card).UserId)
        .Add("ACC_NO", card.AccountNo)
        .Add("IS_UPDATE", 1)
        .Add("ROW_NO", 1)
        .Url();
}

// ACC_SIGN carries the account number here, while Statement sends the account's AccSign field.
QString TransactionUrls::Balance(const TSettings &s, const TAccount &account)
{
    return query(s, "310100")
        .Add("SKEY", s.SessionKey)
        .Add("BRANCHID", province(account))
        .Add("USERID", UserOf(account).UserId)
        .Add("ACC_NO", account.AccountNo)
        .Add("ACC_SIGN", account.AccountNo)
        .Add("FLAG_CARD", account.FlagCard)
        .Url();
}

// The caller supplies page, currentPage and aStr for each page and they are passed through
// unchanged. The double dates are formatted by BankQuery::Date, and the user id is sent twice, as
// USERID and STR_USERID.
QString TransactionUrls::Statement(const TSettings &s, const TInCom &q, int page, int currentPage, const QString &aStr)
{
    const TAccount &sub = OwnerOf(q.Account);
    const TUser &user = UserOf(sub);
    return query(s, "310200")
        .Add("SKEY", s.SessionKey)
        .Add("USERID", user.UserId)
        .Add("BRANCHID", province(sub))
        .Add("ACC_NO", sub.AccountNo)
        .Add("ACC_SIGN", sub.AccSign)
        .Add("START_DATE", BankQuery::Date(q.BeginDate))
        .Add("END_DATE", BankQuery::Date(q.EndDate))
        .Add("PAGE", page)
        .Add("PDT_CODE", sub.PdtCode)
        .Add("A_STR", aStr)
        .Add("IS_UPDATE", 1)
        .Add("UPDATE_DETAIL", 1)
        .Add("STR_USERID", user.UserId)
        .Add("CURRENT_PAGE", currentPage)
        .Url();
}

// The amount is formatted once from ChangedAmount and shared by both forms. The fixed-term form
// (320902) sends the record's SubAcc and ProId and no sell currency. The regular form (320102)
// sends the account number as SUB_ACC, takes both currencies and appends the extra parameters.
QString TransactionUrls::RateRequest(const TSettings &s, const TBargaining &t)
{
    const TAccount &a = OwnerOf(t.Owner);
    const TUser &user = UserOf(a);
    const QString amount = BankQuery::Amount(t.ChangedAmount());
    if (t.IsFixedTerm)
        return query(s, "320902")
            .Add("SKEY", s.SessionKey)
            .Add("BRANCHID", province(a))
            .Add("USERID", user.UserId)
            .Add("ACC_NO", a.AccountNo)
            .Add("SUB_ACC", t.SubAcc)
            .Add("TRANS_DIR", t.TransDir)
            .Add("BILL_FLAG", t.BillFlag)
            .Add("BUY_CUR_TYPE", codeOf(t.BuyCurrency))
            .Add("PROID", t.ProId)
            .Add("TRANS_PASSWD", t.TransPassword)
            .Add("CHANGED_AMOUNT", amount)
            .Url();
    return query(s, "320102")
        .Add("SKEY", s.SessionKey)
        .Add("USERID", user.UserId)
        .Add("BRANCHID", province(a))
        .Add("TRANS_PASSWD", t.TransPassword)
        .Add("SUB_ACC", a.AccountNo)
        .Add("SELL_CUR_TYPE", codeOf(t.SellCurrency))
        .Add("BUY_CUR_TYPE", codeOf(t.BuyCurrency))
        .Add("BILL_FLAG", t.BillFlag)
        .Add("TRANS_DIR", t.TransDir)
        .Add("ACC_NO", a.AccountNo)
        .Add("CHANGED_AMOUNT", amount)
        .AddExtra(s.ExtraTransParams)
        .Url();
}

// Both forms carry the record's SignStr as PT_SIGN_STR and its ContractNo as CONTRACT_NO. Unlike
// its rate request, the fixed-term form (320903) also sends the sell currency.
QString TransactionUrls::DealConfirm(const TSettings &s, const TBargaining &t)
{
    const TAccount &a = OwnerOf(t.Owner);
    const TUser &user = UserOf(a);
    const QString amount = BankQuery::Amount(t.ChangedAmount());
    if (t.IsFixedTerm)
        return query(s, "320903")
            .Add("SKEY", s.SessionKey)
            .Add("BRANCHID", province(a))
            .Add("USERID", user.UserId)
            .Add("PT_SIGN_STR", t.SignStr)
            .Add("ACC_NO", a.AccountNo)
            .Add("TRANS_DIR", t.TransDir)
            .Add("BILL_FLAG", t.BillFlag)
            .Add("PROID", t.ProId)
            .Add("BUY_CUR_TYPE", codeOf(t.BuyCurrency))
            .Add("SELL_CUR_TYPE", codeOf(t.SellCurrency))
            .Add("CHANGED_AMOUNT", amount)
            .Add("SUB_ACC", t.SubAcc)
            .Add("CONTRACT_NO", t.ContractNo)
            .Add("TRANS_PASSWD", t.TransPassword)
            .Url();
    return query(s, "320100")
        .Add("SKEY", s.SessionKey)
        .Add("USERID", user.UserId)
        .Add("BRANCHID", province(a))
        .Add("TRANS_PASSWD", t.TransPassword)
        .Add("SUB_ACC", a.AccountNo)
        .Add("SELL_CUR_TYPE", codeOf(t.SellCurrency))
        .Add("BUY_CUR_TYPE", codeOf(t.BuyCurrency))
        .Add("BILL_FLAG", t.BillFlag)
        .Add("TRANS_DIR", t.TransDir)
        .Add("ACC_NO", a.AccountNo)
        .Add("PT_SIGN_STR", t.SignStr)
        .Add("CONTRACT_NO", t.ContractNo)
        .Add("CHANGED_AMOUNT", amount)
        .AddExtra(s.ExtraTransParams)
        .Url();
}

// Both rates are formatted by BankQuery::Rate, and ValidDays goes out under the name VLAIDDAY. As
// with the rate request, the fixed-term form (321002) uses SubAcc and ProId and has no sell
// currency or extra parameters.
QString TransactionUrls::Delegate(const TSettings &s, const TDelegate &o)
{
    const TAccount &a = OwnerOf(o.Owner);
    const TUser &user = UserOf(a);
    const QString amount = BankQuery::Amount(o.ChangedAmount());
    if (o.IsFixedTerm)
        return query(s, "321002")
            .Add("SKEY", s.SessionKey)
            .Add("BRANCHID", province(a))
            .Add("USERID", user.UserId)
            .Add("ACC_NO", a.AccountNo)
            .Add("SUB_ACC", o.SubAcc)
            .Add("TRANS_DIR", o.TransDir)
            .Add("BILL_FLAG", o.BillFlag)
            .Add("BUY_CUR_TYPE", codeOf(o.BuyCurrency))
            .Add("PROID", o.ProId)
            .Add("CHANGED_AMOUNT", amount)
            .Add("QUOTEPRICE", BankQuery::Rate(o.QuotePrice))
            .Add("SHUTRATE", BankQuery::Rate(o.ShutRate))
            .Add("VLAIDDAY", o.ValidDays())
            .Add("TRANS_PASSWD", o.TransPassword)
            .Url();
    return query(s, "320200")
        .Add("SKEY", s.SessionKey)
        .Add("USERID", user.UserId)
        .Add("BRANCHID", province(a))
        .Add("TRANS_PASSWD", o.TransPassword)
        .Add("ACC_NO", a.AccountNo)
        .Add("SUB_ACC", a.AccountNo)
        .Add("BUY_CUR_TYPE", codeOf(o.BuyCurrency))
        .Add("QUOTEPRICE", BankQuery::Rate(o.QuotePrice))
        .Add("SHUTRATE", BankQuery::Rate(o.ShutRate))
        .Add("VLAIDDAY", o.ValidDays())
        .Add("CHANGED_AMOUNT", amount)
        .Add("TRANS_DIR", o.TransDir)
        .Add("BILL_FLAG", o.BillFlag)
        .Add("SELL_CUR_TYPE", codeOf(o.SellCurrency))
        .AddExtra(s.ExtraTransParams)
        .Url();
}

// Sends no amount and no currency to sell. The record's ContractNo goes out as CONTRACT_NO1 and
// its SignStr as NETBANKNO, in both forms.
QString TransactionUrls::DelegateOpponent(const TSettings &s, const TDelegateOpponent &o)
{
    const TAccount &a = OwnerOf(o.Owner);
    const TUser &user = UserOf(a);
    if (o.IsFixedTerm)
        // The fixed-term appended order carries the two rates the other way
        // round, as its bank transaction expects them.
        return query(s, "321204")
            .Add("SKEY", s.SessionKey)
            .Add("BRANCHID", province(a))
            .Add("USERID", user.UserId)
            .Add("ACC_NO", a.AccountNo)
            .Add("CONTRACT_NO1", o.ContractNo)
            .Add("BUY_CUR_TYPE", codeOf(o.BuyCurrency))
            .Add("QUOTEPRICE", BankQuery::Rate(o.ShutRate))
            .Add("SHUTRATE", BankQuery::Rate(o.QuotePrice))
            .Add("PROID", o.ProId)
            .Add("VLAIDDAY", o.ValidDays())
            .Add("TRANS_PASSWD", o.TransPassword)
            .Add("NETBANKNO", o.SignStr)
            .Url();
    return query(s, "321104")
        .Add("SKEY", s.SessionKey)
        .Add("BRANCHID", province(a))
        .Add("USERID", user.UserId)
        .Add("TRANS_PASSWD", o.TransPassword)
        .Add("CONTRACT_NO1", o.ContractNo)
        .Add("NETBANKNO", o.SignStr)
        .Add("ACC_NO", a.AccountNo)
        .Add("BUY_CUR_TYPE", codeOf(o.BuyCurrency))
        .Add("QUOTEPRICE", BankQuery::Rate(o.QuotePrice))
        .Add("SHUTRATE", BankQuery::Rate(o.ShutRate))
        .Add("VLAIDDAY", o.ValidDays())
        .AddExtra(s.ExtraTransParams)
        .Url();
}

// There is a single form with no fixed-term variant and no extra parameters. The order is named
// only by ContractNo and the account.
QString TransactionUrls::DelegateCancel(const TSettings &s, const TDelegateCancel &c)
{
    const TAccount &a = OwnerOf(c.Owner);
    return query(s, "320400")
        .Add("SKEY", s.SessionKey)
        .Add("BRANCHID", province(a))
        .Add("USERID", UserOf(a).UserId)
        .Add("CONTRACT_NO", c.ContractNo)
        .Add("ACC_NO", a.AccountNo)
        .Add("TRANS_PASSWD", c.TransPassword)
        .Url();
}

// Asks for one contract by its number and the query's TransFlag, with no dates or paging.
QString TransactionUrls::SingleContract(const TSettings &s, const TBargainingHistory &q)
{
    const TAccount &a = OwnerOf(q.Owner);
    return query(s, "320700")
        .Add("SKEY", s.SessionKey)
        .Add("BRANCHID", province(a))
        .Add("USERID", UserOf(a).UserId)
        .Add("ACC_NO", a.AccountNo)
        .Add("CONTRACT_NO", q.ContractNo)
        .Add("TRANS_FLAG", q.TransFlag)
        .Url();
}

// A transFlag of 0 selects 320600 with TRANS_FLAG 0. Any other value, for example 2, selects
// 320800 with TRANS_FLAG 1, so the bank only ever receives 0 or 1.
QString TransactionUrls::DealList(const TSettings &s, const TAccount &a, double beginDate, double endDate, int page,
                                  int transFlag)
{
    return query(s, transFlag == 0 ? "320600" : "320800")
        .Add("SKEY", s.SessionKey)
        .Add("BRANCHID", province(a))
        .Add("USERID", UserOf(a).UserId)
        .Add("ACC_NO", a.AccountNo)
        .Add("STARTDATE", BankQuery::Date(beginDate))
        .Add("ENDDATE", BankQuery::Date(endDate))
        .Add("PAGE", page)
        .Add("TRANS_FLAG", transFlag == 0 ? 0 : 1)
        .Url();
}
