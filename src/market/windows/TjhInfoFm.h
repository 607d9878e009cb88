#pragma once
// The news page of the main window: the title "外汇资讯" (a link to the
// overview page) and the whole accumulated news list.

#include "shell/windows/TMainPage.h"

#include <QWidget>
#include <functional>

class QLabel;
class SafeHtmlViewer;
class TForexNewsList;

class TjhInfoFm : public QWidget, public TMainPage
{
    Q_OBJECT
public:
    explicit TjhInfoFm(TForexNewsList &list, QWidget *parent = nullptr);

    QString PageClassName() const override { return QStringLiteral("TjhInfoFm"); }
    void HandleNotification(int message, int flag) override;
    // Shows the list's accumulated text.
    void ShowNews();

    SafeHtmlViewer *Viewer() const { return m_viewer; }
    QLabel *TitleLabel() const { return m_title; }
    // Runs when the title is clicked (the main window shows the overview).
    std::function<void()> showOverview;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void styleTitle(const char *colour, bool underline);

    TForexNewsList &m_list;
    QLabel *m_title;
    SafeHtmlViewer *m_viewer;
};
