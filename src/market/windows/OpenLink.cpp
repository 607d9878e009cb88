/*
 * OpenLink asks LinkPolicy::Classify where a link may go, given the program folder. It hands the
 * resulting address to one of two replaceable outlets. The returned value reports the
 * classification even when the chosen outlet is unset. Twebform, the default local-page outlet, is
 * a modal dialog that loads one file into a SafeHtmlViewer as tall as the page, inside a scroll
 * area.
 */
#include "OpenLink.h"

#include "NewsViewer.h"
#include "market/core/LinkPolicy.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProgramDir.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

namespace OpenLinkOutlets {
std::function<void(const QString &)> browser = [](const QString &url) {
    QDesktopServices::openUrl(QUrl(url));
};
std::function<void(const QString &, QWidget *)> localPage = [](const QString &path, QWidget *parent) {
    Twebform form(parent);
    form.LoadFile(path);
    form.exec();
};
} // namespace OpenLinkOutlets

OpenLinkResult OpenLink(const QString &link, QWidget *parent)
{
    const auto d = LinkPolicy::Classify(link, ProgramDir());
    switch (d.target) {
    case LinkPolicy::Target::Browser:
        // An emptied outlet makes the call do nothing, but the result still says Browser; the same
        // holds for LocalPage.
        if (OpenLinkOutlets::browser)
            OpenLinkOutlets::browser(d.address);
        return OpenLinkResult::Browser;
    case LinkPolicy::Target::LocalPage:
        if (OpenLinkOutlets::localPage)
            OpenLinkOutlets::localPage(d.address, parent);
        return OpenLinkResult::LocalPage;
    case LinkPolicy::Target::Refused:
        break;
    }
    return OpenLinkResult::Refused;
}

Twebform::Twebform(QWidget *parent) : QDialog(parent)
{
    const QString title = QApplication::applicationDisplayName();
    setWindowTitle(title);
    setFixedSize(601, 434);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(title, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #FFFBF0; }"));
    // No parent here; setWidget below gives the viewer to the scroll area.
    m_viewer = new SafeHtmlViewer;
    // The viewer's own bars are off; the scroll area does the scrolling.
    m_viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_viewer);
    // Not resizable, so the viewer keeps the height LoadFile gives it instead of the area's
    // height.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll, 1);
}

bool Twebform::LoadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Cleared so a failed load shows nothing of an earlier page.
        m_viewer->clear();
        return false;
    }
    // Pages of the program folder are GBK; UTF-8 ones are taken as they are.
    const QByteArray bytes = f.readAll();
    // The whole file is decoded as UTF-8 first; any invalid sequence makes it be decoded as GBK
    // instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8(bytes);
    m_viewer->setHtml(utf8.hasError() ? Gbk::decode(bytes) : asUtf8);
    // The viewer is as tall as its page: the scroll box scrolls it.
    const int width = 601 - 24;
    m_viewer->document()->setTextWidth(width);
    m_viewer->resize(width, int(m_viewer->document()->size().height()) + 8);
    return true;
}
