/*
 * Turns a page's gui definitions into a PageLayout: a flat list of placed items with positions,
 * names, tab order and options, plus diagnostics. BuildPageLayout picks the gui elements, and
 * PageBuilder walks each one's line children. The builder places labels, the well-known input
 * types 1–10 under fixed control names, displays 101–110, fixed-term lists 207–209 and generic
 * controls recorded for the page. Calls must run in the order BuildGui for every gui, then
 * FinishSection, then FinalButtons: FinishSection sizes the appended-order panel from the items
 * already placed, and FinalButtons needs the final row position and every required name. Items are
 * referred to by their index in items, which stays valid because items are only appended.
 */
#include "PageLayout.h"
#include "platform/core/Formats.h"
#include "model/TServerClock.h"

#include "PageDefinition.h"

#include <QDomNode>

#include <algorithm>
#include <optional>

namespace {

// Sizes of the page's controls.
constexpr int kDefaultLeft = 85;
// Left edge of a label whose left attribute is missing or invalid.
constexpr int kLabelLeft = 18;
// BuildGui adds this after every item that counts as a row. A radio that joins an existing panel
// subtracts it first, so the whole group shares one row.
constexpr int kRowGap = 6;
constexpr int kControlHeight = 20;
constexpr int kControlWidth = 121; // own width of fields and lists
constexpr int kTextHeight = 13;    // static texts
constexpr int kBoxHeight = 17;     // the cancel page's bordered boxes
constexpr int kCheckHeight = 16;
constexpr int kCheckWidth = 97;
constexpr int kRadioWidth = 60;
constexpr int kRadioPanelWidth = 217;
constexpr int kRadioPanelHeight = 18;
// Maximum length of edPwd.
constexpr int kPasswordLength = 50;
constexpr int kTextLength = 50;
// Upper bound of every rate edit (edHangSum, edLossSum, edAddHang, edAddLoss).
constexpr double kRateLimit = 999;

// Initial text of page "5"'s bordered display boxes.
const QString kEightSpaces = QStringLiteral("        ");

// Only these pages turn input types 207–209 into CbSubAcct and CbProid. On other pages those
// numbers go to BuildDefinedControl.
bool isFixedTermPage(const QString &page)
{
    return page == QLatin1String("6") || page == QLatin1String("7") || page == QLatin1String("8");
}

// The element name fixed for each well-known number.
QString fixedElement(int inputType)
{
    // The index is inputType - 1, which is valid only because BuildItem calls this for 1 ≤
    // inputType ≤ 10. For example, 4 to 7 must be "edit" and 10 must be "radio".
    static const char *names[] = {"radio", "select", "select", "edit", "edit", "edit", "edit", "select", "select", "radio"};
    return QString::fromLatin1(names[inputType - 1]);
}

// Which well-known numbers a page (or the section "3") handles.
bool pageUses(const QString &page, int inputType)
{
    // Key "3" covers the appended-order section of page "2" (BuildItem's pageKey). An unknown page
    // id matches no row, so each of its well-known items is skipped but still counts as a row.
    static const struct {
        const char *page;
        std::initializer_list<int> numbers;
    } table[] = {
        {"1", {1, 2, 3, 4, 5, 10, 101, 107, 108}},
        {"2", {1, 2, 3, 4, 5, 6, 7, 8, 10, 101, 107, 108}},
        {"3", {3, 6, 7, 8}},
        {"4", {2, 3, 5, 6, 7, 8, 9, 101}},
        {"5", {5, 9, 101, 103, 104, 105, 106, 109, 110}},
        {"6", {1, 3, 4, 5, 10, 101, 107, 108}},
        {"7", {1, 3, 4, 5, 6, 7, 8, 10, 101, 107, 108}},
        {"8", {3, 5, 6, 7, 8, 9, 101}},
    };
    for (const auto &row : table)
        if (page == QLatin1String(row.page))
            return std::find(row.numbers.begin(), row.numbers.end(), inputType) != row.numbers.end();
    return false;
}

// Page "5" names its boxes by number, with 105 and 106 sharing LabAmount. Pages "4" and "8" name
// only 101, and the other pages 101, 107 and 108. Any other number gives an empty name.
QString displayName(const QString &page, int inputType)
{
    if (page == QLatin1String("5")) {
        switch (inputType) {
        case 101: return QStringLiteral("LabPrice");
        case 103: return QStringLiteral("LabOutCurr");
        case 104: return QStringLiteral("LabInCurr");
        case 105:
        case 106: return QStringLiteral("LabAmount");
        case 109: return QStringLiteral("LabSum");
        case 110: return QStringLiteral("LabDeleSum");
        }
        return QString();
    }
    if (page == QLatin1String("4") || page == QLatin1String("8"))
        return inputType == 101 ? QStringLiteral("LabPrice") : QString();
    switch (inputType) {
    case 101: return QStringLiteral("LabelRate");
    case 107: return QStringLiteral("LabelPriceIn");
    case 108: return QStringLiteral("LabelPriceOut");
    }
    return QString();
}

// Each options child becomes one entry. Its key is the integer value, or -1 when the value is not
// a whole number of at least 0. selected is the index of the last checked option, or -1 when none
// is checked.
QList<PlacedOption> optionsOf(const QDomElement &e, int *selected)
{
    QList<PlacedOption> out;
    *selected = -1;
    for (QDomElement o = e.firstChildElement(QStringLiteral("options")); !o.isNull();
         o = o.nextSiblingElement(QStringLiteral("options"))) {
        PlacedOption opt;
        opt.text = ReadAttrText(o, QStringLiteral("text"));
        opt.value = ReadAttrText(o, QStringLiteral("value"));
        const int v = ReadAttrInt(o, QStringLiteral("value"));
        opt.key = v >= 0 ? v : -1;
        opt.checked = ReadAttrChecked(o);
        if (opt.checked)
            *selected = int(out.size());
        out.append(opt);
    }
    return out;
}

QString describe(const QDomElement &e)
{
    // Gives the element's tag and raw inputtype text for the diagnostics of skipped items.
    return QStringLiteral("<%1 inputtype=\"%2\">").arg(e.tagName(), e.attribute(QStringLiteral("inputtype")));
}

// Holds the running positions while one page is built. m_top is the main page's next row,
// m_sectionTop the next row inside PnlAddBill, and m_tab the next tab order, shared by both.
class PageBuilder
{
public:
    PageBuilder(PageLayout &layout, const PageContext &context) : m_layout(layout), m_context(context)
    {
        m_page = layout.pageId;
        // Without a valid server date in the context, the day of ProgramNow() decides how many
        // validity entries CbLimit gets.
        if (!m_context.serverDate.isValid())
            m_context.serverDate = Formats::dateOf(ProgramNow());
    }

