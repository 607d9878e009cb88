/*
 * Checks the instant trade page's input and fills the trade request from it. ValidateInstant picks
 * the fixed-term or demand checks and returns the first failure together with the control to
 * focus. FillInstantRequest then sets every request field the page decides and clears the quote's
 * answers. FixedTermSubAccounts builds the "sign currency" texts the sub-account choice shows, and
 * SplitSubAccountText later splits them back. TradeExtrasScope keeps the defined-parameter text in
 * the settings for as long as it lives.
 */
#include "InstantTrade.h"

#include "TradeTexts.h"

#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TSettings.h"

#include <cmath>

namespace {

constexpr int kYen = 27;

// An empty focus names no control.
PageCheck fail(const char *message, const char *focus = "")
{
    return {false, QString::fromUtf8(message), QString::fromLatin1(focus)};
}

bool isWhole(double v)
{
    // NaN and infinities are not whole; 100.0 is whole, 100.5 is not.
    return std::isfinite(v) && std::floor(v) == v;
}

PageCheck validateDemand(const InstantPageInput &in)
{
    // The currency checks run only when both lists are on the page. A code of 0 or less means
    // nothing is chosen.
    if (in.hasOutList && in.hasInList) {
        if (in.outCode <= 0 || in.inCode <= 0)
            return fail("请选择币种");
        if (in.outCode == in.inCode)
            return fail("币种不能相同", "CbInCurr");
    }
    // Written as !(amount > 0) so that NaN fails, as well as zero and negative amounts.
    if (in.hasAmount && !(in.amount > 0))
        return fail("金额请输入正数!", "edAmount");
    if (in.hasOutList && in.hasInList && in.hasInButton && in.hasOutButton && in.hasAmount) {
        // The yen rule applies to the side whose amount is typed: yen sold with the sold button
        // checked, or yen bought with the bought button checked. It needs all five controls on the
        // page.
        const bool yenTyped = (in.outCode == kYen && in.outChecked) || (in.inCode == kYen && in.inChecked);
        if (yenTyped && !isWhole(in.amount))
            return fail("您选择了日元币种，请在交易金额中输入整数！", "edAmount");
    }
    if (in.hasPassword && in.password.trimmed().isEmpty())
        return fail("请输入交易密码!", "edPwd");
    return {};
}

PageCheck validateFixed(const InstantPageInput &in)
{
    // The currency, term and sub-account are checked in that order, and only on a page that has
    // the sub-account list.
    if (in.hasSubList) {
        if (in.inCode <= 0)
            return fail("请选择币种");
        if (!in.periodChosen)
            return fail("请选择存期");
        if (in.subAccountText.isEmpty())
            return fail("请选择子账号");
    }
    if (in.hasAmount && !(in.amount > 0))
        return fail("金额请输入正数!", "edAmount");
    if (in.hasPassword && in.password.trimmed().isEmpty())
        return fail("请输入交易密码!", "edPwd");
    return {};
}

} // namespace

PageCheck ValidateInstant(const InstantPageInput &input)
{
    return input.fixedTerm ? validateFixed(input) : validateDemand(input);
}

SubAccountText SplitSubAccountText(const QString &text)
{
    // Splits at the first space only, so a currency name containing spaces stays whole. With no
    // space, the whole text is the sign and the name is empty.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {text, QString()};
    return {text.left(space), text.mid(space + 1)};
}

QList<SubAccountEntry> FixedTermSubAccounts(const TAccount *card)
{
    QList<SubAccountEntry> out;
    if (!card)
        return out;
    // Position counts every sub-account from 1, demand ones included. With demand, fixed, fixed,
    // the two entries get positions 2 and 3.
    int position = 0;
    for (const auto &sub : card->SubAccounts) {
        ++position;
        if (sub->SaveType == DemandSaveType())
            continue;
        // A sub-account without a currency still gets the trailing space, which
        // SplitSubAccountText turns into an empty name.
        out.append({sub->AccSign + QLatin1Char(' ') + (sub->Currency ? sub->Currency->Name : QString()), position});
    }
    return out;
}

void FillInstantRequest(TBargaining &request, const InstantPageInput &input, TCurrencyList &currencies,
                        TAccount *card)
{
    request.IsFixedTerm = input.fixedTerm;
    request.Step = QStringLiteral("0001");
    request.BillFlag = input.cashChecked ? QStringLiteral("0") : QStringLiteral("1");
    request.TransDir = input.outChecked ? QStringLiteral("1") : QStringLiteral("0");
    request.BuyCurrency = input.inCode > 0 ? currencies.FindByNumber(input.inCode) : nullptr;
    // Both amounts are zeroed first, so only the side given by TransDir carries the amount: "1"
    // sells it, otherwise it is bought.
    request.BuyAmount = 0;
    request.SellAmount = 0;
    if (request.TransDir == QLatin1String("1"))
        request.SellAmount = input.amount;
    else
        request.BuyAmount = input.amount;
    request.RepeatFlag = input.repeat;
    request.TransPassword = input.password;
    // What the quote answers must come from this trade's quote.
    request.Ratio = 0;
    request.SignStr.clear();
    request.ContractNo.clear();
    // A fixed-term trade sells from the chosen sub-account, so the sold currency is looked up by
    // the name in its text. A demand trade takes the sold currency from the list and clears the
    // fixed-term fields. Owner is set only on the fixed-term path.
    if (input.fixedTerm) {
        const SubAccountText sub = SplitSubAccountText(input.subAccountText);
        request.Owner = card;
        request.SubAcc = sub.accSign;
        request.SellCurrencyName = sub.currencyName;
        request.SellCurrency = currencies.FindByName(sub.currencyName);
        request.ProName = input.periodText;
        request.ProId = TwoDigitCode(input.periodKey);
    } else {
        request.SellCurrency = input.outCode > 0 ? currencies.FindByNumber(input.outCode) : nullptr;
        request.SubAcc.clear();
        request.SellCurrencyName.clear();
        request.ProName.clear();
        request.ProId.clear();
    }
}

TradeExtrasScope::TradeExtrasScope(TSettings *settings, QString extras)
    : m_settings(settings), m_extras(std::move(extras))
{
    Apply();
}

// The extras are cleared, not restored, so they reach only the requests sent while the scope
// lives.
TradeExtrasScope::~TradeExtrasScope()
{
    if (m_settings)
        m_settings->ExtraTransParams.clear();
}

// Can be called again to write the extras back after the setting has been overwritten. With no
// settings it does nothing.
void TradeExtrasScope::Apply() const
{
    if (m_settings)
        m_settings->ExtraTransParams = m_extras;
}
