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

    Kind TableKind() const { return m_kind; }
    const std::vector<QuoteRow> &Rows() const { return m_rows; }
    // Replaces the rows (one reset of the view).
    void SetRows(std::vector<QuoteRow> rows);
    void MoveRow(int from, int to);
    const std::vector<Column> &Columns() const { return m_columns; }
    std::vector<Column> &Columns() { return m_columns; }
    int ColumnNamed(const QString &name) const;

    bool upDownShown = true;
    // The sorted column (-1: none) and direction.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // The up/down value of each bank row, by key.
    QHash<QString, int> upDown;

private:
    void sortRows();

    Kind m_kind;
    std::vector<Column> m_columns;
    std::vector<QuoteRow> m_rows;
};
