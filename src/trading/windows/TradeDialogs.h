#pragma once
// The confirmation dialogs of the trade actions. All are modal, centred on
// the screen and made for one use: a title band "#3598D9" with white text
// over a body "#E1E1E1" with one line per value, and the buttons "确 定"
// (default) and "取 消". Results: 1 确定, 2 cancelled (取 消, Esc, closing
// the window).
//
// Each dialog shows the request it is given: the flow's own copy, never a
// shared record another flow could be filling.

#include "trading/core/ConfirmLines.h"

#include <QDialog>
#include <QHash>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TBargainingHistory;
class TDelegate;
class TDelegateCancel;
class TDelegateOpponent;

class TTradeDlg : public QDialog
{
    Q_OBJECT
public:
    TTradeDlg(const QString &caption, const QString &title, bool boldTitle, QWidget *parent = nullptr);

    // Shows the lines (captions and values); a later call with the same
    // captions updates the values.
    void SetLines(const QList<ConfirmLine> &lines);
    // The value shown for a caption; empty when there is no such line.
    QString LineValue(const QString &caption) const;
    bool LineVisible(const QString &caption) const;

    QLabel *TitleBand = nullptr;
    QWidget *Body = nullptr;
    QWidget *ButtonBand = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Rows below the value lines (the instant dialogs' status lines).
    QVBoxLayout *BodyLayout() const { return m_bodyLayout; }

private:
    QVBoxLayout *m_bodyLayout = nullptr;
    QGridLayout *m_grid = nullptr;
    QHash<QString, QLabel *> m_captions;
    QHash<QString, QLabel *> m_values;
};

class TDeleConfirmDlg : public TTradeDlg
{
    Q_OBJECT
public:
    TDeleConfirmDlg(const TDelegate &order, bool fullAmountBranch, QWidget *parent = nullptr);
};

class TAddDeleConfirmDlg : public TTradeDlg
{
    Q_OBJECT
public:
    explicit TAddDeleConfirmDlg(const TDelegateOpponent &order, QWidget *parent = nullptr);
};

class TAddDeleDQConfirmDlg : public TTradeDlg
{
    Q_OBJECT
public:
    explicit TAddDeleDQConfirmDlg(const TDelegateOpponent &order, QWidget *parent = nullptr);
};

class TDeleCancelConfirmDlg : public TTradeDlg
{
    Q_OBJECT
public:
    TDeleCancelConfirmDlg(const TDelegateCancel &cancel, const TBargainingHistory *list, QWidget *parent = nullptr);
};

// The pending-order pages of both deposit kinds.
int ConfirmOrder(const TDelegate &order, QWidget *parent = nullptr);
int ConfirmAppend(const TDelegateOpponent &order, QWidget *parent = nullptr);
int ConfirmAppendFixed(const TDelegateOpponent &order, QWidget *parent = nullptr);
// `listKind` 1: the contract is looked up in today's list, else in the
// history list.
int ConfirmCancel(const TDelegateCancel &cancel, int listKind, QWidget *parent = nullptr);
