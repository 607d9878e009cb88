#pragma once
// Where a pop-up goes beside the field that opened it, in screen
// coordinates, so that it stays on the field's screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace PopupPlacement {

// Drop-downs: right edge at the field's right edge, top at the field's
// bottom; above the field when it would reach the bottom of the work area;
// never outside the work area at the sides or the top.
QPoint DropDown(const QRect &field, const QSize &popup, const QRect &workArea);

// The on-screen keyboard: left edge at the field's left, `gap` pixels below
// it; moved up above the field when it would leave the screen at the
// bottom, and pulled inside the screen at the sides.
QPoint Below(const QRect &field, const QSize &popup, const QRect &screen, int gap);

} // namespace PopupPlacement
