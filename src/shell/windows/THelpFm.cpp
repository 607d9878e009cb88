/*
 * Shows the help pages in a dialog whose browser loads nothing outside the help folder, and turns
 * F1 presses into help requests. HelpBrowser checks each page and picture address against the
 * canonical help folder path. THelpFm::Show looks up a topic and warns when its file is missing or
 * unreadable. It then reuses the help dialog that is already a direct child of the owner, or
 * creates one. The back and forward buttons follow the browser's history signals, and the window
 * title follows the page's document title. HelpKeys::Install adds one application-wide event
 * filter that sends a plain F1 to Show for the window holding the widget.
 */
#include "THelpFm.h"

#include "platform/core/MessageBoxes.h"
#include "shell/core/HelpTopics.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The canonical path resolves links and "..", so the prefix test in IsHelpFile compares real
// locations; it is empty when the folder does not exist, and then every file is rejected.
QString helpFolderPath()
{
    return QFileInfo(HelpTopics::Folder()).canonicalFilePath();
}

} // namespace

// --- the browser ------------------------------------------------------------------

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("Browser"));
    // The browser does not follow links itself; anchorClicked goes to followLink, which checks the
    // target first.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

bool HelpBrowser::IsHelpFile(const QUrl &url)
{
    // Remote addresses are refused before any path is resolved.
    if (!url.isLocalFile())
        return false;
    const QString folder = helpFolderPath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The trailing '/' stops a sibling folder that only starts with the same name from passing,
    // e.g. ".../help2/a.htm" against ".../help"; an empty path on either side means a missing file
    // or folder and gives false.
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Relative names such as pictures are resolved against the page shown, so the check sees a
    // full local path; before the first page the name is used as given.
    const QUrl url = source().isValid() ? source().resolved(name) : name;
    // An empty QVariant leaves the resource unloaded.
    if (!IsHelpFile(url))
        return {};
    return QTextBrowser::loadResource(type, url);
}

// --- the window -----------------------------------------------------------------------

THelpFm::THelpFm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("THelpFm"));
    setWindowTitle(QStringLiteral("帮助"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    // The dialog survives being closed, so a later Show finds it among the owner's children and
    // reuses it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PnlButtons"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#PnlButtons{background:#E1E1E1;}"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    BtnBack = new QPushButton(QStringLiteral("后退"), bar);
    BtnBack->setObjectName(QStringLiteral("BtnBack"));
    BtnForward = new QPushButton(QStringLiteral("前进"), bar);
    BtnForward->setObjectName(QStringLiteral("BtnForward"));
    BtnHome = new QPushButton(QStringLiteral("目录"), bar);
    BtnHome->setObjectName(QStringLiteral("BtnHome"));
    row->addWidget(BtnBack);
    row->addWidget(BtnForward);
    row->addWidget(BtnHome);
    row->addStretch(1);
    layout->addWidget(bar);
    Browser = new HelpBrowser(this);
    layout->addWidget(Browser, 1);
    // Both start disabled; the history signals below enable them once there is a page to go back
    // or forward to.
    BtnBack->setEnabled(false);
    BtnForward->setEnabled(false);

    connect(BtnBack, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(BtnForward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(BtnHome, &QPushButton::clicked, this, [this] {
        ShowFile(HelpTopics::FileOf(QString::fromLatin1(HelpTopics::kStartTopic)));
    });
    connect(Browser, &QTextBrowser::backwardAvailable, BtnBack, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, BtnForward, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpFm::followLink);
    // The title becomes "帮助 - " plus the page's title, or plain "帮助" for a page without one.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = Browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : QStringLiteral("帮助 - ") + title);
    });
    resize(780, 580);
}

void THelpFm::ShowFile(const QString &file)
{
    // Passing HtmlResource makes the browser read the file as HTML.
    Browser->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
}

QString THelpFm::CurrentFile() const
{
    const QUrl source = Browser->source();
    // Empty before the first page, or when the source is not a local file.
    return source.isLocalFile() ? source.toLocalFile() : QString();
}

void THelpFm::followLink(const QUrl &link)
{
    // A relative link such as "page2.htm#sec" becomes a full path next to the current page before
    // it is checked.
    const QUrl target = Browser->source().resolved(link);
    // Links to other help pages (and their sections) are followed; any
    // other address is not loaded.
    if (HelpBrowser::IsHelpFile(target))
        Browser->setSource(target, QTextDocument::HtmlResource);
}

THelpFm *THelpFm::Show(QWidget *owner, const QString &topic)
{
    const HelpTopics::Lookup found = HelpTopics::Find(topic);
    // Missing and Unreadable each warn and give nullptr; any other state shows found.file.
    if (found.state == HelpTopics::Lookup::Missing) {
        Msg::warning(QStringLiteral("帮助文件已经丢失或者损坏，您可能需要重新安装软件！"));
        return nullptr;
    }
    if (found.state == HelpTopics::Lookup::Unreadable) {
        Msg::warning(QStringLiteral("不能打开帮助文件：%1！").arg(QDir::toNativeSeparators(found.file)));
        return nullptr;
    }
    THelpFm *help = nullptr;
    // Only direct children are searched; without an owner each call creates a new top-level help
    // window.
    if (owner)
        for (QObject *child : owner->children())
            if ((help = qobject_cast<THelpFm *>(child)))
                break;
    if (!help)
        help = new THelpFm(owner);
    help->ShowFile(found.file);
    help->show();
    // raise and activateWindow bring back a reused window that is hidden behind others.
    help->raise();
    help->activateWindow();
    return help;
}

// --- F1 ------------------------------------------------------------------------------------

namespace HelpKeys {

namespace {

class Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Any modifier other than the keypad one lets the key through, so Shift+F1 or Ctrl+F1
        // reach the widget unchanged.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        // The topic belongs to the top-level window that holds the widget receiving the key.
        QWidget *window = widget->window();
        // The main window's help command has F1 of its own; a help window
        // asks for no help.
        if (qobject_cast<THelpFm *>(window) || window->objectName() == QLatin1String("TMainfm"))
            return false;
        THelpFm::Show(window, TopicOfWindow(window));
        // Returning true consumes the key, so the widget itself never handles this F1.
        return true;
    }
};

} // namespace

QString TopicOfWindow(const QWidget *window)
{
    if (!window)
        return {};
    // The object name is tried first; only when it maps to no topic is the class name from the
    // meta-object used.
    const QString byName = HelpTopics::TopicOf(window->objectName());
    return byName.isEmpty() ? HelpTopics::TopicOf(QString::fromLatin1(window->metaObject()->className())) : byName;
}

void Install()
{
    // The static guarded pointer makes repeated calls install only one filter; without a
    // QApplication nothing is installed.
    static QPointer<Filter> filter;
    if (filter || !qApp)
        return;
    // qApp owns the filter as its parent.
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace HelpKeys
