/*
 * Builds and runs the reminder panel at the foot of the main window: a title bar holding the
 * bulletin marquee and two buttons, over a fixed 90-pixel area that later takes the hint browser.
 * CreateHintBrowser must run before LoadHintPage has any effect. ShowBulletinTitle starts a timer
 * that scrolls the bulletin text one step every 150 ms, and a click on the marquee becomes
 * bulletinRequested through the event filter. The miDesc check item shows or hides the whole panel
 * and records the choice in Settings->PanelVisible.
 */
#include "ReminderPanel.h"

#include "MainExtensions.h"
#include "model/SharedInstances.h"
#include "model/TSettings.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/MainWindowLogic.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// One step of the marquee.
constexpr int kMarqueeStepMs = 150;
} // namespace

ReminderPanel::ReminderPanel(QWidget *parent) : QObject(parent)
{
    PnlRemind = new QWidget(parent);
    PnlRemind->setObjectName(QStringLiteral("PnlRemind"));
    auto *col = new QVBoxLayout(PnlRemind);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    PnlRemindTitle = new QWidget(PnlRemind);
    PnlRemindTitle->setObjectName(QStringLiteral("PnlRemindTitle"));
    // Lets a style sheet paint the background of this plain QWidget.
    PnlRemindTitle->setAttribute(Qt::WA_StyledBackground);
    // A right click then emits customContextMenuRequested, which opens PopDesc below.
    PnlRemindTitle->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *title = new QHBoxLayout(PnlRemindTitle);
    title->setContentsMargins(6, 2, 6, 2);
    LabRemind = new QLabel(QStringLiteral("简要说明"), PnlRemindTitle);
    LabRemind->setObjectName(QStringLiteral("LabRemind"));
    LabShowBulletin = new QLabel(QStringLiteral("无银行公告"), PnlRemindTitle);
    LabShowBulletin->setObjectName(QStringLiteral("LabShowBulletin"));
    LabShowBulletin->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter turns a mouse release on it into
    // bulletinRequested.
    LabShowBulletin->installEventFilter(this);
    BtnHideInfo = new QPushButton(QStringLiteral("▼"), PnlRemindTitle);
    BtnHideInfo->setObjectName(QStringLiteral("BtnHideInfo"));
    // Hidden from the start; nothing in this file makes it visible.
    BtnHideInfo->setVisible(false);
    BtnWarningExit = new QPushButton(QStringLiteral("提醒:操作完毕请及时退出！"), PnlRemindTitle);
    BtnWarningExit->setObjectName(QStringLiteral("BtnWarningExit"));
    BtnWarningExit->setFlat(true);
    title->addWidget(LabRemind);
    title->addWidget(LabShowBulletin, 1);
    title->addWidget(BtnHideInfo);
    title->addWidget(BtnWarningExit);
    col->addWidget(PnlRemindTitle);
    RzPanel5 = new QWidget(PnlRemind);
    RzPanel5->setObjectName(QStringLiteral("RzPanel5"));
    RzPanel5->setFixedHeight(90);
    // The layout exists from the start so CreateHintBrowser can add the browser to
    // RzPanel5->layout().
    new QVBoxLayout(RzPanel5);
    RzPanel5->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(RzPanel5);

    PopDesc = new QMenu(parent->window());
    PopDesc->setObjectName(QStringLiteral("PopDesc"));
    miDesc = PopDesc->addAction(QStringLiteral("简要说明"));
    miDesc->setObjectName(QStringLiteral("miDesc"));
    miDesc->setCheckable(true);
    // Checked to match the panel, which starts visible; the check happens before the connect, so
    // nothing is written to Settings here.
    miDesc->setChecked(true);
    connect(miDesc, &QAction::toggled, this, &ReminderPanel::setRemindVisible);
    connect(PnlRemindTitle, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopDesc->popup(PnlRemindTitle->mapToGlobal(pos)); });
    connect(BtnHideInfo, &QPushButton::clicked, this, [this] {
        // Collapsing hides only RzPanel5, keeping the title bar; the arrow reads ▲ while collapsed
        // and ▼ while open.
        const bool collapse = RzPanel5->isVisible();
        RzPanel5->setVisible(!collapse);
        BtnHideInfo->setText(collapse ? QStringLiteral("▲") : QStringLiteral("▼"));
    });
    connect(BtnWarningExit, &QPushButton::clicked, this, &ReminderPanel::closeRequested);

    m_marquee = new QTimer(this);
    m_marquee->setInterval(kMarqueeStepMs);
    connect(m_marquee, &QTimer::timeout, this, [this] {
        // Before any bulletin the timer does nothing.
        if (m_marqueeText.isEmpty())
            return;
        // The step wraps at the text length plus the gap: for a 12-character text and a gap of 4
        // it runs 0 to 15 and then back to 0.
        m_marqueeStep = (m_marqueeStep + 1) % int(m_marqueeText.size() + MainWindowLogic::kMarqueeGap);
        LabShowBulletin->setText(MainWindowLogic::MarqueeFrame(m_marqueeText, m_marqueeStep));
    });
}

