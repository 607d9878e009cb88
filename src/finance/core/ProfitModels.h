#pragma once
// The grids of the profit window: the profit table of tab 0 (a row per
// currency, "合计", "交易总笔数") and the stored movements of tab 2. Texts
// are built when a view asks for them.

#include "ProfitAnalysis.h"
#include "TMyDB.h"

#include <QAbstractTableModel>
#include <vector>

class ProfitModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNo, clCurrType, clBeginSum, clIncom, clOutcom, clEndSum, clProfit, ColumnCount };

    explicit ProfitModel(QObject *parent = nullptr);

    void setTable(const ProfitAnalysis::Table &table);
    void clear();
    bool isEmpty() const { return !m_filled; }
    const ProfitAnalysis::Table &table() const { return m_table; }
    // Rows: one per currency, then "合计" and "交易总笔数".
    int currencyRows() const { return int(m_table.Rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ProfitAnalysis::Table m_table;
    bool m_filled = false;
};

class MovementModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Coldate, ColMark, ColCurrtype, ColSubject, ColAmount, ColBalance, ColCunqi, Coldata, ColumnCount };

    explicit MovementModel(QObject *parent = nullptr);

    void setMovements(std::vector<TBMovement> movements);
    void clear();
    int movementCount() const { return int(m_rows.size()); }
    const TBMovement &movementAt(int row) const { return m_rows.at(size_t(row)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TBMovement> m_rows;
};

