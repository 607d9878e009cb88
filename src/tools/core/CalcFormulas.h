#pragma once
// The finance calculators' formulas, in the client's own code. The
// calculator pages carry the same formulas in their script; both are pinned
// by the same table of cases.
//
// Savings: a term deposit earns principal × annual rate × months / 12, a
// demand deposit principal × annual rate × days / 360. The interest tax is
// charged on the interest that accrued while each rate was in force: the
// interest is spread evenly over the deposit's days and each day's share is
// taxed at the rate of that day.
//
// Loans: equal instalments (the same payment every month) or equal
// principal (the same principal every month plus the month's interest).
//
// Exchange: the bank's quote per 100 units of a foreign currency in
// renminbi. Selling foreign money to the bank uses its buying rate (cash or
// remittance), buying foreign money its selling rate; between two foreign
// currencies the money passes through renminbi.

#include <QDate>
#include <QList>
#include <QString>

namespace CalcFormulas {

// The interest tax in force from a date on (rate as a fraction).
struct TaxPeriod {
    QDate from;
    double rate;
};
// Oldest first: none before 1999-11-01, 20 %, 5 % from 2007-08-15, none from
// 2008-10-09.
const QList<TaxPeriod> &InterestTaxPeriods();
double InterestTaxRateOn(const QDate &day);

struct SavingsResult {
    bool ok = false;
    QDate maturity;
    int days = 0;
    double interest = 0; // before tax
    double tax = 0;
    double net = 0;      // interest after tax
    double total = 0;    // principal + net interest
};

// A term deposit of `months` months from `start` (`end` unused), or with
// `months` 0 a demand deposit from `start` to `end`. Amounts rounded to
// `decimals`. Not ok for a negative amount or rate, or an end before start.
SavingsResult Savings(double principal, double annualRatePercent, const QDate &start, int months,
                      const QDate &end, int decimals);

enum class LoanMethod { EqualInstalments, EqualPrincipal };

struct LoanResult {
    bool ok = false;
    QList<double> payments; // month by month, rounded
    double totalInterest = 0;
    double totalPayment = 0;
};

// `months` 1 to 600; a rate of 0 repays the principal in equal parts.
LoanResult Loan(double principal, double annualRatePercent, int months, LoanMethod method, int decimals);

// The bank's quote for one currency (prices per `unit` units).
struct QuotePrice {
    QString code;
    double unit = 100;
    double buy = 0;      // the bank buys remittances
    double cashBuy = 0;  // the bank buys cash
    double sell = 0;     // the bank sells
};

// Converts `amount` from one currency to another; a null quote stands for
// renminbi. False when a needed price is missing or zero.
bool Exchange(double amount, const QuotePrice *from, const QuotePrice *to, bool cash, int decimals,
              double *result);

} // namespace CalcFormulas
