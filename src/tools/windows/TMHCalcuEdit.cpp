/*
 * Implements the amount field: a right-aligned line edit whose validator admits an optional minus,
 * up to 20 digits or commas, and up to 10 decimals. Values pass through CalcEngine in both
 * directions. ParseField reads the text, while ToText and Grouped write it rounded to m_decimals
 * with separators. DropDown opens a TCalcuFm under the field with the field's signals blocked, and
 * repeats while the calculator reports a failure. Losing focus regroups the text, and the first
 * click after gaining focus selects all of it.
 */
#include "TMHCalcuEdit.h"

#include "TCalcuFm.h"
#include "tools/core/CalcEngine.h"
#include "tools/core/PopupPlacement.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace {

// The drop button's picture "CALC": a small calculator.
QIcon calcPicture()
{
    QPixmap pix(14, 14);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawRect(1, 0, 11, 13);
    p.fillRect(3, 2, 8, 3, QColor(0x80, 0xB0, 0x80));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(3 + c * 3, 7 + r * 2, 2, 1, Qt::black);
    return QIcon(pix);
}

} // namespace

TMHCalcuEdit::TMHCalcuEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Accepts partial input such as "-1,234." while typing. Comma positions are not checked, so
    // Value and regroup rely on ParseField for the real number.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9,]{0,20}(\\.[0-9]{0,10})?$")), this));
    QAction *drop = addAction(calcPicture(), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("CALC"));
    connect(drop, &QAction::triggered, this, &TMHCalcuEdit::DropDown);
    // The initial "0" is set as plain text; it is formatted to the decimals by the first regroup
    // on focus loss.
    setText(QStringLiteral("0"));
}

void TMHCalcuEdit::SetDecimals(int decimals)
{
    // Clamped to 0..10, the same limit as the validator's decimals. The current text is only
    // reformatted by the next SetValue or regroup.
    m_decimals = qBound(0, decimals, 10);
}

double TMHCalcuEdit::Value() const
{
    double v = 0;
    // A text that ParseField rejects gives 0 rather than a partial number.
    return CalcEngine::ParseField(text(), &v) ? v : 0;
}

void TMHCalcuEdit::SetValue(double value)
{
    setText(CalcEngine::Grouped(CalcEngine::ToText(value, m_decimals)));
}

void TMHCalcuEdit::regroup()
{
    double v = 0;
    // An empty field stays empty, and a text ParseField rejects is left as typed.
    if (!text().isEmpty() && CalcEngine::ParseField(text(), &v))
        setText(CalcEngine::Grouped(CalcEngine::ToText(v, m_decimals)));
}

void TMHCalcuEdit::DropDown()
{
    // Re-entry while the calculator is open is ignored, as is any call on a read-only or disabled
    // field.
    if (m_dropping || isReadOnly() || !isEnabled())
        return;
    m_dropping = true;
    const QString before = text();
    // The change handler waits until the calculator is done.
    const bool blocked = blockSignals(true);
    // The calculator starts from the plain number, so the commas are stripped first. The text is
    // restored or reformatted before DropDown returns.
    QString plain = text();
    plain.remove(u',');
    setText(plain);
    bool changed = false;
    do {
        if (text().isEmpty())
            setText(QStringLiteral("0"));
        double start = 0;
        if (!CalcEngine::ParseField(text(), &start))
            start = 0;
        auto *pop = new TCalcuFm(start, this);
        const QRect field(mapToGlobal(QPoint(0, 0)), size());
        const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
        const QPoint at = PopupPlacement::DropDown(field, pop->size(), screen ? screen->availableGeometry() : field);
        pop->Failed = false;
        QPointer<TMHCalcuEdit> self(this);
        QPointer<TCalcuFm> alive(pop);
        // Exec shows the pop-up at the computed point and returns once the customer has closed it.
        const TCalcuFm::Result result = pop->Exec(at);
        // The field (and with it the pop-up) may have gone meanwhile.
        if (!self || !alive)
            return;
        const bool failed = pop->Failed;
        const double value = pop->ResultValue;
        // Failed and ResultValue are read out before the pop-up is deleted.
        delete pop;
        if (failed) {
            // Opens again on 0 instead of leaving an error in the field.
            setText(QStringLiteral("0"));
        } else if (result == TCalcuFm::Ok) {
            SetValue(value);
            changed = true;
        } else {
            // Cancelled: the customer's amount as it was.
            setText(before);
            changed = false;
        }
        LastError = failed;
    } while (LastError);
    // Without a confirmed result, the text from before the drop-down comes back with its commas.
    if (!changed)
        setText(before);
    blockSignals(blocked);
    m_dropping = false;
    // Signals are restored before the single textChanged, so listeners see the final text even
    // when nothing changed.
    emit textChanged(text());
}

void TMHCalcuEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_F4) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMHCalcuEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Reset on focus-in so that the next mouse release selects the whole text.
    SelectedOnce = false;
}

void TMHCalcuEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    SelectedOnce = false;
    // Skipped during DropDown, which sets the text itself.
    if (!m_dropping)
        regroup();
}

void TMHCalcuEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The first click after the field got the focus selects the whole text.
    if (!SelectedOnce) {
        SelectedOnce = true;
        selectAll();
    }
}
