/*
 * Checks and orders version texts. partsOf splits a text at every separator, and compare walks
 * both part lists side by side, weighing each part's leading digit run through compareDigits and
 * then the rest as text.
 */
#include "UpgradeVersion.h"

#include <QStringList>

namespace UpgradeVersion {
namespace {

// ASCII only, so a non-ASCII letter or digit makes the text invalid.
bool isVersionChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '.' || u == '_' ||
           u == '-';
}

QStringList partsOf(const QString &v)
{
    QStringList parts;
    QString current;
    for (QChar c : v) {
        // Each separator closes a part, so "2..1" gives "2", "", "1", and an empty text gives one
        // empty part.
        if (c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// Numbers of any length: leading zeros dropped, then the longer is larger,
// then the digits decide.
int compareDigits(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    // An empty run counts as "0", which is how a missing or letter-only part ties with a zero.
    if (a.isEmpty())
        a = u"0";
    if (b.isEmpty())
        b = u"0";
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

qsizetype digitRun(const QString &part)
{
    qsizetype n = 0;
    while (n < part.size() && part.at(n).unicode() >= '0' && part.at(n).unicode() <= '9')
        ++n;
    return n;
}

} // namespace

bool isValid(const QString &version)
{
    if (version.isEmpty())
        return false;
    for (QChar c : version) {
        if (!isVersionChar(c))
            return false;
    }
    return true;
}

bool isStatus(const QString &version)
{
    // Exact texts only; "00" or "-01" is no status.
    return version == QLatin1String("0") || version == QLatin1String("-1") || version == QLatin1String("-2");
}

int compare(const QString &a, const QString &b)
{
    const QStringList pa = partsOf(a);
    const QStringList pb = partsOf(b);
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? pa.at(i) : QString();
        const QString y = i < pb.size() ? pb.at(i) : QString();
        const qsizetype dx = digitRun(x);
        const qsizetype dy = digitRun(y);
        // For example, "2.00.5" against "2.0.6": 2 ties with 2, "00" and "0" both become "0", then
        // 5 < 6 gives -1.
        if (const int c = compareDigits(QStringView(x).left(dx), QStringView(y).left(dy)))
            return c;
        // Remainders compare case-sensitively by UTF-16 code, so "1a" is newer than "1" and "1B"
        // is older than "1a".
        if (const int c = QStringView(x).mid(dx).compare(QStringView(y).mid(dy)))
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace UpgradeVersion
