/*
 * Converts between a single command-line text and an argument list by the rules in the header.
 * split() walks the text once, tracking whether it is inside an argument and inside quotes.
 * quote() and join() add quotes and backslash escapes only where an argument needs them.
 */
#include "CommandLine.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList CommandLine::split(const QString &line)
{
    QStringList out;
    QString current;
    // Because inArgument is set by a quote character, an empty pair of quotes still gives an empty
    // argument.
    bool inArgument = false;
    bool quoted = false;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (!quoted && isBlank(c)) {
            if (inArgument) {
                out << current;
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype count = 0;
            while (i < n && line.at(i) == QLatin1Char('\\')) {
                ++count;
                ++i;
            }
            // For example, three backslashes followed by a quote give one backslash and a literal
            // quote, while four give two backslashes and the quote then toggles quoting on the
            // next pass.
            if (i < n && line.at(i) == QLatin1Char('"')) {
                current += QString(count / 2, QLatin1Char('\\'));
                if (count % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
                // An even count leaves the quote to the next turn.
            } else {
                // Backslashes that are not followed by a quote are kept as they are, as in a
                // folder path.
                current += QString(count, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        out << current;
    return out;
}

QString CommandLine::quote(const QString &argument)
{
    // An empty argument needs quotes, or it would vanish; it becomes a pair of quotes.
    bool needs = argument.isEmpty();
    for (QChar c : argument) {
        if (isBlank(c) || c == QLatin1Char('"')) {
            needs = true;
            break;
        }
    }
    if (!needs)
        return argument;
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Backslashes before a quote are doubled and one more escapes the quote. For example,
            // one backslash and a quote become three backslashes and the quote, which split()
            // reads back as one backslash and a literal quote.
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
            out += QLatin1Char('"');
        } else {
            // Elsewhere backslashes stay single, because split() keeps them literal there.
            out += QString(backslashes, QLatin1Char('\\'));
            out += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled so they stay literal.
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

QString CommandLine::join(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &a : arguments)
        quoted << quote(a);
    return quoted.join(QLatin1Char(' '));
}
