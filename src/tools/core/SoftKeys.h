#pragma once
// The on-screen keyboard's keys and state, without the window: five rows of
// character keys in a fixed order, the letter keys switched between lower
// and upper case, and the target that the keys type into with its
// clear-on-first-key mark.

#include <QList>
#include <QString>
#include <QStringList>

namespace SoftKeys {

inline constexpr int kKeyWidth = 28;  // square keys
inline constexpr int kRowPitch = 22;  // vertical distance of two rows
inline constexpr int kGapBelowField = 5;

// The character keys row by row (68 in all), lower-case letters.
const QList<QStringList> &Rows();
// True for the 26 letter keys (the only ones the case switch changes).
bool IsLetter(const QString &face);
// The face after the case switch: letters change case, other keys stay.
QString Switched(const QString &face);

} // namespace SoftKeys

// Which field the keyboard types into and whether the field is still to be
// emptied by the first key. Targets are compared by identity only.
class SoftKeyState
{
public:
    // Sets the target. The clear-on-first-key mark is armed only when the
    // target changes: showing the keyboard again for the same field keeps
    // what was typed.
    void ShowFor(const void *target);
    const void *Target() const { return m_target; }
    bool ClearPending() const { return m_clearPending; }
    // A key is about to be typed: true when the field must be emptied first
    // (the mark is cleared).
    bool TakeClear();
    void Forget();

private:
    const void *m_target = nullptr;
    bool m_clearPending = false;
};
