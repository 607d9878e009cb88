/*
 * Runs the client unattended for the `--tour` option and writes numbered PNG screenshots, plus one
 * PDF, into a folder. Every 250 ms, tick polls the top-level windows: it shoots the login form and
 * keyboard, fills the login from environment variables, and accepts the first account. Once the
 * main window is visible, the polling stops and a chain of single-shot timers and done/next
 * callbacks takes over. That chain walks the pages, then print and help, trades, deals, orders,
 * tools, the main window and the extras, and exits with code 0. The m_login*, m_choiceDone and
 * m_mainStarted flags make each early step happen once and in order, and a watchdog exits with
 * code 1 if the chain stalls.
 */
#include "DemoTour.h"

#include "shell/windows/TAcctDetailfm.h"
#include "shell/windows/TChooseAcctFm.h"
#include "finance/core/TMyDB.h"
#include "finance/windows/TCalendarFm.h"
#include "finance/windows/TProfitFm.h"
#include "finance/windows/TkvCalendar.h"
#include "model/TUser.h"
#include "shell/windows/THelpFm.h"
#include "shell/windows/TMainfm.h"
#include "model/TMarketList.h"
#include "shell/windows/TfmSelectCurr.h"
#include "shell/windows/TFrameAcct.h"
#include "shell/windows/TAccountFm.h"
#include "bank/login/TLoginFm.h"
#include "pictor/windows/TGifAnim.h"
#include "shell/core/Startup.h"
#include "upgrade/windows/TUpgradeConfirmFm.h"
#include "controls/windows/GridReport.h"
#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "controls/windows/TPrintFm.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "shell/core/CustomQuoteModel.h"
#include "shell/windows/CustomQuotePanel.h"
#include "model/TCurrency.h"
#include "tools/windows/TClockFM.h"
#include "tools/windows/TFormEG.h"
#include "tools/windows/TFrmsoftkey.h"

#if OSTREL_HAS_TRADING_WINDOWS
#include "trading/windows/TDealSuccessFm.h"
#include "trading/windows/TDevolveFm.h"
#include "trading/windows/TFrmJSTrans.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TSettings.h"
#include "shell/windows/TradeArea.h"
#include "trading/core/OrderTrade.h"
#include "trading/windows/TNumericEdit.h"
#include "trading/windows/TOrderPages.h"
#include "trading/windows/TTransConfirmDlg.h"
#endif
#if OSTREL_HAS_MARKET_WINDOWS
#include "bank/branches/BranchDirectory.h"
#include "market/core/ChartText.h"
#include "market/windows/KLineChart.h"
#include "model/TBranchBankController.h"
#include "model/TKLineData.h"
#include "platform/core/GbkText.h"
#include "market/windows/TBulletinFm.h"
#include "market/windows/Tmarketfm.h"
#include "model/TSettings.h"

#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#endif

#include <QApplication>
#include <QMutexLocker>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QRadioButton>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdio>

// m_net is parented to the tour, so the tour's network manager is deleted with it.
DemoTour::DemoTour(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_net(new QNetworkAccessManager(this))
{
    // mkpath also creates missing parent folders. Its result is not checked, so an unusable folder
    // only shows later as "could not write" lines.
    QDir().mkpath(m_folder);
    // The polling runs until tick finds the visible main window and stops the timer itself.
    connect(&m_timer, &QTimer::timeout, this, &DemoTour::tick);
    m_timer.start(250);
    // This is the watchdog. Whichever step never calls on, the program ends with exit code 1 after
    // LimitMs. Because the tour is the timer's context, destroying the tour cancels it.
    QTimer::singleShot(LimitMs, this, [] {
        std::fputs("tour: time limit reached\n", stderr);
        QCoreApplication::exit(1);
    });
}

// Returns null when "--tour" is absent or is the last argument. For example, {"app", "--tour",
// "shots"} gives i = 1, 2 < 3, and the folder "shots". The parent owns the result.
DemoTour *DemoTour::FromArguments(const QStringList &arguments, QObject *parent)
{
    const qsizetype i = arguments.indexOf(QStringLiteral("--tour"));
    if (i < 0 || i + 1 >= arguments.size())
        return nullptr;
    return new DemoTour(arguments.at(i + 1), parent);
}

void DemoTour::shoot(QWidget *w, const QString &name)
{
    // The counter is pre-incremented and padded to two digits, so the first picture is
    // "01-login.png" and the hundredth grows to "100-…". m_shot is shared with shootArea and
    // printAndHelp, so the numbers follow the order of all outputs.
    const QString file = QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(++m_shot, 2, 10, QLatin1Char('0')).arg(name));
    // grab renders only this widget, not what lies over it on screen. Separate top-level windows
    // such as a drop-down list therefore need shootArea.
    if (w->grab().save(file))
        std::fprintf(stdout, "tour: %s\n", qPrintable(file));
    else
        std::fprintf(stderr, "tour: could not write %s\n", qPrintable(file));
    // The flush makes each path visible at once to whatever reads stdout while the tour still
    // runs.
    std::fflush(stdout);
}

