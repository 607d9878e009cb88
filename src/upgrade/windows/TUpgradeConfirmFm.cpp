/*
 * Builds the upgrade confirmation dialog and provides Confirm. When the run is unattended, Confirm
 * puts the question through a Msg message box; otherwise it shows the dialog modally, centred on a
 * screen. Both paths OR the forced flag onto the button answer, so a forced upgrade returns true
 * however the question ends. The labels show plain text. The cancel button is created in every
 * case but is only placed in the layout when the upgrade is optional.
 */
#include "TUpgradeConfirmFm.h"

#include "platform/core/MessageBoxes.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Versions come from the upgrade service: never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TUpgradeConfirmFm::TUpgradeConfirmFm(const QString &oldVersion, const QString &newVersion, bool force, QWidget *parent)
    : QDialog(parent), m_force(force)
{
    setObjectName(QStringLiteral("TUpgradeConfirmFm"));
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(8);
    lbOldVersion = plainLabel(QStringLiteral("当前版本：") + oldVersion, this);
    lbNewVersion = plainLabel(QStringLiteral("最新版本：") + newVersion, this);
    lbText = plainLabel(force ? kForcedText : kText, this);
    lbText->setWordWrap(true);
    layout->addWidget(lbOldVersion);
    layout->addWidget(lbNewVersion);
    layout->addSpacing(6);
    layout->addWidget(lbText);
    layout->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    // A forced dialog keeps BtnCancel but hides it; the stretches on both sides of BtnOk then
    // centre the single button.
    if (force) {
        BtnCancel->hide();
    } else {
        buttons->addSpacing(16);
        buttons->addWidget(BtnCancel);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(360);
}

bool TUpgradeConfirmFm::Confirm(const QString &oldVersion, const QString &newVersion, bool force, QWidget *parent)
{
    if (Msg::unattended()) {
        Msg::Request r;
        r.caption = kCaption;
        r.text = QStringLiteral("当前版本：") + oldVersion + QLatin1Char('\n') + QStringLiteral("最新版本：") + newVersion +
                 QLatin1Char('\n') + (force ? kForcedText : kText);
        r.icon = Msg::Icon::Question;
        r.buttons = force ? Msg::Ok : Msg::Ok | Msg::Cancel;
        r.defaultButton = Msg::Ok;
        // The box's result only matters for an optional upgrade; with force the || yields true
        // whatever Msg::show returns.
        return Msg::show(r) == Msg::Ok || force;
    }
    TUpgradeConfirmFm dlg(oldVersion, newVersion, force, parent);
    dlg.adjustSize();
    // Centres on the parent's screen, or on the primary screen when there is no parent; with no
    // screen at all the dialog keeps the position Qt gives it.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dlg.move(screen->geometry().center() - dlg.rect().center());
    dlg.exec();
    return dlg.Answer();
}
