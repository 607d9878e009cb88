#pragma once
// The client's own calculator arithmetic. Expressions with + - * /,
// parentheses and signs are evaluated with the usual order of operations;
// every intermediate and final value is held to 15 significant digits, so
// 0.1 + 0.2 is 0.3 and never a binary fraction. Results meant for a field
// are rounded half away from zero on their decimal digits.

#include <QString>

namespace CalcEngine {

inline constexpr int kSignificantDigits = 15;
// Values from here on no longer fit 15 significant digits before the point.
inline constexpr double kLimit = 1e15;

struct Result {
    bool ok = false;
    double value = 0;
    QString error; // "除数不能为零", "溢出", "表达式错误"
};

inline const QString kDivideByZero = QStringLiteral("除数不能为零");
inline const QString kOverflow = QStringLiteral("溢出");
inline const QString kSyntax = QStringLiteral("表达式错误");

// Evaluates `expression` (blanks and thousands separators "," ignored; "×"
// and "÷" accepted for * and /).
Result Evaluate(const QString &expression);

// `value` held to 15 significant digits.
double Round15(double value);
// `value` rounded half away from zero to `decimals` places, decided on its
// 15-digit decimal form (1.005 gives 1.01).
double RoundTo(double value, int decimals);
// The text of `value` rounded to `decimals` places ("12345.50"); no
// grouping, never "-0".
QString ToText(double value, int decimals);
// The shortest text of `value` at 15 significant digits, without exponent
// ("0.3", "12345.5", "1000000").
QString Plain(double value);
// `plain` ("-1234567.50") with thousands separators ("-1,234,567.50").
QString Grouped(const QString &plain);
// Reads a field's text: grouping commas and blanks dropped; false when it is
// not a number. An empty text reads as 0.
bool ParseField(const QString &text, double *value);

} // namespace CalcEngine
