#include "TNumericEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kIntegerDigits = 12; // what the bank accepts
}

TNumericEdit::TNumericEdit(const QString &format, double maxValue, QWidget *parent) : QLineEdit(parent)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    m_decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    int digits = kIntegerDigits;
    if (maxValue > 0)
        digits = std::max(1, int(std::floor(std::log10(maxValue))) + 1);
    const QString pattern = m_decimals > 0 ? QStringLiteral("^\\d{0,%1}(\\.\\d{0,%2})?$").arg(digits).arg(m_decimals)
                                           : QStringLiteral("^\\d{0,%1}$").arg(digits);
    auto *v = new QRegularExpressionValidator(QRegularExpression(pattern), this);
    setValidator(v);
    if (maxValue > 0) {
        // The integer digits alone do not keep a rate at or below its limit.
        connect(this, &QLineEdit::textEdited, this, [this, maxValue](const QString &) {
            if (Value() > maxValue)
                SetValue(maxValue);
        });
    }
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

double TNumericEdit::Value() const
{
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

void TNumericEdit::SetValue(double value)
{
    setText(QString::number(value, 'f', m_decimals));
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
        QLineEdit::keyPressEvent(event);
    }
}

void TNumericEdit::focusOutEvent(QFocusEvent *event)
{
    // The typed value in the field's format; decimals beyond it never got in.
    if (!text().trimmed().isEmpty())
        SetValue(Value());
    QLineEdit::focusOutEvent(event);
}
