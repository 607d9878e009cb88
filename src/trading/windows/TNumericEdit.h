#pragma once
// The number fields of the trade pages (amounts, rates, the numeric defined
// fields): calculator fields (F4 or the drop button opens the calculator)
// that take typed digits with at most the field's decimals and stay below
// the field's limit. The mouse wheel and the arrow and page keys change
// nothing and open nothing: a trade amount never changes under the mouse or
// a stray key.

#include "tools/windows/TMHCalcuEdit.h"

class TNumericEdit : public TMHCalcuEdit
{
    Q_OBJECT
public:
    // `format` "0", "0.00" or "0.0000"; `maxValue` 0: no limit beyond the
    // bank's twelve integer digits.
    TNumericEdit(const QString &format, double maxValue, QWidget *parent = nullptr);

    // The decimals a value is shown and rounded to (an amount of yen: 0).
    // Typing keeps the format's decimals and a typed fraction stays, so
    // that the page's check tells the customer instead of a changed amount.
    void SetDecimals(int decimals);
    // The value as the bank reads it: no grouping, the field's decimals.
    QString PlainText() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_integerDigits = 12;
    int m_formatDecimals = 2;
};
