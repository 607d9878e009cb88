/*
 * A modal frameless dialog with a hand-made title strip and close button above a CalcPad. Presses
 * on the strip or its caption reach eventFilter, which asks the platform to move the window and,
 * when that is refused, moves it by following the mouse.
 */
#include "TCalculateFm.h"

#include "CalcPad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TCalculateFm::TCalculateFm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TCalculateFm"));
    setWindowTitle(QStringLiteral("数字计算器"));
    setFixedSize(214, 197);
    setStyleSheet(QStringLiteral("TCalculateFm{border:1px solid #3598D9;background:#E1E1E1;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    PnlTitle = new QWidget(this);
    PnlTitle->setObjectName(QStringLiteral("PnlTitle"));
    PnlTitle->setAutoFillBackground(true);
    PnlTitle->setStyleSheet(QStringLiteral("#PnlTitle{background:#3598D9;} QLabel{color:white;font-weight:bold;}"));
    auto *title = new QHBoxLayout(PnlTitle);
    title->setContentsMargins(6, 1, 2, 1);
    lblCaption = new QLabel(QStringLiteral("数字计算器"), PnlTitle);
    BtnClose = new QToolButton(PnlTitle);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setText(QStringLiteral("×"));
    BtnClose->setAutoRaise(true);
    BtnClose->setFocusPolicy(Qt::NoFocus);
    title->addWidget(lblCaption, 1);
    title->addWidget(BtnClose);
    outer->addWidget(PnlTitle);
    Pad = new CalcPad(0, this);
    outer->addWidget(Pad, 1);
    Pad->setFocus();
    // Rejecting ends exec in ShowNumericCalculator, whose stack object is then destroyed.
    connect(BtnClose, &QToolButton::clicked, this, &QDialog::reject);
    // Both are watched because a press on the caption is delivered to the label first.
    PnlTitle->installEventFilter(this);
    lblCaption->installEventFilter(this);
}

void TCalculateFm::ShowNumericCalculator(QWidget *parent)
{
    TCalculateFm calculator(parent);
    calculator.exec();
}

bool TCalculateFm::eventFilter(QObject *watched, QEvent *event)
{
    // The title strip drags the window.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A system move takes over the whole drag, so no manual drag starts.
            if (windowHandle() && windowHandle()->startSystemMove())
                return true;
            m_dragging = true;
            // Offset of the cursor from the window corner: window at (100, 100) and press at (130,
            // 110) give (30, 10); the cursor then at (200, 150) puts the window at (170, 140).
            m_dragFrom = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragFrom);
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The release is only noted, not consumed.
        m_dragging = false;
    }
    return QDialog::eventFilter(watched, event);
}
