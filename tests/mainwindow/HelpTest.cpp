// The client's help: the shipped topic pages and their links, F1 on every
// page window and in the dialogs, the help window's links that stay inside
// the help folder, and the messages for a missing or unreadable help.

#include "TestWorld.h"
#include "controls/core/ReportDocument.h"
#include "controls/windows/TPrintFm.h"
#include "shell/core/HelpTopics.h"
#include "shell/windows/MainCommands.h"
#include "shell/windows/TAccountFm.h"
#include "shell/windows/TAcctDetailfm.h"
#include "shell/windows/THelpFm.h"
#include "shell/windows/TMainfm.h"
#include "shell/windows/TNBSettingFm.h"
#include "shell/windows/TradeArea.h"
#include "shell/windows/TfmSelectCurr.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The help as shipped; each test copies it into the private program folder and damages only that
// copy.
const QString kShipped = QStringLiteral(OSTREL_DATA_DIR "/help");

QString readAll(const QString &file)
{
    QFile f(file);
    // An unreadable file gives an empty string, so the contents checks below fail instead of
    // stopping the test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A page that only reports the class name it was given, which is also its object name.
class StubPage : public QWidget, public TMainPage
{
public:
    explicit StubPage(QString name) : m_name(std::move(name)) { setObjectName(m_name); }
    QString PageClassName() const override { return m_name; }

private:
    QString m_name;
};

class Help : public TestWorld
{
protected:
    Help()
    {
        QDir().mkpath(helpDir());
        // Only plain files are copied; subfolders of the shipped help are left out.
        for (const QString &name : QDir(kShipped).entryList({QStringLiteral("*")}, QDir::Files))
            QFile::copy(kShipped + QLatin1Char('/') + name, helpDir() + name);
        // HelpKeys::Install runs after the copy is complete.
        HelpKeys::Install();
        // Closing a TMainfm never waits for an answer in these tests.
        TMainfm::Ext().confirmExit = [](QWidget *) { return true; };
    }
    // Resetting every hook keeps one test's confirmExit from reaching the next.
    ~Help() override { TMainfm::Ext() = {}; }

    // Ends with '/', so file names are appended directly.
    QString helpDir() const { return programDir() + QStringLiteral("help/"); }

    // The help window a window owns, when it shows one.
    static THelpFm *helpOf(QWidget *owner)
    {
        // Only direct, visible children count, so a help window hidden earlier is ignored.
        for (QObject *child : owner->children())
            if (auto *h = qobject_cast<THelpFm *>(child); h && h->isVisible())
                return h;
        return nullptr;
    }
    static QString titleOf(QWidget *owner)
    {
        THelpFm *h = helpOf(owner);
        // A readable placeholder instead of null, so a failed title check shows that no help
        // window was found.
        return h ? h->Browser->documentTitle() : QStringLiteral("(no help window)");
    }
    static void pressF1(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        // F1 goes to the focused child when there is one, else to the window itself, after the
        // window is shown, activated and exposed.
        QWidget *target = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(target, Qt::Key_F1);
    }
};

// --- the pages ----------------------------------------------------------------------------

TEST_F(Help, EveryTopicHasAPageAndThePagesLinkOnlyToEachOther)
{
    // The check uses the shipped folder, not the copy, so each topic must ship as <topic>.htm.
    for (const QString &topic : HelpTopics::Topics())
        EXPECT_TRUE(QFileInfo::exists(kShipped + QLatin1Char('/') + topic + QStringLiteral(".htm"))) << topic.toStdString();

    // Captures the double-quoted value of every href or src attribute; single-quoted or unquoted
    // values are not matched.
    static const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    // The contents page, which every other page must link back to and be listed in.
    const QString start = readAll(kShipped + QStringLiteral("/1gs.htm"));
    QDirIterator it(kShipped, {QStringLiteral("*.htm")}, QDir::Files);
    int pages = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = QFileInfo(file).fileName();
        const QString html = readAll(file);
        SCOPED_TRACE(name.toStdString());
        ++pages;
        EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>"))));
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        if (name != QLatin1String("1gs.htm")) {
            EXPECT_TRUE(html.contains(QStringLiteral("href=\"1gs.htm\""))) << "a way back to the contents";
            EXPECT_TRUE(start.contains(QStringLiteral("href=\"%1\"").arg(name))) << "listed in the contents";
        }
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            EXPECT_FALSE(target.contains(QStringLiteral("://"))) << "remote address " << target.toStdString();
            // The fragment is dropped: "print.htm#top" is checked as print.htm, and a bare "#top"
            // leaves an empty path that is not checked.
            const QString path = target.section(QLatin1Char('#'), 0, 0);
            if (!path.isEmpty())
                EXPECT_TRUE(QFileInfo::exists(kShipped + QLatin1Char('/') + path)) << "broken link " << target.toStdString();
        }
    }
    // An extra .htm file that no topic names makes this count too high.
    EXPECT_EQ(pages, HelpTopics::Topics().size()) << "a page no window opens";
}

