/*
 * Builds and runs the one on-screen keyboard, a frameless tool window whose character keys come
 * from SoftKeys::Rows. ShowForField creates the keyboard on demand in a process-wide QPointer
 * slot, points it at a field, places it under that field and shows it without activating it.
 * AttachToField hooks the application's focus changes so that moving into a field shows the
 * keyboard. Every key click first runs prepareTarget, which activates the field's window and
 * applies SoftKeyState's pending clear, and then posts a press and a release to the field. Closing
 * empties the slot, so the next show builds a new keyboard.
 */
#include "TFrmsoftkey.h"

#include "tools/core/PopupPlacement.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Holds the one keyboard in a QPointer, so it reads null once the widget is deleted
// (WA_DeleteOnClose) as well as after closeEvent resets it.
QPointer<TFrmsoftkey> &slot()
{
    static QPointer<TFrmsoftkey> keyboard;
    return keyboard;
}

// Builds one fixed-size key that never takes focus. The character it types is kept in the "face"
// property, which ClickCharacter and SwitchCase read instead of the displayed text.
QToolButton *makeKey(const QString &face, int width, QWidget *parent)
{
    auto *key = new QToolButton(parent);
    // "&" is doubled on the face so it is not taken as a mnemonic.
    key->setText(face == QStringLiteral("&") ? QStringLiteral("&&") : face);
    key->setProperty("face", face);
    // The height is one pixel less than SoftKeys::kRowPitch, and the grid below adds a 1-pixel row
    // spacing.
    key->setFixedSize(width, SoftKeys::kRowPitch - 1);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

} // namespace

TFrmsoftkey::TFrmsoftkey(QWidget *ownerForm)
    : QWidget(ownerForm, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TFrmsoftkey"));
    // The window is deleted when it is closed, and the QPointer slot then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TFrmsoftkey{background:#E1E1E1;border:1px solid #3598D9;}"
                                 "QToolButton{background:white;border:1px solid #9DB9D9;}"
                                 "QToolButton[letter=\"true\"]{color:#0B4E9B;font-weight:bold;}"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 2, 3, 3);
    outer->setSpacing(2);
    auto *title = new QHBoxLayout;
    lblTitle = new QLabel(QStringLiteral("密码输入器"), this);
    lblTitle->setStyleSheet(QStringLiteral("color:#075386;font-weight:bold;"));
    BtnUseKeyboard = new QPushButton(QStringLiteral("使用键盘输入"), this);
    BtnUseKeyboard->setObjectName(QStringLiteral("BtnUseKeyboard"));
    BtnUseKeyboard->setFocusPolicy(Qt::NoFocus);
    title->addWidget(lblTitle);
    title->addStretch();
    title->addWidget(BtnUseKeyboard);
    outer->addLayout(title);

    auto *panel = new QGridLayout;
    panel->setHorizontalSpacing(1);
    panel->setVerticalSpacing(1);
    // Each SoftKeys row becomes one grid row, with character keys filling columns from 0. Rows 0,
    // 2 and 3 also get a wide key spanning columns 14 to 16.
    const QList<QStringList> &rows = SoftKeys::Rows();
    for (int r = 0; r < rows.size(); ++r) {
        int c = 0;
        for (const QString &face : rows[r]) {
            QToolButton *key = makeKey(face, SoftKeys::kKeyWidth, this);
            // The dynamic letter property selects the QToolButton[letter="true"] rule of the style
            // sheet.
            key->setProperty("letter", SoftKeys::IsLetter(face));
            // The lambda captures the button, so each click reads that key's current face.
            connect(key, &QToolButton::clicked, this, [this, key] { ClickCharacter(key); });
            panel->addWidget(key, r, c++);
            CharacterKeys << key;
        }
        QToolButton *wide = nullptr;
        if (r == 0)
            wide = BtnBack = makeKey(QStringLiteral("退格"), 3 * SoftKeys::kKeyWidth, this);
        else if (r == 2)
            wide = BtnCase = makeKey(QStringLiteral("切换大/小写"), 3 * SoftKeys::kKeyWidth, this);
        else if (r == 3)
            wide = BtnDone = makeKey(QStringLiteral("确定"), 3 * SoftKeys::kKeyWidth, this);
        if (wide)
            panel->addWidget(wide, r, 14, 1, 3);
    }
    outer->addLayout(panel);
    // BtnBack, BtnCase and BtnDone are created only for rows 0, 2 and 3 of the loop above, so
    // these connects need Rows() to reach row 3.
    connect(BtnBack, &QToolButton::clicked, this, &TFrmsoftkey::ClickBackspace);
    connect(BtnCase, &QToolButton::clicked, this, &TFrmsoftkey::SwitchCase);
    // 确定 only closes the window; the typed characters are already in the field.
    connect(BtnDone, &QToolButton::clicked, this, &QWidget::close);
    connect(BtnUseKeyboard, &QPushButton::clicked, this, &TFrmsoftkey::UseKeyboard);
    // This fixes the window size from the layout before placeUnder reads size().
    adjustSize();
}

