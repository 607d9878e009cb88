/*
 * Shows one bank bulletin in a fixed-size dialog: an HTML viewer filled from BulletinText::Page,
 * above a coloured bar that holds the never-show check box and the close button. The check box
 * starts from the stored closed flag for this login and bulletin. Only the close button writes the
 * flag back before accepting, so closing the dialog any other way leaves the setting as it was.
 * ShowsAutomatically reads the same per-login flag.
 */
#include "TBulletinFm.h"

#include "NewsViewer.h"
#include "model/TSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TBulletinFm::TBulletinFm(const TBulletinRec &bulletin, TSettings &settings, const QString &loginName,
                         QWidget *parent)
    : QDialog(parent), m_bulletin(bulletin), m_settings(settings), m_loginName(loginName)
{
    setObjectName(QStringLiteral("TBulletinFm"));
    setWindowTitle(QStringLiteral("银行公告"));
    // The size is fixed at 512 by 357 and both scroll bars are off, so the bulletin page has to
    // fit this area.
    setFixedSize(512, 357);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_viewer = new SafeHtmlViewer(this);
    m_viewer->setFrameShape(QFrame::NoFrame);
    m_viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Text stays selectable so that keyPressEvent can copy the selection.
    m_viewer->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(m_viewer, 1);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(34);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0x77, 0x9D, 0xAC));
    bar->setPalette(p);
    auto *row = new QHBoxLayout(bar);
    m_neverShow = new QCheckBox(QStringLiteral("不再自动显示本条公告"), bar);
    m_neverShow->setObjectName(QStringLiteral("cbNeverShow"));
    m_neverShow->setStyleSheet(QStringLiteral("color: white"));
    m_ok = new QPushButton(QStringLiteral("关闭"), bar);
    m_ok->setObjectName(QStringLiteral("RzButtonOK"));
    row->addWidget(m_neverShow);
    row->addStretch(1);
    row->addWidget(m_ok);
    layout->addWidget(bar);

    // A bulletin already dismissed reopens with the box checked. Unchecking it and pressing close
    // clears the flag again.
    m_neverShow->setChecked(settings.IsBulletinClosed(loginName, bulletin.Id));
    m_viewer->setHtml(BulletinText::Page(bulletin));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The current state is written whether it is checked or not.
        m_settings.SetBulletinClosed(m_loginName, m_bulletin.Id, m_neverShow->isChecked());
        accept();
    });
}

bool TBulletinFm::ShowsAutomatically(const TBulletinRec &bulletin, const TSettings &settings,
                                     const QString &loginName)
{
    // A bulletin with an empty Id never opens by itself.
    return !bulletin.Id.isEmpty() && !settings.IsBulletinClosed(loginName, bulletin.Id);
}

void TBulletinFm::keyPressEvent(QKeyEvent *event)
{
    // The copy shortcut puts the viewer's selected text on the clipboard and consumes the key.
    // Every other key goes to QDialog, where Esc rejects without saving.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_viewer->textCursor().selectedText());
        return;
    }
    QDialog::keyPressEvent(event);
}
