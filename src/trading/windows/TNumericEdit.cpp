#include "TNumericEdit.h"

#include "tools/core/CalcEngine.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kIntegerDigits = 12; // what the bank accepts
}

TNumericEdit::TNumericEdit(const QString &format, double maxValue, QWidget *parent) : TMHCalcuEdit(parent)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    if (maxValue > 0)
        m_integerDigits = std::max(1, int(std::floor(std::log10(maxValue))) + 1);
    else
        m_integerDigits = kIntegerDigits;
    m_formatDecimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    // Digits (grouping commas between them allowed) and the format's decimals.
    const QString integer = QStringLiteral("(,*\\d){0,%1},*").arg(m_integerDigits);
    const QString pattern = m_formatDecimals > 0
                                ? QStringLiteral("^%1(\\.\\d{0,%2})?$").arg(integer).arg(m_formatDecimals)
                                : QStringLiteral("^%1$").arg(integer);
    delete validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    SetDecimals(m_formatDecimals);
    if (maxValue > 0) {
        // The integer digits alone do not keep a rate at or below its limit.
        connect(this, &QLineEdit::textEdited, this, [this, maxValue](const QString &) {
            if (Value() > maxValue)
                SetValue(maxValue);
        });
    }
    SetValue(0);
}

void TNumericEdit::SetDecimals(int decimals)
{
    TMHCalcuEdit::SetDecimals(std::min(decimals, m_formatDecimals));
}

QString TNumericEdit::PlainText() const
{
    return text().trimmed().isEmpty() ? QString() : CalcEngine::ToText(Value(), m_formatDecimals);
}

void TNumericEdit::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void TNumericEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();
        return;
    default:
        TMHCalcuEdit::keyPressEvent(event);
    }
}

void TNumericEdit::focusOutEvent(QFocusEvent *event)
{
    // The typed value in the field's format; decimals beyond the format
    // never got in, and a fraction the currency does not take stays shown
    // (the calculator field's own regrouping would round it away).
    if (!text().trimmed().isEmpty()) {
        const double v = Value();
        const QString typed = CalcEngine::ToText(v, m_formatDecimals);
        if (CalcEngine::ToText(v, Decimals()).toDouble() == typed.toDouble())
            SetValue(v);
        else
            setText(CalcEngine::Grouped(typed));
    }
    QLineEdit::focusOutEvent(event);
    SelectedOnce = false;
}
