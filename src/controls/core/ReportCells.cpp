/*
 * Turns one grid cell into report text. Currency codes become names through the shared currency
 * list, status codes become status texts, and date values become a bare date. Other cells keep
 * their display text.
 */
#include "ReportCells.h"

#include "model/SharedInstances.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "platform/core/Formats.h"
#include "trading/core/TradeTexts.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace Report {

namespace {

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString textOf(const QVariant &v)
{
    // Invalid and null values give an empty text; others are trimmed.
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString().trimmed();
}

} // namespace

QString CurrencyNameOf(const QVariant &codeValue)
{
    QString code = textOf(codeValue);
    if (code.isEmpty())
        return {};
    // Codes are written with two digits ("01"); the grids may hold them as
    // numbers.
    if (allDigits(code)) {
        bool ok = false;
        const int n = code.toInt(&ok);
        if (ok)
            code = n < 10 ? QLatin1Char('0') + QString::number(n) : QString::number(n);
    }
    // Without a currency list, every code is unknown.
    if (!CurrencyList)
        return TCurrencyList::UnknownName();
    for (const auto &c : *CurrencyList)
        if (c->Code == code)
            return c->Name;
    // A grid that shows names where its value should be the code.
    if (CurrencyList->FindByName(code))
        return code;
    return TCurrencyList::UnknownName();
}

QString StatusTextOf(const QVariant &codeValue)
{
    const QString code = textOf(codeValue);
    const QString text = StatusText(code);
    if (!text.isEmpty() || code.isEmpty())
        return text;
    // An unmapped text is kept only when it equals the status text of one of the codes 1 to 9.
    for (int n = 1; n <= 9; ++n)
        if (StatusText(QString::number(n)) == code)
            return code;
    return {};
}

QString DateTextOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QLatin1String(Formats::kDateFormat));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QLatin1String(Formats::kDateFormat));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double days = value.toDouble();
        // Day counts that are not finite, or are at most Formats::kMissingDate, count as no date.
        if (!std::isfinite(days) || days <= Formats::kMissingDate)
            return {};
        return Formats::formatDate(days);
    }
    default: {
        const QString text = value.toString().trimmed();
        double days = 0;
        // Texts shorter than 10 characters, the length of yyyy-MM-dd, are never reformatted even
        // when they parse.
        if (Formats::parseDateTime(text, &days) && text.size() >= 10)
            return Formats::formatDate(days);
        return text;
    }
    }
}

QString CellText(CellSource source, const QVariant &value, const QString &display)
{
    // An invalid value falls back to the display text, so a grid without ValueRole is mapped from
    // what it shows.
    const QVariant code = value.isValid() ? value : QVariant(display);
    switch (source) {
    case CellSource::CurrencyName: return CurrencyNameOf(code);
    case CellSource::StatusText: return StatusTextOf(code);
    case CellSource::Date: return DateTextOf(code);
    case CellSource::Display: break;
    }
    return display;
}

} // namespace Report
