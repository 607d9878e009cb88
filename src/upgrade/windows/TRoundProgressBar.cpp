/*
 * Draws a round progress indicator into an off-screen pixmap and copies that pixmap to the widget
 * on paint. Every setter stores its value and calls redraw. redraw rebuilds the whole picture from
 * the current bounds, position, colours and font, then schedules a repaint; a resize also rebuilds
 * it. The number of centre-to-border lines and the percentage text come from
 * RoundProgressGeometry, so the sweep depends on both the position within Min..Max and the widget
 * size. paintEvent rebuilds first when the stored picture no longer matches the widget size.
 */
#include "TRoundProgressBar.h"

#include "upgrade/core/RoundProgressGeometry.h"

#include <QPainter>
#include <QPalette>

TRoundProgressBar::TRoundProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_textFont(font())
{
    // The pixmap covers every pixel, background included, so Qt need not clear the widget before
    // paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRoundProgressBar::setMin(int value)
{
    m_min = value;
    // Moving Max along with Min keeps Min <= Max, so the qBound in setPosition always gets a valid
    // range. For example, with Max 100, setMin(150) gives Min = Max = 150 and Position 150.
    if (m_max < m_min)
        m_max = m_min;
    setPosition(m_position);
}

void TRoundProgressBar::setMax(int value)
{
    m_max = value;
    if (m_min > m_max)
        m_min = m_max;
    setPosition(m_position);
}

void TRoundProgressBar::setPosition(int value)
{
    m_position = qBound(m_min, value, m_max);
    redraw();
}

void TRoundProgressBar::setTextColor(const QColor &c)
{
    m_textColor = c;
    redraw();
}

void TRoundProgressBar::setLineColor(const QColor &c)
{
    m_lineColor = c;
    redraw();
}

void TRoundProgressBar::setTextFont(const QFont &f)
{
    m_textFont = f;
    redraw();
}

void TRoundProgressBar::setDispText(bool on)
{
    m_dispText = on;
    redraw();
}

void TRoundProgressBar::step()
{
    setPosition(m_position + 1);
}

QImage TRoundProgressBar::render() const
{
    return m_picture.toImage();
}

void TRoundProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void TRoundProgressBar::redraw()
{
    const int w = width();
    const int h = height();
    // A zero-sized widget has nothing to draw and keeps its old picture; paintEvent calls redraw
    // again once the size no longer matches.
    if (w <= 0 || h <= 0)
        return;
    QPixmap pm(w, h);
    const QPalette pal = palette();
    pm.fill(pal.color(QPalette::Button));
    QPainter p(&pm);
    p.setPen(m_lineColor);
    const QPoint centre(w / 2, h / 2);
    const int lines = RoundProgressGeometry::lineCount(m_position, m_min, m_max, w, h);
    for (int k = 0; k < lines; ++k)
        p.drawLine(centre, RoundProgressGeometry::borderPoint(k, w, h));
    if (m_dispText) {
        p.setPen(m_textColor);
        p.setFont(m_textFont);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, RoundProgressGeometry::percentText(m_position, m_min, m_max));
    }
    // Sunken border: shadow on the top and left, highlight on the bottom and right.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.end();
    m_picture = pm;
    update();
}

void TRoundProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.size() != size())
        redraw();
    p.drawPixmap(0, 0, m_picture);
}