// Grabs a rectangle of the whole desktop (window 0) in global coordinates, so several top-level
// windows that overlap the rectangle land in one picture.
void DemoTour::shootArea(const QRect &area, QWidget *fallback, const QString &name)
{
    QPixmap picture;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // When there is no screen or the grab gives nothing usable, the widget's own picture is saved
    // under the same name. shoot then takes the next counter value.
    if (picture.isNull() || picture.width() <= 1) {
        shoot(fallback, name);
        return;
    }
    const QString file = QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(++m_shot, 2, 10, QLatin1Char('0')).arg(name));
    if (picture.save(file))
        std::fprintf(stdout, "tour: %s\n", qPrintable(file));
    else
        std::fprintf(stderr, "tour: could not write %s\n", qPrintable(file));
    std::fflush(stdout);
}

// Each step is a nested single-shot timer on main. done is handed down and called after the
// currency step, not after the tour's last picture.
void DemoTour::toolsTour(QWidget *main, std::function<void()> done)
{
    // The world clock: shown until its first tick has filled it.
    auto *clock = new TClockFM(main);
    // With WA_DeleteOnClose, close() frees the window later, so no pointer to it may be used after
    // the close in the next step.
    clock->setAttribute(Qt::WA_DeleteOnClose);
    clock->show();
    // Waits for whichever is longer, the usual settle time or one clock tick plus a 200 ms margin,
    // so the clock has drawn real times.
    QTimer::singleShot(std::max(SettleMs, TClockFM::TickMs + 200), main, [this, main, clock, done] {
        shoot(clock, QStringLiteral("world-clock"));
        clock->close();
        // A calculator page over the data the server-time thread fetched.
        TFormEG *page = OpenCalculatorPage(QStringLiteral("FinanceCalculator\\html\\CalcExRate.htm"));
        QTimer::singleShot(2 * SettleMs, main, [this, main, page, done] {
            // frameGeometry includes the title bar and border, so the screen grab shows the page
            // as the user sees it.
            shootArea(page->frameGeometry(), page, QStringLiteral("calculator-page"));
            page->close();
            // A currency box with its list dropped by typing "M".
            auto *window = new QWidget(main, Qt::Window);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(QStringLiteral("币种"));
            auto *layout = new QHBoxLayout(window);
            layout->addWidget(new QLabel(QStringLiteral("币种"), window));
            auto *box = new TMHDropDownList(window);
            // Without the shared currency list, the box stays empty and SetKey has nothing to
            // select.
            if (CurrencyList)
                box->LoadCurrencies(*CurrencyList);
            box->SetKey(14);
            layout->addWidget(box, 1);
            window->resize(300, 40);
            // The top-left corner goes 150 px left of and 150 px above the main window's centre.
            // With the 300 px width, the box is centred horizontally and sits above the centre,
            // leaving room below for the list.
            window->move(main->geometry().center() - QPoint(150, 150));
            window->show();
            // The inner timer is armed before DropDown is called, so it can act while the list is
            // up. It shoots only if a drop window exists. Because it belongs to window, deleting
            // window cancels it.
            QTimer::singleShot(SettleMs, window, [this, window, box, done] {
                QTimer::singleShot(SettleMs, window, [this, window, box] {
                    if (TDropFM *drop = box->DropWindow()) {
                        shootArea(window->frameGeometry().united(drop->frameGeometry()), window,
                                  QStringLiteral("currency-drop-down"));
                        drop->hide();
                    }
                });
                box->DropDown(QChar(u'M'));
                window->close();
                // done runs right after the close, without waiting for the inner timer.
                done();
            });
        });
    });
}

