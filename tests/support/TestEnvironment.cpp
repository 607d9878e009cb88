// Linked into every test program: tests draw offscreen, answer every message
// box with its default button and run the browser engine without its sandbox,
// whether they are started by ./run-tests, a bare ctest or by hand. A value
// already set in the environment wins.
#include <cstdlib>

namespace {

struct TestEnvironmentDefaults {
    TestEnvironmentDefaults()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("OSTREL_UNATTENDED", "1", 0);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    }
};

const TestEnvironmentDefaults defaults;

} // namespace
