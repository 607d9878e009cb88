#pragma once
// What the calculator window does with a navigation its page asks for. The
// pages steer their borderless window by navigating to special names: the
// last part of the address (after the last "/" or "\"), upper-cased, is
// "EXIT" (close), "MINI" (minimise) or "X<dx>Y<dy>" with two whole numbers
// (move the window by dx, dy pixels). Only these are commands: a page named
// "xinxi.htm" is a page. Pages are opened only from the calculator pages'
// own folder; web addresses go to the system browser; anything else is
// refused (the window has no address bar).

#include <QString>
#include <QUrl>

namespace PageCommands {

enum class Kind { Navigate, Exit, Minimise, Move, External, Refused };

struct Command {
    Kind kind = Kind::Refused;
    int dx = 0;
    int dy = 0;
};

// The text after the last "/" or "\" of `target`, without query or fragment.
QString LastPart(const QString &target);
// "X-5Y12" (any letter case) → -5, 12. False for anything else, numbers out
// of range included.
bool ParseMove(const QString &lastPart, int *dx, int *dy);
// `pagesDir` is the folder of the calculator pages (absolute).
Command Classify(const QUrl &url, const QString &pagesDir);

} // namespace PageCommands