// The form is reached through a static_cast, so only a TLoginFm may be passed, as tick does.
void DemoTour::fillLogin(QWidget *w)
{
    auto *form = static_cast<TLoginFm *>(w);
    // The flag is set before the request, so ticks that come while the reply is pending do not
    // send a second one.
    m_loginSent = true;
    // The code comes from the URL in an environment variable, and the login and password come from
    // two more. Unset variables give empty strings.
    QNetworkReply *reply = m_net->get(QNetworkRequest(QUrl(qEnvironmentVariable("OSTREL_TOUR_CODE_URL"))));
    // The form is the connection's context, so the handler is dropped if the form is gone before
    // the reply arrives.
    connect(reply, &QNetworkReply::finished, form, [form, reply] {
        // deleteLater only deletes once control returns to the event loop, so readAll below still
        // reads the reply.
        reply->deleteLater();
        // A reply that is not a JSON object or lacks "code" gives an empty code. The form is
        // submitted anyway.
        const QString code = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("code")).toString();
        form->cbkCerty->setEditText(qEnvironmentVariable("OSTREL_TOUR_LOGIN"));
        form->edpass->setText(qEnvironmentVariable("OSTREL_TOUR_PASSWORD"));
        form->EdtVerCode->setText(code);
        form->BtnOk->click();
    });
}

// This is the final step of the chain. Its last timer ends the program normally.
void DemoTour::showExtras(QWidget *main)
{
    // The upgrade confirmation as an offered upgrade shows it.
    auto *confirm = new TUpgradeConfirmFm(kVersionText, QStringLiteral("2.00.2007090112"), false, main);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    confirm->show();
    QTimer::singleShot(SettleMs, confirm, [this, confirm, main] {
        shoot(confirm, QStringLiteral("upgrade-confirm"));
        confirm->close();
        // The busy window's moving strip, as the busy window holds it.
        auto *busy = new QWidget(main, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        busy->setAttribute(Qt::WA_DeleteOnClose);
        // The strip is created as busy's child. The window is then fixed to the strip's size, so
        // the picture holds only the strip.
        TGifAnim *strip = TGifAnim::CreateBusyStrip(busy);
        busy->setFixedSize(strip->size());
        busy->show();
        QTimer::singleShot(SettleMs, busy, [this, busy] {
            shoot(busy, QStringLiteral("busy-strip"));
            busy->close();
            // Exit code 0 marks a tour that reached its end, against the watchdog's 1.
            QCoreApplication::exit(0);
        });
    });
}

// Ticks only handle the login and the account choice, one window per tick. While either is
// visible, the function returns before looking for the main window.
void DemoTour::tick()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Hidden windows are skipped, so a login form kept after logging in is not handled again.
        if (!w->isVisible())
            continue;
        if (auto *login = qobject_cast<TLoginFm *>(w)) {
            // On the first tick with the OK button enabled, the login is shot and the keyboard
            // opened. SettleMs later, the keyboard shot sets m_keyboardShown, and a later tick
            // fills the form. So the form is never filled before both shots.
            if (login->BtnOk->isEnabled() && !m_loginShot) {
                m_loginShot = true;
                shoot(login, QStringLiteral("login"));
                // The on-screen keyboard under the password field.
                TFrmsoftkey *keyboard = TFrmsoftkey::ShowForField(login, login->edpass);
                QTimer::singleShot(SettleMs, login, [this, login, keyboard] {
                    shootArea(login->frameGeometry().united(keyboard->frameGeometry()), login,
                              QStringLiteral("login-keyboard"));
                    keyboard->close();
                    m_keyboardShown = true;
                });
                return;
            }
            // Filling waits for m_keyboardShown, so the form is not submitted while the keyboard
            // shot is pending. m_loginSent keeps it to one attempt.
            if (login->BtnOk->isEnabled() && !m_loginSent && m_keyboardShown)
                fillLogin(login);
            return;
        }
        if (auto *choice = qobject_cast<TChooseAcctFm *>(w)) {
            if (m_choiceDone)
                return;
            m_choiceDone = true;
            // Row 0 is taken as the account, whatever the list holds.
            choice->selectRow(0);
            shoot(choice, QStringLiteral("account-choice"));
            // The click is deferred to the event loop instead of running inside tick, after the
            // shot has been taken.
            QTimer::singleShot(0, choice, [choice] { choice->BtnOk->click(); });
            return;
        }
    }
    // The first visible TMainfm ends the polling. From here on, only timers and callbacks drive
    // the tour.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<TMainfm *>(w);
        if (!main || !main->isVisible() || m_mainStarted)
            continue;
        m_mainStarted = true;
        m_timer.stop();
        // m_pages is consumed with takeFirst, so each page name is visited once, in the window's
        // order.
        m_pages = main->PageNames();
        // One page after the other, each given time to fill.
        auto next = std::make_shared<std::function<void()>>();
        *next = [this, main, next] {
            // With all pages visited, the fixed sequence follows, with each step starting the next
            // through its done callback.
            if (m_pages.isEmpty()) {
                printAndHelp(main);
                tradeTour(main, [this, main] {
                    dealPages(main);
                    orderTour(main, [this, main] {
                        toolsTour(main, [this, main] {
                            // The custom quote list filled by a hand-over of
                            // the quote feeds (at most a few seconds' wait).
                            auto waited = std::make_shared<int>(0);
                            auto shootMain = std::make_shared<std::function<void()>>();
                            *shootMain = [this, main, waited, shootMain] {
                                // Retries every 100 ms, at most 49 times (about five seconds),
                                // then shoots the main window even with an empty list.
                                if (main->Quotes->CustomQuotes->rowCount() == 0 && ++*waited < 50) {
                                    QTimer::singleShot(100, main, *shootMain);
                                    return;
                                }
                                shoot(main, QStringLiteral("main-window"));
                                showExtras(main);
                            };
                            (*shootMain)();
                        });
                    });
                });
                return;
            }
            const QString page = m_pages.takeFirst();
            // Each special handler returns true only when it took the page and will call next
            // itself. A false also comes from a page it could not show, which then falls through
            // to the generic path.
            if (showAccountPage(main, page, *next) || showFinancePage(main, page, *next) || showMarketPage(main, page, *next))
                return;
            // A page ShowPageByName cannot show is skipped without a picture. The shot is named
            // after the page.
            if (main->ShowPageByName(page))
                QTimer::singleShot(SettleMs, main, [this, main, page, next] {
                    shoot(main, page);
                    (*next)();
                });
            else
                (*next)();
        };
        QTimer::singleShot(SettleMs, main, [next] { (*next)(); });
        return;
    }
}

