/*
 * Reads and writes panel choices in an IntList and stacks the chosen panels from the page's bottom
 * upward by fixed percentage shares.
 */
#include "OverviewLayout.h"

#include "model/IntList.h"

#include <cmath>

namespace OverviewLayout {

bool Chosen(const IntList &panelVisible, const QString &name)
{
    // Any stored value other than 1 counts as hidden, as does a missing name.
    return panelVisible.valueOf(name).value_or(0) == 1;
}

void SetChosen(IntList &panelVisible, const QString &name, bool shown)
{
    const int i = panelVisible.indexOf(name);
    if (i >= 0)
        panelVisible[i].value = shown ? 1 : 0;
    else
        panelVisible.append(name, shown ? 1 : 0);
}

Layout Compute(const IntList &panelVisible, bool hasNews, int pageHeight)
{
    Layout l;
    struct Slot {
        Panel *panel;
        bool shown;
        int share;
    };
    const Slot order[] = {{&l.info, hasNews && Chosen(panelVisible, QLatin1String(kInfo)), 25},
                          {&l.trans, Chosen(panelVisible, QLatin1String(kTrans)), 28},
                          {&l.acct, Chosen(panelVisible, QLatin1String(kAcct)), 45}};
    int bottom = pageHeight;
    Panel *last = nullptr;
    for (const Slot &s : order) {
        if (!s.shown)
            continue;
        s.panel->shown = true;
        // e.g. on a 400-high page with all three shown: news 100 at top 300, deals 112 at top 188,
        // account 180 at top 8, then stretched below to 188 at top 0.
        s.panel->height = int(std::lround(pageHeight * s.share / 100.0));
        bottom -= s.panel->height;
        s.panel->top = bottom;
        last = s.panel;
    }
    if (last) {
        // The top-most panel fills the space above the others.
        last->height += last->top;
        last->top = 0;
    }
    l.emptyMenu = last == nullptr;
    return l;
}

} // namespace OverviewLayout
