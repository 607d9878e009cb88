/*
 * Builds the body the quote-choice dialogs share, with m_choice as their only state. Every move
 * command changes the QuoteChoice and then refills both boxes from it, so a box row is always an
 * index into Unshown or Shown. Subclasses load it with SetChoice and write it in AcceptChoice,
 * whose return becomes Result; 取 消 sets -1. Alt with an arrow is caught by an event filter on the
 * boxes and buttons and by keyReleaseEvent on the dialog, and acts only on release.
 */
#include "QuoteChoiceDlg.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The row of the first selected item, or -1 when none is selected; SingleSelection allows at most
// one.
int selectedRow(const QListWidget *box)
{
    const auto items = box->selectedItems();
    return items.isEmpty() ? -1 : box->row(items.first());
}

} // namespace

TQuoteChoiceDlg::TQuoteChoiceDlg(const QString &title, const QString &groupTitle, int height, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    // Fixed 420 wide; each subclass passes its height.
    setFixedSize(420, height);
    setFont(QFont(QStringLiteral("宋体"), 9));
    // Key events reach the filter one by one rather than compressed.
    setAttribute(Qt::WA_KeyCompression, false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    RzPanel2 = new QWidget(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setFixedHeight(24);
    RzPanel2->setAutoFillBackground(true);
    RzPanel2->setStyleSheet(QStringLiteral("#RzPanel2{background:#3598D9;}"));
    auto *band = new QHBoxLayout(RzPanel2);
    band->setContentsMargins(6, 0, 6, 0);
    TitleLabel = new QLabel(title, RzPanel2);
    TitleLabel->setStyleSheet(QStringLiteral("color:white;"));
    band->addWidget(TitleLabel);
    outer->addWidget(RzPanel2);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setStyleSheet(QStringLiteral("#RzPanel1{background:#E1E1E1;}"));
    outer->addWidget(RzPanel1, 1);
    auto *body = new QVBoxLayout(RzPanel1);
    body->setContentsMargins(6, 4, 6, 4);

    GroupBox = new QGroupBox(groupTitle, RzPanel1);
    auto *row = new QHBoxLayout(GroupBox);
    // Puts a caption over a new list box and stores the box through the reference into the given
    // member. The dialog's filter is installed on the box for Alt+arrows.
    auto boxColumn = [this](const QString &caption, QListWidget *&box, const char *name) {
        auto *col = new QVBoxLayout;
        col->addWidget(new QLabel(caption, GroupBox));
        box = new QListWidget(GroupBox);
        box->setObjectName(QLatin1String(name));
        box->setSelectionMode(QAbstractItemView::SingleSelection);
        box->installEventFilter(this);
        col->addWidget(box, 1);
        return col;
    };
    row->addLayout(boxColumn(QStringLiteral("不显示"), UnshowedRzListBox, "UnshowedRzListBox"), 1);
    auto *buttons = new QVBoxLayout;
    // Not auto-default, so Enter does not press them; the filter is installed so Alt+arrow still
    // works while a button has focus.
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, GroupBox);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    AddBit = button(QStringLiteral("增 加(&A)"), "AddBit");
    DelBit = button(QStringLiteral("删 除(&D)"), "DelBit");
    SelectAllBit = button(QStringLiteral("全部>>(&→)"), "SelectAllBit");
    UnSelectAllBit = button(QStringLiteral("<<全部(&←)"), "UnSelectAllBit");
    buttons->addStretch();
    for (QPushButton *b : {AddBit, DelBit, SelectAllBit, UnSelectAllBit})
        buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    row->addLayout(boxColumn(QStringLiteral("显示"), showedRzListBox, "showedRzListBox"), 1);
    auto *updown = new QVBoxLayout;
    UpBit = new QToolButton(GroupBox);
    UpBit->setObjectName(QStringLiteral("UpBit"));
    UpBit->setArrowType(Qt::UpArrow);
    DownBit = new QToolButton(GroupBox);
    DownBit->setObjectName(QStringLiteral("DownBit"));
    DownBit->setArrowType(Qt::DownArrow);
    MoveLabel = new QLabel(QStringLiteral("上  移\nAlt+↑\n\n下  移\nAlt+↓"), GroupBox);
    updown->addStretch();
    updown->addWidget(UpBit);
    updown->addWidget(MoveLabel);
    updown->addWidget(DownBit);
    updown->addStretch();
    row->addLayout(updown);
    body->addWidget(GroupBox, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->addStretch();
    RzBitBtn4 = new QPushButton(QStringLiteral("确 定"), RzPanel1);
    RzBitBtn4->setObjectName(QStringLiteral("RzBitBtn4"));
    RzBitBtn5 = new QPushButton(QStringLiteral("取 消"), RzPanel1);
    RzBitBtn5->setObjectName(QStringLiteral("RzBitBtn5"));
    for (QPushButton *b : {RzBitBtn4, RzBitBtn5}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
        bottom->addWidget(b);
    }
    body->addLayout(bottom);

    connect(AddBit, &QPushButton::clicked, this, &TQuoteChoiceDlg::AddSelected);
    connect(DelBit, &QPushButton::clicked, this, &TQuoteChoiceDlg::DelSelected);
    connect(SelectAllBit, &QPushButton::clicked, this, &TQuoteChoiceDlg::AddAll);
    connect(UnSelectAllBit, &QPushButton::clicked, this, &TQuoteChoiceDlg::DelAll);
    connect(UpBit, &QToolButton::clicked, this, &TQuoteChoiceDlg::MoveUp);
    connect(DownBit, &QToolButton::clicked, this, &TQuoteChoiceDlg::MoveDown);
    // A double click moves an item just as the buttons do.
    connect(UnshowedRzListBox, &QListWidget::itemDoubleClicked, this, &TQuoteChoiceDlg::AddSelected);
    connect(showedRzListBox, &QListWidget::itemDoubleClicked, this, &TQuoteChoiceDlg::DelSelected);
    // AcceptChoice runs before accept, so Result is already set when exec returns.
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] {
        m_result = AcceptChoice();
        accept();
    });
    connect(RzBitBtn5, &QPushButton::clicked, this, [this] {
        m_result = -1;
        reject();
    });

    // Centred on the primary screen using the fixed size; with no screen the default position
    // stays.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TQuoteChoiceDlg::SetChoice(QuoteChoice choice)
{
    m_choice = std::move(choice);
    showChoice();
}

void TQuoteChoiceDlg::showChoice(int shownRow, int unshownRow)
{
    // Each item keeps its code in Qt::UserRole. A row is made current only when in range: row 5 in
    // a box of 3 leaves none current.
    auto fill = [](QListWidget *box, const std::vector<ChoiceItem> &items, int row) {
        box->clear();
        for (const ChoiceItem &item : items) {
            auto *w = new QListWidgetItem(item.Text, box);
            w->setData(Qt::UserRole, item.Key);
        }
        if (row >= 0 && row < box->count())
            box->setCurrentRow(row);
    };
    fill(UnshowedRzListBox, m_choice.Unshown, unshownRow);
    fill(showedRzListBox, m_choice.Shown, shownRow);
}

void TQuoteChoiceDlg::AddSelected()
{
    const int row = selectedRow(UnshowedRzListBox);
    if (row < 0)
        return;
    // After the refill no row is selected in either box, because showChoice gets its -1 defaults.
    m_choice.Add({row});
    showChoice();
}

void TQuoteChoiceDlg::DelSelected()
{
    const int row = selectedRow(showedRzListBox);
    if (row < 0)
        return;
    m_choice.Del({row});
    showChoice();
}

void TQuoteChoiceDlg::AddAll()
{
    m_choice.AddAll();
    showChoice();
}

void TQuoteChoiceDlg::DelAll()
{
    m_choice.DelAll();
    showChoice();
}

void TQuoteChoiceDlg::MoveUp()
{
    const int row = selectedRow(showedRzListBox);
    if (row < 0)
        return;
    // The row Up returns is selected in 显示, and 不显示 keeps its selection across the refill.
    showChoice(m_choice.Up(row), selectedRow(UnshowedRzListBox));
    // Focus returns to 显示 because altArrow acts on Alt+↑/↓ only when that box is the watched
    // object; after a click on UpBit the focus would otherwise be on the button.
    showedRzListBox->setFocus();
}

void TQuoteChoiceDlg::MoveDown()
{
    const int row = selectedRow(showedRzListBox);
    if (row < 0)
        return;
    // Same as MoveUp, with the row Down returns.
    showChoice(m_choice.Down(row), selectedRow(UnshowedRzListBox));
    showedRzListBox->setFocus();
}

// Alt with an arrow: → and ← anywhere in the dialog, ↑ and ↓ in "显示"; they
// act when the key is released.
bool TQuoteChoiceDlg::altArrow(QObject *watched, int key)
{
    // → and ← act from any watched object. ↑ and ↓ act only from 显示 but are consumed everywhere.
    // From keyReleaseEvent watched is the dialog, so there they do nothing.
    switch (key) {
    case Qt::Key_Right: AddAll(); return true;
    case Qt::Key_Left: DelAll(); return true;
    case Qt::Key_Up:
        if (watched == showedRzListBox)
            MoveUp();
        return true;
    case Qt::Key_Down:
        if (watched == showedRzListBox)
            MoveDown();
        return true;
    default: return false;
    }
}

bool TQuoteChoiceDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Press and release of an Alt+arrow are both consumed; only a release that is not auto-repeat
    // acts. Holding Alt+↑ swallows the press and its repeats, then moves once on release.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
            || key->key() == Qt::Key_Down;
        if (arrow && (key->modifiers() & Qt::AltModifier)) {
            // The press must not move the list's own selection.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                altArrow(watched, key->key());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TQuoteChoiceDlg::keyReleaseEvent(QKeyEvent *event)
{
    // For keys the dialog receives itself: a handled, non-repeated Alt+arrow stops here; anything
    // else goes on to QDialog.
    if ((event->modifiers() & Qt::AltModifier) && !event->isAutoRepeat() && altArrow(this, event->key()))
        return;
    QDialog::keyReleaseEvent(event);
}
