/*
 * Maps window class names to help topics through one fixed table and turns a topic into an HTML
 * page under the program's help folder. TopicOf scans the table, WindowClasses lists it in table
 * order, and Topics removes repeats behind the start topic. Find falls back to the start page,
 * then checks that the chosen page opens for reading.
 */
#include "HelpTopics.h"

#include "platform/core/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HelpTopics {

namespace {

// One table row; several classes share a topic, so topics repeat across rows.
struct Entry {
    const char *windowClass;
    const char *topic;
};

// Window classes and their topics. Pages first, then the dialogs.
constexpr Entry kEntries[] = {
    {"TMainfm", "1gs"},
    {"TCollFm", "overview"},
    {"TAccountFm", "account"},
    {"TDevolveFm", "deals"},
    {"TjhInfoFm", "news"},
    {"Tmarketfm", "market"},
    {"TProfitFm", "profit"},
    {"TCalendarFm", "calendar"},
    {"TLoginFm", "login"},
    {"TChooseAcctFm", "choose-account"},
    {"TOtherAcctlistFm", "choose-account"},
    {"TAcctDetailfm", "statement"},
    {"TfmSelectCurr", "account"},
    {"TradeArea", "trade"},
    {"TTransConfirmDlg", "trade"},
    {"TTransDQConfirmDlg", "trade"},
    {"TDeleConfirmDlg", "trade"},
    {"TAddDeleConfirmDlg", "trade"},
    {"TAddDeleDQConfirmDlg", "trade"},
    {"TDeleCancelConfirmDlg", "trade"},
    {"TAddTransPopupFm", "trade"},
    {"TJsTransPopupFm", "trade"},
    {"TDealSuccessFm", "trade"},
    {"TUserMarketFm", "quotes"},
    {"TCustomZhiShuFm", "quotes"},
    {"TBulletinFm", "news"},
    {"TEditDiaryFm", "calendar"},
    {"TClockFM", "tools"},
    {"TCalculateFm", "tools"},
    {"TNBSettingFm", "options"},
    {"TPrintFm", "print"},
};

} // namespace

QString Folder()
{
    return programFile(QStringLiteral("help")) + QDir::separator();
}

QString FileOf(const QString &topic)
{
    return Folder() + topic + QStringLiteral(".htm");
}

QString TopicOf(const QString &windowClass)
{
    // First match wins and the comparison is case-sensitive; an unknown class such as "Foo" yields
    // an empty string.
    for (const Entry &e : kEntries)
        if (windowClass == QLatin1String(e.windowClass))
            return QString::fromLatin1(e.topic);
    return {};
}

QStringList WindowClasses()
{
    QStringList out;
    for (const Entry &e : kEntries)
        out << QString::fromLatin1(e.windowClass);
    return out;
}

QStringList Topics()
{
    QStringList out{QString::fromLatin1(kStartTopic)};
    // Keeps first-seen order, so "choose-account" appears once though two classes map to it.
    for (const Entry &e : kEntries)
        if (!out.contains(QLatin1String(e.topic)))
            out << QString::fromLatin1(e.topic);
    return out;
}

Lookup Find(const QString &topic)
{
    Lookup result;
    // An empty topic goes straight to the start page instead of probing a page named only ".htm".
    QString file = topic.isEmpty() ? QString() : FileOf(topic);
    if (file.isEmpty() || !QFileInfo::exists(file))
        file = FileOf(QString::fromLatin1(kStartTopic));
    // When even the start page is absent, the default state Missing is returned with an empty
    // file.
    if (!QFileInfo::exists(file))
        return result;
    result.file = file;
    QFile f(file);
    // A directory named like the page exists but is not a file, so it counts as Unreadable; the
    // opened file closes when f goes out of scope.
    result.state = QFileInfo(file).isFile() && f.open(QIODevice::ReadOnly) ? Lookup::Found : Lookup::Unreadable;
    return result;
}

} // namespace HelpTopics
