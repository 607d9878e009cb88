#pragma once
// The busy window of the trade actions, as an interface the windows
// implement: ShowBusy blocks the customer's input first and only then lets
// pending events run (so a second click cannot start a second action),
// HideBusy hides the window and unblocks input, CloseBusy destroys it and
// unblocks input.
//
// BusyScope is the scoped, counted guard over it: nested scopes (a page
// that shows the busy window around a trade action that shows it too) keep
// it until the outermost scope ends, which always closes it, however the
// action ends.

class BusyIndicator
{
public:
    virtual ~BusyIndicator() = default;
    virtual void ShowBusy() = 0;
    virtual void HideBusy() = 0;
    virtual void CloseBusy() = 0;

    // The indicator in use; nullptr: nothing is shown (tests, start-up).
    static BusyIndicator *Current();
    // Not owned; nullptr removes it.
    static void Install(BusyIndicator *indicator);
};

class BusyScope
{
public:
    // Enters a scope; shows the busy window when `show` is set.
    explicit BusyScope(bool show);
    // Leaves the scope; the outermost one closes the busy window.
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    void Show();
    void Hide();

    // Scopes open now.
    static int Depth();
};
