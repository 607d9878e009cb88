/*
 * Builds CSV bytes from a model's display texts: one header line of column captions, then one line
 * per row. Save writes them through QSaveFile.
 */
#include "GridCsv.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <QStringList>

namespace GridCsv {

namespace {

QString field(QString text)
{
    // A field is quoted only when it holds a comma, quote, CR or LF. a"b becomes "a""b"; plain
    // text stays bare.
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace

QByteArray Write(const QAbstractItemModel &model, const QList<int> &columns, int bandRole)
{
    QString out;
    QStringList header;
    for (int c : columns) {
        QString caption = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // With band "成交" and caption "价格" the header reads "成交-价格". An empty caption takes the
        // band alone, and an empty band leaves the caption.
        if (bandRole >= 0) {
            const QString band = model.headerData(c, Qt::Horizontal, bandRole).toString();
            if (!band.isEmpty() && !caption.isEmpty())
                caption = band + QLatin1Char('-') + caption;
            else if (caption.isEmpty())
                caption = band;
        }
        header << field(caption);
    }
    out += header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList line;
        for (int c : columns)
            line << field(model.data(model.index(r, c), Qt::DisplayRole).toString());
        out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray Write(const QAbstractItemModel &model)
{
    return Write(model, ColumnsBut(model, {}));
}

QList<int> ColumnsBut(const QAbstractItemModel &model, const QList<int> &skip)
{
    QList<int> out;
    for (int c = 0; c < model.columnCount(); ++c)
        if (!skip.contains(c))
            out << c;
    return out;
}

bool Save(const QString &path, const QByteArray &csv, QString *error)
{
    QSaveFile out(path);
    // After a short write or a failed commit, the earlier file at path stays untouched, and the
    // error text comes from the same QSaveFile.
    if (out.open(QIODevice::WriteOnly) && out.write(csv) == csv.size() && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

} // namespace GridCsv
