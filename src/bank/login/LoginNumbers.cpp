/*
 * Keeps the login numbers used so far in the LOGINNO section of the system profile, each stored as
 * base64 of its GBK bytes. Remember appends a new value and rewrites the whole section. Stored
 * decodes the values, and Offered keeps only those whose user profile loads with SaveCerty set.
 */
#include "LoginNumbers.h"

#include "model/TSettings.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProfileFile.h"

namespace LoginNumbers {
namespace {

const QString kSection = QStringLiteral("LOGINNO");

QStringList storedValues()
{
    QStringList values;
    for (const QString &line : Profile::readSection(TSettings::SystemIniFile(), kSection)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines without '=' and lines whose key is empty.
        if (eq > 0)
            values << line.mid(eq + 1).trimmed();
    }
    return values;
}

} // namespace

QString Encode(const QString &loginNumber)
{
    // No line breaks: a profile value cannot hold one, and a break in the
    // middle would cut the stored number.
    return QString::fromLatin1(Gbk::encode(loginNumber).toBase64());
}

QString Decode(const QString &stored)
{
    QString compact = stored;
    // Line breaks are removed first, so a value wrapped over lines still decodes. A malformed
    // value gives an empty string, which Stored drops.
    compact.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const auto result = QByteArray::fromBase64Encoding(compact.toLatin1());
    return result ? Gbk::decode(*result) : QString();
}

QStringList Stored()
{
    QStringList out;
    for (const QString &v : storedValues()) {
        const QString n = Decode(v);
        if (!n.isEmpty())
            out << n;
    }
    return out;
}

QStringList Offered()
{
    QStringList out;
    for (const QString &name : Stored()) {
        // Repeated numbers are offered once, at their first position.
        if (out.contains(name))
            continue;
        TSettings scratch;
        // Each candidate loads into a throwaway TSettings, so the shared settings are not touched.
        if (scratch.LoadUserIni(name) && scratch.SaveCerty)
            out << name;
    }
    return out;
}

void Remember(const QString &loginNumber)
{
    const QString encoded = Encode(loginNumber);
    QStringList values = storedValues();
    // A value already present, compared case-insensitively, ends the call without writing.
    for (const QString &v : values)
        if (v.compare(encoded, Qt::CaseInsensitive) == 0)
            return;
    values << encoded;
    QStringList lines;
    // Keys are renumbered from user0 on every write; for example two stored values plus a new one
    // become user0, user1 and user2.
    for (int i = 0; i < values.size(); ++i)
        lines << QStringLiteral("user%1=%2").arg(i).arg(values[i]);
    TSettings::WriteIniSection(TSettings::SystemIniFile(), kSection, lines);
}

} // namespace LoginNumbers
