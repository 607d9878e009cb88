/*
 * Builds a display label over a grid of tool buttons from the kKeys table and passes every click
 * or recognised physical key to one CalcKeypad through Press. After each key the display shows the
 * keypad's text, and a finished result or an error goes out as the result or error signal.
 */
#include "CalcPad.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One button: the keypad code it sends, its face text in UTF-8, and its grid cell; a span above 1
// marks the tall "=" key.
struct KeyDef {
    QChar code;
    const char *face;
    int row, column, span;
};

const KeyDef kKeys[] = {
    {CalcKeypad::kClear, "C", 0, 0, 1}, {CalcKeypad::kBack, "←", 0, 1, 1}, {u'(', "(", 0, 2, 1}, {u')', ")", 0, 3, 1},
    {u'7', "7", 1, 0, 1}, {u'8', "8", 1, 1, 1}, {u'9', "9", 1, 2, 1}, {u'/', "÷", 1, 3, 1},
    {u'4', "4", 2, 0, 1}, {u'5', "5", 2, 1, 1}, {u'6', "6", 2, 2, 1}, {u'*', "×", 2, 3, 1},
    {u'1', "1", 3, 0, 1}, {u'2', "2", 3, 1, 1}, {u'3', "3", 3, 2, 1}, {u'-', "-", 3, 3, 1},
    {u'0', "0", 4, 0, 1}, {u'.', ".", 4, 1, 1}, {CalcKeypad::kNegate, "±", 4, 2, 1}, {u'+', "+", 4, 3, 1},
    {CalcKeypad::kEquals, "=", 0, 4, 5},
};

} // namespace

CalcPad::CalcPad(double start, QWidget *parent, int keyHeight) : QWidget(parent), m_keypad(start)
{
    // Strong focus lets physical keys reach keyPressEvent; the buttons take no focus, so clicking
    // them leaves focus on the pad.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    Display = new QLabel(this);
    Display->setObjectName(QStringLiteral("Display"));
    Display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Display->setStyleSheet(QStringLiteral("background:white;border:1px solid #7F9DB9;padding:0 3px;"));
    Display->setFixedHeight(keyHeight);
    layout->addWidget(Display);
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    for (const KeyDef &k : kKeys) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromUtf8(k.face));
        // This int property is what Key compares against when it searches.
        button->setProperty("code", QVariant::fromValue(int(k.code.unicode())));
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The spanning key gets no minimum height because it stretches over all five rows.
        button->setMinimumHeight(k.span > 1 ? 0 : keyHeight - 4);
        const QChar code = k.code;
        connect(button, &QToolButton::clicked, this, [this, code] { Press(code); });
        // "=" stands in a column of its own on the right, all rows high.
        if (k.span > 1)
            grid->addWidget(button, 0, 4, 5, 1);
        else
            grid->addWidget(button, k.row, k.column);
        m_keys << button;
    }
    layout->addLayout(grid, 1);
    Display->setText(m_keypad.Display());
}

QToolButton *CalcPad::Key(QChar key) const
{
    for (QToolButton *b : m_keys)
        if (b->property("code").toInt() == key.unicode())
            return b;
    // A linear search over the buttons; nullptr when no button sends that code.
    return nullptr;
}

QString CalcPad::DisplayText() const
{
    return Display->text();
}

void CalcPad::Press(QChar key)
{
    const CalcKeypad::Outcome outcome = m_keypad.Press(key);
    Display->setText(m_keypad.Display());
    if (outcome == CalcKeypad::Outcome::Result)
        emit result(m_keypad.Value());
    else if (outcome == CalcKeypad::Outcome::Error)
        emit error(m_keypad.Error());
}

void CalcPad::keyPressEvent(QKeyEvent *event)
{
    const QChar key = CalcKeypad::KeyOf(event->key(), event->text());
    if (key.isNull()) {
        // Unrecognised keys go to QWidget's handler, which ignores them, so they travel on to the
        // parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    Press(key == u'=' ? CalcKeypad::kEquals : key);
}
