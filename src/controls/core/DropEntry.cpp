/*
 * Splits an entry's text into an optional trailing colour, a main text and a second text, and
 * turns platform colour values into QColor.
 */
#include "DropEntry.h"

#include <QRegularExpression>

DropEntry DropEntry::Parse(const QString &text, int key, const QStringList &aliases)
{
    DropEntry e;
    e.raw = text;
    e.key = key;
    e.aliases = aliases;
    QString body = text;
    // The pattern is anchored at the end: "Gold`255" takes colour 255 and leaves "Gold", while
    // "a`b" keeps its grave accent.
    static const QRegularExpression colourSuffix(QStringLiteral("`(\\$[0-9A-Fa-f]{1,8}|-?[0-9]{1,10})$"));
    const QRegularExpressionMatch m = colourSuffix.match(body);
    if (m.hasMatch()) {
        const QString number = m.captured(1);
        bool ok = false;
        // A negative decimal wraps when cast to quint32: -1 becomes 0xFFFFFFFF, which is white.
        const qint64 value = number.startsWith(u'$') ? number.mid(1).toLongLong(&ok, 16) : number.toLongLong(&ok);
        if (ok) {
            e.hasColour = true;
            e.colour = FromPlatformColour(quint32(value));
            body.truncate(m.capturedStart());
        }
    }
    qsizetype sep = body.indexOf(u',');
    if (sep < 0)
        sep = body.indexOf(QChar(4));
    if (sep < 0)
        sep = body.indexOf(u'|');
    if (sep < 0) {
        e.main = body.trimmed();
    } else {
        e.main = body.left(sep);
        e.second = body.mid(sep + 1);
    }
    return e;
}

QString DropEntry::Display() const
{
    return second.isEmpty() ? main : main + QStringLiteral(" | ") + second;
}

QColor DropEntry::FromPlatformColour(quint32 value)
{
    // 0x000080FF gives red 255, green 128, blue 0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
