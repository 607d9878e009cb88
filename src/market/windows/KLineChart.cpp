/*
 * Draws candlestick bars one page at a time in a Qt Charts view and follows a live price on the
 * last bar. SetBars copies the list in reverse, so the list's first item ends up last in m_bars;
 * that is the bar FollowPrice extends or follows with a new one. rebuild refills the series for
 * m_page, and fitPrices sets the price range and its labels. Hidden value axes carry the series
 * and the grid, while two category axes over the same ranges carry the date labels and the grouped
 * price labels. A dashed crosshair follows the mouse to the bar under it, a left click puts that
 * bar in the title, and a right click is passed on as rightClicked.
 */
#include "KLineChart.h"

#include "market/core/ChartText.h"
#include "platform/core/Formats.h"

#include <QCategoryAxis>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// A category axis names its categories by their labels, which must differ:
// a repeated text carries invisible marks.
constexpr QChar kMark(0x200B);

// Old categories are removed by their labels before the new ones go in. Label i gets i zero-width
// marks, so a date or price text that repeats still differs; PriceLabels strips the marks again.
void setAxisLabels(QCategoryAxis *axis, double lo, double hi, const std::vector<std::pair<QString, double>> &labels)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(lo);
    axis->setRange(lo, hi);
    for (size_t i = 0; i < labels.size(); ++i)
        axis->append(labels[i].first + QString(qsizetype(i), kMark), labels[i].second);
}

} // namespace

KLineChart::KLineChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("chtKLine"));
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
    QChart *c = chart();
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    m_series = new QCandlestickSeries;
    m_series->setObjectName(QStringLiteral("Series1"));
    m_series->setIncreasingColor(QColor(0xFC, 0x28, 0x03));
    m_series->setDecreasingColor(QColor(0x15, 0xFF, 0x15));
    // Bodies take 0.6 of a slot, leaving a gap between neighbouring bars.
    m_series->setBodyWidth(0.6);
    c->addSeries(m_series);
    m_axisX = new QValueAxis;
    m_axisX->setLabelsVisible(false);
    m_axisX->setGridLineVisible(false);
    m_axisX->setTickCount(2);
    m_dates = new QCategoryAxis;
    m_dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QFont small = m_dates->labelsFont();
    small.setPointSize(7);
    m_dates->setLabelsFont(small);
    // The prices' grid comes from a value axis; their labels, grouped with
    // four decimals (2,345.5000), from a category axis over the same range.
    m_axisY = new QValueAxis;
    m_axisY->setLabelsVisible(false);
    m_axisY->setTickCount(kPriceTicks);
    m_prices = new QCategoryAxis;
    m_prices->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_prices->setGridLineVisible(false);
    // The axes are added to the chart before attachAxis uses them. The series is attached only to
    // the value axes; the category axes just repeat their ranges for labels.
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_dates, Qt::AlignBottom);
    c->addAxis(m_prices, Qt::AlignLeft);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    // The crosshair and the page text are children of the chart item, so positions from
    // mapToPosition and plotArea, in the chart's coordinates, apply to them directly.
    m_vLine = new QGraphicsLineItem(c);
    m_hLine = new QGraphicsLineItem(c);
    m_vLine->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
    m_hLine->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
    m_vLine->hide();
    m_hLine->hide();
    m_pageText = new QGraphicsSimpleTextItem(c);
    m_pageText->setPos(8, 4);
}

void KLineChart::SetBars(const TKLineList &bars, int period, const QString &instrument)
{
    m_bars.clear();
    for (int i = bars.Count() - 1; i >= 0; --i)
        m_bars.push_back(*bars.Item(i));
    m_period = period;
    m_instrument = instrument;
    // A new set of bars opens on the last page, the one holding the end of m_bars.
    m_page = Pages();
    m_crossBar = -1;
    chart()->setTitle(m_bars.empty() ? QString() : ChartText::BarTitle(m_bars.front(), instrument, period));
    rebuild();
}

void KLineChart::Clear()
{
    m_bars.clear();
    // Page 1 stands for the empty chart; rebuild then draws no sets.
    m_page = 1;
    m_crossBar = -1;
    chart()->setTitle(QString());
    rebuild();
}

