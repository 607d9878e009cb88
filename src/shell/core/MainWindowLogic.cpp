/*
 * Helpers the main window calls to pick trade pages, the default page, strip texts, captions,
 * marquee frames, calculator links and the chart plug-in's mode and parameter, each computed from
 * its arguments alone.
 */
#include "MainWindowLogic.h"

#include "model/TIndexInfo.h"
#include "model/TMarketList.h"
#include "platform/core/Formats.h"
#include "platform/core/ProgramDir.h"

#include <QCryptographicHash>

namespace MainWindowLogic {

TransLayout TransLayoutFor(int type, bool fixedTerm, bool addBill)
{
    // Any type other than 1 or 2 takes the instant layout; e.g. type 1, demand, add-bill ticked
    // gives page 1 at height 520.
    switch (type) {
    case 1: return fixedTerm ? TransLayout{4, 435} : TransLayout{1, addBill ? 520 : 435};
    case 2: return fixedTerm ? TransLayout{5, 325} : TransLayout{2, 325};
    default: return fixedTerm ? TransLayout{3, 370} : TransLayout{0, 350};
    }
}

TransChoice ChooseTrans(int type, bool allowAppend, bool hasFixedTerm, bool onlyDemand)
{
    TransChoice choice;
    // Only the appended type 2 can be refused; e.g. type 2 with allowAppend false yields type 0
    // and refused true.
    choice.refused = type == 2 && !allowAppend;
    choice.type = choice.refused ? 0 : type;
    choice.fixedTerm = hasFixedTerm && !onlyDemand;
    return choice;
}

int DefaultPageIndex(const QString &defaultForm, const QStringList &classNames)
{
    for (int i = 0; i < classNames.size(); ++i)
        if (classNames[i].compare(defaultForm.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::vector<StripItem> StripItems(const TMarketList &indices)
{
    std::vector<StripItem> out;
    for (const auto &m : indices) {
        // Records without index info are skipped as well as hidden ones, so the result may be
        // shorter than the list.
        if (!m->Visible || !m->IndexInfo)
            continue;
        const int decimals = m->IndexInfo->Decimals < 0 ? 0 : m->IndexInfo->Decimals;
        StripItem item;
        item.text = m->IndexInfo->Name + QLatin1Char(' ') + QString::number(m->NewPrice(), 'f', decimals);
        item.color = m->UpValue > 0 ? QColor(Qt::red) : m->UpValue < 0 ? QColor(Qt::green) : QColor(Qt::white);
        out.push_back(item);
    }
    return out;
}

QString ClockCaption(const QString &title, double serverTime)
{
    return title + QStringLiteral(" [北京时间：") + Formats::formatDateTime(serverTime) + QStringLiteral("]");
}

QString MarqueeFrame(const QString &text, int step)
{
    const QString padded = QString(kMarqueeGap, QLatin1Char(' ')) + text;
    // The modulo wraps steps past the end; e.g. text "AB" pads to 22 characters, so step 23 shows
    // the frame of step 1. Negative steps show the unrotated frame.
    const qsizetype at = step < 0 ? 0 : step % padded.size();
    return padded.mid(at) + padded.left(at);
}

QString CalculatorPageFor(const QString &target)
{
    static const QStringList pages{QStringLiteral("InfoQuotePrice.htm"), QStringLiteral("InfoForeignSaveRate.htm"),
                                   QStringLiteral("CalcForeSaving.htm"), QStringLiteral("CalcExRate.htm")};
    // Takes the last segment after either separator, so "a\b/CalcExRate.htm" yields
    // "CalcExRate.htm"; the match is case-sensitive.
    const QString name = target.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    return pages.contains(name) ? QStringLiteral("FinanceCalculator\\html\\") + name : QString();
}

QString PluginProgram()
{
    return programFile(QStringLiteral("plugin\\SStar\\ss.exe"));
}

int EffectiveChartMode(int branchMode, bool pluginPresent)
{
    return branchMode == kChartPlugin && !pluginPresent ? kChartNative : branchMode;
}

QString PluginParameter(const QDateTime &t)
{
    // The time is formatted to the minute, so the digest changes once per minute.
    const QByteArray text = t.toString(QStringLiteral("yyyyMMddHHmm")).toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace MainWindowLogic
