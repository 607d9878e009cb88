#pragma once
// A trade page's controls made from its layout (BuildPageLayout): one
// control per placed item at its position, the well-known ones under their
// control names, and the generic ones recorded in the page's defined-control
// list (TDynamicControl) whose values go to the bank as extra parameters.

#include "trading/core/PageLayout.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QDomDocument;
class TMHDropDownList;

// A trade page's currency list: the tradable currencies of the branch under
// their names (the lists are narrow), found also by English name, code and
// ISO code, and by the pinyin initials of the name; nothing chosen.
void LoadTradeCurrencies(TMHDropDownList *box);

// One recorded generic item.
struct TDynamicControl {
    QWidget *Control = nullptr; // the value's control; a radio group: its panel
    QString Kind;               // the element name: "display", "edit", "select", "check", "radio", "label"
    QString InputType;          // the inputtype attribute, trimmed
    QString XmlKey;             // the xmlkey attribute as written
};

// A page's defined-control list.
class TDefinedControls
{
public:
    QList<TDynamicControl> Items;

    // The query text of the recorded items (see CollectDefinedParams of the
    // trading core: checked keys, one pair per radio group, encoded
    // values); disposes the list when `dispose` is set.
    QString Collect(bool dispose = false);
    // Frees the records and empties the list (the controls belong to the
    // page).
    void Dispose() { Items.clear(); }
};

class TPageControls
{
public:
    // Creates the controls of `layout` on `page`. Generic items are
    // recorded in `defined` (the appended-order section's in `section`
    // when given).
    void Build(const PageLayout &layout, QWidget *page, TDefinedControls *defined,
               TDefinedControls *section = nullptr);
    // A trade page's build: lays out page `pageId` of `definition` for the
    // current branch and the program's date, makes its controls on `page`
    // and gives the page the size they need. Returns the layout (nothing is
    // made when it is not built); a page that cannot submit logs why.
    PageLayout BuildTradePage(const QDomDocument &definition, const QString &pageId, QWidget *page,
                              TDefinedControls *defined);

    // The control with that name (well-known items, generic panels), or
    // nullptr.
    QWidget *Named(const QString &name) const { return m_named.value(name); }
    template <typename T>
    T *Get(const QString &name) const
    {
        return qobject_cast<T *>(Named(name));
    }

    // Every control made, in layout order.
    const QList<QWidget *> &All() const { return m_all; }

private:
    QWidget *make(const PlacedItem &item, QWidget *parent);

    QHash<QString, QWidget *> m_named;
    QList<QWidget *> m_all;
};