bool DemoTour::showMarketPage(TMainfm *main, const QString &page, const std::function<void()> &next)
{
#if OSTREL_HAS_MARKET_WINDOWS
    // Only this page name is handled here. Returning false lets the next handler or the generic
    // path try.
    if (page != QLatin1String("Tmarketfm"))
        return false;
    auto *market = qobject_cast<Tmarketfm *>(main->Page(TMainfm::PageId::Market));
    // Opens the market page on tab 1. If that fails, the generic path tries the page by name
    // instead.
    if (!market || !main->ShowPage(TMainfm::PageId::Market, 1))
        return false;
    // The tables are refreshed before the first table shot.
    market->RefreshBankTable();
    market->RefreshInterTables();
    // Tabs 1..3, then the chart tab, then the bulletin dialog.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [this, main, market, next, step](int tab) {
        if (tab >= 1 && tab <= 3) {
            main->ShowPage(TMainfm::PageId::Market, tab);
            QTimer::singleShot(SettleMs, main, [this, main, tab, step] {
                // The array is indexed by the tab. Entry 0 is never used, since only tabs 1 to 3
                // reach it.
                static const char *names[] = {"", "bank", "intl", "indices"};
                shoot(main, QStringLiteral("Tmarketfm-%1").arg(QLatin1String(names[tab])));
                (*step)(tab == 3 ? 0 : tab + 1);
            });
            return;
        }
        if (tab == 0) {
            main->ShowPage(TMainfm::PageId::Market, 0);
            if (market->NativeChart() && !market->InstrumentMenu()->actions().isEmpty()) {
                // The shared connection lets the handler disconnect itself, so later redraws do
                // not shoot again or repeat the steps.
                auto conn = std::make_shared<QMetaObject::Connection>();
                *conn = QObject::connect(market, &Tmarketfm::chartDrawn, main, [this, main, step, conn](int) {
                    QObject::disconnect(*conn);
                    QTimer::singleShot(SettleMs / 2, main, [this, main, step] {
                        shoot(main, QStringLiteral("Tmarketfm-chart"));
                        (*step)(4);
                    });
                });
                // The handler is connected before DrawChart, so a chartDrawn emitted during the
                // call is still caught. The instrument is the first menu action's data.
                market->SelectInstrument(market->InstrumentMenu()->actions().first()->data().toInt());
                market->DrawChart();
            } else {
                // The branch's web quote page; then the client's own candles
                // of the one branch whose chart host the demo has.
                QTimer::singleShot(SettleMs * 2, main, [this, main, step] {
                    shoot(main, QStringLiteral("Tmarketfm-chart"));
                    std::shared_ptr<TBranchBankController> charts;
                    // Any exception leaves charts null. That counts like an empty URL and skips to
                    // the bulletin step.
                    try {
                        charts = BranchDirectory::CreateForBranch(QStringLiteral("420106001"));
                    } catch (...) {
                    }
                    const QString url = charts ? charts->KLineUrl(QStringLiteral("1427"), 0) : QString();
                    if (url.isEmpty()) {
                        (*step)(4);
                        return;
                    }
                    auto *net = new QNetworkAccessManager(main);
                    QNetworkReply *reply = net->get(QNetworkRequest(QUrl(url)));
                    // charts is captured, so the controller stays alive until the reply is parsed.
                    QObject::connect(reply, &QNetworkReply::finished, main, [this, main, step, net, reply, charts] {
                        TKLineList bars;
                        // The body is decoded as GBK text before parsing.
                        charts->ParseKLine(bars, Gbk::decode(reply->readAll()));
                        net->deleteLater();
                        ChartText::DropRepeatedDays(bars);
                        auto *chart = new KLineChart;
                        chart->setAttribute(Qt::WA_DeleteOnClose);
                        chart->setWindowTitle(QStringLiteral("行情图表"));
                        chart->resize(900, 520);
                        chart->SetBars(bars, ChartText::Day, QStringLiteral("美元/日元"));
                        chart->show();
                        QTimer::singleShot(SettleMs, main, [this, chart, step] {
                            // Places the crosshair at two thirds of the width and half the height.
                            // At 900×520 that is (600, 260).
                            chart->MoveCrosshair(QPoint(chart->width() * 2 / 3, chart->height() / 2));
                            shoot(chart, QStringLiteral("Tmarketfm-candles"));
                            chart->close();
                            (*step)(4);
                        });
                    });
                });
            }
            return;
        }
        // The bulletin dialog, when the branch has one.
        if (!main->Bulletin.Id.isEmpty() && Settings) {
            auto *dlg = new TBulletinFm(TBulletinRec{main->Bulletin.Id, main->Bulletin.Depart, main->Bulletin.Title,
                                                     main->Bulletin.Text},
                                        *Settings, LoginName, main);
            dlg->setAttribute(Qt::WA_DeleteOnClose);
            dlg->show();
            QTimer::singleShot(SettleMs, main, [this, dlg, next] {
                shoot(dlg, QStringLiteral("TBulletinFm"));
                dlg->close();
                next();
            });
            return;
        }
        next();
    };
    // Returns true at once. The rest runs from timers, and next is called only when the chain
    // ends.
    QTimer::singleShot(SettleMs, main, [step] { (*step)(1); });
    return true;
