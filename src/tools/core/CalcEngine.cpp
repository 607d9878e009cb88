/*
 * Evaluates calculator expressions and formats numbers on their decimal digits. Evaluate strips
 * blanks and commas with clean, then runs Parser, a recursive descent: expression handles + and -,
 * term handles * and /, and factor handles signs, parentheses and numbers. Every literal and
 * intermediate result passes through checked, which stops on the first overflow and otherwise
 * holds the value to 15 significant digits with Round15. ToText rounds on the text of that
 * 15-digit form rather than on the binary value; RoundTo and Plain are both built on ToText.
 */
#include "CalcEngine.h"

#include <QLocale>
#include <cmath>

namespace CalcEngine {

namespace {

// Recursive descent over a cleaned expression.
class Parser
{
public:
    explicit Parser(const QString &text) : m_s(text) {}

    Result run()
    {
        Result r;
        double v = 0;
        // The whole text must be consumed: "1.2.3" stops reading the number at the second dot,
        // leaves ".3" unread and reports kSyntax.
        if (!expression(&v) || m_pos != m_s.size()) {
            r.error = m_error.isEmpty() ? kSyntax : m_error;
            return r;
        }
        r.ok = true;
        r.value = v;
        return r;
    }

private:
    bool fail(const QString &error)
    {
        // Only the first failure is kept, so an error raised deep in the recursion is not
        // overwritten on the way out.
        if (m_error.isEmpty())
            m_error = error;
        return false;
    }

    bool checked(double v, double *out)
    {
        // Rejects infinities, NaN and any magnitude of 1e15 or more, then rounds to 15 significant
        // digits so that 0.1 + 0.2 comes out as 0.3.
        if (!std::isfinite(v) || std::fabs(v) >= kLimit)
            return fail(kOverflow);
        *out = Round15(v);
        return true;
    }

    bool expression(double *out)
    {
        double v = 0;
        if (!term(&v))
            return false;
        while (m_pos < m_s.size() && (m_s[m_pos] == u'+' || m_s[m_pos] == u'-')) {
            const QChar op = m_s[m_pos++];
            double rhs = 0;
            if (!term(&rhs) || !checked(op == u'+' ? v + rhs : v - rhs, &v))
                return false;
        }
        *out = v;
        return true;
    }

    bool term(double *out)
    {
        double v = 0;
        if (!factor(&v))
            return false;
        while (m_pos < m_s.size() && (m_s[m_pos] == u'*' || m_s[m_pos] == u'/')) {
            const QChar op = m_s[m_pos++];
            double rhs = 0;
            if (!factor(&rhs))
                return false;
            // Checked before dividing, so an exact zero divisor gives kDivideByZero rather than an
            // infinity reported as kOverflow.
            if (op == u'/' && rhs == 0)
                return fail(kDivideByZero);
            if (!checked(op == u'*' ? v * rhs : v / rhs, &v))
                return false;
        }
        *out = v;
        return true;
    }

    bool factor(double *out)
    {
        if (m_pos >= m_s.size())
            return fail(kSyntax);
        const QChar c = m_s[m_pos];
        // Signs recurse into factor, so they bind tighter than * and /, and they can repeat: "--3"
        // is 3 and "-2*3" is -6.
        if (c == u'+' || c == u'-') {
            ++m_pos;
            double v = 0;
            if (!factor(&v))
                return false;
            *out = c == u'-' ? -v : v;
            return true;
        }
        if (c == u'(') {
            ++m_pos;
            if (!expression(out))
                return false;
            if (m_pos >= m_s.size() || m_s[m_pos] != u')')
                return fail(kSyntax);
            ++m_pos;
            return true;
        }
        return number(out);
    }

    bool number(double *out)
    {
        const qsizetype start = m_pos;
        int digits = 0;
        bool dot = false;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos];
            // Only ASCII digits count, and only the first dot belongs to the number; a number with
            // no digit, such as a lone ".", fails.
            if (c.isDigit() && c.unicode() < 128) {
                ++digits;
            } else if (c == u'.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (digits == 0)
            return fail(kSyntax);
        bool ok = false;
        const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return fail(kSyntax);
        return checked(v, out);
    }

