/*
 * Sorts a navigation that a calculator page asks for into a window command, a web address for the
 * browser, a page inside the pages folder, or a refusal. Classify reduces the address to its last
 * part with LastPart, then tests the fixed names and ParseMove, then the scheme, and last the
 * folder.
 */
#include "PageCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace PageCommands {

namespace {

// Moves beyond this are no drag of a window.
constexpr int kMaxMove = 100000;

} // namespace

QString LastPart(const QString &target)
{
    QString s = target;
    const qsizetype cut = s.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        s.truncate(cut);
    // lastIndexOf gives -1 for a missing separator, so the later of the two wins; with neither,
    // the whole text is kept.
    const qsizetype slash = std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\'));
    return slash >= 0 ? s.mid(slash + 1) : s;
}

bool ParseMove(const QString &lastPart, int *dx, int *dy)
{
    static const QRegularExpression re(QStringLiteral("^X([+-]?\\d{1,6})Y([+-]?\\d{1,6})$"));
    const QRegularExpressionMatch m = re.match(lastPart.toUpper());
    if (!m.hasMatch())
        return false;
    const int x = m.captured(1).toInt();
    const int y = m.captured(2).toInt();
    // Six digits can reach 999999, so the range is narrowed here: "X200000Y0" matches the pattern
    // yet is refused, and dx and dy stay untouched on every refusal.
    if (std::abs(x) > kMaxMove || std::abs(y) > kMaxMove)
        return false;
    *dx = x;
    *dy = y;
    return true;
}

Command Classify(const QUrl &url, const QString &pagesDir)
{
    Command c;
    const QString last = LastPart(url.isLocalFile() ? url.toLocalFile() : url.path());
    const QString upper = last.toUpper();
    if (upper == QLatin1String("EXIT")) {
        c.kind = Kind::Exit;
        return c;
    }
    if (upper == QLatin1String("MINI")) {
        c.kind = Kind::Minimise;
        return c;
    }
    if (ParseMove(last, &c.dx, &c.dy)) {
        c.kind = Kind::Move;
        return c;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        c.kind = Kind::External;
        return c;
    }
    if (url.isLocalFile() && !pagesDir.isEmpty()) {
        const QString file = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
        QString dir = QDir::cleanPath(QFileInfo(pagesDir).absoluteFilePath());
        // Links resolved on both sides where they exist.
        const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
        const QString canonicalFile = QFileInfo(file).canonicalFilePath();
        const auto inside = [](const QString &f, const QString &d) {
            return !d.isEmpty() && f.startsWith(d + u'/');
        };
        // The added "/" keeps ".../html2/a.htm" out of ".../html". A missing file has an empty
        // canonical path and passes on the plain check alone; an existing one must also lie inside
        // after links are resolved.
        if (inside(file, dir) && (canonicalFile.isEmpty() || inside(canonicalFile, canonicalDir))) {
            c.kind = Kind::Navigate;
            return c;
        }
    }
    c.kind = Kind::Refused;
    return c;
}

} // namespace PageCommands
