/*
 * Lays out and paints a table report on paged devices: a title, an account and period line, a grey
 * header row, ruled body rows split over pages, and a page number at the foot. layout measures the
 * rows once per printable area and caches column edges, row heights and one-line advances.
 * Paginate turns the heights into page spans, and paintPage draws one span from those caches, so
 * layout must run first, as render does. Geometry is in report units, scaled to the device per
 * page.
 */
#include "ReportDocument.h"
#include "model/TServerClock.h"

#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TSettings.h"
#include "platform/core/Formats.h"
#include "shell/core/AccountTexts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <limits>

namespace Report {

namespace {

// Report units: 1/720 inch, ten to the point.
constexpr double kPadH = 40;    // text to cell edge, left and right
constexpr double kPadV = 22;    // text to cell edge, top and bottom
constexpr double kGap = 50;     // below the title, around the heading lines
constexpr double kLineWidth = 4;
// Applied on all four sides of the A4 page in pageLayout.
constexpr double kMarginMm = 12;

// A face with Chinese glyphs: the usual Windows one where it exists, else
// what the system offers. One family, not a list: the preview records the
// font with every text it draws.
QString reportFamily()
{
    // Searched once; the first installed family in the list wins, compared without letter case.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *name : {"SimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Serif CJK SC"})
            if (installed.contains(QString::fromUtf8(name), Qt::CaseInsensitive))
                return QString::fromUtf8(name);
        return QFont().defaultFamily();
    }();
    return family;
}

QFont reportFont(int pixelSize, bool bold)
{
    QFont f(reportFamily());
    f.setStyleHint(QFont::SansSerif);
    // Sizes are in report units, so 170 is a 17-point title and 95 a 9.5-point body.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setKerning(false);
    // Numbers, dates and Chinese need no shaping: laying out and painting
    // thousands of rows stays quick.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The flags a cell's text is drawn with when it does not fit on one line:
// wrapped at word boundaries, or anywhere when a word alone is too wide.
int wrapFlags(const QFontMetricsF &fm, const QString &text, double width)
{
    // The box is tall enough never to limit the height. A result wider than the width, plus half a
    // unit of slack, means one word overflowed.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, std::numeric_limits<double>::max() / 4),
                                     Qt::TextWordWrap, text);
    return r.width() > width + 0.5 ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
}

double wrappedHeight(const QFontMetricsF &fm, const QString &text, double width)
{
    const QRectF big(0, 0, width, std::numeric_limits<double>::max() / 4);
    // Measuring with the same flags paintCell uses keeps the measured height equal to the painted
    // one.
    return fm.boundingRect(big, wrapFlags(fm, text, width), text).height();
}

bool fitsOneLine(const QFontMetricsF &fm, const QString &text, double width, double *advance)
{
    // A line break always takes the wrapped path, and *advance is then left as it was.
    if (text.contains(QLatin1Char('\n')))
        return false;
    *advance = fm.horizontalAdvance(text);
    return *advance <= width;
}

} // namespace

ReportHeading HeadingOf(const ReportContext &context)
{
    ReportHeading h;
    QString no = context.accountNo;
    // An empty account number falls back to the current account's, when there is one, before
    // masking.
    if (no.isEmpty() && CurrentAccount)
        no = CurrentAccount->AccountNo;
    h.accountNo = AccountTexts::MaskAccountNo(no);
    const double now = ProgramNow();
    h.printTime = Formats::formatDateTime(now);
    const auto day = [](const QDate &d) { return d.toString(QLatin1String(Formats::kDateFormat)); };
    // Both dates give "begin 至 end" and one date gives that day alone. With neither, the print day
    // from ProgramNow is used.
    if (context.begin.isValid() && context.end.isValid())
        h.period = day(context.begin) + QStringLiteral(" 至 ") + day(context.end);
    else if (context.begin.isValid() || context.end.isValid())
        h.period = day(context.begin.isValid() ? context.begin : context.end);
    else
        h.period = Formats::formatDate(now);
    return h;
}

std::vector<PageSpan> Paginate(const std::vector<double> &heights, double available)
{
    std::vector<PageSpan> pages;
    PageSpan page;
    double used = 0;
    for (int i = 0; i < int(heights.size()); ++i) {
        const double h = heights[size_t(i)];
        // A page breaks only when it already holds a row, so a row taller than available still
        // gets a page of its own. Heights 30, 30, 50 with 100 available give spans [0,2) and
        // [2,3), since 60 + 50 exceeds 100.
        if (page.end > page.first && used + h > available) {
            pages.push_back(page);
            page = {i, i};
            used = 0;
        }
        used += h;
        page.end = i + 1;
    }
    // The last page is always pushed, so the result holds at least one span even without rows.
    pages.push_back(page);
    return pages;
}

ReportDocument::ReportDocument(ReportTable table, ReportHeading heading)
    : m_table(std::move(table)), m_heading(std::move(heading)), m_titleFont(reportFont(170, true)),
      m_infoFont(reportFont(85, false)), m_headerFont(reportFont(95, true)), m_bodyFont(reportFont(95, false))
{
}

