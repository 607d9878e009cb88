/*
 * Builds the news page: a grey header with a clickable title and a red note, above an HTML viewer.
 * The viewer starts with ForexNews.htm from the program directory, decoded as GBK, and is replaced
 * by the list's accumulated Html on each news-refresh notification. An event filter on the title
 * restyles it on enter and leave and runs showOverview on a mouse release.
 */
#include "TjhInfoFm.h"

#include "NewsViewer.h"
#include "model/TForexNews.h"
#include "platform/core/GbkText.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/NotificationRouter.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TjhInfoFm::TjhInfoFm(TForexNewsList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("TjhInfoFm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0xE1, 0xE1, 0xE1));
    panel->setPalette(p);
    auto *row = new QHBoxLayout(panel);
    m_title = new QLabel(QStringLiteral("外汇资讯"), panel);
    m_title->setObjectName(QStringLiteral("RzLabel2"));
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->installEventFilter(this);
    auto *note = new QLabel(QStringLiteral("(以下信息来自于相关资讯公司,仅供参考)"), panel);
    note->setStyleSheet(QStringLiteral("color: red"));
    row->addWidget(m_title);
    row->addWidget(note);
    row->addStretch(1);
    m_viewer = new SafeHtmlViewer(this);
    layout->addWidget(panel);
    layout->addWidget(m_viewer, 1);
    // It starts blue and underlined. After the pointer has left once it is blue without underline,
    // and the pointer being over it turns it red and underlined.
    styleTitle("blue", true);

    QFile start(ProgramDir() + QStringLiteral("ForexNews.htm"));
    // Without the start file the viewer stays empty until the first refresh.
    if (start.open(QIODevice::ReadOnly))
        m_viewer->setHtml(Gbk::decode(start.readAll()));
}

void TjhInfoFm::HandleNotification(int message, int flag)
{
    (void)flag;
    // Only MsgNewsRefresh is handled; the flag is not used.
    if (message == MsgNewsRefresh)
        ShowNews();
}

void TjhInfoFm::ShowNews()
{
    m_viewer->setHtml(m_list.Html);
}

void TjhInfoFm::styleTitle(const char *colour, bool underline)
{
    m_title->setStyleSheet(QStringLiteral("color: %1; text-decoration: %2")
                               .arg(QLatin1String(colour), underline ? QStringLiteral("underline")
                                                                     : QStringLiteral("none")));
}

bool TjhInfoFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        switch (event->type()) {
        case QEvent::Enter: styleTitle("red", true); break;
        case QEvent::Leave: styleTitle("blue", false); break;
        case QEvent::MouseButtonRelease:
            // The release is consumed even when no callback is set, so the label never handles it
            // itself.
            if (showOverview)
                showOverview();
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