#else
    (void)main, (void)page, (void)next;
    return false;
#endif
}

bool DemoTour::showFinancePage(TMainfm *main, const QString &page, const std::function<void()> &next)
{
    // Without a database or a current user, the note is not saved, but the calendar is still shown
    // and shot.
    TMyDB *db = TMyDB::Current();
    if (page == QLatin1String("TCalendarFm")) {
        auto *calendar = qobject_cast<TCalendarFm *>(main->Page(TMainfm::PageId::Calendar));
        if (!calendar || !main->ShowPage(TMainfm::PageId::Calendar))
            return false;
        // A note on the selected day, shown in its cell.
        if (db && CurrentUser)
            db->SaveDiary(CurrentUser->UserId, calendar->kvCalendar1->CalendarDate(),
                          QStringLiteral("与客户经理约见：美元定期存款到期续存。"));
        calendar->LoadNotes();
        QTimer::singleShot(SettleMs, main, [this, main, next] {
            shoot(main, QStringLiteral("TCalendarFm"));
            next();
        });
        return true;
    }
    if (page == QLatin1String("TProfitFm")) {
        auto *profit = qobject_cast<TProfitFm *>(main->Page(TMainfm::PageId::Profit));
        if (!profit || !main->ShowPage(TMainfm::PageId::Profit))
            return false;
        // The first US dollar sub-account's statement of the last three
        // months, downloaded into the local database.
        profit->Tabs->setCurrentIndex(2);
        // addMonths clamps to the month's last valid day. For example, the 31st becomes the 30th
        // when the month three earlier has 30 days.
        const QDate end = profit->EdtEndDate->date();
        profit->EdtBeginDate->setDate(end.addMonths(-3));
        // findText needs the exact text. On -1, the current selection stays.
        const int usd = profit->cbOrder->findText(QStringLiteral("美元 活期储蓄 汇"));
        if (usd >= 0)
            profit->cbOrder->setCurrentIndex(usd);
        profit->DownloadSubAccountDetails();
        QTimer::singleShot(SettleMs, main, [this, main, profit, end, next] {
            shoot(main, QStringLiteral("TProfitFm-statement"));
            // Profit and loss over the same months in US dollars, then the
            // holdings pie.
            profit->Tabs->setCurrentIndex(0);
            profit->edtBegin->setDate(end.addMonths(-3));
            profit->edtend->setDate(end);
            // If no item carries the data "14", findData gives -1, and setCurrentIndex(-1) leaves
            // the box with no selection.
            profit->CbCurrType->setCurrentIndex(profit->CbCurrType->findData(QStringLiteral("14")));
            profit->RefreshProfit();
            QTimer::singleShot(SettleMs, main, [this, main, profit, next] {
                shoot(main, QStringLiteral("TProfitFm"));
                // Tab 1 is shot without changing any input, after the profit refresh of tab 0.
                profit->Tabs->setCurrentIndex(1);
                QTimer::singleShot(SettleMs, main, [this, main, next] {
                    shoot(main, QStringLiteral("TProfitFm-holdings"));
                    next();
                });
            });
        });
        return true;
    }
    return false;
}