// --- F1 ------------------------------------------------------------------------------------------

TEST_F(Help, F1OnEveryPageWindowShowsItsTopic)
{
    TMainfm window;
    // The real account page is attached and the other six pages are stubs named after their page
    // class.
    window.AttachAccountPage(new TAccountFm(&window));
    const struct {
        TMainfm::PageId id;
        const char *title;
    } pages[] = {
        {TMainfm::PageId::Overview, "综合页"},  {TMainfm::PageId::Account, "账户信息"},
        {TMainfm::PageId::DealList, "交易明细"}, {TMainfm::PageId::News, "外汇资讯和银行公告"},
        {TMainfm::PageId::Market, "行情"},       {TMainfm::PageId::Profit, "盈亏分析"},
        {TMainfm::PageId::Calendar, "财务日历"},
    };
    for (const auto &p : pages)
        if (p.id != TMainfm::PageId::Account)
            window.RegisterPage(p.id, new StubPage(TMainfm::PageClassName(p.id)));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const auto &p : pages) {
        ASSERT_TRUE(window.ShowPage(p.id));
        // Focus on the page makes the F1 key event start there rather than at the window.
        window.CurrentPage->setFocus();
        QTest::keyClick(window.CurrentPage, Qt::Key_F1);
        EXPECT_EQ(titleOf(&window), QString::fromUtf8(p.title)) << TMainfm::PageClassName(p.id).toStdString();
    }
    // The help menu shows the same topic.
    window.ShowPage(TMainfm::PageId::DealList);
    window.Commands->mnuHelp->trigger();
    EXPECT_EQ(titleOf(&window), QStringLiteral("交易明细"));
    // With the trade pages in use, their topic.
    auto *tradeType = window.Trade->pnlTransArea->findChild<QComboBox *>();
    ASSERT_NE(tradeType, nullptr);
    tradeType->setFocus();
    QTest::keyClick(tradeType, Qt::Key_F1);
    EXPECT_EQ(titleOf(&window), QStringLiteral("外汇交易"));
    // One help window for the main window, however often F1 is pressed.
    int helpWindows = 0;
    // Hidden help windows are counted too, so a second window created by any of the earlier
    // presses would show up here.
    for (QObject *child : window.children())
        helpWindows += qobject_cast<THelpFm *>(child) != nullptr;
    EXPECT_EQ(helpWindows, 1);
}

