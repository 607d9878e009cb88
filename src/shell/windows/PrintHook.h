#pragma once
// The print window's entry point. The client program installs the print
// window as Printer before any window is created; until then (and in
// programs without it) the print buttons of the grids stay disabled.
//
// A grid's print button calls, in one line,
//     PrintHook::PrintGrid(grid, type);                         // no period
//     PrintHook::PrintGrid(grid, type, {accountNo, begin, end}); // a query's period
// The grid's model names its columns with GridRoles::ColumnNameRole.

#include "controls/core/ReportContext.h"

#include <functional>

class QAbstractItemView;

namespace PrintHook {
// Report types: 1 account overview, 2 deal list, 3 profit summary,
// 4 statement, 5 profit detail.
enum ReportType { AccountOverview = 1, DealList = 2, ProfitSummary = 3, Statement = 4, ProfitDetail = 5 };

inline std::function<void(QAbstractItemView *grid, int reportType, const ReportContext &context)> Printer;

inline bool Available()
{
    return bool(Printer);
}

// Shows the grid's report in the print window (nothing without one).
inline void PrintGrid(QAbstractItemView *grid, int reportType, const ReportContext &context = {})
{
    if (Printer && grid)
        Printer(grid, reportType, context);
}
} // namespace PrintHook
