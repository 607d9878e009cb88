#pragma once
// The scripted demo tour: logs in with the demo customer (showing the
// on-screen keyboard over the login window first), chooses the first
// account, shows every page of the main window, the first sub-account's
// statement report as a PDF, the print window and the help window; with a
// trade password it sells 100 dollars for yen on the instant-trade page
// (pictures of the filled page, of the confirmation counting down and of
// the success dialog); the order page with its appended-order section,
// the appended-order pop-up and the cancel page; then the world clock, a
// calculator page, an open currency drop-down, the upgrade confirmation
// and the busy strip; it writes a picture of each window to a folder and
// ends the program.
// Started by "--tour DIR"; the credentials come from
// OSTREL_TOUR_LOGIN / OSTREL_TOUR_PASSWORD / OSTREL_TOUR_TRADE_PASSWORD and
// the verification code from the sandbox bank's control address
// OSTREL_TOUR_CODE_URL (the demo's bank tells it).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include <functional>

class QNetworkAccessManager;
class QRect;
class QWidget;
class TMainfm;

class DemoTour : public QObject
{
    Q_OBJECT
public:
    // The settling time before a page is photographed.
    static inline int SettleMs = 1200;
    // The whole tour gives up after this long.
    static inline int LimitMs = 180000;

    explicit DemoTour(QString folder, QObject *parent = nullptr);
    // Reads "--tour DIR" from the arguments; nullptr without it.
    static DemoTour *FromArguments(const QStringList &arguments, QObject *parent = nullptr);

private:
    void tick();
    void shoot(QWidget *w, const QString &name);
    void fillLogin(QWidget *loginForm);
    // The upgrade confirmation and the busy strip, after the pages.
    void showExtras(QWidget *main);
    // The account page with its totals and pie chart converted into
    // US dollars once the quotes have come; false for other pages.
    bool showAccountPage(TMainfm *main, const QString &page, const std::function<void()> &next);
    // The calendar with a note, and the profit page after a statement
    // download; false for other pages.
    bool showFinancePage(TMainfm *main, const QString &page, const std::function<void()> &next);
    // The market window's four tabs (the chart tab with a candle chart where
    // the branch draws its own) and the bulletin dialog.
    bool showMarketPage(TMainfm *main, const QString &page, const std::function<void()> &next);
    // The statement report (a PDF and the print window) and the help window.
    void printAndHelp(TMainfm *main);
    // A picture of a screen area (windows of their own side by side).
    void shootArea(const QRect &area, QWidget *fallback, const QString &name);
    // The world clock, a calculator page and an open currency drop-down,
    // one after the other; then `done`.
    void toolsTour(QWidget *main, std::function<void()> done);
    // The instant trade; `done` runs when it has ended (or was skipped).
    void dealPages(TMainfm *main);
    void tradeTour(QWidget *main, std::function<void()> done);
    // The order page with its appended-order section filled, the
    // appended-order pop-up and the cancel page; then `done`.
    void orderTour(TMainfm *main, std::function<void()> done);

    QString m_folder;
    QTimer m_timer;
    QNetworkAccessManager *m_net;
    int m_shot = 0;
    bool m_loginShot = false, m_loginSent = false, m_choiceDone = false, m_mainStarted = false;
    bool m_keyboardShown = false;
    QStringList m_pages;
};
