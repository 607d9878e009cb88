// The calculator arithmetic, the keypad, the finance formulas, the page
// commands of the calculator window, the keyboard's keys and pop-up
// placement.

#include "tools/core/CalcEngine.h"
#include "tools/core/CalcFormulas.h"
#include "tools/core/CalcKeypad.h"
#include "tools/core/PageCommands.h"
#include "tools/core/PopupPlacement.h"
#include "tools/core/SoftKeys.h"
#include "FormulaCases.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each expression is evaluated in full and shown through Plain, which keeps at most fifteen
// significant digits: 1/3 stops at the fifteenth 3, and 2/3 rounds its last digit up to 7.
// Grouping commas, spaces and the × and ÷ signs are accepted, and fifteen nines is the largest
// value that still passes.
TEST(CalcEngine, EvaluatesWithOrderOfOperationsAndFifteenDigits)
{
    struct Case {
        const char *expression;
        const char *plain; // CalcEngine::Plain of the value
    } cases[] = {
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"10-4-3", "3"},
        {"100/8/5", "2.5"},
        {"-3*-2", "6"},
        {"2*(3+(4-1))/4", "3"},
        {"0.1+0.2", "0.3"},
        {"1.1*1.1", "1.21"},
        {"12,345.50+0.5", "12346"},
        {"1/3", "0.333333333333333"},
        {"2/3", "0.666666666666667"},
        {"123456789012.34*10", "1234567890123.4"},
        {" 7 × 6 ÷ 2 ", "21"},
        {"999999999999999+0", "999999999999999"},
    };
    for (const Case &c : cases) {
        const CalcEngine::Result r = CalcEngine::Evaluate(QString::fromUtf8(c.expression));
        // ASSERT stops at the first expression that fails, because its value would mean nothing;
        // the error text is printed to show why.
        ASSERT_TRUE(r.ok) << c.expression << ": " << r.error.toStdString();
        EXPECT_EQ(CalcEngine::Plain(r.value).toStdString(), c.plain) << c.expression;
    }
}

// Errors are one of three shared message strings, compared by value. Sixteen digits, as in
// 1000000000000000, already overflow. Exponent notation, letters, a doubled point, unbalanced
// parentheses, an empty line and a full-width digit are all syntax errors.
TEST(CalcEngine, RefusesDivisionByZeroOverflowAndBrokenExpressions)
{
    struct Case {
        const char *expression;
        // A reference is enough because each entry binds to a CalcEngine message constant with
        // static storage, which outlives the array.
        const QString &error;
    } cases[] = {
        {"5/0", CalcEngine::kDivideByZero},
        {"5/(2-2)", CalcEngine::kDivideByZero},
        {"999999999999999*10", CalcEngine::kOverflow},
        {"1000000000000000", CalcEngine::kOverflow},
        {"", CalcEngine::kSyntax},
        {"1+", CalcEngine::kSyntax},
        {"(1+2", CalcEngine::kSyntax},
        {"1+2)", CalcEngine::kSyntax},
        {"1..2", CalcEngine::kSyntax},
        {"abc", CalcEngine::kSyntax},
        {"1e5", CalcEngine::kSyntax},
        {"２+1", CalcEngine::kSyntax},
    };
    for (const Case &c : cases) {
        const CalcEngine::Result r = CalcEngine::Evaluate(QString::fromUtf8(c.expression));
        EXPECT_FALSE(r.ok) << c.expression;
        EXPECT_EQ(r.error, c.error) << c.expression;
    }
}

