#pragma once
// The model behind the three quote tables: value rows (QuoteRow) keyed by
// pair or index code, their texts, colours and bands.

#include "market/core/QuoteTable.h"

#include <QAbstractTableModel>
#include <functional>

class QuoteTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kind { Bank, Intl, Index };
    struct Column {
        QString name;    // the column's component name
        QString caption;
        QString band;    // bank table only
        bool numeric = true;
        std::function<QString(const QuoteRow &)> text;
        std::function<double(const QuoteRow &)> value;
    };

    explicit QuoteTableModel(Kind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Rows are dragged within their own table and dropped on a row; the
    // window moves them (rowDropped).
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    // Whether a drop is taken now (the feed's busy flag); default: always.
    std::function<bool()> dropAllowed;

    Kind TableKind() const { return m_kind; }
    const std::vector<QuoteRow> &Rows() const { return m_rows; }
    // Replaces the rows (sorted when a column is): new prices for the same
    // rows in the same order redraw them (false); other rows reset the
    // views (true).
    bool SetRows(std::vector<QuoteRow> rows);
    void MoveRow(int from, int to);
    // The row with this key, or -1.
    int RowOf(const QString &key) const;
    const std::vector<Column> &Columns() const { return m_columns; }
    std::vector<Column> &Columns() { return m_columns; }
    int ColumnNamed(const QString &name) const;

    bool upDownShown = true;
    // The sorted column (-1: none) and direction.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // The up/down value of each bank row, by key.
    QHash<QString, int> upDown;

signals:
    // A row of this table was dropped on row `onto`.
    void rowDropped(int from, int onto);

private:
    void sortRows(std::vector<QuoteRow> &rows) const;
    QString draggedKey(const QMimeData *data) const;

    Kind m_kind;
    std::vector<Column> m_columns;
    std::vector<QuoteRow> m_rows;
};