TEST_F(Help, F1InADialogShowsTheDialogsTopicWhileTheDialogRuns)
{
    // One sub-account with code 14, so the statement dialog has a sub-account to open.
    bank.subs = {{"14", "0", 100, 100}};
    bank.LoadSubAccounts(card());
    struct Case {
        const char *what;
        std::function<QDialog *()> make;
        const char *title;
    } cases[] = {
        {"statement", [&] { return new TAcctDetailfm(*card().SubAccounts.Item(0)); }, "子账户明细"},
        {"options", [] { return new TNBSettingFm({}); }, "系统设置"},
        {"conversion", [] { return new TfmSelectCurr({}); }, "账户信息"},
        {"print window",
         [] {
             Report::ReportTable t;
             t.layout = Report::LayoutOf(4);
             return new TPrintFm(std::make_unique<Report::ReportDocument>(t, Report::ReportHeading{}));
         },
         "打印"},
        {"a dialog without a topic", [] { return new QDialog; }, "快速入门"},
    };
    // The dialogs belong to the main window, whose own F1 does not answer
    // for them.
    TMainfm window;
    window.show();
    for (const Case &c : cases) {
        std::unique_ptr<QDialog> dlg(c.make());
        // Keeping Qt::Dialog makes it a separate window owned by the main window, so F1 has to be
        // answered by the dialog.
        dlg->setParent(&window, dlg->windowFlags() | Qt::Dialog);
        QString seen;
        // Queued with a zero delay, so it runs inside exec's event loop while the dialog is modal;
        // reject ends exec and the loop moves on.
        QTimer::singleShot(0, dlg.get(), [&] {
            pressF1(dlg.get());
            seen = titleOf(dlg.get());
            dlg->reject();
        });
        dlg->exec();
        EXPECT_EQ(seen, QString::fromUtf8(c.title)) << c.what;
    }
    // No case may raise a message box.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// --- the help window --------------------------------------------------------------------------

TEST_F(Help, LinksLeadToOtherTopicsAndNothingOutsideTheHelpFolderIsLoaded)
{
    QWidget owner;
    // The topic is named without ".htm".
    THelpFm *help = THelpFm::Show(&owner, QStringLiteral("1gs"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Browser->documentTitle(), QStringLiteral("快速入门"));
    // At the first page there is no history, so Back is disabled.
    EXPECT_FALSE(help->BtnBack->isEnabled());

    // Emitting the signal directly stands for a click on the link.
    emit help->Browser->anchorClicked(QUrl(QStringLiteral("statement.htm")));
    EXPECT_EQ(help->Browser->documentTitle(), QStringLiteral("子账户明细"));
    EXPECT_TRUE(help->BtnBack->isEnabled());
    help->BtnBack->click();
    EXPECT_EQ(help->Browser->documentTitle(), QStringLiteral("快速入门"));
    help->BtnForward->click();
    EXPECT_EQ(help->Browser->documentTitle(), QStringLiteral("子账户明细"));
    help->BtnHome->click();
    EXPECT_EQ(help->Browser->documentTitle(), QStringLiteral("快速入门"));

    // Remote addresses and files outside the folder are neither followed
    // nor loaded.
    QFile outside(programDir() + QStringLiteral("secret.htm"));
    // A real page one folder above help, so following "../secret.htm" would load something with
    // its own title.
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("<html><head><title>secret</title></head></html>");
    outside.close();
    for (const char *target : {"http://example.com/help.htm", "https://example.com/", "../secret.htm",
                               "file:///etc/hostname"}) {
        emit help->Browser->anchorClicked(QUrl(QString::fromLatin1(target)));
        // The title staying on the start page shows that the link was not followed.
        EXPECT_EQ(help->Browser->documentTitle(), QStringLiteral("快速入门")) << target;
        // Loading as a resource must fail too, so embedded references obey the same rule as
        // clicked links.
        EXPECT_FALSE(help->Browser->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(target))).isValid())
            << target;
    }
    // A name inside the folder still loads, so the checks above do not pass merely because every
    // load fails.
    EXPECT_TRUE(help->Browser->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("print.htm"))).isValid());
}

TEST_F(Help, AMissingOrUnreadableHelpIsToldAndAMissingTopicShowsTheStartPage)
{
    const QString missing = QStringLiteral("帮助文件已经丢失或者损坏，您可能需要重新安装软件！");
    struct Case {
        const char *what;
        std::function<void()> damage;
        const char *topic;
        QString box;   // empty: no message
        QString title; // the page shown
    } cases[] = {
        {"the topic's page is gone", [&] { QFile::remove(helpDir() + QStringLiteral("deals.htm")); }, "deals", {},
         QStringLiteral("快速入门")},
        {"the topic's page cannot be read", [&] {
             // A folder under the page's name exists but cannot be read as a file.
             QFile::remove(helpDir() + QStringLiteral("account.htm"));
             QDir().mkpath(helpDir() + QStringLiteral("account.htm"));
         },
         "account", QStringLiteral("不能打开帮助文件：%1！").arg(QDir::toNativeSeparators(helpDir() + QStringLiteral("account.htm"))),
         {}},
        {"the start page is gone too", [&] { QFile::remove(helpDir() + QStringLiteral("1gs.htm")); }, "deals", missing, {}},
        {"the help folder is gone", [&] { QDir(helpDir()).removeRecursively(); }, "print", missing, {}},
    };
    // The cases share one window and build on each other: deals.htm stays gone when the start page
    // goes too, and the last case removes the whole folder.
    TMainfm window;
    for (const Case &c : cases) {
        // Cleared per case, so each case sees only its own messages.
        boxes.clear();
        c.damage();
        // Hiding the help windows of earlier cases lets helpOf find only a window that this
        // ShowHelp shows.
        for (QObject *child : window.children())
            if (auto *h = qobject_cast<THelpFm *>(child))
                h->hide();
        window.ShowHelp(QString::fromLatin1(c.topic));
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << c.what;
            EXPECT_EQ(titleOf(&window), c.title) << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1) << c.what;
            // Messages are recorded as "caption: text", so only the text is compared.
            EXPECT_TRUE(boxes[0].endsWith(QStringLiteral(": ") + c.box)) << c.what << ": " << boxes[0].toStdString();
            EXPECT_EQ(helpOf(&window), nullptr) << c.what;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A platform set in the environment is kept; otherwise the offscreen one is used and no
    // display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes its own options out of argv before InitGoogleTest parses the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
