#pragma once
// One entry of a keyed drop-down list. Its text has up to three parts: an
// optional colour suffix at the very end — a grave accent and a number
// (decimal, or hexadecimal after "$"), a platform colour with red in the
// lowest byte — the main text, and an optional second text after the first
// ",", else the first character 4, else the first "|". A grave accent that
// is not followed by a number up to the end is ordinary text.

#include <QColor>
#include <QString>
#include <QStringList>

struct DropEntry {
    QString raw;          // the text as given
    int key = 0;
    QString main;         // before the separator (not trimmed), or the trimmed whole
    QString second;       // after the separator
    bool hasColour = false;
    QColor colour;
    QStringList aliases;  // further texts the search finds it by (ISO codes)

    static DropEntry Parse(const QString &text, int key, const QStringList &aliases = {});
    // What the field and the list show: the main text, and the second text
    // after " | " when there is one.
    QString Display() const;
    // The platform colour value (0x00BBGGRR) as a colour.
    static QColor FromPlatformColour(quint32 value);
};
