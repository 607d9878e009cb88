#pragma once
// Fills a drop-down list with the currency table's picker entries (name and
// English name, the code as second text, keyed by the code's number), each
// also found by its ISO code ("USD", "JPY").

#include <functional>

class DropDownModel;
class TCurrencyList;
class QString;

namespace CurrencyEntries {

void Fill(DropDownModel &model, const TCurrencyList &currencies,
          const std::function<bool(const QString &code)> &supported = {});

} // namespace CurrencyEntries