bool DemoTour::showAccountPage(TMainfm *main, const QString &page, const std::function<void()> &next)
{
    auto *account = qobject_cast<TAccountFm *>(main->Page(TMainfm::PageId::Account));
    // The page name is checked together with the page's presence, so a missing account page falls
    // to the other handlers.
    if (page != QLatin1String("TAccountFm") || !account || !main->ShowPage(TMainfm::PageId::Account))
        return false;
    // Wait (a few seconds at most) for the bank quote feed, then convert
    // every holding into US dollars: the totals and the pie chart.
    auto waited = std::make_shared<int>(0);
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, main, account, next, waited, step] {
        bool quoted = false;
        // The count is read under the feed's lock. Without the list or the lock, the page counts
        // as not quoted, and the wait runs its full length.
        if (BankMarketList && BankFeedLock) {
            QMutexLocker lock(BankFeedLock);
            quoted = BankMarketList->Count() > 0;
        }
        // Retries every 250 ms, at most 19 times (about five seconds), then converts with whatever
        // rates exist.
        if (!quoted && ++*waited < 20) {
            QTimer::singleShot(250, main, *step);
            return;
        }
        account->Frame->SetTarget(QStringLiteral("14"));
        // "折 算" asks which holdings to convert: all of them.
        QTimer::singleShot(SettleMs, main, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *choice = qobject_cast<TfmSelectCurr *>(w); choice && choice->isVisible())
                    choice->BtnOk->click();
        });
        account->Frame->Convert();
        QTimer::singleShot(SettleMs, main, [this, main, next] {
            shoot(main, QStringLiteral("TAccountFm"));
            next();
        });
    };
    (*step)();
    return true;
}

