/*
 * SafeHtmlViewer is a QTextBrowser that never navigates on its own. A click goes to linkClicked,
 * or to OpenLink when that is unset, and resources load only from data: URLs. NewsPane puts a grey
 * title label over one such viewer. It keeps the HTML it last showed, which decides whether a new
 * refresh replaces it.
 */
#include "NewsViewer.h"

#include "OpenLink.h"
#include "model/TForexNews.h"

#include <QLabel>
#include <QVBoxLayout>

SafeHtmlViewer::SafeHtmlViewer(QWidget *parent) : QTextBrowser(parent)
{
    // With both off, anchorClicked is the only result of a click.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const QString link = url.toString();
        // A set linkClicked replaces OpenLink entirely; the viewer's top-level window becomes the
        // page dialog's parent.
        if (linkClicked)
            linkClicked(link);
        else
            OpenLink(link, window());
    });
}

QVariant SafeHtmlViewer::loadResource(int type, const QUrl &name)
{
    // Only pictures carried in the page itself (data: addresses) are shown;
    // nothing is fetched from files or the network.
    if (name.scheme() == QLatin1String("data"))
        return QTextBrowser::loadResource(type, name);
    return QVariant();
}

void NewsPane::SetTitleVisible(bool visible)
{
    m_title->setVisible(visible);
}

NewsPane::NewsPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RzSizePanel1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new QLabel(QStringLiteral("<span style=\"color:#075386\">外汇资讯</span> "
                                        "<span style=\"color:red\">(以下信息来自于相关资讯公司,仅供参考)</span>"),
                         this);
    m_title->setAutoFillBackground(true);
    QPalette p = m_title->palette();
    p.setColor(QPalette::Window, QColor(0xE1, 0xE1, 0xE1));
    m_title->setPalette(p);
    m_viewer = new SafeHtmlViewer(this);
    m_viewer->setObjectName(QStringLiteral("WebInfo"));
    layout->addWidget(m_title);
    layout->addWidget(m_viewer, 1);
}

void NewsPane::ShowNews(const TForexNewsList &list, int added)
{
    // An empty list never replaces anything. An empty pane always takes the list; a filled one
    // only when added > 0. For example, shown HTML with added 0 stays; added 2 replaces it.
    if (list.Html.isEmpty() || (added <= 0 && !m_html.isEmpty()))
        return;
    m_html = list.Html;
    // The list's HTML is a fragment; it is wrapped in a page with the GB2312 meta tag and a 12px
    // 宋体 body.
    m_viewer->setHtml(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                     "charset=gb2312\"></head><body style=\"font-family: '宋体', 'Times New Roman'; "
                                     "font-size: 12px; margin: 0px\">")
                      + m_html + QStringLiteral("</body></html>"));
}
