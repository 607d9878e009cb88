// The client program.

#include "ClientStartupHost.h"
#include "DemoTour.h"
#include "model/SharedInstances.h"
#include "bank/core/TGetData.h"
#include "platform/windows/MessageBoxPresenter.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/OrderlyExit.h"
#include "upgrade/core/UpgradeRecovery.h"
#include "controls/windows/TPrintFm.h"
#include "shell/windows/PrintHook.h"
#include "shell/windows/THelpFm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setApplicationDisplayName(kProductTitle);
    initProgramDir(QApplication::arguments());
    MessageBoxPresenter::install();
    // An upgrade killed while it replaced files is undone before anything
    // reads the program folder (a running upgrade keeps its lock: nothing
    // happens then).
    UpgradeRecovery::recover(QDir::fromNativeSeparators(ProgramDir()));
    // A SIGTERM (the upgrade program closing the client, a shutdown) ends
    // the client in order.
    OrderlyExit::installSignalHandlers();
    // The print buttons of the grids open the print window; F1 in a dialog
    // shows its help topic.
    PrintHook::Printer = [](QAbstractItemView *grid, int type, const ReportContext &context) {
        PrintGrid(grid, type, context);
    };
    HelpKeys::Install();

    // The shared instances outlive every window and are torn down (after the
    // background threads are joined) before the application object.
    SharedInstances::Scope shared;
    // The records' Execute operations send through the bank session.
    TGetData::InstallGateway();
    // The scripted tour of the demo, when asked for.
    std::unique_ptr<DemoTour> tour(DemoTour::FromArguments(QApplication::arguments()));
    ClientStartupHost host;
    return RunStartup(host);
}
