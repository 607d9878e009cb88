/*
 * Turns a page layout from BuildPageLayout into Qt widgets and reads the recorded generic ones
 * back as bank parameters. Build makes one widget per placed item through make and parents it to a
 * named panel when the item names one. It places the widget, registers named items in m_named and
 * lists every widget in m_all in layout order, recording generic items in a TDefinedControls list;
 * radio items record their group panel. Collect walks those records through valueOf and passes the
 * values with their group numbers to CollectDefinedParams. BuildTradePage adds branch and date
 * context and sizes the page, and LoadTradeCurrencies fills a currency picker.
 */
#include "TDynamicControl.h"

#include "TNumericEdit.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "trading/core/DefinedParams.h"

#include "model/SharedInstances.h"
#include "platform/core/Formats.h"
#include "bank/core/DiagnosticLog.h"
#include "model/TServerClock.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"

#include <QButtonGroup>
#include <QDomDocument>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Dynamic property with a radio button's value; valueOf reads it from the checked button of a
// group panel.
const char *kRadioValue = "radioValue";

// These three names get a searchable TMHDropDownList instead of a plain combo box.
bool isCurrencyList(const QString &name)
{
    return name == QLatin1String("CbOutCurr") || name == QLatin1String("CbInCurr")
           || name == QLatin1String("CbAddInCurr");
}
// Dynamic property numbering a group panel; a control without it reads back as 0 through toInt.
const char *kGroupId = "definedGroup";

// The casts are tried in this order and the first match gives the value.
QString valueOf(const TDynamicControl &c, bool *hasValue)
{
    *hasValue = true;
    if (auto *l = qobject_cast<QLabel *>(c.Control))
        return l->text();
    // A number goes out as the bank reads it, without grouping commas.
    if (auto *n = qobject_cast<TNumericEdit *>(c.Control))
        return n->PlainText();
    if (auto *e = qobject_cast<QLineEdit *>(c.Control))
        return e->text();
    if (auto *b = qobject_cast<QComboBox *>(c.Control))
        return b->currentIndex() >= 0 ? b->currentText() : QString();
    if (auto *k = qobject_cast<QCheckBox *>(c.Control))
        return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // A radio record's control is its group panel; the checked direct child gives the value, and a
    // group with none checked reports no value.
    if (c.Kind == QLatin1String("radio") && c.Control) {
        for (auto *r : c.Control->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            if (r->isChecked())
                return QString::number(r->property(kRadioValue).toInt());
        *hasValue = false;
    }
    // Any other control type yields an empty value that still counts as present.
    return QString();
}

} // namespace

void LoadTradeCurrencies(TMHDropDownList *box)
{
    if (!box)
        return;
    // Signals stay blocked so that clearing and refilling do not emit selection changes to the
    // page.
    const QSignalBlocker block(box);
    box->Clear();
    if (CurrencyList) {
        const auto controller = CurrentBranchController();
        // Without a branch controller the filter remains an empty std::function.
        std::function<bool(const QString &)> supported;
        if (controller)
            supported = [controller](const QString &code) { return controller->IsCurrencySupported(code); };
        for (const auto &e : CurrencyList->PickerList(supported)) {
            const TCurrency *c = CurrencyList->FindByNumber(e.code);
            // Picker entries whose number has no currency record are skipped.
            if (!c)
                continue;
            // Search aliases are the English name and code, plus the symbol when it is not empty.
            QStringList aliases{c->EnglishName, c->Code};
            if (!c->Symbol.isEmpty())
                aliases << c->Symbol;
            box->AddItem(c->Name, e.code, aliases);
        }
    }
    box->SetKey(0);
}

QString TDefinedControls::Collect(bool dispose)
{
    QList<DefinedValue> values;
    for (const TDynamicControl &c : Items) {
        DefinedValue v;
        v.kind = c.Kind;
        v.xmlKey = c.XmlKey;
        v.value = valueOf(c, &v.hasValue);
        // -1 marks a record without a control.
        v.group = c.Control ? c.Control->property(kGroupId).toInt() : -1;
        values.append(v);
    }
    const QString text = CollectDefinedParams(values);
    // The text is built before disposal, because Dispose empties Items.
    if (dispose)
        Dispose();
    return text;
}

