#pragma once
// Reads a grid into a report: the report type's columns are found in the
// grid's model by their column names (GridRoles::ColumnNameRole; a column
// the grid lacks is left out), and the rows are taken in the order the grid
// shows them, with the customer's sorting, leaving out hidden rows. A cell
// is printed as the text the grid shows for it (its delegate's text), or
// mapped from its code where the report says so.

#include "controls/core/ReportDocument.h"

#include <memory>

class QAbstractItemView;

namespace Report {

// The rows of `grid` for the layout (no grid or no model: no rows).
ReportTable ReadGrid(const QAbstractItemView *grid, const ReportLayout &layout);

// The report of a grid; nullptr for a report type outside 1 to 5.
std::unique_ptr<ReportDocument> BuildReport(const QAbstractItemView *grid, int type, const ReportContext &context);

} // namespace Report