// ToText rounds half away from zero on the decimal digits as written. So 1.005 and 2.675 round up,
// though their binary values lie just below the half. A negative value that rounds to zero loses
// its sign, 999.995 carries into a new digit, and no grouping commas are added, as 12345.50 shows.
TEST(CalcEngine, FieldTextIsRoundedOnItsDecimalDigits)
{
    struct Case {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {1.005, 2, "1.01"},       // 1.00499999… in binary
        {2.675, 2, "2.68"},
        {0.1 + 0.2, 2, "0.30"},
        {12345.5, 2, "12345.50"},
        {-1.005, 2, "-1.01"},
        {-0.001, 2, "0.00"},      // never "-0.00"
        {999.995, 2, "1000.00"},
        {149.5, 0, "150"},        // yen: whole numbers
        {7.56123456, 4, "7.5612"},
        {0.00005, 4, "0.0001"},
        {123456789012.345, 2, "123456789012.35"},
        {0, 2, "0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalcEngine::ToText(c.value, c.decimals).toStdString(), c.text) << c.value << "/" << c.decimals;
}

// Grouping commas are skipped and an empty text is accepted as 0, while trailing letters and the
// word inf are refused. v starts at -1, so a parse that left it untouched would be noticed.
TEST(CalcEngine, ReadsFieldTexts)
{
    double v = -1;
    EXPECT_TRUE(CalcEngine::ParseField(QStringLiteral("12,345.50"), &v));
    EXPECT_DOUBLE_EQ(v, 12345.5);
    EXPECT_TRUE(CalcEngine::ParseField(QString(), &v));
    EXPECT_DOUBLE_EQ(v, 0);
    EXPECT_FALSE(CalcEngine::ParseField(QStringLiteral("12a"), &v));
    EXPECT_FALSE(CalcEngine::ParseField(QStringLiteral("inf"), &v));
}

// Presses each character of `keys` ("=" is the result key).
CalcKeypad::Outcome press(CalcKeypad &pad, const char *keys)
{
    // Only the last key's outcome survives; each press overwrites it. A sequence ending in "="
    // therefore reports that evaluation.
    CalcKeypad::Outcome last = CalcKeypad::Outcome::None;
    for (const char *k = keys; *k; ++k)
        last = pad.Press(QChar(*k));
    return last;
}

// Here "<" is backspace, "~" changes the sign and "C" clears. The start value is the field's
// number: "=" alone returns it, an operator continues from it, and a digit starts afresh. 99999999
// × 99999999 is about 9.9999998e15, past fifteen digits, so it overflows. Of nineteen typed digits
// only the first fifteen are kept.
TEST(CalcKeypad, TypedLinesGiveResultsOrErrors)
{
    struct Case {
        double start;
        const char *keys;
        CalcKeypad::Outcome outcome;
        const char *display;
    } cases[] = {
        {12345.5, "=", CalcKeypad::Outcome::Result, "12345.5"},         // the field's value as it was
        {12345.5, "*2=", CalcKeypad::Outcome::Result, "24691"},         // an operator continues from it
        {12345.5, "7=", CalcKeypad::Outcome::Result, "7"},              // a digit replaces it
        {0, "1+2*3=", CalcKeypad::Outcome::Result, "7"},
        {0, "(1+2)*3=", CalcKeypad::Outcome::Result, "9"},
        {0, "(1+2=", CalcKeypad::Outcome::Result, "3"},                 // open parentheses closed
        {0, "8+=", CalcKeypad::Outcome::Result, "8"},                   // a trailing operator dropped
        {0, "8+-2=", CalcKeypad::Outcome::Result, "6"},                 // the last operator wins
        {0, ".1+.2=", CalcKeypad::Outcome::Result, "0.3"},
        {0, "1..5=", CalcKeypad::Outcome::Result, "1.5"},
        {0, "12<3=", CalcKeypad::Outcome::Result, "13"},                // backspace
        {0, "5~*2=", CalcKeypad::Outcome::Result, "-10"},               // sign change
        {0, "5/0=", CalcKeypad::Outcome::Error, "除数不能为零"},
        {0, "99999999*99999999=", CalcKeypad::Outcome::Error, "溢出"},
        {0, "1234567890123456789=", CalcKeypad::Outcome::Result, "123456789012345"}, // 15 digits typed at most
        {42, "C=", CalcKeypad::Outcome::Result, "0"},
    };
    for (const Case &c : cases) {
        // A fresh keypad for each case, so no typed line carries over from the previous one.
        CalcKeypad pad(c.start);
        EXPECT_EQ(press(pad, c.keys), c.outcome) << c.keys;
        EXPECT_EQ(pad.Display().toStdString(), c.display) << c.keys;
    }
}

// A result becomes the left operand of the next line: 42 followed by +8 gives 50, without retyping
// 42.
TEST(CalcKeypad, ResultStartsTheNextCalculation)
{
    CalcKeypad pad;
    ASSERT_EQ(press(pad, "6*7="), CalcKeypad::Outcome::Result);
    EXPECT_EQ(pad.Value(), 42);
    ASSERT_EQ(press(pad, "+8="), CalcKeypad::Outcome::Result);
    EXPECT_EQ(pad.Value(), 50);
    // After an error the typed line stays to be mended.
    ASSERT_EQ(press(pad, "/0="), CalcKeypad::Outcome::Error);
    EXPECT_EQ(pad.Value(), 50);
    pad.Press(CalcKeypad::kBack);
    EXPECT_EQ(pad.Display(), QStringLiteral("50/"));
}

TEST(CalcFormulas, InterestTaxFollowsTheDateInForce)
{
    struct Case {
        QDate day;
        double rate;
    } cases[] = {
        {QDate(1999, 10, 31), 0.0}, {QDate(1999, 11, 1), 0.20}, {QDate(2007, 8, 14), 0.20},
        {QDate(2007, 8, 15), 0.05}, {QDate(2008, 10, 8), 0.05}, {QDate(2008, 10, 9), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(CalcFormulas::InterestTaxRateOn(c.day), c.rate) << c.day.toString().toStdString();
}

TEST(CalcFormulas, SavingsTable)
{
    // Savings takes the principal, the yearly rate in percent, the start, a term in months, an end
    // date used when the term is 0, and the decimals. The expected figures come from
    // FormulaCases.h.
    for (const SavingsCase &c : kSavingsCases) {
        const auto r = CalcFormulas::Savings(c.principal, c.rate, QDate::fromString(c.start, Qt::ISODate), c.months,
                                             QDate::fromString(c.end, Qt::ISODate), c.decimals);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.maturity.toString(Qt::ISODate).toStdString(), c.maturity) << c.name;
        EXPECT_EQ(r.days, c.days) << c.name;
        EXPECT_DOUBLE_EQ(r.interest, c.interest) << c.name;
        EXPECT_DOUBLE_EQ(r.tax, c.tax) << c.name;
        EXPECT_DOUBLE_EQ(r.net, c.net) << c.name;
        EXPECT_DOUBLE_EQ(r.total, c.total) << c.name;
    }
    // Bad input is refused, not computed.
    EXPECT_FALSE(CalcFormulas::Savings(-1, 3, QDate(2008, 1, 1), 12, {}, 2).ok);
    EXPECT_FALSE(CalcFormulas::Savings(100, 3, QDate(2008, 1, 2), 0, QDate(2008, 1, 1), 2).ok);
    EXPECT_FALSE(CalcFormulas::Savings(100, 3, QDate(), 12, {}, 2).ok);
}

TEST(CalcFormulas, LoanTable)
{
    for (const LoanCase &c : kLoanCases) {
        const auto method = c.equalPrincipal ? CalcFormulas::LoanMethod::EqualPrincipal
                                             : CalcFormulas::LoanMethod::EqualInstalments;
        const auto r = CalcFormulas::Loan(c.principal, c.rate, c.months, method, 2);
        ASSERT_TRUE(r.ok) << c.name;
        // One payment per month is expected, so first() and last() below are the opening and final
        // instalments.
        ASSERT_EQ(r.payments.size(), c.months) << c.name;
        EXPECT_DOUBLE_EQ(r.payments.first(), c.first) << c.name;
        EXPECT_DOUBLE_EQ(r.payments.last(), c.last) << c.name;
        EXPECT_DOUBLE_EQ(r.totalPayment, c.total) << c.name;
        EXPECT_DOUBLE_EQ(r.totalInterest, c.interest) << c.name;
    }
    // A zero principal and a zero term are both refused.
    EXPECT_FALSE(CalcFormulas::Loan(0, 5, 12, CalcFormulas::LoanMethod::EqualInstalments, 2).ok);
    EXPECT_FALSE(CalcFormulas::Loan(1000, 5, 0, CalcFormulas::LoanMethod::EqualPrincipal, 2).ok);
}

TEST(CalcFormulas, ExchangeTable)
{
    for (const ExchangeCase &c : kExchangeCases) {
        // quoteOf returns nullptr for renminbi, so a null pointer on either side means the amount
        // comes from or goes to renminbi.
        const CalcFormulas::QuotePrice *from = quoteOf(c.from);
        const CalcFormulas::QuotePrice *to = quoteOf(c.to);
        double out = -1;
        ASSERT_TRUE(CalcFormulas::Exchange(c.amount, from, to, c.cash, c.decimals, &out)) << c.name;
        EXPECT_DOUBLE_EQ(out, c.result) << c.name;
    }
    // A quote whose three prices are all zero is refused, whether it is the source or the target.
    CalcFormulas::QuotePrice noPrice{QStringLiteral("99"), 100, 0, 0, 0};
    double out = 0;
    EXPECT_FALSE(CalcFormulas::Exchange(100, &noPrice, nullptr, false, 2, &out));
    EXPECT_FALSE(CalcFormulas::Exchange(100, nullptr, &noPrice, false, 2, &out));
}

// Classify sorts a link from the calculator pages. A last part of the form X<int>Y<int>, in either
// case and with an optional sign, is a window move by dx and dy. exit and mini, in any case and
// even on a web address with a query, close or minimise. Other pages inside the pages folder are
// navigated, and http and https links go outside. Anything else is refused, including local files
// outside the folder and paths that climb out with "..".
TEST(PageCommands, OnlyExitMiniAndWholeNumberMovesAreCommands)
{
    QTemporaryDir dir;
    const QString pages = dir.filePath(QStringLiteral("FinanceCalculator/html"));
    // The pages folder is created inside the temporary folder, which is removed with it when the
    // test ends.
    QDir().mkpath(pages);
    const auto page = [&](const QString &name) { return QUrl::fromLocalFile(pages + u'/' + name); };
    using K = PageCommands::Kind;
    struct Case {
        QUrl url;
        K kind;
        int dx, dy;
    } cases[] = {
        {page(QStringLiteral("x-5y12")), K::Move, -5, 12},
        {page(QStringLiteral("X10Y-3")), K::Move, 10, -3},
        {page(QStringLiteral("X+4Y0")), K::Move, 4, 0},
        {page(QStringLiteral("exit")), K::Exit, 0, 0},
        {page(QStringLiteral("Mini")), K::Minimise, 0, 0},
        {QUrl(QStringLiteral("http://example.invalid/a/EXIT?x=1")), K::Exit, 0, 0},
        {page(QStringLiteral("xinxi.htm")), K::Navigate, 0, 0},           // a page, not a move
        {page(QStringLiteral("X5")), K::Navigate, 0, 0},
        {page(QStringLiteral("X5Y")), K::Navigate, 0, 0},
        {page(QStringLiteral("X1.5Y2")), K::Navigate, 0, 0},
        {page(QStringLiteral("X99999999999Y1")), K::Navigate, 0, 0},      // no drag moves that far
        {page(QStringLiteral("exit.htm")), K::Navigate, 0, 0},
        {page(QStringLiteral("CalcLoan.htm#top")), K::Navigate, 0, 0},
        {QUrl(QStringLiteral("https://example.invalid/rates.htm")), K::External, 0, 0},
        {QUrl(QStringLiteral("http://example.invalid/")), K::External, 0, 0},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("secret.txt"))), K::Refused, 0, 0},
        {page(QStringLiteral("../../secret.txt")), K::Refused, 0, 0},
        {QUrl(QStringLiteral("ftp://example.invalid/file")), K::Refused, 0, 0},
        {QUrl(QStringLiteral("data:text/html,hi")), K::Refused, 0, 0},
    };
    for (const Case &c : cases) {
        // A move needs both numbers as whole integers that fit. A missing Y value, a fraction, or
        // a number too large for an int leaves the link an ordinary page.
        const PageCommands::Command cmd = PageCommands::Classify(c.url, pages);
        EXPECT_EQ(cmd.kind, c.kind) << c.url.toString().toStdString();
        EXPECT_EQ(cmd.dx, c.dx) << c.url.toString().toStdString();
        EXPECT_EQ(cmd.dy, c.dy) << c.url.toString().toStdString();
    }
    // The target's last part, after a backslash too.
    EXPECT_EQ(PageCommands::LastPart(QStringLiteral("C:\\Ostrel\\html\\x-5y12")), QStringLiteral("x-5y12"));
}

