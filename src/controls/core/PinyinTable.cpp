/*
 * Loads the pinyin-initial table once from the program's resources into a character-to-letter
 * hash, and turns texts into their initials.
 */
#include "PinyinTable.h"

#include "platform/core/GbkText.h"

#include <QFile>

static void initControlsResources()
{
    Q_INIT_RESOURCE(controls_core);
}

const PinyinTable &PinyinTable::Shared()
{
    // The static is built on the first call only. A missing resource leaves the table empty, so
    // every Chinese character maps to a blank.
    static const PinyinTable table = [] {
        initControlsResources();
        PinyinTable t;
        QFile file(QStringLiteral(":/ostrel/controls/py.txt"));
        if (file.open(QIODevice::ReadOnly))
            t.Load(file.readAll());
        return t;
    }();
    return table;
}

void PinyinTable::Load(const QByteArray &gbkText)
{
    m_lines.clear();
    m_initials.clear();
    QString text = Gbk::decode(gbkText);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(u'\n');
    // Trailing blank lines are dropped, so Lines() ends with the last letter's line.
    while (!m_lines.isEmpty() && m_lines.last().trimmed().isEmpty())
        m_lines.removeLast();
    for (const QString &line : std::as_const(m_lines)) {
        if (line.isEmpty())
            continue;
        const QChar letter = line.at(0).toUpper();
        // Everything after the first character is scanned. ASCII characters and blanks are
        // skipped, and a character already in the hash keeps its earlier letter.
        for (char32_t c : line.mid(1).toUcs4())
            if (c >= 128 && c != U' ' && !m_initials.contains(c))
                m_initials.insert(c, letter);
    }
}

QChar PinyinTable::InitialOf(char32_t character) const
{
    return m_initials.value(character, QChar(u' '));
}

QString PinyinTable::Initials(const QString &text, int n) const
{
    QString s = text.toUpper();
    const qsizetype open = s.indexOf(QStringLiteral("【"));
    if (open >= 0)
        s.remove(open, 1);
    const qsizetype close = s.indexOf(QStringLiteral("】"));
    if (close >= 0)
        s.remove(close, 1);
    QString out;
    if (n <= 0)
        return out;
    for (char32_t c : s.toUcs4()) {
        if (c < 128)
            out += QChar(char16_t(c));
        else
            out += InitialOf(c);
        // Stops once n characters are out: "【美元】" with n = 1 loses its brackets and gives "M".
        if (out.size() >= n)
            break;
    }
    return out.toUpper();
}
