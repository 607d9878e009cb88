/*
 * Computes the savings, loan and currency exchange figures. A fixed, date-ordered table of tax
 * rates drives both InterestTaxRateOn and taxedShare. Savings weights the interest by taxedShare
 * to get the tax. Each function checks its inputs first and returns not ok, or false, before
 * computing anything. Amounts are rounded with CalcEngine's RoundTo, usually after Round15.
 */
#include "CalcFormulas.h"

#include "CalcEngine.h"

#include <cmath>

namespace CalcFormulas {

const QList<TaxPeriod> &InterestTaxPeriods()
{
    static const QList<TaxPeriod> periods = {
        {QDate(1900, 1, 1), 0.0},
        {QDate(1999, 11, 1), 0.20},
        {QDate(2007, 8, 15), 0.05},
        {QDate(2008, 10, 9), 0.0},
    };
    return periods;
}

double InterestTaxRateOn(const QDate &day)
{
    double rate = 0;
    // Relies on the table being oldest first: the last period that has started on the given day
    // wins.
    for (const TaxPeriod &p : InterestTaxPeriods())
        if (day >= p.from)
            rate = p.rate;
    return rate;
}

namespace {

// The share of `days` days from `start` on that falls in each tax period,
// weighted by the period's rate.
double taxedShare(const QDate &start, int days)
{
    if (days <= 0)
        return 0;
    const QList<TaxPeriod> &periods = InterestTaxPeriods();
    const QDate end = start.addDays(days);
    double weighted = 0;
    for (qsizetype i = 0; i < periods.size(); ++i) {
        // Each period covers the half-open span from its start to the next period's start, clipped
        // to the deposit. Example: with 100 days, 40 at 20 % and 60 at 5 %, the share is (0.2×40 +
        // 0.05×60)/100 = 0.11.
        const QDate from = std::max(start, periods[i].from);
        const QDate to = i + 1 < periods.size() ? std::min(end, periods[i + 1].from) : end;
        if (to > from)
            weighted += periods[i].rate * double(from.daysTo(to));
    }
    return weighted / double(days);
}

} // namespace

SavingsResult Savings(double principal, double annualRatePercent, const QDate &start, int months,
                      const QDate &end, int decimals)
{
    SavingsResult r;
    // The negated comparisons also reject NaN amounts and rates.
    if (!(principal >= 0) || !(annualRatePercent >= 0) || !start.isValid() || months < 0 || months > 1200)
        return r;
    const double rate = annualRatePercent / 100.0;
    double interest = 0;
    if (months > 0) {
        r.maturity = start.addMonths(months);
        r.days = int(start.daysTo(r.maturity));
        // Example: 10000 at 3 % for 12 months gives 300 interest; days comes from the calendar
        // only.
        interest = principal * rate * months / 12.0;
    } else {
        if (!end.isValid() || end < start)
            return r;
        r.maturity = end;
        r.days = int(start.daysTo(end));
        // Example: 10000 at 0.36 % for 100 days gives 10000 × 0.0036 × 100 / 360 = 10.
        interest = principal * rate * r.days / 360.0;
    }
    r.interest = CalcEngine::RoundTo(interest, decimals);
    // The tax is taken from the unrounded interest. Net and total are then taken from the rounded
    // figures, so interest − tax equals net exactly.
    r.tax = CalcEngine::RoundTo(CalcEngine::Round15(interest * taxedShare(start, r.days)), decimals);
    r.net = CalcEngine::RoundTo(r.interest - r.tax, decimals);
    r.total = CalcEngine::RoundTo(principal + r.net, decimals);
    r.ok = true;
    return r;
}

LoanResult Loan(double principal, double annualRatePercent, int months, LoanMethod method, int decimals)
{
    LoanResult r;
    if (!(principal > 0) || !(annualRatePercent >= 0) || months < 1 || months > 600)
        return r;
    // i is the monthly rate, the annual percentage divided by 1200.
    const double i = annualRatePercent / 100.0 / 12.0;
    double total = 0;
    if (method == LoanMethod::EqualInstalments) {
        const double payment =
            i == 0 ? principal / months : principal * i * std::pow(1 + i, months) / (std::pow(1 + i, months) - 1);
        const double rounded = CalcEngine::RoundTo(payment, decimals);
        for (int k = 0; k < months; ++k)
            r.payments << rounded;
        // The total comes from the unrounded payment, so it can differ from the sum of the rounded
        // entries in payments.
        total = CalcEngine::Round15(payment * months);
    } else {
        const double part = principal / months;
        for (int k = 0; k < months; ++k) {
            // Month k pays interest on the principal still owed after k equal parts. Example: 1200
            // at 12 % over 12 months pays 112 in the first month and 101 in the last.
            const double payment = part + (principal - part * k) * i;
            r.payments << CalcEngine::RoundTo(payment, decimals);
            total += payment;
        }
        total = CalcEngine::Round15(total);
    }
    r.totalPayment = CalcEngine::RoundTo(total, decimals);
    r.totalInterest = CalcEngine::RoundTo(total - principal, decimals);
    r.ok = true;
    return r;
}

bool Exchange(double amount, const QuotePrice *from, const QuotePrice *to, bool cash, int decimals, double *result)
{
    if (!(amount >= 0))
        return false;
    double rmb = amount;
    if (from) {
        const double price = cash ? from->cashBuy : from->buy;
        if (!(price > 0) || !(from->unit > 0))
            return false;
        // Example: 100 units at a buying price of 650 per 100 gives 650 renminbi. With both quotes
        // null, the amount is only rounded.
        rmb = amount * price / from->unit;
    }
    double out = rmb;
    if (to) {
        if (!(to->sell > 0) || !(to->unit > 0))
            return false;
        out = rmb * to->unit / to->sell;
    }
    *result = CalcEngine::RoundTo(CalcEngine::Round15(out), decimals);
    return true;
}

} // namespace CalcFormulas