    // Lays out the children of one gui element; `section` for the "3"
    // definitions of page "2".
    void BuildGui(const QDomElement &gui, bool section)
    {
        // Children other than line are ignored. The first line of a section gui creates ckAddBill
        // and PnlAddBill before anything is placed in it.
        for (QDomElement line = gui.firstChildElement(); !line.isNull(); line = line.nextSiblingElement()) {
            if (line.tagName() != QLatin1String("line"))
                continue;
            if (section && !m_sectionStarted)
                StartSection();
            // Section rows advance m_sectionTop, which starts at 4 inside the panel, while main
            // rows advance m_top.
            int &top = section ? m_sectionTop : m_top;
            for (QDomElement e = line.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                // A label sits 5 below the current row without moving it, so it lines up with the
                // control placed next at the same top.
                if (e.tagName() == QLatin1String("label")) {
                    PlacedItem label;
                    label.kind = ItemKind::Label;
                    label.element = e.tagName();
                    const int left = ReadAttrInt(e, QStringLiteral("left"));
                    label.left = left < 0 ? kLabelLeft : left;
                    label.top = top + 5;
                    label.height = kTextHeight;
                    label.text = ReadAttrText(e, QStringLiteral("text"));
                    add(label, section);
                    continue;
                }
                // For example, at top 0 an edAmount takes top 0, BuildItem adds 20, and this gap
                // makes the next row start at 26.
                if (BuildItem(e, top, kDefaultLeft, section))
                    top += kRowGap;
            }
        }
    }

