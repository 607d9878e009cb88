#pragma once
// The overview page's panels: which are shown (the customer's saved choice
// in PanelVisible, the news panel only where the branch has news) and how
// the page's height is shared: from the bottom the news pane 25 per cent,
// the deal panel 28 and the account panel 45, the top-most shown panel
// taking whatever is left above the others.

#include <QString>

class IntList;

namespace OverviewLayout {

inline const char *const kAcct = "PnlAcct";
inline const char *const kTrans = "PnlTrans";
inline const char *const kInfo = "PnlInfo";
inline const char *const kRemind = "PnlRemind";

// The customer's saved choice of a panel; a name missing from the list
// counts as hidden.
bool Chosen(const IntList &panelVisible, const QString &name);
// Stores the customer's choice (adding the name when absent).
void SetChosen(IntList &panelVisible, const QString &name, bool shown);

struct Panel {
    bool shown = false;
    int top = 0;
    int height = 0;
};

struct Layout {
    Panel acct, trans, info;
    // No panel is shown: the page's empty area offers the panel menu.
    bool emptyMenu = false;
};

// The panels of a page `pageHeight` high. The news panel is shown only
// when chosen and `hasNews`; the saved choice is not changed.
Layout Compute(const IntList &panelVisible, bool hasNews, int pageHeight);

} // namespace OverviewLayout
