#pragma once
// The on-screen keyboard "密码输入器": character keys that type into one
// field of another window. Each key press is posted to that field alone as
// a key event (never injected system-wide), and the keyboard never takes the
// focus, so the field keeps its caret and its password mask. At most one
// keyboard exists; it belongs to the field's window.

#include "tools/core/SoftKeys.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

class TFrmsoftkey : public QWidget
{
    Q_OBJECT
public:
    // Shows the keyboard under `field` (creating it, owned by `ownerForm`,
    // when none exists) and makes the field its target. Showing it again
    // for the same field keeps what was typed; another field is emptied by
    // its first key.
    static TFrmsoftkey *ShowForField(QWidget *ownerForm, QLineEdit *field);
    // Shows the keyboard whenever the focus moves to `field` from another
    // control of the same window. Re-activating the window (the focus coming
    // back from elsewhere) does not show it again.
    static void AttachToField(QLineEdit *field);
    // The open keyboard, or nullptr.
    static TFrmsoftkey *Current();

    QLineEdit *Target() const { return m_target; }
    // The character keys, row by row, and the wide keys.
    QList<QToolButton *> CharacterKeys;
    QToolButton *BtnBack = nullptr;
    QToolButton *BtnCase = nullptr;
    QToolButton *BtnDone = nullptr;
    QPushButton *BtnUseKeyboard = nullptr;
    QLabel *lblTitle = nullptr;

    // What a click does (the buttons call these).
    void ClickCharacter(QToolButton *key);
    void ClickBackspace();
    void SwitchCase();
    void UseKeyboard();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit TFrmsoftkey(QWidget *ownerForm);
    void retarget(QLineEdit *field);
    void placeUnder(QLineEdit *field);
    bool prepareTarget();
    void post(int key, const QString &text);

    QPointer<QLineEdit> m_target;
    SoftKeyState m_state;
    QPoint m_dragFrom;
    bool m_dragging = false;
};
