#pragma once
// The numeric calculator "数字计算器": a small borderless window with a title
// strip (dragged to move the window) and a close button "×" over the
// keypad.

#include <QDialog>

class CalcPad;
class QLabel;
class QToolButton;

class TCalculateFm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalculateFm(QWidget *parent = nullptr);

    // Creates the window, shows it modally and destroys it.
    static void ShowNumericCalculator(QWidget *parent);

    QWidget *PnlTitle = nullptr;
    QLabel *lblCaption = nullptr;
    QToolButton *BtnClose = nullptr;
    CalcPad *Pad = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_dragFrom;
    bool m_dragging = false;
};
