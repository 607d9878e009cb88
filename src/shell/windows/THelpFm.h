#pragma once
// The help window: the client's HTML help pages in a text browser with
// "后退", "前进" and "目录" (the start page). Links between the pages are
// followed; nothing outside the help folder is ever loaded (no remote
// pages or pictures) and pages run no scripts.
//
// Each window keeps one help window of its own, so help opened from a modal
// dialog stays usable while the dialog runs. F1 in a window other than the
// main window (whose help command has F1) shows that window's topic once
// HelpKeys::Install() has run.

#include <QDialog>
#include <QTextBrowser>

class QPushButton;

// The help pages' browser: loads pages and pictures from the help folder
// only.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    // True for a local file inside the help folder.
    static bool IsHelpFile(const QUrl &url);
};

class THelpFm : public QDialog
{
    Q_OBJECT
public:
    explicit THelpFm(QWidget *parent = nullptr);

    // Shows a topic in the help window of `owner` (created on first use).
    // A topic without a page shows the start page; a missing help folder
    // or an unreadable page is told in a warning and gives nullptr.
    static THelpFm *Show(QWidget *owner, const QString &topic);

    // Shows a page of the help folder.
    void ShowFile(const QString &file);
    // The page shown (its full path; empty before the first).
    QString CurrentFile() const;

    HelpBrowser *Browser = nullptr;
    QPushButton *BtnBack = nullptr;
    QPushButton *BtnForward = nullptr;
    QPushButton *BtnHome = nullptr;

private:
    void followLink(const QUrl &link);
};

namespace HelpKeys {
// F1 in any window other than the main window and the help windows shows
// that window's topic (the start page for a window without one).
void Install();
// The topic of a window: by its object name, else by its class name.
QString TopicOfWindow(const QWidget *window);
} // namespace HelpKeys
