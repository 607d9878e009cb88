/*
 * Implements a pop-up picker over a DropDownModel: a search edit above a two-column list filtered
 * by the edit's text. Prepare must run before Exec: it fills the list and picks the focused row.
 * Exec shows the frame at a point and spins a local event loop until the frame hides. Keys and
 * clicks reach eventFilter and end in closeWith, which stores ModalResult and hides; hideEvent
 * then quits the loop. In the Several style, rows carry check boxes whose ticks go straight to the
 * model; otherwise a chosen row sets ChosenKey, and AddNewMark or TypedTextMark tell the caller
 * how the frame closed.
 */
#include "TDropFM.h"

#include "controls/core/DropDownModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each row's entry key is stored in column 0 under this role and read back by keyOf.
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

TDropFM::TDropFM(DropDownModel &model, bool showAddNew, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_model(model)
{
    setObjectName(QStringLiteral("TDropFM"));
    // Hiding must not delete the frame, so the caller can read ChosenKey and the marks after Exec.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFrameShape(QFrame::Box);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(1);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(2, 1, 2, 1);
    lblSearch = new QLabel(model.Style == DropDownModel::PickOrType ? QStringLiteral("输入") : QStringLiteral("检索"), this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    BtnAddNew = new QPushButton(QStringLiteral("新增"), this);
    BtnAddNew->setObjectName(QStringLiteral("BtnAddNew"));
    BtnAddNew->setVisible(showAddNew);
    // Keeps keyboard focus in the search edit when the button is clicked.
    BtnAddNew->setFocusPolicy(Qt::NoFocus);
    strip->addWidget(lblSearch);
    strip->addWidget(edSearch, 1);
    strip->addWidget(BtnAddNew);
    outer->addLayout(strip);

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setColumnCount(2);
    List->setHeaderHidden(true);
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setMouseTracking(true);
    List->setAllColumnsShowFocus(true);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(List, 1);
    // The strip's height is the fixed part that ListHeight adds above the rows.
    m_stripHeight = strip->sizeHint().height() + 4;

    // The viewport needs its own filter, because mouse clicks reach it and not the tree widget.
    edSearch->installEventFilter(this);
    List->installEventFilter(this);
    List->viewport()->installEventFilter(this);
    // Every edit refills the list and puts the top row current, so Enter picks the best match.
    connect(edSearch, &QLineEdit::textChanged, this, [this] {
        refill();
        if (List->topLevelItemCount() > 0)
            List->setCurrentItem(List->topLevelItem(0));
    });
    // The mouse focuses the row under it.
    connect(List, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem *item) { List->setCurrentItem(item); });
    connect(BtnAddNew, &QPushButton::clicked, this, [this] {
        AddNewMark = true;
        closeWith(Ok);
    });
}

// Quits a loop still running, so a frame deleted during Exec does not leave Exec waiting; Exec
// sees the deletion through its QPointer.
TDropFM::~TDropFM()
{
    if (m_loop)
        m_loop->quit();
}

int TDropFM::keyOf(const QTreeWidgetItem *item) const
{
    // A null item yields key 0.
    return item ? item->data(0, kKeyRole).toInt() : 0;
}

QList<int> TDropFM::ShownKeys() const
{
    QList<int> keys;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        keys << keyOf(List->topLevelItem(i));
    return keys;
}

// Rebuilds the rows from the model's filter for the current search text. Commas are removed from
// the main text. Column 1 is hidden when no shown entry has a second text. In Several style, each
// check state comes from the model's ticks.
void TDropFM::refill()
{
    List->clear();
    const bool several = m_model.Style == DropDownModel::Several;
    const QList<DropEntry> &entries = m_model.Entries();
    bool anySecond = false;
    for (int index : m_model.Filter(edSearch->text())) {
        const DropEntry &e = entries[index];
        auto *item = new QTreeWidgetItem(List);
        QString main = e.main;
        main.remove(u',');
        item->setText(0, main);
        item->setText(1, e.second);
        item->setData(0, kKeyRole, e.key);
        if (e.hasColour)
            for (int c = 0; c < 2; ++c)
                item->setForeground(c, e.colour);
        if (several)
            item->setCheckState(0, m_model.IsTicked(e.key) ? Qt::Checked : Qt::Unchecked);
        anySecond = anySecond || !e.second.isEmpty();
    }
    List->setColumnHidden(1, !anySecond);
    fitColumns();
}

void TDropFM::fitColumns()
{
    const QFontMetrics fm(List->font());
    for (int c = 0; c < 2; ++c) {
        int widest = 0;
        for (int i = 0; i < List->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(List->topLevelItem(i)->text(c)));
        // The first column gets 40 px of padding in Several style to make room for the check box,
        // otherwise 16. Example: a widest text of 100 px gives 140 or 116.
        List->setColumnWidth(c, widest + (c == 0 && m_model.Style == DropDownModel::Several ? 40 : 16));
    }
}

int TDropFM::WantedHeight() const
{
    // The larger of font height + 4 and the first row's real height. ListHeight is given the count
    // of all entries, not just the filtered ones, so the height does not shrink as the user types.
    int rowHeight = List->fontMetrics().height() + 4;
    if (List->topLevelItemCount() > 0)
        rowHeight = std::max(rowHeight, List->visualItemRect(List->topLevelItem(0)).height());
    return DropDownModel::ListHeight(int(m_model.Entries().size()), rowHeight, m_stripHeight);
}

void TDropFM::Prepare(QChar typed)
{
    {
        // Blocks textChanged so the lambda does not refill and reset the current row; refill runs
        // once, just below.
        const QSignalBlocker block(edSearch);
        edSearch->setText(typed.isNull() ? QString() : QString(typed));
    }
    refill();
    // The focus goes to the model's current key, or, for a typed character, to the entry PreChoose
    // finds.
    int focusKey = m_model.Key();
    if (!typed.isNull() && !m_model.Entries().isEmpty()) {
        const int pre = m_model.PreChoose(typed);
        if (pre >= 0)
            focusKey = m_model.Entries()[pre].key;
    }
    // ChosenKey starts as the model's key, so closing without a choice leaves it unchanged.
    ChosenKey = m_model.Key();
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; i < List->topLevelItemCount() && !focus; ++i)
        if (keyOf(List->topLevelItem(i)) == focusKey)
            focus = List->topLevelItem(i);
    // Only a typed character falls back to the top row; without one, a key not in the list leaves
    // no row current.
    if (!focus && List->topLevelItemCount() > 0 && !typed.isNull())
        focus = List->topLevelItem(0);
    if (focus)
        List->setCurrentItem(focus);
    edSearch->setCursorPosition(int(edSearch->text().size()));
}