TFrmsoftkey *TFrmsoftkey::Current()
{
    return slot().data();
}

TFrmsoftkey *TFrmsoftkey::ShowForField(QWidget *ownerForm, QLineEdit *field)
{
    // A null field shows nothing. Without an ownerForm, the field's own window owns a new
    // keyboard. An existing keyboard is reused as it is, whichever window owns it.
    if (!field)
        return nullptr;
    if (!slot())
        slot() = new TFrmsoftkey(ownerForm ? ownerForm : field->window());
    TFrmsoftkey *keyboard = slot();
    keyboard->retarget(field);
    keyboard->placeUnder(field);
    keyboard->show();
    keyboard->raise();
    return keyboard;
}

void TFrmsoftkey::AttachToField(QLineEdit *field)
{
    if (!field)
        return;
    QPointer<QLineEdit> watched(field);
    // The connection's context object is the field, so the connection goes when the field is
    // deleted; watched guards the calls in between. Each call to AttachToField adds one more
    // connection.
    QObject::connect(qApp, &QApplication::focusChanged, field, [watched](QWidget *old, QWidget *now) {
        // Only a move from another control of the same window: the window
        // coming back to the front hands the focus over from nowhere.
        if (!watched || now != watched || !old || old == watched || old->window() != watched->window())
            return;
        ShowForField(watched->window(), watched);
    });
}

void TFrmsoftkey::retarget(QLineEdit *field)
{
    m_target = field;
    // SoftKeyState is told the new field, and its TakeClear later reports whether the field must
    // be emptied before the first key.
    m_state.ShowFor(field);
}

void TFrmsoftkey::placeUnder(QLineEdit *field)
{
    // This is the field's rectangle in global coordinates. PopupPlacement::Below picks a position
    // under it, kGapBelowField apart, within the screen's available area. With no screen at all,
    // the field rectangle itself serves as the area.
    const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    QScreen *screen = field->screen() ? field->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : fieldRect;
    move(PopupPlacement::Below(fieldRect, size(), area, SoftKeys::kGapBelowField));
}

bool TFrmsoftkey::prepareTarget()
{
    // Returns false once the target field is gone, so a click after it is deleted does nothing.
    if (!m_target)
        return false;
    QWidget *window = m_target->window();
    // The field's window is activated here, because the keyboard window itself is never activated.
    if (!window->isActiveWindow())
        window->activateWindow();
    // When SoftKeyState reports a pending clear, the field is emptied before this key's events are
    // posted.
    if (m_state.TakeClear())
        m_target->clear();
    return true;
}

void TFrmsoftkey::post(int key, const QString &text)
{
    // Queued for the field alone: quick clicks keep their order, and no
    // other widget can receive them.
    QCoreApplication::postEvent(m_target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(m_target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void TFrmsoftkey::ClickCharacter(QToolButton *key)
{
    if (!key || !prepareTarget())
        return;
    const QString face = key->property("face").toString();
    if (face.isEmpty())
        return;
    // QLineEdit inserts the event's text, so Key_unknown with the first character of the face
    // types exactly that character.
    post(Qt::Key_unknown, face.left(1));
}

void TFrmsoftkey::ClickBackspace()
{
    if (!prepareTarget())
        return;
    // QLineEdit acts on the Key_Backspace code; QChar(8) is the matching control character for the
    // event text.
    post(Qt::Key_Backspace, QString(QChar(8)));
}

void TFrmsoftkey::SwitchCase()
{
    // Only the face and the displayed text change; the letter property set at construction stays
    // as it was.
    for (QToolButton *key : std::as_const(CharacterKeys)) {
        const QString face = key->property("face").toString();
        if (!SoftKeys::IsLetter(face))
            continue;
        const QString switched = SoftKeys::Switched(face);
        key->setProperty("face", switched);
        key->setText(switched);
    }
}

void TFrmsoftkey::UseKeyboard()
{
    // The target is copied first because close() resets the slot and schedules this widget for
    // deletion.
    QPointer<QLineEdit> target = m_target;
    close();
    if (!target)
        return;
    // Switching to the physical keyboard starts the field empty and then hands the focus back to
    // it.
    target->clear();
    target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

void TFrmsoftkey::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The title strip and the free area of the key panel drag the window.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    // The press position's offset from the window's top-left corner, so that moving keeps the grab
    // point under the cursor.
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFrmsoftkey::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragFrom);
}

void TFrmsoftkey::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TFrmsoftkey::closeEvent(QCloseEvent *event)
{
    // The next ShowForField makes a fresh keyboard (lower case, armed).
    if (slot() == this)
        slot() = nullptr;
    QWidget::closeEvent(event);
}