    // One item; true when it counts as a placed row.
    bool BuildItem(const QDomElement &e, int &top, int defaultLeft, bool section)
    {
        // A missing, non-numeric or zero inputtype is skipped without a row.
        const int inputType = ReadAttrInt(e, QStringLiteral("inputtype"));
        if (inputType < 1) {
            note(describe(e) + QStringLiteral(" skipped: inputtype missing or below 1"));
            return false;
        }
        const int itemTop = top;
        const int leftAttr = ReadAttrInt(e, QStringLiteral("left"));
        const int left = leftAttr < 0 ? defaultLeft : leftAttr;
        // Section items are checked against key "3"'s number list, whatever the page.
        const QString pageKey = section ? QStringLiteral("3") : m_page;

        if (inputType <= 10) {
            // A well-known number in the wrong element is skipped without a row, for example
            // inputtype 4 on a "select".
            if (e.tagName() != fixedElement(inputType)) {
                note(describe(e) + QStringLiteral(" skipped: inputtype %1 must be a \"%2\" element")
                                       .arg(inputType)
                                       .arg(fixedElement(inputType)));
                return false;
            }
            if (!pageUses(pageKey, inputType))
                return true; // nothing is created; the row still counts
            return buildWellKnown(e, inputType, top, itemTop, left, section);
        }
        // Displays advance by their height plus 5, and BuildGui adds the row gap after that.
        if (inputType >= 101 && inputType <= 110 && e.tagName() == QLatin1String("display")) {
            if (!pageUses(pageKey, inputType))
                return true;
            // Only page "5" draws bordered boxes, 17 high and initially filled with eight spaces,
            // in place of the defined text.
            const bool box = m_page == QLatin1String("5");
            PlacedItem d;
            d.kind = ItemKind::Display;
            d.name = displayName(m_page, inputType);
            d.element = e.tagName();
            d.inputType = inputType;
            d.left = left;
            d.top = itemTop + 5;
            d.height = box ? kBoxHeight : kTextHeight;
            d.width = ReadAttrInt(e, QStringLiteral("width"));
            d.text = box ? kEightSpaces : ReadAttrText(e, QStringLiteral("text"));
            d.bordered = box;
            add(d, section);
            top += d.height + 5;
            return true;
        }
        if (isFixedTermPage(m_page) && inputType >= 207 && inputType <= 209)
            return buildFixedTermList(e, inputType, top, itemTop, left);
        // Every remaining number, including 11–100 and 111–200, becomes a generic control, and its
        // row always counts even when it is skipped as unknown.
        BuildDefinedControl(e, inputType, top, left, section);
        return true;
    }

    // A generic item: built, placed and recorded in the defined-control list.
    void BuildDefinedControl(const QDomElement &e, int inputType, int &top, int left, bool section)
    {
        PlacedItem c;
        c.element = e.tagName();
        c.inputType = inputType;
        // Keeps the raw trimmed inputtype text alongside the parsed number.
        c.inputTypeText = e.attribute(QStringLiteral("inputtype")).trimmed();
        c.xmlKey = ReadAttrText(e, QStringLiteral("xmlkey"));
        c.left = left;
        c.top = top;
        c.width = ReadAttrInt(e, QStringLiteral("width"));
        c.recorded = true;
        const QString name = e.tagName();
        // Edits 201–203 are numeric and take their format from the number: 201 "0", 202 "0.00",
        // 203 "0.0000". 204 and 205 are text edits, and 205 is masked.
        if (name == QLatin1String("edit") && inputType >= 201 && inputType <= 205) {
            c.height = kControlHeight;
            c.tabOrder = m_tab++;
            if (inputType <= 203) {
                static const char *formats[] = {"0", "0.00", "0.0000"};
                c.kind = ItemKind::NumericEdit;
                c.format = QString::fromLatin1(formats[inputType - 201]);
                c.value = ReadAttrFloat(e, QStringLiteral("default"));
            } else {
                c.kind = ItemKind::Edit;
                c.text = ReadAttrText(e, QStringLiteral("text"));
                c.masked = inputType == 205;
            }
            top += c.height;
        } else if (name == QLatin1String("label") || name == QLatin1String("display")) {
            c.kind = name == QLatin1String("label") ? ItemKind::Label : ItemKind::Display;
            c.top = top + 5;
            c.height = kTextHeight;
            c.text = ReadAttrText(e, QStringLiteral("text"));
            top += c.height + 5;
        } else if (name == QLatin1String("check")) {
            c.kind = ItemKind::Check;
            c.height = kCheckHeight;
            // A check without a width attribute gets 97.
            if (c.width < 0)
                c.width = kCheckWidth;
            c.text = ReadAttrText(e, QStringLiteral("text"));
            c.checked = ReadAttrChecked(e);
            c.tabOrder = m_tab++;
            top += c.height;
        } else if (name == QLatin1String("edit")) {
            c.kind = ItemKind::Edit;
            c.height = kControlHeight;
            c.maxLength = kTextLength;
            c.text = ReadAttrText(e, QStringLiteral("text"));
            c.tabOrder = m_tab++;
            top += c.height;
        } else if (name == QLatin1String("select")) {
            c.kind = ItemKind::Combo;
            c.height = kControlHeight;
            c.placeholder = QStringLiteral("请选择");
            c.options = optionsOf(e, &c.selected);
            c.tabOrder = m_tab++;
            top += c.height;
        } else if (name == QLatin1String("radio")) {
            // Joins the group of the most recent generic panel when it has
            // this number; otherwise starts a new group.
            if (m_lastPanel >= 0 && m_layout.items[m_lastPanel].group == inputType
                && m_lastPanelSection == section) {
                top -= kRowGap;
            } else {
                PlacedItem panel;
                panel.kind = ItemKind::Panel;
                panel.name = QStringLiteral("DefinedPanel%1").arg(++m_panels);
                panel.element = name;
                panel.inputType = inputType;
                panel.left = 0;
                panel.top = top;
                panel.width = kRadioPanelWidth;
                panel.height = kRadioPanelHeight;
                panel.group = inputType;
                panel.inSection = section;
                m_lastPanel = add(panel, section);
                m_lastPanelSection = section;
                top += kRadioPanelHeight;
            }
            const int value = ReadAttrInt(e, QStringLiteral("value"));
            // A radio without a valid value creates no button, but a panel made for it stays in
            // place.
            if (value < 0)
                return;
            const PlacedItem &panel = m_layout.items[m_lastPanel];
            c.kind = ItemKind::Radio;
            c.parent = panel.name;
            c.group = panel.group;
            // Radio tops are relative to their panel, one pixel below its edge.
            c.top = 1;
            c.height = kRadioPanelHeight - 2;
            if (c.width < 0)
                c.width = kRadioWidth;
            c.text = ReadAttrText(e, QStringLiteral("text"));
            c.checked = ReadAttrChecked(e);
            c.radioValue = value;
            c.tabOrder = m_tab++;
            // The group is recorded only through items that name a key.
            c.recorded = !c.xmlKey.trimmed().isEmpty();
        } else {
            note(describe(e) + QStringLiteral(" skipped: unknown element"));
            return;
        }
        add(c, section);
    }

