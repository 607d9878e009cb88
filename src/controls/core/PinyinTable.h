#pragma once
// The pinyin initials of Chinese characters, from the table shipped as the
// resource "PY" (GBK text, one line per initial letter in alphabetical
// order: the letter, then each of its characters after a blank). A
// character with several readings may stand in several lines; the first
// line that holds it gives its initial.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class PinyinTable
{
public:
    // The table of the program's resources, loaded on first use and kept to
    // the end. Empty (every initial a blank) when the resource is missing.
    static const PinyinTable &Shared();

    // Reads the table's GBK text; lines separated by CR LF or LF.
    void Load(const QByteArray &gbkText);
    const QStringList &Lines() const { return m_lines; }

    // The initial of one character: its line's letter, or a blank when no
    // line holds it.
    QChar InitialOf(char32_t character) const;

    // The first `n` pinyin initials of `text`, upper-cased: characters below
    // 128 stand for themselves, a Chinese character for its initial (blank
    // when unknown), anything else for a blank. The first "【" and the first
    // "】" are dropped. "美元 USD" gives "MY" for 2 and "MY U" for 4.
    QString Initials(const QString &text, int n) const;

private:
    QStringList m_lines;
    QHash<char32_t, QChar> m_initials;
};
