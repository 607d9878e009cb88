#pragma once
// The layout of a trade page built from its definition in "jiaoyi.xml": a
// pure computation from the document (and the branch code, which picks the
// deposit-period item) to the list of placed items. The page windows only
// create a control per item; every position, name, start value and option
// is decided here.
//
// Page ids: "1" demand instant trade, "2" demand pending order (with its
// appended-order section from the "3" definitions), "4" demand appended
// order, "5" order cancel, "6" fixed-term instant trade, "7" fixed-term
// pending order, "8" fixed-term appended order.

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

enum class ItemKind {
    Label,       // static text
    Display,     // static text showing a value (a bordered box on the cancel page)
    Edit,        // text field
    NumericEdit, // number field with a display format
    Combo,       // drop-down list
    Check,       // check box
    Panel,       // radio group panel (or the appended-order section)
    Radio,       // radio button inside a panel
    Button,
};

struct PlacedOption {
    QString text;
    QString value; // the option's value attribute as written
    int key = -1;  // the value as a number when it reads 0 or more, else -1
    bool checked = false;
};

struct PlacedItem {
    ItemKind kind = ItemKind::Label;
    // The control name of a well-known item ("edAmount", "RadCash",
    // "BtnOk" …); empty for generic items and labels.
    QString name;
    // The name of the panel the item lies in ("PnlCashBill", "PnlAddBill",
    // a generic panel's name); empty when it lies on the page.
    QString parent;
    QString element;    // the element it came from ("edit", "radio" …); empty for final buttons
    int inputType = -1; // its inputtype, -1 for labels and buttons
    int left = 0;
    int top = 0;
    int width = -1; // -1: the control's own width (labels size themselves)
    int height = 0;
    int tabOrder = -1; // -1: not a tab stop
    QString text;      // caption or start text
    QString hint;
    int fontSize = 0; // 0: the page's font
    bool enabled = true;
    bool masked = false;   // password character "*"
    int maxLength = 0;     // 0: no limit
    bool bordered = false; // display boxes of the cancel page
    bool editable = false; // a drop-down list that can be typed into
    QString placeholder;   // text of a drop-down list while nothing is chosen
    // Number fields: format ("0", "0.00", "0.0000"), start value, upper limit (0: none).
    QString format;
    double value = 0;
    double maxValue = 0;
    // Drop-down lists: entries and the chosen one (-1: none). Currency lists
    // are created empty; the page fills them at reset.
    QList<PlacedOption> options;
    int selected = -1;
    // Check boxes and radio buttons.
    bool checked = false;
    int radioValue = -1; // the number a radio button carries
    // Generic items: recorded in the page's defined-control list under this
    // key (TDynamicControl); radio buttons of one generic group share group.
    bool recorded = false;
    QString xmlKey;
    QString inputTypeText; // the inputtype attribute, trimmed
    int group = -1;        // generic radio group (panel) number
    // The appended-order section of page "2" keeps its own list.
    bool inSection = false;
};

struct PageLayout {
    QString pageId;
    // False when the file or the page's definition is missing: the page
    // stays empty.
    bool built = false;
    // False when the page lacks an item its transaction needs: no submit
    // button was placed; diagnostics say which.
    bool canSubmit = false;
    QList<PlacedItem> items;
    // Why items were skipped or the page cannot submit (for the log).
    QStringList diagnostics;
    int bottom = 0; // the current top after the final buttons

    // Page "2": the section exists (ckAddBill, PnlAddBill) and can place an
    // appended order; where the submit buttons go with the box checked and
    // unchecked.
    bool hasSection = false;
    bool sectionUsable = false;
    int buttonsTopChecked = 0;
    int buttonsTopUnchecked = 0;

    // The last item with that control name (a later display 105/106 wins
    // over an earlier one), or nullptr.
    const PlacedItem *Find(const QString &name) const;
    bool Has(const QString &name) const { return Find(name) != nullptr; }
    // The generic items of the page's defined-control list (section: the
    // second list of page "2").
    QList<const PlacedItem *> DefinedControls(bool section = false) const;
};

// The branch whose fixed-term pages take the deposit periods of item 209.
inline constexpr const char *kPeriodBranch209 = "442000000";

// What a build depends on besides the file.
struct PageContext {
    QString branchCode; // the branch controller's code (picks 208 or 209)
    QDate serverDate;   // the program clock's day (the validity lists); invalid: today
};

// Entries of the validity lists by weekday: Monday 5, Tuesday 4, Wednesday 3,
// Thursday 2, Friday to Sunday 1.
int ValidityDayCount(const QDate &day);

// Builds the layout of one page from a loaded definition.
PageLayout BuildPageLayout(const QDomDocument &doc, const QString &pageId, const PageContext &context = {});
// Loads "jiaoyi.xml" (see LoadPageDefinition) and builds the page; an
// unusable file gives an empty, unbuilt layout.
PageLayout BuildPageLayout(const QString &pageId, const PageContext &context = {});

// The deposit-period entries of a fixed-term page ("6", "7", "8"): the
// options of the first item with inputtype 208, or 209 for the branch
// "442000000"; `selected` is the last checked one (-1: none). Empty when
// the file or the item is missing.
struct PeriodList {
    QList<PlacedOption> options;
    int selected = -1;
};
PeriodList LoadPeriods(const QDomDocument &doc, const QString &pageId, const QString &branchCode);
PeriodList LoadPeriods(const QString &pageId, const QString &branchCode);
