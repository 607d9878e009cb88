#pragma once
// The scrolling indices strip above the client area: pnlCustomIndices with
// the strip PnlZS and the buttons BtnCustomZS (index choice), BtnViewZS
// (all indices in the market window) and btnPlay (play and stop).
//
// The strip picture holds the visible indices of IndexMarketList; while
// playing, each tick of the timer it is given moves the picture 10 pixels
// to the left, and a picture that has left the strip is built afresh and
// starts again at the right edge. An empty picture stops the timer.

#include <QObject>
#include <QPixmap>

class QTimer;
class QToolButton;
class QWidget;
class TBranchBankController;

class IndicesStrip : public QObject
{
    Q_OBJECT
public:
    // `pace` is the timer whose ticks scroll the strip; the strip starts
    // and stops it.
    IndicesStrip(QTimer *pace, QWidget *parent);

    void BuildStrip();
    void StripTick();
    // A fresh picture from the right edge, playing.
    void Start();
    void SetPlaying(bool playing);
    // New prices: the picture is built again where it stands; a playing
    // strip whose picture was empty starts moving.
    void RefreshPicture();
    // "显示/隐藏指数": the strip's height 0 <-> 29.
    void ToggleHeight();
    // The strip shows where the branch offers indices.
    void ApplyBranch(const TBranchBankController *controller);
    // "查看全部" needs the market window; "设置" the index choice.
    void UpdateCommands(bool hasMarketWindow);

    QWidget *pnlCustomIndices = nullptr;
    QWidget *PnlZS = nullptr;
    QToolButton *BtnCustomZS = nullptr, *BtnViewZS = nullptr, *btnPlay = nullptr;

    int StripOffset = 0;
    bool StripPlaying = false;
    QPixmap StripPicture;

signals:
    // "查看全部": the market window's index tab.
    void viewAllRequested();

private:
    QTimer *m_pace;
};