QString ReportDocument::title() const
{
    return m_table.layout ? m_table.layout->title : QString();
}

QPageLayout ReportDocument::pageLayout() const
{
    const auto orientation = m_table.layout ? m_table.layout->orientation : QPageLayout::Portrait;
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

QString ReportDocument::PageNumberText(int page, int count)
{
    // For page 2 of 5 this reads "第 2 页 共 5 页".
    return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(count);
}

double ReportDocument::measureRow(const QFontMetricsF &fm, const QStringList &texts, float *advances) const
{
    // Every row is at least one line high. advances[c] ends up 0 for an empty cell, its width for
    // a one-line cell and -1 for a wrapped one; paintCell reads these back.
    double h = fm.height();
    // The column count comes from the edges, which number one more than the columns. Cells past
    // the row's texts stay empty.
    for (int c = 0; c + 1 < int(m_columnX.size()); ++c) {
        advances[c] = 0;
        if (c >= texts.size() || texts[c].isEmpty())
            continue;
        const QString &t = texts[c];
        const double width = m_columnX[size_t(c) + 1] - m_columnX[size_t(c)] - 2 * kPadH;
        double advance = 0;
        if (fitsOneLine(fm, t, width, &advance)) {
            advances[c] = float(advance);
            continue;
        }
        advances[c] = -1; // wrapped
        h = std::max(h, wrappedHeight(fm, t, width));
    }
    return h + 2 * kPadV;
}

void ReportDocument::layout(const QSizeF &area)
{
    // With an unchanged area and pages already built, the caches are kept, so rendering the same
    // device again skips measuring.
    if (area == m_area && !m_pages.empty())
        return;
    m_area = area;

    // Column edges from the shares of the columns the grid has.
    m_columnX.clear();
    int total = 0;
    // A width below 1 counts as 1, so every column gets a share. Widths 1 and 3 over an area 1000
    // wide give edges 0, 250, 1000.
    for (const ColumnLayout *c : m_table.columns)
        total += std::max(1, c->width);
    double x = 0;
    m_columnX.push_back(0);
    for (const ColumnLayout *c : m_table.columns) {
        x += area.width() * std::max(1, c->width) / std::max(1, total);
        m_columnX.push_back(x);
    }

    const QFontMetricsF title(m_titleFont), info(m_infoFont), header(m_headerFont);
    m_titleHeight = title.height() + kGap;
    m_infoHeight = info.height() + kGap;
    double captions = header.height();
    // The header row is as tall as the tallest wrapped caption.
    for (size_t c = 0; c < m_table.columns.size(); ++c)
        captions = std::max(captions, wrappedHeight(header, m_table.columns[c]->caption,
                                                    m_columnX[c + 1] - m_columnX[c] - 2 * kPadH));
    m_headerHeight = captions + 2 * kPadV;
    m_footHeight = info.height() + kGap;
    // However small the paper, a page holds at least one line of rows.
    const double oneLine = QFontMetricsF(m_bodyFont).height() + 2 * kPadV;
    // Title, info line, header and foot take their fixed share of every page; the rows get the
    // rest.
    m_rowArea = std::max(oneLine, area.height() - m_titleHeight - m_infoHeight - m_headerHeight - m_footHeight);

    const QFontMetricsF body(m_bodyFont);
    const size_t columns = m_table.columns.size();
    m_heights.resize(m_table.rows.size());
    // Advances are stored row by row: cell (r, c) sits at r * columns + c.
    m_advances.assign(m_table.rows.size() * columns, 0.0f);
    for (size_t r = 0; r < m_table.rows.size(); ++r)
        // A row taller than a page is cut to the page (it gets one of its
        // own); no other row is ever cut.
        m_heights[r] = std::min(measureRow(body, m_table.rows[r], m_advances.data() + r * columns), m_rowArea);
    m_pages = Paginate(m_heights, m_rowArea);
}

void ReportDocument::paintCell(QPainter &p, const QFontMetricsF &fm, const QRectF &cell, const QString &text,
                               double advance, Qt::Alignment align, bool centreVertically) const
{
    if (text.isEmpty())
        return;
    const QRectF inner = cell.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    // A one-line cell is placed from its cached advance: right or centred alignment shifts x, and
    // the baseline sits one ascent below the top.
    if (advance >= 0) {
        double x = inner.left();
        if (align & Qt::AlignRight)
            x = inner.right() - advance;
        else if (align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - advance) / 2;
        const double y = centreVertically ? inner.top() + (inner.height() - fm.height()) / 2 : inner.top();
        p.drawText(QPointF(x, y + fm.ascent()), text);
        return;
    }
    p.save();
    // Wrapped text is clipped to its cell, so a row cut to the page height draws nothing below its
    // own bottom.
    p.setClipRect(cell);
    p.drawText(inner, int(align | Qt::AlignTop) | wrapFlags(fm, text, inner.width()), text);
    p.restore();
}

void ReportDocument::paintPage(QPainter &p, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const double width = m_area.width();
    const QPen line(Qt::black, kLineWidth);

    p.setPen(Qt::black);
    p.setFont(m_titleFont);
    p.drawText(QRectF(0, 0, width, m_titleHeight - kGap / 2), Qt::AlignHCenter | Qt::AlignVCenter, title());

    double y = m_titleHeight;
    p.setFont(m_infoFont);
    const QRectF infoRect(0, y, width, m_infoHeight - kGap / 2);
    p.drawText(infoRect, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("账号：") + m_heading.accountNo + QStringLiteral("      查询期间：") + m_heading.period);
    // The same rect is used twice: left alignment puts the account and period on the line, right
    // alignment the print time.
    p.drawText(infoRect, Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("打印时间：") + m_heading.printTime + QStringLiteral("（北京时间）"));
    y += m_infoHeight;

    const int columns = int(m_table.columns.size());
    const double tableTop = y;
    const double right = m_columnX.empty() ? 0 : m_columnX.back();
    if (columns > 0) {
        p.fillRect(QRectF(0, y, right, m_headerHeight), QColor(0xE1, 0xE1, 0xE1));
        p.setFont(m_headerFont);
        const QFontMetricsF header(m_headerFont);
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(m_columnX[size_t(c)], y, m_columnX[size_t(c) + 1] - m_columnX[size_t(c)], m_headerHeight);
            const QString &caption = m_table.columns[size_t(c)]->caption;
            double advance = 0;
            if (!fitsOneLine(header, caption, cell.width() - 2 * kPadH, &advance))
                advance = -1;
            paintCell(p, header, cell, caption, advance, Qt::AlignHCenter, true);
        }
        y += m_headerHeight;

        p.setFont(m_bodyFont);
        const QFontMetricsF body(m_bodyFont);
        const PageSpan span = m_pages[size_t(page)];
        for (int r = span.first; r < span.end; ++r) {
            const double h = m_heights[size_t(r)];
            const QStringList &texts = m_table.rows[size_t(r)];
            const float *advances = m_advances.data() + size_t(r) * size_t(columns);
            for (int c = 0; c < columns && c < texts.size(); ++c) {
                const QRectF cell(m_columnX[size_t(c)], y, m_columnX[size_t(c) + 1] - m_columnX[size_t(c)], h);
                paintCell(p, body, cell, texts[c], advances[c], m_table.columns[size_t(c)]->align, false);
            }
            y += h;
            p.setPen(line);
            // Each row's bottom rule follows the row, so the last rule closes the table on this
            // page.
            p.drawLine(QPointF(0, y), QPointF(right, y));
            p.setPen(Qt::black);
        }

        p.setPen(line);
        p.drawLine(QPointF(0, tableTop), QPointF(right, tableTop));
        p.drawLine(QPointF(0, tableTop + m_headerHeight), QPointF(right, tableTop + m_headerHeight));
        // Vertical rules run from the table top to the bottom of the page's last row, one per
        // column edge, outer edges included.
        for (double x : m_columnX)
            p.drawLine(QPointF(x, tableTop), QPointF(x, y));
        p.setPen(Qt::black);
    }

    p.setFont(m_infoFont);
    // The foot sits at the bottom of the printable area; pages are numbered from 1.
    p.drawText(QRectF(0, m_area.height() - m_footHeight + kGap / 2, width, m_footHeight - kGap / 2),
               Qt::AlignHCenter | Qt::AlignVCenter, PageNumberText(page + 1, pageCount()));
}

