#pragma once
// The search window of a keyed drop-down list: a search field over the
// list of entries. Typing narrows the list (texts, ISO codes, pinyin
// initials); Enter or a click chooses; Escape or a click outside the window
// cancels. Shown as a pop-up under (or above) its field and waited for.

#include <QFrame>

class DropDownModel;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDropFM : public QFrame
{
    Q_OBJECT
public:
    enum Result { Cancelled = 0, Ok = 1 };

    TDropFM(DropDownModel &model, bool showAddNew, QWidget *parent = nullptr);
    ~TDropFM() override;

    // Fills the list, puts `typed` (when not null) into the search field and
    // pre-chooses the entry it starts; the current key's row otherwise.
    void Prepare(QChar typed);
    // Shows the window at `topLeft` (screen) and waits until it closes.
    Result Exec(const QPoint &topLeft);
    // The height the window asks for (the list's rows plus the search strip).
    int WantedHeight() const;

    int ChosenKey = 0;
    bool TypedTextMark = false;
    bool AddNewMark = false;
    Result ModalResult = Cancelled;

    QLabel *lblSearch = nullptr;
    QLineEdit *edSearch = nullptr;
    QPushButton *BtnAddNew = nullptr;
    QTreeWidget *List = nullptr;

    // The keys of the rows shown, in order (tests).
    QList<int> ShownKeys() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refill();
    void fitColumns();
    void closeWith(Result result);
    void chooseRow(QTreeWidgetItem *item);
    void toggleRow(QTreeWidgetItem *item);
    int keyOf(const QTreeWidgetItem *item) const;

    DropDownModel &m_model;
    QEventLoop *m_loop = nullptr;
    int m_stripHeight = 26;
};