void KLineChart::FollowPrice(double price, double now)
{
    // Only minute periods follow a live price; !(price > 0) also turns away a NaN.
    if (m_bars.empty() || !ChartText::IsMinutePeriod(m_period) || !(price > 0))
        return;
    // KTime counts days, so the period is turned into days: a period of 5 minutes gives 5/1440 ≈
    // 0.00347.
    const double span = ChartText::PeriodMinutes(m_period) / 1440.0;
    const double since = now - m_bars.back().KTime;
    constexpr double kSecond = 1.0 / 86400;
    // A second of slack lets a price arriving just before the boundary open the new bar. With a
    // 5-minute span, since = 4m59.5s gives floor(5m0.5s/5m) = 1, a bar at last+5m. since = 12m
    // gives floor(12m1s/5m) = 2, a bar at last+10m, so empty intervals get no bars.
    if (since >= span - kSecond) {
        // A new bar opens at the live price, at the start of the interval
        // that holds `now`.
        TKLineData bar;
        bar.KTime = m_bars.back().KTime + std::floor((since + kSecond) / span) * span;
        bar.Price1 = bar.Price2 = bar.Price3 = bar.Price4 = price;
        // Whether the last page was shown is read before the push. The view then moves to a new
        // last page only when the viewer was following the latest bars; otherwise the page stays
        // put.
        const bool onLastPage = m_page == Pages();
        m_bars.push_back(bar);
        if (onLastPage)
            m_page = Pages();
        rebuild();
        return;
    }
    TKLineData &last = m_bars.back();
    // Price4 is the close, Price1 the high and Price2 the low, in the order rebuild hands them to
    // QCandlestickSet (open Price3, high Price1, low Price2, close Price4).
    last.Price4 = price;
    last.Price1 = std::max(last.Price1, price);
    last.Price2 = std::min(last.Price2, price);
    // Only the last page shows the last bar, so only there can the range widen and the set change
    // in place without a rebuild.
    if (m_page == Pages()) {
        if (price < m_axisY->min() || price > m_axisY->max())
            fitPrices(std::min(m_axisY->min(), price), std::max(m_axisY->max(), price));
        const int first = (m_page - 1) * ChartText::kBarsPerPage;
        // QList::value gives null for an index out of range, so a set that is not on the page is
        // skipped.
        if (QCandlestickSet *set = m_series->sets().value(int(m_bars.size()) - 1 - first)) {
            set->setClose(last.Price4);
            set->setHigh(last.Price1);
            set->setLow(last.Price2);
        }
    }
}

int KLineChart::Pages() const
{
    return ChartText::PageCount(int(m_bars.size()));
}

void KLineChart::ShowPage(int page)
{
    // Clamping turns any request out of range, such as 0 or a page past the end, into the nearest
    // page.
    page = std::clamp(page, 1, Pages());
    if (page == m_page)
        return;
    m_page = page;
    rebuild();
}

QString KLineChart::PageText() const
{
    return ChartText::PageText(m_page, Pages());
}

QString KLineChart::Title() const
{
    return chart()->title();
}

QString KLineChart::AxisLabel(int x) const
{
    if (x < 0 || x >= int(m_bars.size()))
        return QString();
    return ChartText::BarTime(m_bars[size_t(x)].KTime, m_period);
}

void KLineChart::rebuild()
{
    m_series->clear();
    const int first = (m_page - 1) * ChartText::kBarsPerPage;
    const int last = std::min(int(m_bars.size()), first + ChartText::kBarsPerPage);
    double lo = 0, hi = 0;
    QList<QCandlestickSet *> sets;
    for (int x = first; x < last; ++x) {
        const TKLineData &b = m_bars[size_t(x)];
        // A set's timestamp is its slot on the page, 0 to kBarsPerPage-1, which the X range
        // -0.5..kBarsPerPage-0.5 centres each bar on.
        sets << new QCandlestickSet(b.Price3, b.Price1, b.Price2, b.Price4, x - first);
        // lo and hi start from the page's first bar, so the range covers only the bars shown.
        lo = x == first ? b.Price2 : std::min(lo, b.Price2);
        hi = x == first ? b.Price1 : std::max(hi, b.Price1);
    }
    m_series->append(sets);
    // The X range stays one full page wide even on a short last page, so bars keep their width.
    m_axisX->setRange(-0.5, ChartText::kBarsPerPage - 0.5);
    // Every tenth bar's date under it.
    std::vector<std::pair<QString, double>> dates;
    for (int x = first; x < last; x += 10)
        dates.emplace_back(AxisLabel(x), x - first);
    setAxisLabels(m_dates, -0.5, ChartText::kBarsPerPage - 0.5, dates);
    // An empty page keeps the previous price range and labels.
    if (!sets.isEmpty())
        fitPrices(lo, hi);
    m_pageText->setText(PageText());
    m_vLine->hide();
    m_hLine->hide();
}

