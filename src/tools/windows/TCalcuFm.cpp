/*
 * Shows a CalcPad in a Qt::Popup frame and blocks in a local event loop in Exec until the frame is
 * hidden by a result, an error, a cancelling key or a click outside. ModalResult, ResultValue and
 * Failed carry the outcome, and Current gives the latest instance still alive.
 */
#include "TCalcuFm.h"

#include "CalcPad.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

QPointer<TCalcuFm> &slot()
{
    // QPointer turns null once that instance is destroyed.
    static QPointer<TCalcuFm> current;
    return current;
}

} // namespace

TCalcuFm::TCalcuFm(double start, QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("TCalcuFm"));
    setFrameShape(QFrame::Box);
    setFixedSize(212, 141);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Pad = new CalcPad(start, this, 20);
    layout->addWidget(Pad);
    connect(Pad, &CalcPad::result, this, [this](double value) {
        ResultValue = value;
        closeWith(Ok);
    });
    connect(Pad, &CalcPad::error, this, [this] {
        Failed = true;
        closeWith(Cancelled);
    });
    slot() = this;
}

TCalcuFm::~TCalcuFm()
{
    if (m_loop)
        m_loop->quit();
}

TCalcuFm *TCalcuFm::Current()
{
    return slot().data();
}

TCalcuFm::Result TCalcuFm::Exec(const QPoint &topLeft)
{
    setGeometry(QRect(topLeft, size()));
    show();
    activateWindow();
    Pad->setFocus(Qt::PopupFocusReason);
    QEventLoop loop;
    m_loop = &loop;
    QPointer<TCalcuFm> self(this);
    // A frame that is not visible would never be hidden to quit the loop, so the loop runs only
    // while visible.
    if (isVisible())
        loop.exec();
    // The destructor quits the loop too; after it ran, no member may be touched.
    if (!self)
        return Cancelled;
    m_loop = nullptr;
    return ModalResult;
}

void TCalcuFm::closeWith(Result result)
{
    // Set before hide, since hideEvent ends the loop and Exec reads this right after.
    ModalResult = result;
    hide();
}

void TCalcuFm::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}

void TCalcuFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Up) {
        closeWith(Cancelled);
        return;
    }
    QFrame::keyPressEvent(event);
}
