#pragma once
// The calculator keypad with its display line, over CalcKeypad. Keys of the
// physical keyboard work too (digits, operators, parentheses, Enter or "="
// for the result, Backspace, Delete to clear).

#include "tools/core/CalcKeypad.h"

#include <QWidget>

class QLabel;
class QToolButton;

class CalcPad : public QWidget
{
    Q_OBJECT
public:
    explicit CalcPad(double start = 0, QWidget *parent = nullptr, int keyHeight = 24);

    // Presses one key (the keypad's codes).
    void Press(QChar key);
    QString DisplayText() const;
    double Value() const { return m_keypad.Value(); }
    QToolButton *Key(QChar key) const;

    QLabel *Display = nullptr;

signals:
    void result(double value);
    void error(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CalcKeypad m_keypad;
    QList<QToolButton *> m_keys;
};
