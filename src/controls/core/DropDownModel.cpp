/*
 * Keeps a keyed drop-down's entries, its chosen key with the text the field shows, and the
 * ascending set of ticked keys, apart from any widget. Entries come from Add or LoadFromModel
 * through DropEntry::Parse. Searches match texts, aliases and pinyin initials through the given or
 * shared PinyinTable. SetKey and LoadFromModel call EnsureNoneEntry first, so with AllowNone the
 * key-0 entry exists before a key is looked up.
 */
#include "DropDownModel.h"

#include "PinyinTable.h"

#include <QAbstractItemModel>
#include <algorithm>

DropDownModel::DropDownModel(const PinyinTable *table) : m_table(table) {}

const PinyinTable &DropDownModel::table() const
{
    // A null table pointer falls back to the process-wide shared table.
    return m_table ? *m_table : PinyinTable::Shared();
}

void DropDownModel::Clear()
{
    m_entries.clear();
    m_fieldText.clear();
}

void DropDownModel::Add(const QString &text, int key, const QStringList &aliases)
{
    m_entries << DropEntry::Parse(text, key, aliases);
}

void DropDownModel::EnsureNoneEntry()
{
    // Only one key-0 entry is kept: one already added by Add or from a model stays as it is.
    if (!AllowNone || EntryByKey(0))
        return;
    // The suffix is the platform colour 0x00FF0000. Its red and green bytes are 0 and its blue
    // byte is 0xFF, so the entry is drawn blue.
    m_entries.prepend(DropEntry::Parse(DisplayNoneText + QStringLiteral("`$00FF0000"), 0));
}

const DropEntry *DropDownModel::EntryByKey(int key) const
{
    for (const DropEntry &e : m_entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

void DropDownModel::SetKey(int value)
{
    // Adding the none entry first lets SetKey(0) find it when AllowNone is on.
    EnsureNoneEntry();
    m_key = value;
    if (const DropEntry *e = EntryByKey(value)) {
        m_fieldText = e->Display();
    } else {
        m_fieldText.clear();
        m_key = 0;
    }
}

void DropDownModel::SetFreeText(const QString &text)
{
    m_key = 0;
    m_fieldText = text;
}

int DropDownModel::KeyForShownText(const QString &shown) const
{
    for (const DropEntry &e : m_entries)
        if (e.Display() == shown)
            return e.key;
    return 0;
}

bool DropDownModel::Matches(const DropEntry &entry, const QString &search) const
{
    const QString s = search.trimmed().toUpper();
    if (s.isEmpty())
        return true;
    if (entry.main.toUpper().contains(s) || entry.second.toUpper().contains(s))
        return true;
    for (const QString &alias : entry.aliases)
        if (alias.toUpper().contains(s))
            return true;
    // Last resort: the first n pinyin initials of the main or second text must start with the
    // search, where n is the search's length. So "MY" finds "美元 USD", whose first two initials are
    // "MY".
    const int n = int(s.size());
    return table().Initials(entry.main.trimmed(), n).startsWith(s) ||
           table().Initials(entry.second.trimmed(), n).startsWith(s);
}

QList<int> DropDownModel::Filter(const QString &search) const
{
    QList<int> rows;
    const bool all = search.trimmed().isEmpty();
    for (int i = 0; i < m_entries.size(); ++i)
        if (all || Matches(m_entries[i], search))
            rows << i;
    return rows;
}

int DropDownModel::PreChoose(QChar typed) const
{
    const QString c = QString(typed).toUpper();
    for (int i = 0; i < m_entries.size(); ++i) {
        const DropEntry &e = m_entries[i];
        QStringList texts{e.main.trimmed(), e.second.trimmed()};
        texts << e.aliases;
        // Only the first initial counts, so typing "M" lands on "美元" although its text starts with
        // a Chinese character.
        texts << table().Initials(e.main.trimmed(), 1) << table().Initials(e.second.trimmed(), 1);
        for (const QString &t : texts)
            if (t.toUpper().startsWith(c))
                return i;
    }
    return -1;
}

void DropDownModel::SetChosenKeys(const QList<int> &keys)
{
    // Duplicates are dropped and the keys sorted before keys without an entry are removed. With no
    // entry 99, {7, 3, 7, 99} gives {3, 7}.
    m_chosen.clear();
    for (int k : keys)
        if (!m_chosen.contains(k))
            m_chosen << k;
    std::sort(m_chosen.begin(), m_chosen.end());
    dropUnknownChosen();
}

void DropDownModel::dropUnknownChosen()
{
    m_chosen.erase(std::remove_if(m_chosen.begin(), m_chosen.end(), [this](int k) { return !EntryByKey(k); }),
                   m_chosen.end());
}

void DropDownModel::Tick(int key, bool on)
{
    if (on) {
        // A key is ticked only when an entry has it, and re-sorting keeps m_chosen ascending.
        if (!m_chosen.contains(key) && EntryByKey(key)) {
            m_chosen << key;
            std::sort(m_chosen.begin(), m_chosen.end());
        }
    } else {
        m_chosen.removeAll(key);
    }
}

QString DropDownModel::ChosenKeysText() const
{
    QStringList keys;
    for (int k : m_chosen)
        keys << QString::number(k);
    // Keys {3, 7} give "3,7"; no ticks give an empty text.
    return keys.join(u',');
}

QString DropDownModel::ChosenTexts() const
{
    QStringList texts;
    for (int k : m_chosen)
        if (const DropEntry *e = EntryByKey(k))
            texts << e->main;
    return texts.join(u';');
}

bool DropDownModel::LoadFromModel(const QAbstractItemModel &model, const QString &keyField, const QString &dispField,
                                  QString *error)
{
    // The first column whose header text equals the name, ignoring letter case; -1 when none
    // matches.
    const auto column = [&model](const QString &name) {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    const int keyColumn = column(keyField);
    if (keyColumn < 0) {
        if (error)
            *error = QStringLiteral("keyfield不存在");
        return false;
    }
    const int dispColumn = column(dispField);
    if (dispColumn < 0) {
        if (error)
            *error = QStringLiteral("Dispfield不存在");
        return false;
    }
    // The entries are cleared only after both columns are found, so a failed load leaves the list
    // as it was.
    m_entries.clear();
    EnsureNoneEntry();
    for (int r = 0; r < model.rowCount(); ++r)
        Add(model.index(r, dispColumn).data().toString(), model.index(r, keyColumn).data().toInt());
    m_fieldText.clear();
    // Unless a loaded row has key -1, this leaves the field empty and the key 0.
    SetKey(-1);
    return true;
}

int DropDownModel::ListHeight(int entries, int rowHeight, int stripHeight)
{
    // With 18-pixel rows and a 24-pixel strip, 3 entries give 4*18+24 = 96. 12 entries give
    // 10*18+24 = 204, which is cut to 200.
    const int rows = entries > 9 ? 10 : entries + 1;
    return std::min(rows * rowHeight + stripHeight, kMaxHeight);
}
