#pragma once
// Ending the client in order when something other than the main window's
// close asks for it: the upgrade program was started and will replace the
// client's files, a forced upgrade was declined, or the system asked the
// process to terminate (SIGTERM, which is also how the upgrade program
// closes a client that is still running).
//
// In order: a bank transaction in flight is allowed to finish, the per-user
// settings are saved (the save hook, as the main window's close saves
// them), the background threads are stopped and joined, every event loop
// ends. Nothing of it runs twice.

#include <functional>

namespace OrderlyExit {

// What saving means for the running client (set by the main window's
// owner); cleared with an empty function.
void setSave(std::function<void()> save);
// Ends the client in order; the exit code is what the message loop returns.
void request(int exitCode = 0);
bool requested();
int exitCode();
// SIGTERM, SIGINT and SIGHUP request the orderly end from the event loop.
// Needs the application object; true when installed.
bool installSignalHandlers();
// Forgets a request (tests).
void reset();

} // namespace OrderlyExit