bool ReportDocument::render(QPagedPaintDevice *device)
{
    if (!device)
        return false;
    QPainter p;
    if (!p.begin(device))
        return false;
    // Device pixels per report unit. layout works in report units, and each page scales back to
    // pixels.
    const double sx = device->logicalDpiX() / kUnitsPerInch;
    const double sy = device->logicalDpiY() / kUnitsPerInch;
    layout(QSizeF(device->width() / sx, device->height() / sy));
    for (int page = 0; page < pageCount(); ++page) {
        // Every page but the first starts with newPage; a failure there ends rendering with false.
        if (page > 0 && !device->newPage())
            return false;
        // save and restore keep the scale from compounding across pages.
        p.save();
        p.scale(sx, sy);
        paintPage(p, page);
        p.restore();
    }
    return p.end();
}

bool ReportDocument::writePdf(const QString &file)
{
    {
        // The writer lives in the inner block so it is destroyed before the file size is read.
        QPdfWriter writer(file);
        writer.setPageLayout(pageLayout());
        writer.setTitle(title());
        writer.setCreator(QStringLiteral("Ostrel"));
        if (!render(&writer))
            return false;
    }
    // An empty or missing file counts as failure even when rendering succeeded.
    return QFileInfo(file).size() > 0;
}

} // namespace Report
