#pragma once
// The windows and services that other parts of the client provide to the
// main window and its parts. Each empty one leaves its command disabled
// (or, for the services, does nothing); the client program and the tests
// fill in what exists.

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// The bank bulletin found by the bulletin thread.
struct MainBulletin {
    QString Id;
    QString Title;
    QString Text;
    QString Depart; // issuing department
};

struct MainExtensions {
    std::function<bool(QWidget *parent)> chooseAccount;  // account choice, flag clear
    std::function<bool(QWidget *parent)> reLogin;        // RunLogin without the re-login flag
    std::function<bool(QWidget *parent)> confirmExit;    // default: TcheckcloseFm
    std::function<void()> terminate;                     // default: QCoreApplication::exit(0)
    std::function<void(const QString &userId)> deleteLocalRows; // local database rows
    std::function<void()> collectMarketLayouts;          // the market window's grids
    std::function<void()> refreshNews;                   // NewsList.Refresh
    std::function<void()> resetNews;                     // NewsList.Reset
    std::function<void(QWidget *, const QString &page)> openCalculatorPage;
    std::function<void(QWidget *)> showWorldClock;
    std::function<void(QWidget *)> showNumericCalculator;
    std::function<bool(QWidget *)> chooseCustomQuotes;  // true when a choice was made
    std::function<bool(QWidget *)> chooseIndices;
    std::function<void(QWidget *)> checkForUpdate;
    std::function<void(QWidget *, const MainBulletin &)> showBulletin;
    // The market window: the chart of a pair ("14/27"); the pair selected
    // in its bank or international table, whichever it shows.
    std::function<void(const QString &pair)> showPairChart;
    std::function<void(int codeA, int codeB)> selectMarketPair;
    // The trade page of the type (0 instant, 1 order) with the pair preset.
    std::function<void(const QString &bought, const QString &sold, int tradeType)> openTradePage;
    std::function<uint32_t()> tickCount; // default: TSettings::TickCount
    // A trade flow is open: the automatic reloads wait for its end
    // (MainTimers::TradeFlowEnded).
    std::function<bool()> tradeFlowActive;

    // The one set of the process.
    static MainExtensions &Current();
};