    // Called once, on the first section line. ckAddBill is placed on the main page at the current
    // m_top, and PnlAddBill directly below it starts 80 high until FinishSection resizes it.
    void StartSection()
    {
        m_sectionStarted = true;
        PlacedItem ck;
        ck.kind = ItemKind::Check;
        ck.name = QStringLiteral("ckAddBill");
        ck.text = QStringLiteral("追加挂单");
        ck.left = kDefaultLeft;
        ck.top = m_top;
        ck.width = 82;
        ck.height = kCheckHeight;
        ck.tabOrder = m_tab++;
        add(ck, false);
        // Main rows advance only past the check box, not the panel, so the panel's height is
        // accounted for only through buttonsTopChecked.
        m_top += kCheckHeight + kRowGap;
        PlacedItem panel;
        panel.kind = ItemKind::Panel;
        panel.name = QStringLiteral("PnlAddBill");
        panel.left = 0;
        panel.top = m_top;
        panel.width = 225;
        panel.height = 80;
        m_sectionPanel = add(panel, false);
        m_sectionTop = 4;
        m_layout.hasSection = true;
    }

    // The panel becomes its lowest child's bottom plus the row gap. For example, children ending
    // at 50 make it 56 high, and with the panel at top 100 buttonsTopChecked is 166. ckAddBill is
    // always found here because StartSection placed it.
    void FinishSection()
    {
        if (!m_sectionStarted)
            return;
        int lowest = 0;
        for (const PlacedItem &i : m_layout.items)
            if (i.parent == QLatin1String("PnlAddBill"))
                lowest = std::max(lowest, i.top + i.height);
        PlacedItem &panel = m_layout.items[m_sectionPanel];
        panel.height = lowest + kRowGap;
        const PlacedItem *ck = m_layout.Find(QStringLiteral("ckAddBill"));
        m_layout.buttonsTopChecked = panel.top + panel.height + 10;
        m_layout.buttonsTopUnchecked = ck->top + ck->height + 10;
        // The section is usable only with both CbAddInCurr and edAddHang; otherwise it is still
        // shown, and only a diagnostic is added.
        m_layout.sectionUsable = m_layout.Has(QStringLiteral("CbAddInCurr")) && m_layout.Has(QStringLiteral("edAddHang"));
        if (!m_layout.sectionUsable)
            note(QStringLiteral("appended-order section lacks the bought currency (3) or the take-profit rate (6): "
                                "no appended order can be placed"));
    }