void DemoTour::printAndHelp(TMainfm *main)
{
    // The statement of the first foreign-currency sub-account over the last
    // three months, as its print button reports it: written as a PDF
    // (run-demo turns its first page into a picture) and shown in the print
    // window.
    TAccount *sub = nullptr;
    // Keeps the first sub-account and moves on only while the kept one has currency code "01".
    // With codes 01, 14, 27, the pick is the second. With all 01, the pick is the last. A
    // sub-account without a currency is kept.
    if (CurrentAccount)
        for (const auto &s : CurrentAccount->SubAccounts)
            if (!sub || (sub->Currency && sub->Currency->Code == QLatin1String("01")))
                sub = s.get();
    if (sub) {
        TAcctDetailfm statement(*sub, main);
        // Sets the begin date 90 days before the end date.
        statement.edtBeginDate->setDate(statement.edtEndDate->date().addDays(-90));
        statement.Query();
        const ReportContext context{sub->AccountNo, statement.edtBeginDate->date(), statement.edtEndDate->date()};
        const QString pdf = QDir(m_folder).filePath(
            QStringLiteral("%1-statement-report.pdf").arg(++m_shot, 2, 10, QLatin1Char('0')));
        // The report is built twice: once for the PDF and once for the print window, which takes
        // its own. A failed PDF write prints nothing.
        if (auto report = Report::BuildReport(statement.Grid, 4, context); report && report->writePdf(pdf))
            std::fprintf(stdout, "tour: %s\n", qPrintable(pdf));
        // The statement and the print window live on the stack and are destroyed at the end of
        // this block, after the shot.
        TPrintFm window(Report::BuildReport(statement.Grid, 4, context), main);
        window.resize(main->size());
        window.show();
        // Processing events lets the window lay out and paint before grab.
        QCoreApplication::processEvents();
        shoot(&window, QStringLiteral("print-window"));
    }
    // The help of the account page.
    main->ShowPageByName(QStringLiteral("TAccountFm"));
    // Only direct children of the main window are searched for the visible help window. Each one
    // found is shot and closed.
    main->ShowHelp(main->HelpTopic());
    for (QObject *child : main->children())
        if (auto *help = qobject_cast<THelpFm *>(child); help && help->isVisible()) {
            QCoreApplication::processEvents();
            shoot(help, QStringLiteral("help-window"));
            help->close();
        }
}

// Runs without timers. processEvents is the only chance each page gets to paint before its shot.
void DemoTour::dealPages(TMainfm *main)
{
    // The overview with today's deals (the tour's trade among them), then
    // the deal list page with today's query.
    if (main->ShowPageByName(QStringLiteral("TCollFm"))) {
        QCoreApplication::processEvents();
        shoot(main, QStringLiteral("overview-with-deals"));
    }
#if OSTREL_HAS_TRADING_WINDOWS
    if (auto *deals = dynamic_cast<TDevolveFm *>(main->Page(TMainfm::PageId::DealList));
        deals && main->ShowPage(TMainfm::PageId::DealList)) {
        deals->Query();
        QCoreApplication::processEvents();
        shoot(main, QStringLiteral("deal-list"));
    }
#endif
}

void DemoTour::tradeTour(QWidget *main, std::function<void()> done)
{
#if OSTREL_HAS_TRADING_WINDOWS
    // The demand instant page itself (the order pages derive from it).
    TFrmJSTrans *page = nullptr;
    // Comparing metaObjects keeps only the exact class, not the order pages derived from it. If
    // several match, the last is used.
    for (auto *p : main->findChildren<TFrmJSTrans *>())
        if (p->metaObject() == &TFrmJSTrans::staticMetaObject)
            page = p;
    const QString password = qEnvironmentVariable("OSTREL_TOUR_TRADE_PASSWORD");
    // Without the trade password variable, or with the page hidden, no trade is made and the chain
    // goes on at once.
    if (!page || !page->BtnOk || password.isEmpty() || !page->isVisible()) {
        done();
        return;
    }
    // Sell 100 dollars (remittance) for yen.
    for (auto [box, code] : {std::pair{page->CbOutCurr, 14}, std::pair{page->CbInCurr, 27}}) {
        box->SetKey(code);
        emit box->closeUp();
    }
    page->RadBill->click();
    page->RadOut->click();
    page->edAmount->SetValue(100);
    page->edPwd->setText(password);
    QTimer::singleShot(SettleMs, main, [this, main, page, done] {
        shoot(main, QStringLiteral("instant-trade"));
        // The dialogs of the trade, as they come.
        auto *watch = new QTimer(this);
        connect(watch, &QTimer::timeout, this, [this, watch] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->property("toured").toBool())
                    continue;
                if (auto *c = qobject_cast<TInstantConfirmDlg *>(w)) {
                    // The confirmation is left alone until its countdown reaches the quoted state,
                    // and then it is checked on the next poll.
                    if (c->Countdown().state() != QuoteCountdown::State::Quoted)
                        continue;
                    c->setProperty("toured", true);
                    // A second of the count-down, then accepted.
                    QTimer::singleShot(1200, c, [this, c] {
                        shoot(c, QStringLiteral("trade-confirmation"));
                        c->BtnOk->click();
                    });
                } else if (auto *s = qobject_cast<TDealSuccessFm *>(w)) {
                    s->setProperty("toured", true);
                    QTimer::singleShot(300, s, [this, s] {
                        shoot(s, QStringLiteral("trade-success"));
                        s->BtnClose->click();
                    });
                }
            }
        });
        watch->start(50);
        // "提交" runs the whole trade; the tour goes on once it has ended.
        QTimer::singleShot(0, page, [this, main, page, watch, done] {
            page->BtnOk->click();
            watch->stop();
            QTimer::singleShot(SettleMs, main, done);
        });
    });
