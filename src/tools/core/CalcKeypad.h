#pragma once
// The state of the calculator keypad: what the customer has typed so far
// and what the display shows. "=" evaluates the whole line with the order
// of operations (CalcEngine) and reports a result or an error; the windows
// only draw the keys and pass the presses on.

#include <QString>

class CalcKeypad
{
public:
    enum class Outcome { None, Result, Error };

    // Key codes besides the digits, "." and the operators + - * / ( ).
    static constexpr QChar kEquals = u'=';
    static constexpr QChar kClear = u'C';
    static constexpr QChar kBack = u'<';
    static constexpr QChar kNegate = u'~';
    // Digits a typed number may have.
    static constexpr int kMaxDigits = 15;

    // Starts showing `start`; the first digit typed replaces it, an
    // operator continues from it.
    explicit CalcKeypad(double start = 0);

    Outcome Press(QChar key);
    // The keyboard's character for a key, or a null QChar when it has none
    // (Enter and "=" are kEquals, Backspace kBack, Delete kClear).
    static QChar KeyOf(int qtKey, const QString &text);

    // The line as typed ("12+3*4"), or the result after "=", or the error.
    QString Display() const;
    // The last result (the start value until "=" succeeds).
    double Value() const { return m_value; }
    QString Error() const { return m_error; }

private:
    int openParens() const;
    QChar lastOfExpression() const;

    QString m_expr;
    QString m_entry;
    bool m_fresh = true;
    double m_value = 0;
    QString m_error;
};