    // The buttons below the last row, and whether the page can submit.
    void FinalButtons()
    {
        // canSubmit is decided before any button is placed. Without it the page gets no submit
        // button, though reset still appears.
        m_layout.canSubmit = checkRequired();
        auto button = [&](const char *name, const char *text, int left, int top, int width, int height) {
            PlacedItem b;
            b.kind = ItemKind::Button;
            b.name = QString::fromLatin1(name);
            b.text = QString::fromUtf8(text);
            b.left = left;
            b.top = top;
            b.width = width;
            b.height = height;
            b.tabOrder = m_tab++;
            return add(b, false);
        };
        const QString &p = m_page;
        if (p == QLatin1String("1") || p == QLatin1String("6")) {
            // Its top is 28 above the current m_top, so it sits beside the last row placed on the
            // main page.
            const int ye = button("BtnYE", "全", 207, m_top - 28, 22, 20);
            m_layout.items[ye].hint = QStringLiteral("全额");
            m_layout.items[ye].fontSize = 8;
            PlacedItem redo;
            redo.kind = ItemKind::Check;
            redo.name = QStringLiteral("ckRedo");
            redo.text = QStringLiteral("是否重复提交数据");
            redo.left = kDefaultLeft;
            redo.top = m_top;
            redo.width = 132;
            redo.height = kCheckHeight;
            redo.tabOrder = m_tab++;
            add(redo, false);
            m_top += kCheckHeight + kRowGap;
            if (m_layout.canSubmit)
                button("BtnOk", "提交", 77, m_top, 60, 24);
            button("BtnReset", "重置", 149, m_top, 60, 24);
        } else if (p == QLatin1String("2") || p == QLatin1String("7") || p == QLatin1String("4")
                   || p == QLatin1String("8")) {
            // Pages "4" and "8" add one more gap before their buttons. Page "5" adds the same gap
            // below and gets only a submit button.
            if (p == QLatin1String("4") || p == QLatin1String("8"))
                m_top += kRowGap;
            if (m_layout.canSubmit)
                button("BtnOk", "提交", 82, m_top, 60, 24);
            button("BtnReset", "重置", 148, m_top, 60, 24);
        } else if (p == QLatin1String("5")) {
            m_top += kRowGap;
            if (m_layout.canSubmit)
                button("BtnSumit", "提交", 146, m_top, 60, 24);
        }
        // The page ends at the bottom of the 24-high button row.
        m_layout.bottom = m_top + 24;
    }

private:
    int add(PlacedItem item, bool section)
    {
        // Section items default to PnlAddBill as their parent, and their tops are relative to it.
        // The return value is the item's index.
        if (section) {
            item.inSection = true;
            if (item.parent.isEmpty())
                item.parent = QStringLiteral("PnlAddBill");
        }
        m_layout.items.append(std::move(item));
        return int(m_layout.items.size()) - 1;
    }

    // Each diagnostic is prefixed with the page id, for example "gui 2: ".
    void note(const QString &text) { m_layout.diagnostics.append(QStringLiteral("gui %1: ").arg(m_page) + text); }

