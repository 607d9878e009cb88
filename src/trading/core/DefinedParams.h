#pragma once
// The values of a page's defined controls (the generic items of its page
// definition) turned into the extra query pairs of the next trade request
// (TSettings::ExtraTransParams).
//
// Every pair goes through BankQuery::AppendPair, so a value is always one
// value (percent-encoded). A key must be made of ASCII letters, digits and
// "_" and must not be a parameter name the client's own requests use
// (TXCODE, SKEY, USERID, TRANS_PASSWD …): such a key could change what the
// bank is asked to do. A refused key contributes nothing and is logged.

#include <QList>
#include <QString>
#include <QStringList>

struct DefinedValue {
    QString kind;   // the item's element name: "display", "edit", "select", "check", "radio", "label"
    QString xmlKey; // as written in the file
    // The value the control shows: a display's caption, a field's text, the
    // text of the chosen entry, "1"/"0" for a check box, the number of the
    // checked button of a radio group.
    QString value;
    bool hasValue = true; // false: a radio group with no button checked
    int group = -1;       // radio group number (see PlacedItem::group)
};

// Whether the key may name an extra parameter; `reason` says why not.
bool IsAllowedDefinedKey(const QString &key, QString *reason = nullptr);
// The parameter names of the client's own requests (upper case).
const QStringList &ReservedParameterNames();

// The query text ("&KEY=value" …) of the recorded items in list order: items
// with a blank key, labels and radio groups without a checked button add
// nothing, a radio group adds one pair however many of its items name the
// key. Refused keys are appended to `refused` (with the reason) and written
// to the diagnostic log.
QString CollectDefinedParams(const QList<DefinedValue> &values, QStringList *refused = nullptr);
