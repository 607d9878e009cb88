#pragma once
// The number fields of the trade pages (amounts, rates, the numeric defined
// fields): typed digits with at most the format's decimals and below the
// field's limit. The mouse wheel and the arrow and page keys change nothing:
// a trade amount never changes under the mouse or a stray key.

#include <QLineEdit>

class TNumericEdit : public QLineEdit
{
    Q_OBJECT
public:
    // `format` "0", "0.00" or "0.0000"; `maxValue` 0: no limit beyond the
    // bank's twelve integer digits.
    TNumericEdit(const QString &format, double maxValue, QWidget *parent = nullptr);

    // The value typed; 0 when the text is not a number.
    double Value() const;
    // Shows the value in the field's format.
    void SetValue(double value);
    int Decimals() const { return m_decimals; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_decimals = 2;
};