    QString m_s;
    qsizetype m_pos = 0;
    QString m_error;
};

QString clean(const QString &expression)
{
    QString s;
    s.reserve(expression.size());
    for (const QChar c : expression) {
        // Whitespace and commas are dropped anywhere in the text, so "1,2" reads as 12. The
        // multiplication and division signs become * and /.
        if (c.isSpace() || c == u',')
            continue;
        if (c == QChar(0x00D7))
            s += u'*';
        else if (c == QChar(0x00F7))
            s += u'/';
        else
            s += c;
    }
    return s;
}

} // namespace

Result Evaluate(const QString &expression)
{
    return Parser(clean(expression)).run();
}

double Round15(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? 0.0 : value;
    return QString::number(value, 'g', kSignificantDigits).toDouble();
}

double RoundTo(double value, int decimals)
{
    return ToText(value, decimals).toDouble();
}

QString ToText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    decimals = qBound(0, decimals, 20);
    // The 15-digit decimal form, written out in full, then rounded on its
    // digits: the binary value never decides a half.
    const QString sci = QString::number(std::fabs(value), 'e', kSignificantDigits - 1);
    const qsizetype e = sci.indexOf(u'e');
    const QString mantissa = sci.left(1) + sci.mid(2, e - 2);
    const int exponent = sci.mid(e + 1).toInt();
    QString digits;
    if (exponent >= 0) {
        QString whole = mantissa.left(exponent + 1);
        while (whole.size() < exponent + 1)
            whole += u'0';
        digits = whole + u'.' + mantissa.mid(exponent + 1);
    } else {
        // A negative exponent puts -exponent-1 zeros after the point: 0.0123 has exponent -2 and
        // becomes "0.0123000000000000".
        digits = QStringLiteral("0.") + QString(-exponent - 1, u'0') + mantissa;
    }
    const bool negative = value < 0;
    qsizetype dot = digits.indexOf(u'.');
    if (dot < 0) {
        digits += u'.';
        dot = digits.size() - 1;
    }
    while (digits.size() < dot + decimals + 1)
        digits += u'0';
    const qsizetype keep = dot + decimals; // index of the last kept digit
    const bool roundUp = keep + 1 < digits.size() && digits[keep + 1] >= u'5';
    // With 0 decimals the point is dropped, but the digit after it still decides: 2.5 gives "3".
    QString kept = digits.left(decimals > 0 ? keep + 1 : dot);
    if (roundUp) {
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == u'.')
                continue;
            // The carry runs leftward over nines and skips the point. When every digit was a nine,
            // a leading 1 is prepended, so 9.995 with 2 decimals gives "10.00".
            if (kept[i] == u'9') {
                kept[i] = u'0';
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            kept.prepend(u'1');
    }
    bool zero = true;
    for (const QChar c : kept)
        if (c != u'0' && c != u'.')
            zero = false;
    // A value that rounds to all zeros, such as -0.004 with 2 decimals, loses its sign.
    return negative && !zero ? u'-' + kept : kept;
}

QString Plain(double value)
{
    QString s = ToText(value, kSignificantDigits);
    // At most 15 significant digits survive Round15; trim the zeros after
    // the point and the point itself.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

QString Grouped(const QString &plain)
{
    QString s = plain;
    const qsizetype start = s.startsWith(u'-') ? 1 : 0;
    const qsizetype dot = s.indexOf(u'.');
    const qsizetype intEnd = dot < 0 ? s.size() : dot;
    // Commas are inserted from the right end of the integer part. The test i > start keeps a comma
    // from landing right after the sign: "-1234567.50" gets commas at indexes 5 and then 2.
    for (qsizetype i = intEnd - 3; i > start; i -= 3)
        s.insert(i, u',');
    return s;
}

bool ParseField(const QString &text, double *value)
{
    QString s = clean(text);
    if (s.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace CalcEngine
