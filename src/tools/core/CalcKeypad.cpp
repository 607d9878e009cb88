/*
 * Keeps the keypad's line as two strings. m_expr holds the finished part, which ends in an
 * operator or a parenthesis. m_entry holds the number being typed. m_fresh marks an entry that
 * shows a start value or a result, which the next digit replaces. Press edits these strings one
 * key at a time and repairs the line so it always reads as an expression. Only kEquals hands the
 * line to CalcEngine::Evaluate and stores the result in m_value.
 */
#include "CalcKeypad.h"

#include "CalcEngine.h"

#include <Qt>

namespace {

bool isOperator(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

int digitCount(const QString &s)
{
    int n = 0;
    for (const QChar c : s)
        if (c.isDigit())
            ++n;
    return n;
}

} // namespace

// The start value is shown fresh: a digit replaces it, while an operator continues from it.
CalcKeypad::CalcKeypad(double start) : m_entry(CalcEngine::Plain(start)), m_value(CalcEngine::Round15(start)) {}

int CalcKeypad::openParens() const
{
    // Counts only the finished part; parentheses never sit in m_entry.
    return int(m_expr.count(u'(') - m_expr.count(u')'));
}

QChar CalcKeypad::lastOfExpression() const
{
    return m_expr.isEmpty() ? QChar() : m_expr.back();
}

CalcKeypad::Outcome CalcKeypad::Press(QChar key)
{
    m_error.clear();
    if ((key.isDigit() && key.unicode() < 128) || key == u'.') {
        // A number straight after ")" multiplies it.
        if (!m_fresh && m_entry.isEmpty() && lastOfExpression() == u')')
            m_expr += u'*';
    }
    if (key.isDigit() && key.unicode() < 128) {
        // A lone "0" is replaced instead of being extended, and "-0" keeps its sign. Digits beyond
        // kMaxDigits are ignored.
        if (m_fresh || m_entry == QStringLiteral("0"))
            m_entry = key;
        else if (m_entry == QStringLiteral("-0"))
            m_entry = u'-' + QString(key);
        else if (digitCount(m_entry) < kMaxDigits)
            m_entry += key;
        m_fresh = false;
        return Outcome::None;
    }
    if (key == u'.') {
        if (m_fresh || m_entry.isEmpty())
            m_entry = QStringLiteral("0.");
        else if (!m_entry.contains(u'.'))
            m_entry += u'.';
        m_fresh = false;
        return Outcome::None;
    }
    if (isOperator(key)) {
        if (!m_entry.isEmpty()) {
            // A typed or shown number is committed with its operator, so after a result "+"
            // continues from it. A second operator in a row replaces the first one.
            m_expr += m_entry + key;
        } else if (isOperator(lastOfExpression())) {
            m_expr.back() = key;
        } else if (lastOfExpression() == u')') {
            m_expr += key;
        } else if (lastOfExpression() == u'(' && key == u'-') {
            // A minus right after "(" starts a negative entry "-" instead of becoming an operator.
            m_entry = QStringLiteral("-");
            m_fresh = false;
            return Outcome::None;
        } else {
            // With nothing before it, the operator gets a 0 in front: "*" on an empty line gives
            // "0*".
            m_expr += QStringLiteral("0") + key;
        }
        m_entry.clear();
        m_fresh = false;
        return Outcome::None;
    }
    if (key == u'(') {
        // A "(" is accepted only when no number is being typed; after a result the shown number is
        // dropped.
        if (m_fresh || m_entry.isEmpty()) {
            if (lastOfExpression() == u')')
                m_expr += u'*';
            m_expr += u'(';
            m_entry.clear();
            m_fresh = false;
        }
        return Outcome::None;
    }
    if (key == u')') {
        // Closes only when a "(" is open and there is a number or a ")" to close.
        if (openParens() > 0 && (!m_entry.isEmpty() || lastOfExpression() == u')')) {
            m_expr += m_entry + u')';
            m_entry.clear();
            m_fresh = false;
        }
        return Outcome::None;
    }
    if (key == kNegate) {
        if (!m_entry.isEmpty()) {
            m_entry = m_entry.startsWith(u'-') ? m_entry.mid(1) : u'-' + m_entry;
            // Flipping the sign of a shown result also updates Value.
            if (m_fresh) {
                double v = 0;
                CalcEngine::ParseField(m_entry, &v);
                m_value = v;
            }
        }
        return Outcome::None;
    }
    if (key == kBack) {
        // A shown result can't be edited digit by digit.
        if (m_fresh)
            return Outcome::None;
        if (!m_entry.isEmpty())
            m_entry.chop(1);
        else if (!m_expr.isEmpty())
            m_expr.chop(1);
        return Outcome::None;
    }
    if (key == kClear) {
        m_expr.clear();
        m_entry = QStringLiteral("0");
        m_fresh = true;
        m_value = 0;
        return Outcome::None;
    }
    if (key == kEquals) {
        QString line = m_expr + (m_entry == QStringLiteral("-") ? QString() : m_entry);
        // Trailing operators and open parentheses are stripped, then the unclosed ones are closed.
        // Example: "2*(3+" becomes "2*(3)" and gives 6.
        while (!line.isEmpty() && (isOperator(line.back()) || line.back() == u'('))
            line.chop(1);
        const int open = int(line.count(u'(') - line.count(u')'));
        for (int i = 0; i < open; ++i)
            line += u')';
        if (line.isEmpty())
            line = QStringLiteral("0");
        const CalcEngine::Result r = CalcEngine::Evaluate(line);
        if (!r.ok) {
            m_error = r.error;
            // The line is kept, so the display shows the error only until the next key clears
            // m_error.
            return Outcome::Error;
        }
        m_value = r.value;
        m_expr.clear();
        m_entry = CalcEngine::Plain(r.value);
        m_fresh = true;
        return Outcome::Result;
    }
    return Outcome::None;
}

QChar CalcKeypad::KeyOf(int qtKey, const QString &text)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEquals;
    case Qt::Key_Backspace:
        return kBack;
    case Qt::Key_Delete:
        return kClear;
    default:
        break;
    }
    if (text.size() != 1)
        return QChar();
    const QChar c = text.at(0);
    // A typed "=" passes through unchanged and is the same character as kEquals.
    if ((c.isDigit() && c.unicode() < 128) || c == u'.' || isOperator(c) || c == u'(' || c == u')' || c == u'=')
        return c;
    if (c == u'c' || c == u'C')
        return kClear;
    return QChar();
}

QString CalcKeypad::Display() const
{
    if (!m_error.isEmpty())
        return m_error;
    const QString line = m_expr + m_entry;
    return line.isEmpty() ? QStringLiteral("0") : line;
}
