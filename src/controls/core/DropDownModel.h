#pragma once
// The keyed drop-down list without its windows: the entries, the chosen key
// and what the field shows, the search that narrows the list (entry texts,
// ISO codes and the pinyin initials of Chinese characters), the choice the
// list opens on, and the ticks of the several-choices style.

#include "DropEntry.h"

#include <QList>
#include <QString>

class PinyinTable;
class QAbstractItemModel;

class DropDownModel
{
public:
    enum Style { PickFromList = 0, PickOrType = 1, Several = 2 };

    explicit DropDownModel(const PinyinTable *table = nullptr);

    int Style = PickFromList;
    bool AllowNone = false;
    QString DisplayNoneText = QStringLiteral("<无>");

    void Clear();
    void Add(const QString &text, int key, const QStringList &aliases = {});
    const QList<DropEntry> &Entries() const { return m_entries; }
    // With AllowNone, puts the key-0 entry (drawn in blue) at the top when
    // the list has none.
    void EnsureNoneEntry();

    int Key() const { return m_key; }
    // Key := value and the field shows that entry's text; a key that no
    // entry has empties the field and makes the key 0.
    void SetKey(int value);
    // Free text typed in the pick-or-type style: key 0, the text shown.
    void SetFreeText(const QString &text);
    QString FieldText() const { return m_fieldText; }
    // Leaving a pick-or-type field: the key of the entry that shows exactly
    // `shown`, else 0.
    int KeyForShownText(const QString &shown) const;

    const DropEntry *EntryByKey(int key) const;
    // The rows of the list for a search text: every entry when the trimmed
    // text is empty, else the matching entries in order (indexes).
    QList<int> Filter(const QString &search) const;
    bool Matches(const DropEntry &entry, const QString &search) const;
    // The entry a typed character opens the list on: the first whose main
    // text, second text, an alias, or the first initial of the main or
    // second text starts with it; -1 when none.
    int PreChoose(QChar typed) const;

    // Several choices: the chosen keys in ascending order and their texts.
    QList<int> ChosenKeys() const { return m_chosen; }
    void SetChosenKeys(const QList<int> &keys);
    void Tick(int key, bool on);
    bool IsTicked(int key) const { return m_chosen.contains(key); }
    QString ChosenKeysText() const;  // joined by ","
    QString ChosenTexts() const;     // main texts joined by ";"

    // Loads the entries from a table model: the text from the column headed
    // `dispField`, the key from the one headed `keyField` (letter case
    // ignored). False with "keyfield不存在" or "Dispfield不存在".
    bool LoadFromModel(const QAbstractItemModel &model, const QString &keyField, const QString &dispField,
                       QString *error);

    // The list window's height: ten rows with more than nine entries, else
    // one row more than there are, plus the search strip; 200 at most.
    static int ListHeight(int entries, int rowHeight, int stripHeight);
    static constexpr int kMaxHeight = 200;

private:
    const PinyinTable &table() const;
    void dropUnknownChosen();

    const PinyinTable *m_table;
    QList<DropEntry> m_entries;
    int m_key = -1;
    QString m_fieldText;
    QList<int> m_chosen;
};
