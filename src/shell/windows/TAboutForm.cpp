/*
 * Builds the about dialog: a painted product picture next to the bold product title and the
 * version text, with one default button that accepts the dialog. The picture is drawn at run time
 * by productPicture, so no image file is loaded for it.
 */
#include "TAboutForm.h"

#include "shell/core/Startup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The product picture, drawn: a blue disc with the two currency signs.
QPixmap productPicture()
{
    // The 72×72 pixmap starts transparent so only the disc shows. The disc is drawn at 2,2 with
    // size 68, which leaves a 2-pixel margin so its antialiased edge is not cut off at the pixmap
    // border.
    QPixmap pm(72, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x35, 0x98, 0xD9));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 68, 68);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 72, 72), Qt::AlignCenter, QStringLiteral("$¥"));
    return pm;
}
} // namespace

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("关于") + kProductTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    LabPicture = new QLabel(this);
    LabPicture->setPixmap(productPicture());
    row->addWidget(LabPicture);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(kProductTitle, this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    title->setFont(f);
    texts->addWidget(title);
    LabVersion = new QLabel(QStringLiteral("版本：") + kVersionText, this);
    LabVersion->setObjectName(QStringLiteral("LabVersion"));
    texts->addWidget(LabVersion);
    row->addLayout(texts, 1);
    layout->addLayout(row);
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // As the default button it is clicked when Enter is pressed in the dialog, so Enter closes the
    // dialog through accept.
    BtnOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
}
