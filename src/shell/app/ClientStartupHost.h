#pragma once
// The client's windows and services behind the start-up sequence. Steps whose
// windows do not exist yet do nothing.

#include "shell/core/Startup.h"

#include <QPointer>
#include <memory>

class TSplashForm;
class TMainfm;
class TMyDB;
class QWidget;

class ClientStartupHost : public StartupHost
{
public:
    ClientStartupHost();
    ~ClientStartupHost() override;

    void showSplash(const QString &status) override;
    void hideSplash() override;
    void destroySplash() override;
    void createMainWindow() override;
    void createPageWindows() override;
    void startBulletinThread() override;
    bool runSilentUpdateCheck() override;
    // The local database in the program folder; a damaged or unusable file
    // is reported to the customer.
    void createLocalDatabase() override;
    void createCalendarAndProfitWindows() override;
    bool runLogin() override;
    void startUpdateThread() override;
    void startServerTimeThread() override;
    int runMessageLoop() override;

    TSplashForm *splash() const { return m_splash.get(); }
    // The main window once created (the demo tour lists and shows its pages).
    TMainfm *mainWindow() const;

private:
    std::unique_ptr<TSplashForm> m_splash;
    // Outlives the windows that use it (they go first, in the destructor).
    std::unique_ptr<TMyDB> m_localDb;
    QPointer<QWidget> m_mainWindow;
};
