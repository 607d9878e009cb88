/*
 * Turns a grid into report rows. ReadGrid matches each layout column to a model column by name,
 * takes the rows visibleRows yields, and reads each cell's displayed text through the grid's
 * delegate. Columns with a coded source are then mapped through CellText with the cell's
 * GridRoles::ValueRole value. table.columns and modelColumns are filled together, so index i in
 * both names the same column. BuildReport pairs the rows with a heading made from the context.
 */
#include "GridReport.h"

#include "controls/core/GridRoles.h"
#include "controls/core/ReportCells.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <memory>

namespace Report {

namespace {

// The model rows under the root in the order the grid shows them, hidden
// rows left out.
std::vector<int> visibleRows(const QAbstractItemView *grid, const QAbstractItemModel *model, const QModelIndex &root)
{
    // Only rows directly under the grid's root are read; children in a tree are not.
    const int count = model->rowCount(root);
    std::vector<int> rows;
    rows.reserve(size_t(count));
    if (const auto *table = qobject_cast<const QTableView *>(grid)) {
        const QHeaderView *vh = table->verticalHeader();
        // A table view is walked in visual order through its vertical header, so the report
        // follows the grid's sorting and moved rows. Hidden rows and unmapped indexes (−1) are
        // skipped.
        for (int v = 0; v < count; ++v) {
            const int logical = vh ? vh->logicalIndex(v) : v;
            if (logical >= 0 && !table->isRowHidden(logical))
                rows.push_back(logical);
        }
    } else if (const auto *tree = qobject_cast<const QTreeView *>(grid)) {
        for (int r = 0; r < count; ++r)
            if (!tree->isRowHidden(r, root))
                rows.push_back(r);
    } else {
        // Any other view gives every row, in model order.
        for (int r = 0; r < count; ++r)
            rows.push_back(r);
    }
    return rows;
}

// An exact match is tried first, then a case-insensitive one; in each pass the leftmost column
// wins. Example: a grid naming its column "coldate" is found for "Coldate" only in the second
// pass. Returns −1 when neither pass matches.
int findColumn(const QAbstractItemModel *model, const QString &name)
{
    const int count = model->columnCount();
    for (int c = 0; c < count; ++c)
        if (model->headerData(c, Qt::Horizontal, GridRoles::ColumnNameRole).toString() == name)
            return c;
    for (int c = 0; c < count; ++c)
        if (model->headerData(c, Qt::Horizontal, GridRoles::ColumnNameRole)
                .toString()
                .compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

ReportTable ReadGrid(const QAbstractItemView *grid, const ReportLayout &layout)
{
    ReportTable table;
    // The table keeps a pointer to the layout, not a copy; LayoutOf's layouts live for the whole
    // program.
    table.layout = &layout;
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return table;

    std::vector<int> modelColumns;
    for (const ColumnLayout &c : layout.columns) {
        const int column = findColumn(model, c.gridColumn);
        // A skipped column is left out of both vectors, which keeps them in step.
        if (column < 0)
            continue;
        table.columns.push_back(&c);
        modelColumns.push_back(column);
    }

    const QModelIndex root = grid->rootIndex();
    const QLocale locale = grid->locale();
    const std::vector<int> rows = visibleRows(grid, model, root);
    table.rows.reserve(rows.size());
    for (int row : rows) {
        QStringList texts;
        texts.reserve(qsizetype(modelColumns.size()));
        for (size_t i = 0; i < modelColumns.size(); ++i) {
            const QModelIndex index = model->index(row, modelColumns[i], root);
            const QVariant shown = index.data(Qt::DisplayRole);
            // The text the grid paints: its delegate turns the value into
            // it (numbers and dates as the grid formats them).
            QString display;
            // Only a QStyledItemDelegate gives the displayed text. With any other delegate, or an
            // invalid value, the cell falls back to QVariant::toString.
            const auto *delegate = qobject_cast<const QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
            if (delegate && shown.isValid())
                display = delegate->displayText(shown, locale);
            else
                display = shown.toString();
            // Line breaks as the report lays them out.
            display.replace(QChar::LineSeparator, QLatin1Char('\n'));
            const CellSource source = table.columns[i]->source;
            // A coded column passes CellText both the raw value and the display text.
            texts << (source == CellSource::Display ? display
                                                     : CellText(source, index.data(GridRoles::ValueRole), display));
        }
        table.rows.push_back(std::move(texts));
    }
    return table;
}

std::unique_ptr<ReportDocument> BuildReport(const QAbstractItemView *grid, int type, const ReportContext &context)
{
    const ReportLayout *layout = LayoutOf(type);
    if (!layout)
        return nullptr;
    // A null grid is passed on; ReadGrid then returns a table with the layout and no rows.
    return std::make_unique<ReportDocument>(ReadGrid(grid, *layout), HeadingOf(context));
}

} // namespace Report
