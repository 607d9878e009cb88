#pragma once
// How one grid cell becomes report text. A report prints what the grid
// shows, except where its layout maps a code: currency codes become the
// currency table's names, deal status codes the status texts of the trade
// pages, and date columns lose their time of day.

#include "ReportLayouts.h"

#include <QString>
#include <QVariant>

namespace Report {

// The printed text of a cell. `value` is the cell's value before
// formatting (GridRoles::ValueRole; invalid when the grid gives none) and
// `display` the text the grid shows.
QString CellText(CellSource source, const QVariant &value, const QString &display);

// A currency code ("14", 14, "1" for "01") as the currency's name; the
// table's "未知货币" for a code it does not know; a text that already is a
// currency's name stays; empty stays empty. The table is not changed.
QString CurrencyNameOf(const QVariant &code);
// A deal status code as its text ("4" 未成交); a text that already is a
// status text stays; anything else gives an empty text.
QString StatusTextOf(const QVariant &code);
// A day count (with or without its time), a date, a date-time or a text
// "yyyy-MM-dd[ HH:mm:ss]" as "yyyy-MM-dd"; another text stays as it is.
QString DateTextOf(const QVariant &value);

} // namespace Report
