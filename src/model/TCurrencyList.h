#pragma once
// The currency table. Lookups by code never fail: an unknown code gets an
// entry "未知货币"/"Unknown".
//
// Only the GUI thread changes the table (Build, FindByCode); it takes the
// table's lock while it does. Other threads use Lookup alone, which holds
// the lock for reading and never adds; the GUI thread reads without it.
// Entries are never removed except by Build, so a pointer to an entry stays
// valid until the table is built again.

#include "TCurrency.h"
#include "TForexObjList.h"

#include <QReadWriteLock>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <utility>
#include <vector>

class TCurrencyList : public TForexObjList<TCurrency>
{
public:
    // Builds the table from [CurrencyDic] lines; returns the number added.
    int Build(const QStringList &lines);
    // Parses one [CurrencyDic] line; false when it is skipped.
    static bool ParseLine(const QString &line, TCurrency *out);

    // GUI thread only: appends an entry for an unknown code.
    TCurrency *FindByCode(const QString &code);
    // Any thread: the entry with this code, or nullptr; never adds.
    TCurrency *Lookup(QStringView code) const;
    TCurrency *FindByNumber(int number);
    QString NameOf(const QString &code);
    TCurrency *FindByName(const QString &name) const;
    int PositionOf(const QString &code) const;

    struct PickerEntry {
        QString text; // Name + " " + EnglishName + "\x04" + Code
        int code = 0;
    };
    // Tradable entries that `supported` accepts (every code when empty).
    std::vector<PickerEntry> PickerList(const std::function<bool(const QString &)> &supported = {}) const;
    QStringList Codes() const;
    QStringList Symbols() const;

    static QString UnknownName() { return QStringLiteral("未知货币"); }

private:
    TCurrency *find(QStringView code) const;
    mutable QReadWriteLock m_lock;
};
