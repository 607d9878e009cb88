#pragma once
// The one CSV writer of the client's grids (deal list, statement, profit
// analysis): the display texts as the customer sees them, UTF-8 with a
// byte-order mark so spreadsheet programs read the Chinese texts, lines
// ended by CRLF, a field with a comma, quote or line break quoted with its
// quotes doubled.

#include <QByteArray>
#include <QList>
#include <QString>

class QAbstractItemModel;

namespace GridCsv {

// The given columns, in the given order: the header line, then every row
// in the model's order. With `bandRole` the header caption is "band-caption"
// where the column has a band caption (the band alone when the column has
// no caption of its own).
QByteArray Write(const QAbstractItemModel &model, const QList<int> &columns, int bandRole = -1);
// Every column of the model, in order.
QByteArray Write(const QAbstractItemModel &model);
// Every column of the model but `skip`, in order.
QList<int> ColumnsBut(const QAbstractItemModel &model, const QList<int> &skip);
// Writes `csv` to `path` (replacing the file only once everything is
// written); false with the reason in *error.
bool Save(const QString &path, const QByteArray &csv, QString *error = nullptr);

} // namespace GridCsv
