/*
 * Implements the keyed drop-down field on top of a DropDownModel that holds the entries, the
 * current key and, in the several-choice style, the ticked keys. Setters change the model and then
 * rewrite the field's text from it. DropDown builds a TDropFM on that same model, places it with
 * PopupPlacement, waits for it, copies its results out, deletes it, and only then applies them
 * according to the style. A table model given to SetDataset is kept through a guarded pointer so
 * the entries can be reloaded after an add-new choice, and m_dropping blocks re-entry and the
 * focus-out handling while a drop runs.
 */
#include "TMHDropDownList.h"

#include "TDropFM.h"
#include "controls/core/CurrencyEntries.h"
#include "tools/core/PopupPlacement.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>

namespace {

// Paints the drop button's icon at run time, a filled antialiased triangle pointing down on a
// transparent 12×12 pixmap, so no image resource is needed.
QIcon dropArrow()
{
    QPixmap pix(12, 12);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({QPoint(2, 4), QPoint(10, 4), QPoint(6, 9)}));
    return QIcon(pix);
}

} // namespace

TMHDropDownList::TMHDropDownList(QWidget *parent) : QLineEdit(parent)
{
    // Read-only, so keys never edit the text directly; keyPressEvent turns them into drops
    // instead.
    setReadOnly(true);
    QAction *drop = addAction(dropArrow(), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DropButton"));
    connect(drop, &QAction::triggered, this, [this] { DropDown(); });
}

TMHDropDownList::~TMHDropDownList()
{
    // m_drop is a QPointer, so it is null when no search window is open or after one was
    // destroyed, and deleting null does nothing.
    delete m_drop.data();
}

void TMHDropDownList::Clear()
{
    m_model.Clear();
    m_model.SetChosenKeys({});
    setText(QString());
}

void TMHDropDownList::AddItem(const QString &text, int key, const QStringList &aliases)
{
    m_model.Add(text, key, aliases);
}

void TMHDropDownList::LoadCurrencies(const TCurrencyList &currencies, const std::function<bool(const QString &)> &supported)
{
    CurrencyEntries::Fill(m_model, currencies, supported);
    setText(QString());
}

bool TMHDropDownList::SetDataset(QAbstractItemModel *model, const QString &keyField, const QString &dispField,
                                 QString *error)
{
    m_dataset = model;
    m_keyField = keyField;
    m_dispField = dispField;
    // The model and field names are stored before the checks, so a null or failing model still
    // replaces the one reloadDataset would use.
    if (!model)
        return false;
    if (!m_model.LoadFromModel(*model, keyField, dispField, error))
        return false;
    setText(m_model.FieldText());
    return true;
}

void TMHDropDownList::reloadDataset()
{
    if (m_dataset)
        m_model.LoadFromModel(*m_dataset, m_keyField, m_dispField, nullptr);
}

void TMHDropDownList::SetKey(int value)
{
    m_model.SetKey(value);
    if (m_model.Style == DropDownModel::Several)
        showChosenTexts();
    else
        setText(m_model.FieldText());
}

void TMHDropDownList::SetStyle(int style)
{
    // Clamped to the styles 0 to 2; for example 5 becomes 2 and -1 becomes 0.
    m_model.Style = qBound(0, style, 2);
}

void TMHDropDownList::SetAllowNone(bool allow)
{
    m_model.AllowNone = allow;
    // Applied to the entries at once here, and again before each drop.
    m_model.EnsureNoneEntry();
}

void TMHDropDownList::SetDisplayNoneText(const QString &text)
{
    m_model.DisplayNoneText = text;
}

void TMHDropDownList::SetChosenKeys(const QList<int> &keys)
{
    m_model.SetChosenKeys(keys);
    showChosenTexts();
}

void TMHDropDownList::showChosenTexts()
{
    setText(m_model.ChosenTexts());
}

void TMHDropDownList::DropDown(QChar typed)
{
    // Blocks a second drop, from the button or a key, while the window is already waiting in its
    // own event loop.
    if (m_dropping)
        return;
    m_dropping = true;
    emit dropDown();
    m_model.EnsureNoneEntry();
    // Kept so a cancelled PickFromList drop can restore it and closeUp fires only when the key
    // really changed.
    const int before = m_model.Key();
    auto *drop = new TDropFM(m_model, bool(OnAddNew), this);
    m_drop = drop;
    drop->Prepare(typed);
    // At least as wide as the field; the height is what the window asks for from its rows.
    drop->setFixedSize(std::max(width(), drop->sizeHint().width()), drop->WantedHeight());
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    // Without any screen the field's own rectangle serves as the area to place in.
    const QPoint at = PopupPlacement::DropDown(field, drop->size(), screen ? screen->availableGeometry() : field);
    // Exec runs a nested event loop during which the box itself may be deleted; this guard lets
    // the code after it notice.
    QPointer<TMHDropDownList> self(this);
    const TDropFM::Result result = drop->Exec(at);
    // The box (and with it the search window) may have gone meanwhile.
    if (!self || !m_drop)
        return;
    // The results are the window's fields, so they are copied before it is deleted.
    const int chosen = drop->ChosenKey;
    const bool typedMark = drop->TypedTextMark;
    const bool addNew = drop->AddNewMark;
    const QString typedText = drop->edSearch->text();
    delete drop;

    if (result == TDropFM::Ok) {
        // OnAddNew supplies the key; only a positive key with accept set is taken. A dataset is
        // reloaded first so the new key has an entry, and in the several style the key is ticked
        // instead of becoming the single key.
        if (addNew) {
            int key = 0;
            bool accept = false;
            if (OnAddNew)
                OnAddNew(&key, &accept);
            if (accept && key > 0) {
                if (m_dataset) {
                    reloadDataset();
                    SetKey(key);
                } else if (m_model.Style == DropDownModel::Several) {
                    m_model.Tick(key, true);
                } else {
                    SetKey(key);
                }
            }
        } else if (m_model.Style != DropDownModel::Several) {
            // The several style takes no ChosenKey here; its ticks are shown from the model below.
            SetKey(chosen);
        }
        if (m_model.Key() != before)
            emit closeUp();
    } else if (m_model.Style == DropDownModel::PickFromList) {
        SetKey(before);
    } else if (m_model.Style == DropDownModel::PickOrType && typedMark) {
        // Cancel in PickOrType after typing keeps the typed search text as the field's free text.
        m_model.SetFreeText(typedText);
        setText(typedText);
    }
    if (m_model.Style == DropDownModel::Several)
        showChosenTexts();
    // A Tab key press is posted to the field and handled after this method returns, moving on from
    // the field.
    if (typedMark)
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    m_dropping = false;
}

void TMHDropDownList::keyPressEvent(QKeyEvent *event)
{
    // Down and F4 drop without a search text.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_F4) {
        DropDown();
        return;
    }
    const QString t = event->text();
    // One printable ASCII character (codes 33 to 126, so not space) without Ctrl opens the search
    // with it; typing "u" drops with "u" already in the search field.
    if (t.size() == 1 && t[0].unicode() >= 33 && t[0].unicode() <= 126 && !(event->modifiers() & Qt::ControlModifier)) {
        DropDown(t[0]);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMHDropDownList::focusOutEvent(QFocusEvent *event)
{
    // In PickOrType the shown text becomes the free text on leaving, and if it matches an entry's
    // shown text that entry's key is set too; skipped while a drop is under way.
    if (m_model.Style == DropDownModel::PickOrType && !m_dropping) {
        const QString shown = text();
        m_model.SetFreeText(shown);
        const int key = m_model.KeyForShownText(shown);
        if (key != 0)
            m_model.SetKey(key);
        // The field keeps the typed text rather than the matched entry's own text.
        setText(shown);
    }
    QLineEdit::focusOutEvent(event);
}
