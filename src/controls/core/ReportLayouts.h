#pragma once
// The printed reports of the client's grids, as tables: per report type its
// title and the columns it prints, each filled from the grid column of that
// name (GridRoles::ColumnNameRole) with a caption, a relative width, an
// alignment and the way the cell becomes report text.
//
// Report types: 1 account overview, 2 deal list, 3 profit summary,
// 4 statement, 5 profit detail.

#include <QPageLayout>
#include <QString>
#include <Qt>
#include <vector>

namespace Report {

// How a grid cell becomes the printed text.
enum class CellSource {
    Display,      // the text the grid shows in the cell
    CurrencyName, // the cell holds a currency code: the currency's name
    StatusText,   // the cell holds a deal status code: its status text
    Date,         // the cell holds a date or date-time: the date alone
};

struct ColumnLayout {
    QString object;     // the report's own name of the field ("CD1" …)
    QString gridColumn; // the grid column it is filled from ("Coldate" …)
    QString caption;    // the column header
    int width = 1;      // share of the page width
    Qt::Alignment align = Qt::AlignLeft;
    CellSource source = CellSource::Display;
};

struct ReportLayout {
    int type = 0;
    QString title;
    QString titleObject; // the report's name of its title field
    QString band;        // the report's name of its row band
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<ColumnLayout> columns;
};

inline constexpr int kFirstType = 1;
inline constexpr int kLastType = 5;

// The layout of a report type; nullptr for a type outside 1 to 5.
const ReportLayout *LayoutOf(int type);

} // namespace Report
