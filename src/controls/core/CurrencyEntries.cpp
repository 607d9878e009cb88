/*
 * Rebuilds the drop-down from the currency table's picker entries. Each entry gets as aliases the
 * symbols of all currencies whose code's numeric value equals the entry's code.
 */
#include "CurrencyEntries.h"

#include "DropDownModel.h"
#include "model/TCurrencyList.h"

namespace CurrencyEntries {

void Fill(DropDownModel &model, const TCurrencyList &currencies, const std::function<bool(const QString &)> &supported)
{
    model.Clear();
    for (const TCurrencyList::PickerEntry &p : currencies.PickerList(supported)) {
        QStringList aliases;
        // Matching is by number, so "014" and "14" both match 14; a currency with an empty symbol
        // adds no alias.
        for (const auto &c : currencies)
            if (c->Code.toInt() == p.code && !c->Symbol.isEmpty())
                aliases << c->Symbol;
        model.Add(p.text, p.code, aliases);
    }
}

} // namespace CurrencyEntries
