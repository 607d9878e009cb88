/*
 * Reads the trade pages' definition file and hands it out as a DOM document whose document element
 * must be root. The file's bytes are decoded by the encoding its declaration names, with UTF-8 as
 * the fallback, before parsing. The first failed load in a process is written to the diagnostic
 * log and kept in g_notice until TakePageDefinitionNotice hands it out, and g_reported stops any
 * later failure from doing either until ResetPageDefinitionReports. The attribute readers turn
 * missing or malformed attributes into fixed defaults.
 */
#include "PageDefinition.h"

#include "bank/core/DiagnosticLog.h"
#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProgramDir.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

// Set by the first failure and cleared only by ResetPageDefinitionReports, so taking the notice
// does not re-arm reporting.
bool g_reported = false;
QString g_notice;

void reportFailure(const QString &text)
{
    if (g_reported)
        return;
    g_reported = true;
    g_notice = text;
    DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n") + text);
}

// The text of the file, decoded by the encoding of its declaration, with
// the declaration removed (the text is no longer in that encoding).
QString decodeDeclared(const QByteArray &bytes)
{
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"'][^>]*\\?>"));
    // Only the first 256 bytes are searched, read as Latin-1 so the ASCII declaration can be
    // matched before the real encoding is known.
    const QString head = QString::fromLatin1(bytes.left(256));
    const auto m = decl.match(head);
    // Without a declaration that names an encoding, the whole file is read as UTF-8.
    if (!m.hasMatch())
        return QString::fromUtf8(bytes);
    // Decoding starts right after the declaration, so the parser receives text without an encoding
    // claim that no longer fits it.
    const QString text = Gbk::decodeAs(bytes.mid(m.capturedEnd(0)), m.captured(1));
    return text;
}

} // namespace

QString PageDefinitionPath()
{
    return ProgramDir() + QStringLiteral("jiaoyi.xml");
}

std::optional<QDomDocument> LoadPageDefinition(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QDomDocument> {
        const QString text = QStringLiteral("交易页面定义文件 jiaoyi.xml 无法使用：") + why;
        if (error)
            *error = text;
        // Every failure still fills error, but only the first one in the process reaches the log
        // and the notice.
        reportFailure(text);
        return std::nullopt;
    };
    QFile f(path);
    if (!f.exists())
        return fail(QStringLiteral("文件不存在"));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("文件无法读取"));
    const QByteArray bytes = f.readAll();
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(decodeDeclared(bytes), &message, &line, &column))
        return fail(QStringLiteral("格式错误（第%1行第%2列：%3）").arg(line).arg(column).arg(message));
    if (doc.documentElement().tagName() != QLatin1String("root"))
        return fail(QStringLiteral("缺少 root 元素"));
    // On success, error is cleared so a caller reusing the string sees no earlier reason.
    if (error)
        error->clear();
    return doc;
}

QString TakePageDefinitionNotice()
{
    // Hands out the notice and clears it in one step, so a second call returns an empty string.
    return std::exchange(g_notice, QString());
}

void ResetPageDefinitionReports()
{
    g_reported = false;
    g_notice.clear();
}

QString ReadAttrText(const QDomElement &element, const QString &name)
{
    return element.attribute(name);
}

int ReadAttrInt(const QDomElement &element, const QString &name)
{
    bool ok = false;
    // The text is trimmed first: " 12 " gives 12, while "1.5" or an empty value gives -1. A
    // literal "-1" also gives -1.
    const int v = element.attribute(name).trimmed().toInt(&ok);
    return ok ? v : -1;
}

double ReadAttrFloat(const QDomElement &element, const QString &name)
{
    bool ok = false;
    const double v = element.attribute(name).trimmed().toDouble(&ok);
    // Non-finite values count as invalid and become 0, just as an absent attribute does.
    return ok && std::isfinite(v) ? v : 0;
}

bool ReadAttrChecked(const QDomElement &element)
{
    return element.attribute(QStringLiteral("checked")) == QLatin1String("true");
}
