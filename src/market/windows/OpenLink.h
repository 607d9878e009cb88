#pragma once
// Opens a link from news, a bulletin or the spread button: web addresses in
// the customer's browser, pages of the program folder in Twebform, nothing
// else (see market/core/LinkPolicy.h).

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QScrollArea;
class SafeHtmlViewer;

// What OpenLink did; tests replace the two outlets below.
enum class OpenLinkResult { Browser, LocalPage, Refused };
OpenLinkResult OpenLink(const QString &link, QWidget *parent = nullptr);

namespace OpenLinkOutlets {
// Hands a web address to the system (default: QDesktopServices).
extern std::function<void(const QString &url)> browser;
// Shows a local page (default: a modal Twebform).
extern std::function<void(const QString &path, QWidget *parent)> localPage;
} // namespace OpenLinkOutlets

// The client's page window: a fixed 601 x 434 dialog whose caption and
// header show the application title, over a scroll box holding the page.
class Twebform : public QDialog
{
    Q_OBJECT
public:
    explicit Twebform(QWidget *parent = nullptr);
    // Loads a local file; a failure leaves the viewer empty. False then.
    bool LoadFile(const QString &path);
    SafeHtmlViewer *Viewer() const { return m_viewer; }

private:
    QLabel *m_header;
    QScrollArea *m_scroll;
    SafeHtmlViewer *m_viewer;
};