    // Types 1 and 10 are radios on shared panels; 2–9 are fixed-name lists and edits, optionally
    // with a side button. Returns whether the item counts as a row.
    bool buildWellKnown(const QDomElement &e, int inputType, int &top, int itemTop, int left, bool section)
    {
        const int widthAttr = ReadAttrInt(e, QStringLiteral("width"));
        if (inputType == 1 || inputType == 10) {
            const QString panelName = inputType == 1 ? QStringLiteral("PnlCashBill") : QStringLiteral("PnlTransWay");
            // The first radio of type 1 or 10 creates its panel. Each later radio of that type
            // cancels the coming row gap, so all radios share one row.
            if (!m_layout.Has(panelName)) {
                PlacedItem panel;
                panel.kind = ItemKind::Panel;
                panel.name = panelName;
                panel.element = e.tagName();
                panel.inputType = inputType;
                panel.left = 0;
                panel.top = itemTop;
                panel.width = kRadioPanelWidth;
                panel.height = kRadioPanelHeight;
                add(panel, section);
                top += kRadioPanelHeight;
            } else {
                top -= kRowGap;
            }
            const int value = ReadAttrInt(e, QStringLiteral("value"));
            if (value < 0)
                return false;
            PlacedItem r;
            r.kind = ItemKind::Radio;
            // Value 0 gives RadCash or RadIn, and any other valid value gives RadBill or RadOut.
            r.name = inputType == 1 ? (value == 0 ? QStringLiteral("RadCash") : QStringLiteral("RadBill"))
                                    : (value == 0 ? QStringLiteral("RadIn") : QStringLiteral("RadOut"));
            r.parent = panelName;
            r.element = e.tagName();
            r.inputType = inputType;
            r.left = left;
            r.top = 1;
            r.width = widthAttr < 0 ? kRadioWidth : widthAttr;
            r.height = kRadioPanelHeight - 2;
            r.text = ReadAttrText(e, QStringLiteral("text"));
            r.checked = ReadAttrChecked(e);
            r.radioValue = value;
            r.tabOrder = m_tab++;
            add(r, section);
            return true;
        }

        PlacedItem c;
        c.element = e.tagName();
        c.inputType = inputType;
        c.left = left;
        c.top = itemTop;
        c.height = kControlHeight;
        c.width = widthAttr < 0 ? kControlWidth : widthAttr;
        // The control's tab order is taken before any side button's, so the button comes next in
        // tab order.
        c.tabOrder = m_tab++;
        // A button right of the list at its top.
        auto sideButton = [&](const char *name, const char *text, int width, int height, bool tabStop) {
            PlacedItem b;
            b.kind = ItemKind::Button;
            b.name = QString::fromLatin1(name);
            b.text = QString::fromUtf8(text);
            b.left = c.left + c.width;
            b.top = itemTop;
            b.width = width;
            b.height = height;
            b.tabOrder = tabStop ? m_tab++ : -1;
            add(b, section);
        };
        switch (inputType) {
        case 2:
            c.kind = ItemKind::Combo;
            c.name = QStringLiteral("CbOutCurr");
            c.placeholder = QStringLiteral("请选择");
            // On page "4", CbOutCurr is placed disabled.
            c.enabled = m_page != QLatin1String("4");
            add(c, section);
            if (m_page == QLatin1String("1"))
                sideButton("BtnChange", "反", 22, 20, true);
            else if (m_page == QLatin1String("2"))
                sideButton("BtnCurrencyChange", "反", 24, 20, false);
            break;
        case 3:
            c.kind = ItemKind::Combo;
            // In the section, type 3 is CbAddInCurr and starts disabled. On the main page it is
            // CbInCurr.
            c.name = section ? QStringLiteral("CbAddInCurr") : QStringLiteral("CbInCurr");
            c.placeholder = QStringLiteral("请选择");
            c.enabled = !section;
            add(c, section);
            break;
        case 4:
            c.kind = ItemKind::NumericEdit;
            c.name = QStringLiteral("edAmount");
            c.format = QStringLiteral("0.00");
            c.value = ReadAttrFloat(e, QStringLiteral("default"));
            add(c, section);
            break;
        case 5:
            c.kind = ItemKind::Edit;
            c.name = QStringLiteral("edPwd");
            c.masked = true;
            c.maxLength = kPasswordLength;
            c.enabled = false; // enabled once the customer has logged in
            add(c, section);
            break;
        case 6:
        case 7:
            c.kind = ItemKind::NumericEdit;
            c.name = inputType == 6 ? (section ? QStringLiteral("edAddHang") : QStringLiteral("edHangSum"))
                                    : (section ? QStringLiteral("edAddLoss") : QStringLiteral("edLossSum"));
            c.format = QStringLiteral("0.0000");
            c.maxValue = kRateLimit;
            c.value = ReadAttrFloat(e, QStringLiteral("default"));
            // The stop-loss rate of an appended order is fixed at 0.
            c.enabled = !(inputType == 7
                          && (section || m_page == QLatin1String("4") || m_page == QLatin1String("8")));
            add(c, section);
            break;
        case 8: {
            c.kind = ItemKind::Combo;
            c.name = section ? QStringLiteral("CbAddLimit") : QStringLiteral("CbLimit");
            // Page "8" shows a single disabled "1天" entry with no options. The other pages get one
            // option per day from ValidityDayCount, keyed 1 to n, with the first selected.
            if (m_page == QLatin1String("8")) {
                c.enabled = false;
                c.text = QStringLiteral("1天");
            } else {
                const int n = ValidityDayCount(m_context.serverDate);
                for (int d = 1; d <= n; ++d)
                    c.options.append({QStringLiteral("%1天").arg(d), QString::number(d), d, false});
                c.selected = 0;
            }
            add(c, section);
            break;
        }
        case 9:
            c.kind = ItemKind::Combo;
            // The contract combo is cborder on page "5" and cbAddBillNo elsewhere. It is editable
            // and starts with the text "请选择", which ValidateAppend and ValidateCancel treat as no
            // choice.
            c.name = m_page == QLatin1String("5") ? QStringLiteral("cborder") : QStringLiteral("cbAddBillNo");
            c.editable = true;
            c.text = QStringLiteral("请选择");
            add(c, section);
            sideButton("BtnRefresh", "刷新", 36, 21, false);
            break;
        default:
            return false;
        }
        // Every fixed-name list or edit takes a 20-high row, and BuildGui adds the row gap after
        // it.
        top += kControlHeight;
        return true;
    }

