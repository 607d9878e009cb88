#pragma once
// An amount or rate field with a drop-down calculator. The text is a number
// shown with thousands separators ("0" when new); the drop button, Down or
// F4 opens the calculator under the field on its value, and a result is
// written back rounded to the field's decimals — never a binary fraction.
// A calculator error reopens the calculator on 0; cancelling it (Escape, Up
// or a click outside) leaves the text the field had before.
//
// Use in a page:
//     auto *amount = new TMHCalcuEdit(this);
//     amount->SetDecimals(Formats::isYen(code) ? 0 : 2);   // 4 for rates
//     connect(amount, &QLineEdit::textChanged, this, &Page::amountChanged);
//     double value = amount->Value();

#include <QLineEdit>

class TMHCalcuEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMHCalcuEdit(QWidget *parent = nullptr);

    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);
    // The field's number (0 when empty or not a number).
    double Value() const;
    // Shows `value` rounded to the decimals, with separators.
    void SetValue(double value);

    // Opens the calculator and waits for it (see above). textChanged is
    // held back while it is open and sent once afterwards.
    void DropDown();

    bool SelectedOnce = false;
    bool LastError = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void regroup();
    int m_decimals = 2;
    bool m_dropping = false;
};
