/*
 * Hand-worked expected results for the savings, loan and currency formulas, kept as constant
 * tables that the tests walk through one row at a time. Savings rows pair their inputs with the
 * maturity day, the day count and the rounded interest, tax, net and total; loan rows give the
 * first and last payments and the totals; exchange rows name currencies by code and find their
 * prices in kQuotes through quoteOf, where a code with no quote means renminbi.
 */
#pragma once
// The finance formulas' cases, worked out by hand with exact decimals. The
// client's formulas and the calculator pages' script are both held to them.

#include "tools/core/CalcFormulas.h"

#include <QString>

struct SavingsCase {
    const char *name;
    double principal, rate;
    const char *start;
    int months;
    const char *end;
    int decimals;
    const char *maturity;
    int days;
    // Worked tax: 300 × (226 × 0.2 + 139 × 0.05) / 365 = 300 × 52.15 / 365 = 42.863…, kept as
    // 42.86, and net is 300 − 42.86. The three-year row taxes 421 of its 1096 days: 1104 × 0.05 ×
    // 421 / 1096 = 21.20.
    double interest, tax, net, total;
};

// Tax 20 % until 2007-08-14, 5 % until 2008-10-08, then none; the interest
// is spread evenly over the days.
inline const SavingsCase kSavingsCases[] = {
    // 226 days at 20 %, 139 at 5 %: 300 × (226 × 0.2 + 139 × 0.05) / 365
    {"one year across 2007-08-15", 10000, 3.00, "2007-01-01", 12, "", 2, "2008-01-01", 365, 300.00, 42.86, 257.14, 10257.14},
    // 282 days at 5 %, 84 untaxed
    {"one year across 2008-10-09", 10000, 3.60, "2008-01-01", 12, "", 2, "2009-01-01", 366, 360.00, 13.87, 346.13, 10346.13},
    // 184 days untaxed, 182 at 20 %
    {"one year across 1999-11-01", 5000, 2.25, "1999-05-01", 12, "", 2, "2000-05-01", 366, 112.50, 11.19, 101.31, 5101.31},
    {"demand, 100 days at 5 %", 10000, 0.72, "2007-08-20", 0, "2007-11-28", 2, "2007-11-28", 100, 20.00, 1.00, 19.00, 10019.00},
    {"yen, whole numbers, untaxed", 1000000, 0.10, "2009-01-01", 12, "", 0, "2010-01-01", 365, 1000, 0, 1000, 1001000},
    {"three years from the first 5 % day", 8888.88, 4.14, "2007-08-15", 36, "", 2, "2010-08-15", 1096, 1104.00, 21.20, 1082.80, 9971.68},
};

struct LoanCase {
    const char *name;
    double principal, rate;
    int months;
    bool equalPrincipal;
    // Equal principal repays 100000 / 12 = 8333.33 each month, plus 0.5 % on what is still owed:
    // 8833.33 first and 8333.33 × 1.005 = 8375.00 last. Equal instalments total twelve unrounded
    // payments of 8606.643…, so 103279.72 rather than 12 × 8606.64.
    double first, last, total, interest;
};

inline const LoanCase kLoanCases[] = {
    {"equal instalments, 1 year", 100000, 6, 12, false, 8606.64, 8606.64, 103279.72, 3279.72},
    {"equal principal, 1 year", 100000, 6, 12, true, 8833.33, 8375.00, 103250.00, 3250.00},
    {"equal instalments, 20 years", 200000, 7.56, 240, false, 1618.53, 1618.53, 388447.66, 188447.66},
    {"equal principal, 20 years", 200000, 7.56, 240, true, 2093.33, 838.58, 351830.00, 151830.00},
    {"no interest", 12000, 0, 12, false, 1000.00, 1000.00, 12000.00, 0.00},
    {"equal principal, 30 years", 500000, 5.94, 360, true, 3863.89, 1395.76, 946737.50, 446737.50},
};

// The bank's quotes per 100 units.
inline const CalcFormulas::QuotePrice kQuotes[] = {
    {QStringLiteral("14"), 100, 756.12, 750.05, 759.15},
    {QStringLiteral("27"), 100, 6.3050, 6.1000, 6.3550},
    {QStringLiteral("12"), 100, 1031.50, 1003.00, 1039.80},
};

inline const CalcFormulas::QuotePrice *quoteOf(const char *code)
{
    for (const auto &q : kQuotes)
        if (q.code == QLatin1String(code))
            return &q;
    return nullptr; // renminbi
}

// Worked: 1000 dollars sold as remittance give 1000 × 756.12 / 100 = 7561.20. 10000 renminbi buy
// 10000 × 100 / 759.15 = 1317.26 dollars. Dollars to yen go through renminbi, 7561.20 × 100 /
// 6.3550 = 118980.3, which shows as 118980 with no decimals.
struct ExchangeCase {
    const char *name;
    double amount;
    const char *from, *to; // "01" is renminbi
    bool cash;
    int decimals;
    double result;
};

inline const ExchangeCase kExchangeCases[] = {
    {"dollars sold, remittance", 1000, "14", "01", false, 2, 7561.20},
    {"dollars sold, cash", 1000, "14", "01", true, 2, 7500.50},
    {"dollars bought", 10000, "01", "14", false, 2, 1317.26},
    {"dollars to yen through renminbi", 1000, "14", "27", false, 0, 118980},
    {"pounds to dollars", 250, "12", "14", false, 2, 339.69},
};
