/*
 * Builds and searches the currency table from lines of the form
 * code=name|symbol|english|extra|mark. A per-number index, addressed by the value 0..99 of a
 * two-digit code, lets those codes be found without scanning; other codes are found by a linear
 * scan. Build and FindByCode, which appends a placeholder for an unknown code, write under the
 * write lock. Lookup reads under the read lock. The name, position and listing helpers scan
 * without locking.
 */
#include "TCurrencyList.h"

bool TCurrencyList::ParseLine(const QString &line, TCurrency *out)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString code = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    // A value with no "|" at all is rejected, even when it holds only a name.
    if (!value.contains(QLatin1Char('|')))
        return false;
    // Split at the first four "|"; the rest (untrimmed) is the tradable mark.
    QStringList parts;
    qsizetype from = 0;
    // Example: "A|B|c|d|1" gives parts A, B, c, d and mark "1". "A|B" gives A and B, and from
    // jumps past the end so there is no mark. "A|B|c|d|1|x" leaves mark "1|x", which is not
    // tradable.
    for (int i = 0; i < 4; ++i) {
        const qsizetype bar = value.indexOf(QLatin1Char('|'), from);
        if (bar < 0) {
            parts << value.mid(from);
            from = value.size() + 1;
            break;
        }
        parts << value.mid(from, bar - from);
        from = bar + 1;
    }
    const QString mark = from <= value.size() ? value.mid(from) : QString();
    while (parts.size() < 4)
        parts << QString();
    TCurrency c;
    c.Code = code;
    c.Name = parts[0].trimmed();
    c.Symbol = parts[1].trimmed();
    c.EnglishName = parts[2].trimmed().toUpper();
    c.Extra = parts[3].trimmed();
    c.Tradable = mark == QLatin1String("1");
    // The check comes after parsing but before the copy, so a rejected line leaves *out untouched;
    // a null out only validates.
    if (c.Code.isEmpty() || c.Name.isEmpty())
        return false;
    if (out)
        *out = c;
    return true;
}

namespace {

// The number of a two-digit code, or -1.
int twoDigits(QStringView code)
{
    if (code.size() != 2)
        return -1;
    const char16_t a = code[0].unicode(), b = code[1].unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a - u'0') * 10 + (b - u'0');
}

} // namespace

void TCurrencyList::index(TCurrency *c)
{
    const int n = twoDigits(c->Code);
    // The first currency with a given number keeps the slot. A later duplicate code is still
    // listed but is never returned by number.
    if (n >= 0 && !m_byNumber[size_t(n)])
        m_byNumber[size_t(n)] = c;
}

int TCurrencyList::Build(const QStringList &lines)
{
    QWriteLocker l(&m_lock);
    // Clearing the list and the index under one write lock keeps readers from seeing slots that
    // point to freed entries.
    Clear();
    m_byNumber.fill(nullptr);
    int added = 0;
    for (const QString &line : lines) {
        TCurrency c;
        if (ParseLine(line, &c)) {
            Add(std::make_unique<TCurrency>(c));
            index(Item(Count() - 1));
            ++added;
        }
    }
    return added;
}

TCurrency *TCurrencyList::find(QStringView code) const
{
    const int n = twoDigits(code);
    // A two-digit code is answered from the index alone, even when its slot is null; only other
    // codes are scanned.
    if (n >= 0)
        return m_byNumber[size_t(n)];
    for (const auto &c : *this)
        if (c->Code == code)
            return c.get();
    return nullptr;
}

TCurrency *TCurrencyList::Lookup(QStringView code) const
{
    QReadLocker l(&m_lock);
    return find(code);
}

TCurrency *TCurrencyList::FindByCode(const QString &code)
{
    // The GUI thread is the only writer, so its own read needs no lock.
    if (TCurrency *known = find(code))
        return known;
    QWriteLocker l(&m_lock);
    // An unknown code is appended as a non-tradable placeholder and indexed, so the next lookup
    // finds it instead of adding another.
    TCurrency *c = Emplace();
    c->Code = code;
    c->Name = UnknownName();
    c->EnglishName = QStringLiteral("Unknown");
    c->Tradable = false;
    index(c);
    return c;
}

TCurrency *TCurrencyList::FindByNumber(int number)
{
    QString code = QString::number(number);
    // Example: 7 becomes "07" and 12 stays "12". A negative number keeps its sign and is looked
    // up, and added if missing, as a code that is not two digits.
    if (number >= 0 && number < 10)
        code.prepend(QLatin1Char('0'));
    return FindByCode(code);
}

QString TCurrencyList::NameOf(const QString &code)
{
    // Never null: an unknown code gets a placeholder named UnknownName().
    return FindByCode(code)->Name;
}

TCurrency *TCurrencyList::FindByName(const QString &name) const
{
    for (const auto &c : *this)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

int TCurrencyList::PositionOf(const QString &code) const
{
    int i = 0;
    for (const auto &c : *this) {
        if (c->Code == code)
            return i;
        ++i;
    }
    return -1;
}

std::vector<TCurrencyList::PickerEntry>
TCurrencyList::PickerList(const std::function<bool(const QString &)> &supported) const
{
    std::vector<PickerEntry> out;
    for (const auto &c : *this) {
        if (!c->Tradable || (supported && !supported(c->Code)))
            continue;
        // The label is name, space, English name, QChar(4), code. The number is Code.toInt(),
        // which is 0 for a non-numeric code. A null `supported` admits every tradable currency.
        out.push_back({c->Name + QLatin1Char(' ') + c->EnglishName + QChar(4) + c->Code, c->Code.toInt()});
    }
    return out;
}

QStringList TCurrencyList::Codes() const
{
    QStringList out;
    for (const auto &c : *this)
        out << c->Code;
    return out;
}

QStringList TCurrencyList::Symbols() const
{
    QStringList out;
    for (const auto &c : *this)
        out << c->Symbol;
    return out;
}
