/*
 * Builds the order-to-instant popup and runs it for the deal list. AskConvert fills the hidden
 * password field from the current user, shows the dialog modally, and turns the dialog's result,
 * the field's text and the checked radio button into a ConvertAnswer. Password handling follows
 * the trade pages: the field's text becomes the user's trade password only when SaveDealPwd is
 * set, and the session callback then receives whatever password the user now holds.
 */
#include "TJsTransPopupFm.h"

#include "trading/core/TradeTexts.h"

#include "model/SharedInstances.h"
#include "model/TSettings.h"
#include "model/TUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TJsTransPopupFm::TJsTransPopupFm(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TJsTransPopupFm"));
    setWindowTitle(caption);
    setModal(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    TitleBand = new QLabel(QStringLiteral("委托转实时"), this);
    TitleBand->setFixedHeight(28);
    TitleBand->setContentsMargins(10, 0, 10, 0);
    TitleBand->setAutoFillBackground(true);
    QPalette band = TitleBand->palette();
    band.setColor(QPalette::Window, ParseColor(QString::fromLatin1(kTitleBandColor)));
    band.setColor(QPalette::WindowText, Qt::white);
    TitleBand->setPalette(band);
    col->addWidget(TitleBand);

    auto *body = new QWidget(this);
    body->setAutoFillBackground(true);
    QPalette p = body->palette();
    p.setColor(QPalette::Window, ParseColor(QString::fromLatin1(kDialogBodyColor)));
    body->setPalette(p);
    auto *rows = new QVBoxLayout(body);
    auto *flag = new QHBoxLayout;
    flag->addWidget(new QLabel(QStringLiteral("账户性质"), body));
    RadCash = new QRadioButton(QStringLiteral("钞"), body);
    RadCash->setObjectName(QStringLiteral("RadCash"));
    RadCash->setChecked(true);
    RadBill = new QRadioButton(QStringLiteral("汇"), body);
    RadBill->setObjectName(QStringLiteral("RadBill"));
    flag->addWidget(RadCash);
    flag->addWidget(RadBill);
    flag->addStretch(1);
    rows->addLayout(flag);
    edPwd = new QLineEdit(body);
    edPwd->setObjectName(QStringLiteral("edPwd"));
    edPwd->setEchoMode(QLineEdit::Password);
    edPwd->setMaxLength(50);
    // Hidden, so the customer cannot edit it here; AskConvert fills it from the current user, and
    // that text is what the answer carries.
    edPwd->setVisible(false);
    rows->addWidget(edPwd);
    auto *buttons = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("确定"), body);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), body);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    col->addWidget(body, 1);
    // The two buttons end exec with the codes AskConvert reads, 1 and 2.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

ConvertAnswer AskConvert(const QString &caption, const std::function<void(const QString &)> &setSessionPassword,
                         QWidget *parent)
{
    TJsTransPopupFm popup(caption, parent);
    popup.edPwd->setText(CurrentUser ? CurrentUser->TransPassword : QString());
    ConvertAnswer a;
    const int r = popup.exec();
    // Any other exec result, such as 0 from closing the window or Esc, counts as 取消 (2).
    a.result = r == 1 ? 1 : 2;
    // The password is read whatever the answer, so the save below also runs after 取消.
    a.password = popup.edPwd->text();
    if (Settings && Settings->SaveDealPwd && CurrentUser)
        CurrentUser->TransPassword = a.password;
    // Passed the user's password after the possible save, not the field's text, so pages show what
    // the session keeps; with no user an empty string is passed.
    if (setSessionPassword)
        setSessionPassword(CurrentUser ? CurrentUser->TransPassword : QString());
    // RadCash starts checked, so the flag is "0" unless 汇 was chosen.
    a.billFlag = popup.RadCash->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    return a;
}
