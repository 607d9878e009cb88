#pragma once
// What the custom quote dialog (TUserMarketFm) and the index dialog
// (TCustomZhiShuFm) share: the title band, the two boxes "不显示" and "显示"
// with the move buttons and keys, "确 定" and "取 消". The items are a
// QuoteChoice keyed by code; the boxes show it.

#include "market/core/QuoteChoice.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

class TQuoteChoiceDlg : public QDialog
{
    Q_OBJECT
public:
    // The result when the dialog ends: the subclass's on "确 定", -1
    // otherwise.
    int Result() const { return m_result; }

    // The items as the boxes hold them.
    const QuoteChoice &Choice() const { return m_choice; }

    // The move commands (also behind the buttons and keys).
    void AddSelected();
    void DelSelected();
    void AddAll();
    void DelAll();
    void MoveUp();
    void MoveDown();

    QWidget *RzPanel1 = nullptr;
    QWidget *RzPanel2 = nullptr;
    QLabel *TitleLabel = nullptr;
    QGroupBox *GroupBox = nullptr;
    QListWidget *UnshowedRzListBox = nullptr;
    QListWidget *showedRzListBox = nullptr;
    QPushButton *AddBit = nullptr;
    QPushButton *DelBit = nullptr;
    QPushButton *SelectAllBit = nullptr;
    QPushButton *UnSelectAllBit = nullptr;
    QToolButton *UpBit = nullptr;
    QToolButton *DownBit = nullptr;
    QLabel *MoveLabel = nullptr;
    QPushButton *RzBitBtn4 = nullptr; // "确 定"
    QPushButton *RzBitBtn5 = nullptr; // "取 消"

protected:
    TQuoteChoiceDlg(const QString &title, const QString &groupTitle, int height, QWidget *parent);
    // Fills the boxes from `choice`.
    void SetChoice(QuoteChoice choice);
    // "确 定": write the choice; the dialog's result.
    virtual int AcceptChoice() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void showChoice(int shownRow = -1, int unshownRow = -1);
    bool altArrow(QObject *watched, int key);

    QuoteChoice m_choice;
    int m_result = -1;
};
