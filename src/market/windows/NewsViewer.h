#pragma once
// Viewers for news and bulletins, and the news pane other windows host.
//
// SafeHtmlViewer shows HTML without running scripts and without fetching
// anything: pictures and style sheets from elsewhere stay out. A clicked
// link is never followed by the viewer; it is handed to `linkClicked`
// (OpenLink by default).
//
// NewsPane is the title "外汇资讯" with its note over a viewer of the news
// list. A window hosts it with `new NewsPane(parent)` and calls ShowNews
// when the main window routes the news refresh to it:
//     pane->ShowNews(*NewsList, added);
// A refresh that brought no headline leaves the pane as it is.

#include <QTextBrowser>
#include <QWidget>
#include <functional>

class QLabel;
class TForexNewsList;

class SafeHtmlViewer : public QTextBrowser
{
    Q_OBJECT
public:
    explicit SafeHtmlViewer(QWidget *parent = nullptr);
    // What a click on a link does (default: OpenLink with the address).
    std::function<void(const QString &)> linkClicked;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

class NewsPane : public QWidget
{
    Q_OBJECT
public:
    explicit NewsPane(QWidget *parent = nullptr);
    // Shows the accumulated list when `added` > 0; an empty pane shows it
    // whatever `added` is.
    void ShowNews(const TForexNewsList &list, int added);
    SafeHtmlViewer *Viewer() const { return m_viewer; }
    // Hosts with a title bar of their own hide the pane's.
    void SetTitleVisible(bool visible);
    QString Html() const { return m_html; }

private:
    QLabel *m_title;
    SafeHtmlViewer *m_viewer;
    QString m_html;
};
