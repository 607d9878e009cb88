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
#include <array>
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
    // Entries come and go only through Build and FindByCode, which keep the
    // lock and the index.
    using TForexObjList<TCurrency>::Add;
    using TForexObjList<TCurrency>::Emplace;
    using TForexObjList<TCurrency>::Delete;
    using TForexObjList<TCurrency>::Clear;
    using TForexObjList<TCurrency>::Extract;
    using TForexObjList<TCurrency>::Swap;

    TCurrency *find(QStringView code) const;
    void index(TCurrency *c);
    mutable QReadWriteLock m_lock;
    // The entries of two-digit codes by their number (the first of a code),
    // so that the quote feeds' lookups take no search.
    std::array<TCurrency *, 100> m_byNumber{};
};
