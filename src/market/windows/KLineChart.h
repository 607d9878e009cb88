#pragma once
// The candle chart of the market window: 100 bars a page, the newest page
// first, a crosshair that snaps to the bars, "Page %d of %d".

#include "model/TKLineData.h"

#include <QChartView>
#include <vector>

class QCandlestickSeries;
class QCategoryAxis;
class QValueAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;

class KLineChart : public QChartView
{
    Q_OBJECT
public:
    explicit KLineChart(QWidget *parent = nullptr);

    // Bars in feed order (newest first, as the chart feed gives them); the
    // chart shows them oldest left. Shows the last page.
    void SetBars(const TKLineList &bars, int period, const QString &instrument);
    void Clear();
    // A minute chart's newest bar follows a live price at `now` (days, the
    // bars' clock); once the newest bar's time is over a new bar opens.
    void FollowPrice(double price, double now);

    int BarCount() const { return int(m_bars.size()); }
    // Bar x of the whole series (0 the oldest), nullptr outside.
    const TKLineData *Bar(int x) const { return x >= 0 && x < BarCount() ? &m_bars[size_t(x)] : nullptr; }
    int Page() const { return m_page; }
    int Pages() const;
    void ShowPage(int page);
    QString PageText() const;
    QString Title() const;
    // The bar under the crosshair (x in the whole series), -1 when none.
    int CrosshairBar() const { return m_crossBar; }
    // Moves the crosshair to the bar nearest the widget position.
    void MoveCrosshair(const QPoint &pos);
    // The bar x's axis label.
    QString AxisLabel(int x) const;
    // The labels of the price axis, bottom to top.
    QStringList PriceLabels() const;

signals:
    void rightClicked(const QPoint &globalPos);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void rebuild();
    // The price axis over lo..hi, with a margin.
    void fitPrices(double lo, double hi);
    static constexpr int kPriceTicks = 5;
    int barAt(const QPoint &pos) const;

    std::vector<TKLineData> m_bars; // oldest first: x = index
    int m_period = 0;
    QString m_instrument;
    int m_page = 1;
    int m_crossBar = -1;
    QCandlestickSeries *m_series;
    QValueAxis *m_axisX;      // bar positions (no labels)
    QCategoryAxis *m_dates;   // the dates under every tenth bar
    QValueAxis *m_axisY;      // prices (grid only)
    QCategoryAxis *m_prices;  // the prices' labels
    QGraphicsLineItem *m_vLine;
    QGraphicsLineItem *m_hLine;
    QGraphicsSimpleTextItem *m_pageText;
};