    // Fixed-term lists always go on the main page, never into the section, and the period list
    // takes its options from the definition.
    bool buildFixedTermList(const QDomElement &e, int inputType, int &top, int itemTop, int left)
    {
        PlacedItem c;
        c.kind = ItemKind::Combo;
        c.element = e.tagName();
        c.inputType = inputType;
        c.left = left;
        c.top = itemTop;
        c.height = kControlHeight;
        const int widthAttr = ReadAttrInt(e, QStringLiteral("width"));
        c.width = widthAttr < 0 ? kControlWidth : widthAttr;
        c.placeholder = QStringLiteral("请选择");
        if (inputType == 207) {
            if (m_page == QLatin1String("8"))
                return true; // the appended-order page has no sub-account list
            c.name = QStringLiteral("CbSubAcct");
        } else {
            // 208 and 209 are the same list for different branches; the
            // other one is left out without a row.
            const bool branch209 = m_context.branchCode == QLatin1String(kPeriodBranch209);
            // Only the list matching the branch is built: 209 when branchCode equals
            // kPeriodBranch209, 208 otherwise. The other one returns false, so it leaves no empty
            // row.
            if ((inputType == 209) != branch209)
                return false;
            c.name = QStringLiteral("CbProid");
            c.options = optionsOf(e, &c.selected);
        }
        c.tabOrder = m_tab++;
        add(c, false);
        top += kControlHeight;
        return true;
    }

    // Collects every required name the page lacks, plus at least one rate edit on pages "2" and
    // "7", and writes one diagnostic listing them all. A page id without an entry needs nothing.
    bool checkRequired()
    {
        struct Need {
            const char *page;
            std::initializer_list<const char *> names;
        };
        static const Need needs[] = {
            {"1", {"CbOutCurr", "CbInCurr", "edAmount", "edPwd"}},
            {"2", {"CbOutCurr", "CbInCurr", "edAmount", "edPwd"}},
            {"4", {"cbAddBillNo", "CbOutCurr", "CbInCurr", "edHangSum", "edPwd"}},
            {"5", {"cborder"}},
            {"6", {"CbSubAcct", "CbProid", "CbInCurr", "edAmount", "edPwd"}},
            {"7", {"CbSubAcct", "CbProid", "CbInCurr", "edAmount", "edPwd"}},
            {"8", {"cbAddBillNo", "CbProid", "CbInCurr", "edHangSum", "edPwd"}},
        };
        QStringList missing;
        for (const Need &n : needs)
            if (m_page == QLatin1String(n.page))
                for (const char *name : n.names)
                    if (!m_layout.Has(QString::fromLatin1(name)))
                        missing << QString::fromLatin1(name);
        const bool order = m_page == QLatin1String("2") || m_page == QLatin1String("7");
        if (order && !m_layout.Has(QStringLiteral("edHangSum")) && !m_layout.Has(QStringLiteral("edLossSum")))
            missing << QStringLiteral("edHangSum or edLossSum");
        if (!missing.isEmpty())
            note(QStringLiteral("no submit button: the page lacks ") + missing.join(QStringLiteral(", ")));
        return missing.isEmpty();
    }

    PageLayout &m_layout;
    // A copy, so the builder can fill in the server date without touching the caller's context.
    PageContext m_context;
    QString m_page;
    int m_top = 0;
    int m_tab = 0;
    int m_panels = 0;
    // Index into items of the last generic radio panel, -1 before one exists.
    int m_lastPanel = -1;
    bool m_lastPanelSection = false;
    bool m_sectionStarted = false;
    // Index of PnlAddBill, which FinishSection resizes.
    int m_sectionPanel = -1;
    int m_sectionTop = 0;
};

} // namespace

