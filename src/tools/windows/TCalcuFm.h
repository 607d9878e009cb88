#pragma once
// The pop-up calculator of an amount field: the keypad under (or above) the
// field, starting from the field's value. A result or an error closes it;
// Escape, Up or a click outside cancels it.

#include <QFrame>
#include <QPointer>

class CalcPad;
class QEventLoop;

class TCalcuFm : public QFrame
{
    Q_OBJECT
public:
    enum Result { Cancelled = 0, Ok = 1 };

    explicit TCalcuFm(double start, QWidget *parent = nullptr);
    ~TCalcuFm() override;

    // The pop-up being shown, or nullptr.
    static TCalcuFm *Current();

    Result Exec(const QPoint &topLeft);

    CalcPad *Pad = nullptr;
    bool Failed = false;
    double ResultValue = 0;
    Result ModalResult = Cancelled;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void closeWith(Result result);
    QEventLoop *m_loop = nullptr;
};
