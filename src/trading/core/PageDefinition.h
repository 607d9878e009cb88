#pragma once
// The trade pages' definition file "jiaoyi.xml" in the program folder: read
// anew for every page build and every reload of a deposit-period list,
// never cached, never written.
//
// The file is GBK; it is decoded with the encoding its XML declaration names
// (UTF-8 when it names none), as the XML rules say.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <optional>

// ProgramDir() + "jiaoyi.xml".
QString PageDefinitionPath();

// Loads the file; none when it is missing, unreadable, not well-formed XML or
// its document element is not "root". `error` (optional) says why.
//
// A failure is written to the diagnostic log once per process and kept as a
// notice that TakePageDefinitionNotice hands out once, so that the customer
// hears of a broken file once, not once per page.
std::optional<QDomDocument> LoadPageDefinition(const QString &path = PageDefinitionPath(), QString *error = nullptr);

// The notice of the first failed load that nobody has taken yet; empty when
// there is none. Taking it clears it.
QString TakePageDefinitionNotice();
// Forgets earlier reports (tests).
void ResetPageDefinitionReports();

// Attribute readers. Text: empty when absent. Int: -1 when absent or not a
// whole number. Float: 0 when absent or not a number.
QString ReadAttrText(const QDomElement &element, const QString &name);
int ReadAttrInt(const QDomElement &element, const QString &name);
double ReadAttrFloat(const QDomElement &element, const QString &name);
// "checked" is true only when its text is exactly "true".
bool ReadAttrChecked(const QDomElement &element);