// Every key face in Rows is counted. For the 26 letters, Switched must change the face and undo
// itself when applied twice; for digits and signs it returns the face unchanged. The backquote
// sits at code 96, just below lower-case a, so it checks the edge of the letter range.
TEST(SoftKeys, SixtyEightKeysAndTheCaseSwitchTouchesLettersOnly)
{
    int keys = 0, letters = 0;
    for (const QStringList &row : SoftKeys::Rows())
        for (const QString &face : row) {
            ++keys;
            if (SoftKeys::IsLetter(face)) {
                ++letters;
                EXPECT_NE(SoftKeys::Switched(face), face);
                EXPECT_EQ(SoftKeys::Switched(SoftKeys::Switched(face)), face);
            } else {
                EXPECT_EQ(SoftKeys::Switched(face), face) << face.toStdString();
            }
        }
    EXPECT_EQ(keys, 68);
    EXPECT_EQ(letters, 26);
    EXPECT_EQ(SoftKeys::Switched(QStringLiteral("q")), QStringLiteral("Q"));
    EXPECT_EQ(SoftKeys::Switched(QStringLiteral("`")), QStringLiteral("`")); // code 96, not a letter
}

// SoftKeyState remembers the target it was last shown for and arms the first-key clear only when
// the target changes. TakeClear reports and consumes that flag, while ClearPending only looks at
// it. Forget drops the remembered target, so showing for the same one again counts as new. The
// targets here are just two distinct addresses.
TEST(SoftKeys, TheSameTargetIsNeverReArmed)
{
    int a = 0, b = 0;
    SoftKeyState s;
    s.ShowFor(&a);
    EXPECT_TRUE(s.TakeClear());   // the first key empties the field
    EXPECT_FALSE(s.TakeClear());  // later keys add to it
    s.ShowFor(&a);                // shown again for the same field
    EXPECT_FALSE(s.TakeClear());
    s.ShowFor(&b);                // another field starts afresh
    EXPECT_TRUE(s.TakeClear());
    s.Forget();
    s.ShowFor(&b);                // a new keyboard for it
    EXPECT_TRUE(s.ClearPending());
}