#else
    (void)main;
    done();
#endif
}

void DemoTour::orderTour(TMainfm *main, std::function<void()> done)
{
#if OSTREL_HAS_TRADING_WINDOWS
    auto *order = main->findChild<TFrmHangTrans *>();
    auto *cancel = main->findChild<TFrmDeleCancel *>();
    // No trade area, no order page, an unbuilt order page or no OK button skips the whole order
    // tour.
    if (!main->Trade || !order || !order->Built() || !order->BtnOk) {
        done();
        return;
    }
    main->Trade->TradeCommand(1);
    // A take-profit order selling 100 dollars for yen, with the appended
    // order that buys the dollars back.
    for (auto [box, code] : {std::pair{order->CbOutCurr, 14}, std::pair{order->CbInCurr, 27}})
        if (box) {
            box->SetKey(code);
            emit box->closeUp();
        }
    for (QRadioButton *r : {order->RadBill, order->RadOut})
        if (r)
            r->click();
    if (order->edAmount)
        order->edAmount->SetValue(100);
    if (order->edHangSum)
        order->edHangSum->SetValue(152.5);
    // The appended order is ticked only when the page enables it. The appended rate is still set
    // either way.
    if (order->ckAddBill && order->ckAddBill->isEnabled())
        order->ckAddBill->setChecked(true);
    if (order->edAddHang)
        order->edAddHang->SetValue(145);
    QTimer::singleShot(SettleMs, main, [this, main, order, cancel, done] {
        shoot(main, QStringLiteral("order-page"));
        if (order->ckAddBill)
            order->ckAddBill->setChecked(false);
        // After the shot, the appended order is unticked and the inputs reset, so no filled order
        // is left on the page.
        order->ResetInputs();

        // The appended-order pop-up on an open order of today (else on
        // today's first contract), from today's list fetched afresh.
        if (cancel)
            cancel->RefreshToday();
        // Prefers the first open order contract. The loop over today's details only assigns while
        // contract is empty, so it falls back to the first detail.
        QString contract;
        if (BargainingToday) {
            const QStringList open = OpenOrderContracts(BargainingToday);
            if (!open.isEmpty())
                contract = open.first();
            for (const auto &d : BargainingToday->Details)
                if (contract.isEmpty())
                    contract = d->ContractNo;
        }
        if (!contract.isEmpty() && CurrentAccount) {
            // The timer is armed before ShowAppendPopup, so it can shoot and close the pop-up
            // while that call still shows it.
            QTimer::singleShot(SettleMs, this, [this] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *p = qobject_cast<TAddTransPopupFm *>(w); p && p->isVisible()) {
                        shoot(p, QStringLiteral("append-popup"));
                        p->BtnClose->click();
                    }
            });
            // The opponent lives on the stack only for the ShowAppendPopup call.
            TDelegateOpponent append(Settings, CurrentAccount);
            ShowAppendPopup(contract, 1, append, main);
        }

        // The cancel page with today's first open order chosen.
        main->Trade->CancelCommand();
        // A detail is shown only when today's list has at least one order. Otherwise the empty
        // cancel page is shot.
        if (cancel && cancel->cborder && cancel->cborder->count() > 0) {
            cancel->cborder->setCurrentIndex(0);
            cancel->ShowOrderDetail();
        }
        QTimer::singleShot(SettleMs, main, [this, main, done] {
            shoot(main, QStringLiteral("order-cancel"));
            done();
        });
    });
#else
    (void)main;
    done();
#endif
}