const PlacedItem *PageLayout::Find(const QString &name) const
{
    // Searches from the end, so when two items share a name the one placed last is returned.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

QList<const PlacedItem *> PageLayout::DefinedControls(bool section) const
{
    QList<const PlacedItem *> out;
    // Returns recorded items in placement order, either from the section or from the main page.
    for (const PlacedItem &i : items)
        if (i.recorded && i.inSection == section)
            out.append(&i);
    return out;
}

int ValidityDayCount(const QDate &day)
{
    // Uses Qt's weekday numbering, 1 for Monday. Monday gives 5, Tuesday 4, Wednesday 3, Thursday
    // 2, and Friday to Sunday 1. A date with day of week 0 falls to the default.
    switch (day.dayOfWeek()) {
    case 1: return 5;
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    default: return 1;
    }
}

PageLayout BuildPageLayout(const QDomDocument &doc, const QString &pageId, const PageContext &context)
{
    PageLayout layout;
    layout.pageId = pageId;
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("root"))
        return layout;
    // Pages "2", "3" and "7" take every matching definition, in document
    // order; the others the first.
    const bool many = pageId == QLatin1String("2") || pageId == QLatin1String("7");
    QList<QPair<QDomElement, bool>> guis;
    for (QDomElement g = root.firstChildElement(QStringLiteral("gui")); !g.isNull();
         g = g.nextSiblingElement(QStringLiteral("gui"))) {
        const QString id = g.attribute(QStringLiteral("id"));
        if (id == pageId && (many || guis.isEmpty()))
            guis.append({g, false});
        else if (pageId == QLatin1String("2") && id == QLatin1String("3"))
            guis.append({g, true});
    }
    // Without a matching gui, the layout keeps built false and gets only this diagnostic.
    if (guis.isEmpty()) {
        layout.diagnostics << QStringLiteral("gui %1: no definition for the page").arg(pageId);
        return layout;
    }
    PageBuilder builder(layout, context);
    for (const auto &[gui, section] : guis)
        builder.BuildGui(gui, section);
    // FinishSection must come after every gui is built and before FinalButtons, which reads the
    // final row position.
    builder.FinishSection();
    builder.FinalButtons();
    layout.built = true;
    return layout;
}

PageLayout BuildPageLayout(const QString &pageId, const PageContext &context)
{
    const auto doc = LoadPageDefinition();
    // When the file cannot be loaded, the layout has only its page id and no diagnostics. The
    // reason is left to LoadPageDefinition's notice.
    if (!doc) {
        PageLayout empty;
        empty.pageId = pageId;
        return empty;
    }
    return BuildPageLayout(*doc, pageId, context);
}

PeriodList LoadPeriods(const QDomDocument &doc, const QString &pageId, const QString &branchCode)
{
    PeriodList out;
    // The branch picks the period list the same way buildFixedTermList does, so the reload matches
    // the list that was built.
    const int wanted = branchCode == QLatin1String(kPeriodBranch209) ? 209 : 208;
    const QDomElement root = doc.documentElement();
    for (QDomElement g = root.firstChildElement(QStringLiteral("gui")); !g.isNull();
         g = g.nextSiblingElement(QStringLiteral("gui"))) {
        if (g.attribute(QStringLiteral("id")) != pageId)
            continue;
        for (QDomElement line = g.firstChildElement(QStringLiteral("line")); !line.isNull();
             line = line.nextSiblingElement(QStringLiteral("line")))
            for (QDomElement e = line.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                if (ReadAttrInt(e, QStringLiteral("inputtype")) == wanted) {
                    // The first element with the wanted input type in the page's first gui wins,
                    // whatever its tag.
                    out.options = optionsOf(e, &out.selected);
                    return out;
                }
        // Only the first gui with the page id is searched. If it has no period list, the result is
        // an empty PeriodList.
        break; // the first definition of the page
    }
    return out;
}

PeriodList LoadPeriods(const QString &pageId, const QString &branchCode)
{
    const auto doc = LoadPageDefinition();
    // A file that cannot be loaded gives an empty PeriodList.
    return doc ? LoadPeriods(*doc, pageId, branchCode) : PeriodList{};
}