TDropFM::Result TDropFM::Exec(const QPoint &topLeft)
{
    // Only moves the frame; its size is whatever it already has.
    setGeometry(QRect(topLeft, size()));
    show();
    activateWindow();
    edSearch->setFocus(Qt::PopupFocusReason);
    edSearch->deselect();
    edSearch->setCursorPosition(int(edSearch->text().size()));
    QEventLoop loop;
    m_loop = &loop;
    QPointer<TDropFM> self(this);
    // The loop runs only if the frame actually showed; a hidden frame would never quit it.
    if (isVisible())
        loop.exec();
    // If the frame was deleted during the loop, no member is touched and Cancelled is returned.
    if (self)
        m_loop = nullptr;
    return self ? ModalResult : Cancelled;
}

// Every hide, whether from closeWith or from a click outside, ends Exec's loop. closeWith stores
// ModalResult before hiding, so Exec returns it.
void TDropFM::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // A click outside closes the pop-up without a result: cancelled.
    if (m_loop)
        m_loop->quit();
}

void TDropFM::closeWith(Result result)
{
    ModalResult = result;
    hide();
}

void TDropFM::chooseRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    ChosenKey = keyOf(item);
    closeWith(Ok);
}

void TDropFM::toggleRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The toggle follows the row's own check box, then the model is told.
    const bool on = item->checkState(0) != Qt::Checked;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    m_model.Tick(keyOf(item), on);
}

void TDropFM::keyPressEvent(QKeyEvent *event)
{
    // Escape on the frame itself; the filters catch it on the edit and the list.
    if (event->key() == Qt::Key_Escape) {
        closeWith(Cancelled);
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TDropFM::eventFilter(QObject *watched, QEvent *event)
{
    const bool several = m_model.Style == DropDownModel::Several;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            closeWith(Cancelled);
            return true;
        }
        if (watched == edSearch) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // Up and Down in the edit move focus to the list and step the current row, clamped
                // to the ends. Example: with no current row, either key gives row 0; on the last
                // of 5 rows, Down stays at row 4.
                List->setFocus();
                const int count = List->topLevelItemCount();
                if (count == 0)
                    return true;
                int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
                row = key->key() == Qt::Key_Down ? std::min(row + 1, count - 1) : std::max(row - 1, 0);
                List->setCurrentItem(List->topLevelItem(row));
                return true;
            }
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // With nothing matching, Enter cancels with TypedTextMark set, so the caller can
                // take the typed text.
                if (List->topLevelItemCount() == 0) {
                    TypedTextMark = true;
                    closeWith(Cancelled);
                } else if (several) {
                    closeWith(Ok);
                } else {
                    // With an empty search the current row is chosen; otherwise the top row, the
                    // first match of the filter.
                    chooseRow(edSearch->text().trimmed().isEmpty() && List->currentItem() ? List->currentItem()
                                                                                          : List->topLevelItem(0));
                }
                return true;
            case Qt::Key_Space:
                if (several) {
                    toggleRow(List->currentItem());
                    return true;
                }
                break;
            default:
                break;
            }
        } else if (watched == List) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (several) {
                    closeWith(Ok);
                } else if (List->currentItem()) {
                    chooseRow(List->currentItem());
                } else if (m_model.Style == DropDownModel::PickOrType) {
                    TypedTextMark = true;
                    closeWith(Cancelled);
                }
                return true;
            // Backspace in the list shortens the search text; setText refills the list through
            // textChanged.
            case Qt::Key_Backspace: {
                QString s = edSearch->text();
                s.chop(1);
                edSearch->setText(s);
                return true;
            }
            case Qt::Key_Space:
                if (several) {
                    toggleRow(List->currentItem());
                    return true;
                }
                break;
            default: {
                const QString t = key->text();
                // A single character from '0' to '9' or 'A' to 'z' typed in the list is appended
                // to the search, which refilters.
                if (t.size() == 1 && ((t[0] >= u'0' && t[0] <= u'9') || (t[0] >= u'A' && t[0] <= u'z'))) {
                    edSearch->setText(edSearch->text() + t);
                    return true;
                }
                break;
            }
            }
        }
    }
    // A left-button release over a row toggles it in Several style and chooses it otherwise. A
    // release over empty space falls through to the default handling.
    if (watched == List->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (QTreeWidgetItem *item = List->itemAt(mouse->position().toPoint())) {
                if (several)
                    toggleRow(item);
                else
                    chooseRow(item);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