void ReminderPanel::CreateHintBrowser()
{
    // A second call keeps the existing browser, so there is never more than one.
    if (HintBrowser)
        return;
    HintBrowser = new QTextBrowser(RzPanel5);
    HintBrowser->setObjectName(QStringLiteral("HintBrowser"));
    // With automatic link following off, every click goes through the anchorClicked handler below.
    HintBrowser->setOpenLinks(false);
    RzPanel5->layout()->addWidget(HintBrowser);
    connect(HintBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Calculator pages open in their own window; other links stay.
        const QString calculator = MainWindowLogic::CalculatorPageFor(url.toString());
        // A calculator link never navigates the browser, even when no openCalculatorPage is
        // installed and nothing opens.
        if (!calculator.isEmpty()) {
            const auto &ext = MainExtensions::Current();
            if (ext.openCalculatorPage)
                ext.openCalculatorPage(PnlRemind->window(), calculator);
            return;
        }
        // Every other link is shown in the hint browser itself.
        HintBrowser->setSource(url);
    });
}

void ReminderPanel::LoadHintPage(const QString &className)
{
    // Before CreateHintBrowser this does nothing.
    if (!HintBrowser)
        return;
    // The name is joined with a backslash separator: class X gives "hinthtml\X.htm" under the
    // program directory.
    const QString file = programFile(QStringLiteral("hinthtml\\") + className + QStringLiteral(".htm"));
    if (QFileInfo::exists(file))
        HintBrowser->setSource(QUrl::fromLocalFile(file));
    else
        HintBrowser->clear(); // about:blank
}

void ReminderPanel::ShowBulletinTitle(const QString &title)
{
    // If the item was unchecked, this toggles it, which shows the panel and records it in
    // PanelVisible through setRemindVisible.
    miDesc->setChecked(true);
    m_marqueeText = QStringLiteral("银行公告:") + title;
    // The label shows the whole text at once; the scrolling starts from step 0 at the first tick.
    m_marqueeStep = 0;
    LabShowBulletin->setText(m_marqueeText);
    // Starting a running timer restarts it, so a new title begins a full step later.
    m_marquee->start();
}

void ReminderPanel::UsePopDesc()
{
    // Records the menu by its object name in the title bar's dynamic property popup.
    PnlRemindTitle->setProperty("popup", QStringLiteral("PopDesc"));
}

void ReminderPanel::setRemindVisible(bool visible)
{
    // The panel's visibility changes even without Settings; only the recording needs them.
    PnlRemind->setVisible(visible);
    if (!Settings)
        return;
    // An existing entry is updated, otherwise one is appended, so repeated toggles keep one
    // PnlRemind entry.
    const int i = Settings->PanelVisible.indexOf(QStringLiteral("PnlRemind"));
    if (i >= 0)
        Settings->PanelVisible[i].value = visible ? 1 : 0;
    else
        Settings->PanelVisible.append(QStringLiteral("PnlRemind"), visible ? 1 : 0);
}

bool ReminderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release counts, and it is consumed; every other event, and any other watched
    // object, goes to the base class.
    if (watched == LabShowBulletin && event->type() == QEvent::MouseButtonRelease) {
        emit bulletinRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
