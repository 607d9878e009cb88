#pragma once
// The reminder panel at the bottom of the main window: PnlRemind with the
// title bar PnlRemindTitle (LabRemind "简要说明", the bulletin marquee
// LabShowBulletin, BtnHideInfo, BtnWarningExit) over RzPanel5, which holds
// the hint browser once the window has been shown. The title bar's popup
// menu PopDesc has the check item miDesc that shows or hides the panel and
// records the choice in PanelVisible.

#include <QObject>
#include <QString>

class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QTextBrowser;
class QTimer;
class QWidget;

class ReminderPanel : public QObject
{
    Q_OBJECT
public:
    explicit ReminderPanel(QWidget *parent);

    // Creates the hint browser inside RzPanel5, showing nothing (first
    // show). Links to the calculator pages open those in their own window.
    void CreateHintBrowser();
    // The hint page of a page window: ProgramDir + "hinthtml\" + class name
    // + ".htm", or nothing when that file does not exist.
    void LoadHintPage(const QString &className);
    // A bulletin exists: the panel shows and the marquee scrolls
    // "银行公告:" + its title.
    void ShowBulletinTitle(const QString &title);
    // The title bar's popup menu becomes PopDesc (a page was shown).
    void UsePopDesc();

    QWidget *PnlRemind = nullptr, *PnlRemindTitle = nullptr, *RzPanel5 = nullptr;
    QLabel *LabRemind = nullptr, *LabShowBulletin = nullptr;
    QPushButton *BtnHideInfo = nullptr, *BtnWarningExit = nullptr;
    QMenu *PopDesc = nullptr;
    QAction *miDesc = nullptr;
    QTextBrowser *HintBrowser = nullptr;

signals:
    // The marquee was clicked.
    void bulletinRequested();
    // "提醒:操作完毕请及时退出！" was clicked.
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setRemindVisible(bool visible);

    QTimer *m_marquee = nullptr;
    int m_marqueeStep = 0;
    QString m_marqueeText;
};