// DropDown aligns the pop-up's right edge with the field's, 420 − 212 = 208, and opens it at the
// field's bottom. It flips above when the bottom would reach the work area's edge: from 596, 596 +
// 141 = 737 still fits the 738-pixel height, while from 597 it does not. The x is then kept inside
// the work area: 80 − 212 is negative and becomes 0, and a field reaching past 1024 puts the
// pop-up at 1024 − 212 = 812.
TEST(PopupPlacement, DropDownsOpenBelowOrAboveTheField)
{
    const QRect work(0, 0, 1024, 738);
    const QSize pop(212, 141);
    struct Case {
        QRect field;
        QPoint at;
    } cases[] = {
        {QRect(300, 100, 120, 20), QPoint(420 - 212, 120)},   // right edges aligned, below
        {QRect(300, 650, 120, 20), QPoint(420 - 212, 650 - 141)}, // near the bottom: above
        {QRect(300, 577, 120, 20), QPoint(420 - 212, 577 - 141)}, // would touch the bottom: above
        {QRect(300, 576, 120, 20), QPoint(420 - 212, 596)},       // just fits
        {QRect(0, 100, 80, 20), QPoint(0, 120)},                  // near the left edge: not off screen
        {QRect(950, 100, 120, 20), QPoint(1024 - 212, 120)},      // a field cut off at the right
    };
    for (const Case &c : cases)
        EXPECT_EQ(PopupPlacement::DropDown(c.field, pop, work), c.at);
}

// Below aligns the left edges and adds the gap under the field, 100 + 20 + 5 = 125, on a screen
// starting at x 1920. A field at 3100 would push the keyboard past the screen's right edge at
// 3200, so it is pulled back to 2730. At 950 the keyboard would end at 1125, below 1024, so it
// goes above: 950 − 5 − 150 = 795.
TEST(PopupPlacement, TheKeyboardStaysOnTheFieldsScreen)
{
    const QRect screen(1920, 0, 1280, 1024); // a second screen on the right
    const QSize kb(470, 150);
    struct Case {
        QRect field;
        QPoint at;
    } cases[] = {
        {QRect(2000, 100, 150, 20), QPoint(2000, 125)},
        {QRect(3100, 100, 150, 20), QPoint(3200 - 470, 125)},   // pulled in at the right
        {QRect(2000, 950, 150, 20), QPoint(2000, 950 - 5 - 150)}, // above near the bottom
    };
    for (const Case &c : cases)
        EXPECT_EQ(PopupPlacement::Below(c.field, kb, screen, 5), c.at);
}

} // namespace
