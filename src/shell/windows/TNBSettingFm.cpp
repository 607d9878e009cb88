/*
 * Builds the options dialog on the client panel of TParentDlg, fills it from the shared Settings
 * and CurrentUser, and writes it back only in Confirm, so "取消" (BtnReset) rejects with nothing
 * changed. Confirm updates the settings fields and the user's trade password, then calls the two
 * hooks so the owner can pass on the session password and the idle-exit step. When the program
 * does not run from CD, Confirm then saves the per-user settings file.
 */
#include "TNBSettingFm.h"

#include "shell/core/SessionKeeper.h"
#include "model/SharedInstances.h"
#include "shell/core/Startup.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNBSettingFm::TNBSettingFm(Hooks hooks, QWidget *parent)
    : TParentDlg(QStringLiteral("系统设置"), parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TNBSettingFm"));
    setWindowTitle(QStringLiteral("系统设置"));
    auto *layout = new QVBoxLayout(PnlClient);
    auto *idle = new QHBoxLayout;
    idle->addWidget(new QLabel(QStringLiteral("空闲退出："), PnlClient));
    cbExitOnIdle = new QComboBox(PnlClient);
    cbExitOnIdle->setObjectName(QStringLiteral("cbExitOnIdle"));
    // The item order is what Confirm relies on: index 0 is "从不" and indexes 1 to 3 are the 10, 20
    // and 30 minute choices, so the step handed on is the index minus one.
    cbExitOnIdle->addItems({QStringLiteral("从不"), QStringLiteral("10分钟后"), QStringLiteral("20分钟后"),
                            QStringLiteral("30分钟后")});
    idle->addWidget(cbExitOnIdle);
    idle->addStretch(1);
    layout->addLayout(idle);

    ckbSaveIni = new QCheckBox(QStringLiteral("在本机上保留自定义行情设置"), PnlClient);
    ckbSaveIni->setObjectName(QStringLiteral("ckbSaveIni"));
    ckbSaveData = new QCheckBox(QStringLiteral("在本机上保留盈亏分析和财务日历数据"), PnlClient);
    ckbSaveData->setObjectName(QStringLiteral("ckbSaveData"));
    ckbCerty = new QCheckBox(QStringLiteral("在本机上保留证件号码/用户昵称"), PnlClient);
    ckbCerty->setObjectName(QStringLiteral("ckbCerty"));
    ckbSaveDealPwd = new QCheckBox(QStringLiteral("保存交易密码(系统退出时将自动清除)"), PnlClient);
    ckbSaveDealPwd->setObjectName(QStringLiteral("ckbSaveDealPwd"));
    edPwd = new QLineEdit(PnlClient);
    edPwd->setObjectName(QStringLiteral("edPwd"));
    edPwd->setEchoMode(QLineEdit::Password);
    edPwd->setMaxLength(50);
    for (QWidget *w : {static_cast<QWidget *>(ckbSaveIni), static_cast<QWidget *>(ckbSaveData),
                       static_cast<QWidget *>(ckbCerty), static_cast<QWidget *>(ckbSaveDealPwd),
                       static_cast<QWidget *>(edPwd)})
        layout->addWidget(w);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("确定"), PnlClient);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnReset = new QPushButton(QStringLiteral("取消"), PnlClient);
    BtnReset->setObjectName(QStringLiteral("BtnReset"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnReset);
    layout->addLayout(buttons);

    // Running from CD hides the three keep-on-this-machine boxes, and Confirm skips writing them
    // in that case, so their stored values stay as they were.
    const bool fromCD = TSettings::RunFromCD();
    ckbSaveIni->setVisible(!fromCD);
    ckbSaveData->setVisible(!fromCD);
    ckbCerty->setVisible(!fromCD);
    // The trade-password box and field are hidden but still loaded below and still read in
    // Confirm, so the stored SaveDealPwd and the password pass through unchanged unless the
    // widgets are changed.
    ckbSaveDealPwd->setVisible(false);
    edPwd->setVisible(false);

    // IdleItemFor maps the stored number of seconds to a combo index, and Confirm maps it back
    // with IdleSecondsForItem.
    cbExitOnIdle->setCurrentIndex(SessionKeeper::IdleItemFor(Settings->ExitSysIdleTime));
    ckbSaveIni->setChecked(Settings->SaveIni);
    ckbSaveData->setChecked(Settings->SaveProfitData);
    ckbCerty->setChecked(Settings->SaveCerty);
    ckbSaveDealPwd->setChecked(Settings->SaveDealPwd);
    // The field shows the current password only when saving is on and a user exists; otherwise it
    // starts empty.
    edPwd->setText(Settings->SaveDealPwd && CurrentUser ? CurrentUser->TransPassword : QString());
    edPwd->setEnabled(Settings->SaveDealPwd);
    // The field is enabled and disabled live as the box is ticked.
    connect(ckbSaveDealPwd, &QCheckBox::toggled, edPwd, &QLineEdit::setEnabled);

    connect(BtnOk, &QPushButton::clicked, this, &TNBSettingFm::Confirm);
    connect(BtnReset, &QPushButton::clicked, this, &QDialog::reject);
}

void TNBSettingFm::Confirm()
{
    // This is stored first because the password kept just below depends on it.
    Settings->SaveDealPwd = ckbSaveDealPwd->isChecked();
    // Without "保存交易密码" the session keeps no trade password: the one
    // kept so far is dropped, not handed to the trade pages again.
    const QString kept = Settings->SaveDealPwd ? edPwd->text() : QString();
    // With no current user the password is not stored on a user, but the hook still gets it.
    if (CurrentUser)
        CurrentUser->TransPassword = kept;
    if (m_hooks.setSessionTransPassword)
        m_hooks.setSessionTransPassword(kept);

    const int item = cbExitOnIdle->currentIndex();
    // Example: "20分钟后" is item 2, so the seconds come from IdleSecondsForItem(2) and the hook gets
    // step 1; "从不" gives step -1.
    Settings->ExitSysIdleTime = SessionKeeper::IdleSecondsForItem(item);
    if (m_hooks.setIdleExitStep)
        m_hooks.setIdleExitStep(item - 1);

    if (!TSettings::RunFromCD()) {
        Settings->SaveIni = ckbSaveIni->isChecked();
        Settings->SaveProfitData = ckbSaveData->isChecked();
        Settings->SaveCerty = ckbCerty->isChecked();
        // A blank login name skips saving altogether. Otherwise a failed save, or no file at the
        // path afterwards, shows the warning, and the values set above still hold for this run.
        if (!LoginName.trimmed().isEmpty() &&
            (!Settings->SaveUserIni(LoginName) || !QFileInfo(Settings->UserIniPath(LoginName)).isFile()))
            Msg::warning(QStringLiteral("个人设置文件无法写入，本次的设置只在本次运行中有效。"), kProductTitle);
    }
    // The dialog is accepted even after the warning.
    accept();
}
