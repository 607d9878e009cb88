/*
 * Computes a pop-up's top-left corner from its field, its size and the screen area, flipping it
 * above the field when there is no room below.
 */
#include "PopupPlacement.h"

#include <algorithm>

namespace PopupPlacement {

QPoint DropDown(const QRect &field, const QSize &popup, const QRect &workArea)
{
    int left = std::min(field.right() + 1 - popup.width(), workArea.right() + 1 - popup.width());
    left = std::max(left, workArea.left());
    int top = field.bottom() + 1;
    if (top + popup.height() >= workArea.bottom() + 1)
        top = field.top() - popup.height();
    top = std::max(top, workArea.top());
    return {left, top};
}

QPoint Below(const QRect &field, const QSize &popup, const QRect &screen, int gap)
{
    int left = field.left();
    int top = field.bottom() + 1 + gap;
    if (top + popup.height() > screen.bottom() + 1)
        top = field.top() - gap - popup.height();
    left = std::clamp(left, screen.left(), std::max(screen.left(), screen.right() + 1 - popup.width()));
    // The upper bound is kept at least the lower one, so a pop-up larger than the screen sits at
    // its top-left edge and std::clamp never gets reversed bounds.
    top = std::clamp(top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - popup.height()));
    return {left, top};
}

} // namespace PopupPlacement
