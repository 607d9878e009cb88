/*
 * Searches and filters the rows of a deal-list query. It sorts them newest first, finds a row by
 * contract number, and collects contract numbers by status code, where "4" is the dealt status and
 * "6" is added for the dealt-or-cancelled list. TBargainingToday narrows the query range to
 * ProgramToday when it is constructed.
 */
#include "TBargainingHistory.h"
#include "TServerClock.h"

#include "platform/core/Formats.h"

TBargainingHistory::TBargainingHistory(TSettings *settings, TAccount *owner) : TBargainingBase(settings, owner) {}

void TBargainingHistory::SortNewestFirst()
{
    // Example: a row with ContractTime 0 and DealTime 5.2 sorts by 5.2. StableSort keeps rows with
    // equal keys in the order they were received.
    auto key = [](const TBargainingDetail &d) { return d.ContractTime != 0 ? d.ContractTime : d.DealTime; };
    Details.StableSort([&](const TBargainingDetail &a, const TBargainingDetail &b) { return key(a) > key(b); });
}

TBargainingDetail *TBargainingHistory::FindDetail(const QString &contractNo) const
{
    // When a contract number repeats, the first matching row wins. The returned pointer is owned
    // by Details.
    for (const auto &d : Details)
        if (d->ContractNo == contractNo)
            return d.get();
    return nullptr;
}

TBargainingDetail *TBargainingHistory::FindDealtDetail(const QString &contractNo) const
{
    for (const auto &d : Details)
        if (d->ContractNo == contractNo && d->StatusCode == QLatin1String("4"))
            return d.get();
    return nullptr;
}

TBargainingToday::TBargainingToday(TSettings *settings, TAccount *owner) : TBargainingHistory(settings, owner)
{
    BeginDate = ProgramToday();
    EndDate = BeginDate;
}

// Rows keep their current order, so the result follows whatever order Details has, sorted or not.
QStringList TBargainingToday::DealtContracts() const
{
    QStringList out;
    for (const auto &d : Details)
        if (d->StatusCode == QLatin1String("4"))
            out << d->ContractNo;
    return out;
}

QStringList TBargainingToday::DealtOrCancelledContracts() const
{
    QStringList out;
    for (const auto &d : Details)
        if (d->StatusCode == QLatin1String("4") || d->StatusCode == QLatin1String("6"))
            out << d->ContractNo;
    return out;
}