void KLineChart::fitPrices(double lo, double hi)
{
    // Each side is padded by 5% of the span. The small constant keeps a flat page, where hi == lo,
    // from having an empty range. For example, lo 100 and hi 110 give a pad of 0.500001 and a
    // range of 99.499999..110.500001.
    const double pad = (hi - lo) * 0.05 + 1e-6;
    lo -= pad;
    hi += pad;
    m_axisY->setRange(lo, hi);
    std::vector<std::pair<QString, double>> prices;
    for (int i = 0; i < kPriceTicks; ++i) {
        // The labels sit at kPriceTicks even steps from lo to hi, where the hidden value axis with
        // the same tick count puts its grid lines.
        const double v = lo + (hi - lo) * i / (kPriceTicks - 1);
        prices.emplace_back(Formats::formatGrouped(v, 4), v);
    }
    setAxisLabels(m_prices, lo, hi, prices);
}

QStringList KLineChart::PriceLabels() const
{
    QStringList labels;
    // The zero-width marks are stripped, so callers get the plain texts.
    for (const QString &l : m_prices->categoriesLabels())
        labels << QString(l).remove(kMark);
    return labels;
}

int KLineChart::barAt(const QPoint &pos) const
{
    if (m_bars.empty())
        return -1;
    // mapToValue gives the bar slot on X. Rounding picks the nearest slot, and clamping puts a
    // pointer beyond the bars on the page's first or last bar.
    const QPointF v = chart()->mapToValue(mapToScene(pos), m_series);
    const int first = (m_page - 1) * ChartText::kBarsPerPage;
    const int count = std::min(int(m_bars.size()) - first, ChartText::kBarsPerPage);
    const int onPage = std::clamp(int(std::lround(v.x())), 0, count - 1);
    return first + onPage;
}

void KLineChart::MoveCrosshair(const QPoint &pos)
{
    const int x = barAt(pos);
    m_crossBar = x;
    if (x < 0) {
        m_vLine->hide();
        m_hLine->hide();
        return;
    }
    const int first = (m_page - 1) * ChartText::kBarsPerPage;
    // The lines cross at the bar's close, not at the pointer's height.
    const QPointF at = chart()->mapToPosition(QPointF(x - first, m_bars[size_t(x)].Price4), m_series);
    const QRectF area = chart()->plotArea();
    m_vLine->setLine(at.x(), area.top(), at.x(), area.bottom());
    m_hLine->setLine(area.left(), at.y(), area.right(), at.y());
    m_vLine->show();
    m_hLine->show();
}

void KLineChart::mouseMoveEvent(QMouseEvent *event)
{
    MoveCrosshair(event->position().toPoint());
}

void KLineChart::mousePressEvent(QMouseEvent *event)
{
    // A right click goes out as rightClicked with its screen position and leaves the title alone.
    if (event->button() == Qt::RightButton) {
        emit rightClicked(event->globalPosition().toPoint());
        return;
    }
    const int x = barAt(event->position().toPoint());
    if (x >= 0)
        chart()->setTitle(ChartText::BarTitle(m_bars[size_t(x)], m_instrument, m_period));
}

void KLineChart::wheelEvent(QWheelEvent *event)
{
    // Not calling the base handler keeps the view from acting on the wheel, and the ignored event
    // can pass on to the parent widget.
    event->ignore(); // no zoom, no panning
}
