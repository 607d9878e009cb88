#pragma once
// The busy window: a borderless, always-on-top window holding only a
// 255x20 progress strip (an animated picture will take its place), in the
// middle of the screen. There is at most one; it is created on first use
// and kept (hidden) until CloseBusy.
//
// ShowBusy blocks the customer's input before anything else happens: the
// main window is disabled and input to every window that was open when the
// busy window came up is dropped; only then are the pending events
// processed (a second click queued behind the first one lands on nothing).
// Windows opened afterwards (a message box, the success dialog) take input
// as usual. HideBusy and CloseBusy lift the block.

#include "trading/core/BusyGuard.h"

#include <QWidget>

class TGifAnim;

class TProgressFM : public QWidget
{
    Q_OBJECT
public:
    static void ShowBusy();
    static void HideBusy();
    static void CloseBusy();

    // The window that ShowBusy disables (the main window); not owned.
    static void SetMainWindow(QWidget *window);
    // The busy window when it exists.
    static TProgressFM *Instance();
    // Input is blocked now.
    static bool InputBlocked();

    TGifAnim *Image1 = nullptr; // the 255×20 animated strip

private:
    TProgressFM();
};

// The busy window as the trade executor's BusyIndicator.
class TProgressBusyIndicator : public BusyIndicator
{
public:
    void ShowBusy() override { TProgressFM::ShowBusy(); }
    void HideBusy() override { TProgressFM::HideBusy(); }
    void CloseBusy() override { TProgressFM::CloseBusy(); }

    // Installs the one indicator of the process.
    static void InstallDefault();
};
