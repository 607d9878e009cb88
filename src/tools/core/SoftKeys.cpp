/*
 * Holds the key faces and the case switch as free functions, and in SoftKeyState the field being
 * typed into with a one-shot mark saying it is to be emptied before the first key. ShowFor arms
 * the mark, TakeClear consumes it and Forget drops both the target and the mark.
 */
#include "SoftKeys.h"

namespace SoftKeys {

const QList<QStringList> &Rows()
{
    // Built once on the first call; the rows hold 14, 14, 14, 13 and 13 keys.
    static const QList<QStringList> rows = {
        QStringList{QStringLiteral("~"), QStringLiteral("!"), QStringLiteral("@"), QStringLiteral("#"),
                    QStringLiteral("$"), QStringLiteral("%"), QStringLiteral("^"), QStringLiteral("&"),
                    QStringLiteral("*"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("_"),
                    QStringLiteral("+"), QStringLiteral("|")},
        QStringList{QStringLiteral("`"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                    QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("-"),
                    QStringLiteral("="), QStringLiteral("\\")},
        QStringList{QStringLiteral("q"), QStringLiteral("w"), QStringLiteral("e"), QStringLiteral("r"),
                    QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("u"), QStringLiteral("i"),
                    QStringLiteral("o"), QStringLiteral("p"), QStringLiteral("["), QStringLiteral("]"),
                    QStringLiteral("{"), QStringLiteral("}")},
        QStringList{QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("f"),
                    QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("j"), QStringLiteral("k"),
                    QStringLiteral("l"), QStringLiteral(":"), QStringLiteral("\""), QStringLiteral(";"),
                    QStringLiteral("'")},
        QStringList{QStringLiteral("z"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("v"),
                    QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("<"),
                    QStringLiteral(">"), QStringLiteral("?"), QStringLiteral(","), QStringLiteral("."),
                    QStringLiteral("/")},
    };
    return rows;
}

bool IsLetter(const QString &face)
{
    if (face.size() != 1)
        return false;
    const char16_t c = face.at(0).unicode();
    // Only the ASCII letters count; accented letters, digits and signs are never switched.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString Switched(const QString &face)
{
    if (!IsLetter(face))
        return face;
    // For example 'q' (113) becomes 'Q' (81), and 'Q' becomes 'q'.
    const char16_t c = face.at(0).unicode();
    // Codes up to 96 are the capitals: 32 higher is the small letter.
    return QString(QChar(c <= 96 ? c + 32 : c - 32));
}

} // namespace SoftKeys

void SoftKeyState::ShowFor(const void *target)
{
    if (target != m_target) {
        m_target = target;
        // Moving to nullptr disarms the mark and a new non-null target arms it. Calling again with
        // the same target changes nothing, so an armed mark stays armed and a taken one stays off.
        m_clearPending = target != nullptr;
    }
}

bool SoftKeyState::TakeClear()
{
    // Reading and clearing in one step means only the first key after ShowFor empties the field.
    const bool clear = m_clearPending;
    m_clearPending = false;
    return clear;
}

void SoftKeyState::Forget()
{
    // After Forget, showing for the previous field again counts as a change and arms the mark.
    m_target = nullptr;
    m_clearPending = false;
}
