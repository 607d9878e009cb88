#pragma once
// A printed report of a grid: its rows as texts, laid out on pages and
// painted. Every page carries the title, the masked account number, the
// query period, the print time (Beijing time), the column header and
// "第 n 页 共 m 页" at its foot.
//
// Layout runs in report units of 1/720 inch, whatever the device, so the
// preview, the printer and a PDF file break their pages alike; painting
// scales the units to the device. A row goes onto the next page when its
// measured height (wrapped texts included) no longer fits above the foot.

#include "ReportContext.h"
#include "ReportLayouts.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QStringList>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPagedPaintDevice;

namespace Report {

// The rows of a report as the grid gave them.
struct ReportTable {
    const ReportLayout *layout = nullptr;
    // The layout's columns the grid has (a missing one is left out), in the
    // layout's order.
    std::vector<const ColumnLayout *> columns;
    // Per row one text per column of `columns`.
    std::vector<QStringList> rows;
};

struct ReportHeading {
    QString accountNo; // masked
    QString period;    // "2024-05-01 至 2024-05-31", or the print day
    QString printTime; // Beijing time, "yyyy-MM-dd HH:mm:ss"
};

// The heading for a context: the masked account number (the current
// account's when the context names none), the period, and the Beijing
// time now.
ReportHeading HeadingOf(const ReportContext &context);

// The rows of one page: [first, end).
struct PageSpan {
    int first = 0;
    int end = 0;
};
// Puts rows of the given heights onto pages with `available` height for
// rows: a row that no longer fits starts a new page; a row taller than a
// whole page gets one of its own. No rows: one empty page.
std::vector<PageSpan> Paginate(const std::vector<double> &heights, double available);

class ReportDocument
{
public:
    static constexpr double kUnitsPerInch = 720.0;

    ReportDocument(ReportTable table, ReportHeading heading);

    const ReportTable &table() const { return m_table; }
    const ReportHeading &heading() const { return m_heading; }
    QString title() const;

    // A4 in the layout's orientation with 12 mm margins.
    QPageLayout pageLayout() const;

    // Lays the report out for a printable area in report units (nothing to
    // do when it already is).
    void layout(const QSizeF &area);
    int pageCount() const { return int(m_pages.size()); }
    PageSpan pageRows(int page) const { return m_pages.at(size_t(page)); }
    // Height of the rows' part of a page, and of a row, in report units.
    double rowArea() const { return m_rowArea; }
    double rowHeight(int row) const { return m_heights.at(size_t(row)); }

    // Paints a page; the painter works in report units with its origin at
    // the printable area's corner.
    void paintPage(QPainter &painter, int page) const;
    // Lays the report out for the device's printable area and paints every
    // page. False when the device cannot be painted on.
    bool render(QPagedPaintDevice *device);
    // Writes the report as a PDF file.
    bool writePdf(const QString &file);

    static QString PageNumberText(int page, int count);

private:
    struct Geometry;
    // A row's height; fills in each cell's one-line width (-1: wrapped).
    double measureRow(const QFontMetricsF &fm, const QStringList &texts, float *advances) const;
    // `advance` is the text's one-line width, or -1 for wrapped text.
    void paintCell(QPainter &p, const QFontMetricsF &fm, const QRectF &cell, const QString &text, double advance,
                   Qt::Alignment align, bool centreVertically) const;

    ReportTable m_table;
    ReportHeading m_heading;
    QFont m_titleFont, m_infoFont, m_headerFont, m_bodyFont;
    QSizeF m_area;
    std::vector<double> m_columnX; // left edges, plus the right edge
    std::vector<double> m_heights;
    std::vector<float> m_advances; // per row, per column
    std::vector<PageSpan> m_pages;
    double m_titleHeight = 0, m_infoHeight = 0, m_headerHeight = 0, m_footHeight = 0, m_rowArea = 0;
};

} // namespace Report
