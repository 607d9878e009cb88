/*
 * Converts between GBK bytes and QString. decode prefers the GB18030 codec and falls back to GBK
 * when that codec is unavailable, encode always writes GBK, and decodeAs maps a declared charset
 * name onto one of these or onto another Qt codec. Every converter is stateless, so each call
 * stands alone.
 */
#include "GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QString decode(const char *data, qsizetype size)
{
    // GB18030 is a superset of GBK and GB2312; decoding with it keeps every
    // byte sequence a GBK writer can produce.
    QStringDecoder dec("GB18030", QStringDecoder::Flag::Stateless);
    // When this Qt build has no GB18030 codec the decoder is invalid, and the GBK decoder does the
    // work instead.
    if (!dec.isValid()) {
        QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
        return gbk.decode(QByteArrayView(data, size));
    }
    return dec.decode(QByteArrayView(data, size));
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QByteArray encode(const QString &text)
{
    QStringEncoder enc("GBK", QStringEncoder::Flag::Stateless);
    return enc.encode(text);
}

bool canEncode(const QString &text)
{
    QStringEncoder enc("GBK", QStringEncoder::Flag::Stateless);
    QByteArray out = enc.encode(text);
    if (enc.hasError())
        return false;
    // Round-trip: a character without a GBK form comes back as "?".
    return decode(out) == text;
}

QString decodeAs(const QByteArray &bytes, const QString &charset)
{
    // Names are compared after trimming and lowercasing, so " GBK " and "gbk" take the same
    // branch.
    const QString cs = charset.trimmed().toLower();
    if (cs.isEmpty() || cs == QLatin1String("gb2312") || cs == QLatin1String("gbk")
        || cs == QLatin1String("gb18030") || cs == QLatin1String("x-gbk"))
        return decode(bytes);
    if (cs == QLatin1String("utf-8") || cs == QLatin1String("utf8"))
        return QString::fromUtf8(bytes);
    if (cs.startsWith(QLatin1String("utf-16")) || cs == QLatin1String("unicode")) {
        // Only the exact names utf-16be and utf-16le fix the byte order; "utf-16", "unicode" and
        // any other name starting with utf-16 use plain Utf16.
        QStringDecoder dec(cs == QLatin1String("utf-16be") ? QStringConverter::Utf16BE
                           : cs == QLatin1String("utf-16le") ? QStringConverter::Utf16LE
                                                             : QStringConverter::Utf16,
                           QStringDecoder::Flag::Stateless);
        return dec.decode(bytes);
    }
    // Any other name goes to Qt's codec lookup; a name Qt does not know is decoded as GBK.
    QStringDecoder dec(cs.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (dec.isValid())
        return dec.decode(bytes);
    return decode(bytes);
}

} // namespace Gbk
