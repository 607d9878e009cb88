/*
 * Converts between an IntList and "name=value" section lines, and supplies its search and
 * reordering. fromLines relies on indexOf, so names are matched without regard to case in both.
 */
#include "IntList.h"

std::optional<IntList> IntList::fromLines(const QStringList &lines)
{
    IntList list;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without '=' is all name, and its value text is empty, so it fails toInt unless
        // its name was already seen.
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        // The value is the one stored for the first line of this name.
        const int first = list.indexOf(name);
        if (first >= 0) {
            // A repeated name appends a copy of the first entry, and its own value text is never
            // checked: "A=1","a=x" gives two entries A=1.
            list.m_entries.push_back(list.m_entries[size_t(first)]);
            continue;
        }
        bool ok = false;
        const int value = (eq < 0 ? QString() : line.mid(eq + 1)).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        list.append(name, value);
    }
    return list;
}

QStringList IntList::toLines() const
{
    QStringList out;
    out.reserve(count());
    for (const Entry &e : m_entries)
        out << e.name + QLatin1Char('=') + QString::number(e.value);
    return out;
}

void IntList::move(int from, int to)
{
    // Out-of-range indices and a move onto itself are ignored. After the erase, `to` indexes the
    // shortened list, so move(0, 2) on [a,b,c] gives [b,c,a].
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    Entry e = m_entries[size_t(from)];
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, e);
}

int IntList::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::optional<int> IntList::valueOf(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return std::nullopt;
    return m_entries[size_t(i)].value;
}