QWidget *TPageControls::make(const PlacedItem &item, QWidget *parent)
{
    QWidget *w = nullptr;
    // A kind without a case here leaves w null, and Build skips that item.
    switch (item.kind) {
    case ItemKind::Label:
    case ItemKind::Display: {
        auto *l = new QLabel(item.text, parent);
        if (item.bordered)
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w = l;
        break;
    }
    case ItemKind::Edit: {
        auto *e = new QLineEdit(item.text, parent);
        if (item.masked)
            e->setEchoMode(QLineEdit::Password);
        if (item.maxLength > 0)
            e->setMaxLength(item.maxLength);
        w = e;
        break;
    }
    case ItemKind::NumericEdit: {
        auto *e = new TNumericEdit(item.format, item.maxValue, parent);
        e->SetValue(item.value);
        w = e;
        break;
    }
    case ItemKind::Combo: {
        // The currency lists are searched by name, code and pinyin initials.
        if (isCurrencyList(item.name)) {
            w = new TMHDropDownList(parent);
            break;
        }
        auto *b = new QComboBox(parent);
        b->setEditable(item.editable);
        if (!item.placeholder.isEmpty())
            b->setPlaceholderText(item.placeholder);
        for (const PlacedOption &o : item.options)
            b->addItem(o.text, o.key);
        // A selected index of -1 leaves no current item; an editable box then shows item.text.
        b->setCurrentIndex(item.selected);
        if (item.editable && item.selected < 0)
            b->setEditText(item.text);
        w = b;
        break;
    }
    case ItemKind::Check: {
        auto *k = new QCheckBox(item.text, parent);
        k->setChecked(item.checked);
        w = k;
        break;
    }
    case ItemKind::Panel: {
        auto *p = new QWidget(parent);
        // The group number is m_all's size plus one at creation, the panel's 1-based position
        // among the controls made, so no two panels of one TPageControls share a number.
        p->setProperty(kGroupId, int(m_all.size()) + 1);
        w = p;
        break;
    }
    case ItemKind::Radio: {
        auto *r = new QRadioButton(item.text, parent);
        r->setChecked(item.checked);
        r->setProperty(kRadioValue, item.radioValue);
        w = r;
        break;
    }
    case ItemKind::Button: {
        auto *b = new QPushButton(item.text, parent);
        b->setAutoDefault(false);
        if (!item.hint.isEmpty())
            b->setToolTip(item.hint);
        if (item.fontSize > 0) {
            QFont f = b->font();
            f.setPointSize(item.fontSize);
            b->setFont(f);
        }
        w = b;
        break;
    }
    }
    return w;
}

PageLayout TPageControls::BuildTradePage(const QDomDocument &definition, const QString &pageId, QWidget *page,
                                         TDefinedControls *defined)
{
    PageContext context;
    if (const auto c = CurrentBranchController())
        context.branchCode = c->BranchCode();
    context.serverDate = Formats::dateOf(ProgramNow());
    PageLayout layout = BuildPageLayout(definition, pageId, context);
    // A layout that is not built returns at once, with no controls made.
    if (!layout.built)
        return layout;
    // A page that cannot submit is still built; its diagnostics are logged one per line after a
    // timestamp.
    if (!layout.canSubmit)
        DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n")
                             + layout.diagnostics.join(QStringLiteral("\r\n")));
    Build(layout, page, defined);
    // The minimum width is the right edge of the rightmost direct child plus 4: a child at left 10
    // and width 200 has right() 209, giving 214. The height is layout.bottom plus 4.
    int right = 0;
    for (const QWidget *w : All())
        if (w->parentWidget() == page)
            right = std::max(right, w->geometry().right() + 1);
    page->setMinimumSize(right + 4, layout.bottom + 4);
    return layout;
}

void TPageControls::Build(const PageLayout &layout, QWidget *page, TDefinedControls *defined,
                          TDefinedControls *section)
{
    for (const PlacedItem &item : layout.items) {
        // An unknown or not yet made parent name falls back to the page, so a panel must come
        // before its children in layout order.
        QWidget *parent = item.parent.isEmpty() ? page : m_named.value(item.parent, page);
        QWidget *w = make(item, parent);
        if (!w)
            continue;
        if (!item.name.isEmpty()) {
            w->setObjectName(item.name);
            m_named.insert(item.name, w);
        }
        const QSize hint = w->sizeHint();
        // A negative width or a height of 0 or less takes the size hint; a width of 0 is kept.
        const int width = item.width >= 0 ? item.width : hint.width();
        const int height = item.height > 0 ? item.height : hint.height();
        w->setGeometry(item.left, item.top, width, height);
        w->setEnabled(item.enabled);
        // Items without a tab order take no focus.
        w->setFocusPolicy(item.tabOrder >= 0 ? w->focusPolicy() : Qt::NoFocus);
        m_all.append(w);
        if (item.recorded) {
            // Section items go to `section` when given, otherwise to `defined`; with no list the
            // record is dropped, though the widget is already made and listed.
            TDefinedControls *list = item.inSection && section ? section : defined;
            if (!list)
                continue;
            // A radio button records its group panel (each radio item that
            // names a key adds one record of its group).
            QWidget *control = item.kind == ItemKind::Radio ? parent : w;
            list->Items.append({control, item.element, item.inputTypeText, item.xmlKey});
        }
    }
    // Tab order as laid out.
    QList<QWidget *> stops;
    // The i-th made control is paired with the i-th layout item, and only the sign of tabOrder is
    // tested, so the chain follows layout order.
    for (int i = 0; i < layout.items.size() && i < m_all.size(); ++i)
        if (layout.items[i].tabOrder >= 0)
            stops.append(m_all[i]);
    // Each stop is chained to the previous one; with fewer than two stops nothing is set.
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}
