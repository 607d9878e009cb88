// The waits that keep the window alive: while one runs on the GUI thread,
// painting and timers go on and user input is discarded for good; waits
// nest; a modal loop opened on top of a wait gets its input; a wait on a
// worker thread leaves input alone.

#include "platform/core/BlockingWait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointingDevice>
#include <QRasterWindow>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Records the types of the events it receives.
class Recorder : public QObject
{
public:
    // Every event type is appended before normal dispatch, so saw() can check delivery even for
    // types QObject does not handle.
    std::vector<QEvent::Type> seen;
    bool event(QEvent *e) override
    {
        seen.push_back(e->type());
        return QObject::event(e);
    }
};

// A window that counts its paints and records its mouse and key events.
class CountingWindow : public QRasterWindow
{
public:
    // Counts paintEvent calls, so a test can check that repaints requested during a wait still
    // happen.
    int paints = 0;
    std::vector<QEvent::Type> input;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(QRect(QPoint(), size()), paints % 2 ? Qt::white : Qt::gray);
    }
    // Each handler records its type without calling the base handler, so input holds exactly the
    // mouse and key events that reached the window.
    void mousePressEvent(QMouseEvent *) override { input.push_back(QEvent::MouseButtonPress); }
    void mouseReleaseEvent(QMouseEvent *) override { input.push_back(QEvent::MouseButtonRelease); }
    void mouseDoubleClickEvent(QMouseEvent *) override { input.push_back(QEvent::MouseButtonDblClick); }
    void keyPressEvent(QKeyEvent *) override { input.push_back(QEvent::KeyPress); }
    void keyReleaseEvent(QKeyEvent *) override { input.push_back(QEvent::KeyRelease); }
};

// The do-while means pump() with no argument still processes pending events once; with ms it keeps
// processing until that much time has passed.
void pump(int ms = 0)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

using EventMaker = std::function<QEvent *()>;

QEvent *dropEvent(QEvent::Type type)
{
    // Static, because the drag and drop events keep a pointer to this data, and posted ones are
    // delivered after this function returns.
    static QMimeData data;
    if (type == QEvent::Drop)
        return new QDropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    return new QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
}

// make builds a fresh event for each delivery, since a posted event is owned and deleted by Qt;
// type is what Recorder should or should not see.
struct InputCase {
    const char *name;
    EventMaker make;
    QEvent::Type type;
    // Sent at once as the window system sends it, instead of posted.
    bool fromWindowSystem = false;
};

void deliver(const InputCase &c, QObject *to)
{
    QEvent *e = c.make();
    if (!c.fromWindowSystem) {
        // A posted event is owned by the queue from here on, so it is not deleted here.
        QCoreApplication::postEvent(to, e);
        return;
    }
    // Marking the event spontaneous makes it look like window-system input; notify() dispatches it
    // at once, and since a sent event stays the sender's, it is deleted afterwards.
    QSpontaneKeyEvent::setSpontaneous(e);
    QCoreApplication::instance()->notify(to, e);
    delete e;
}

const std::vector<InputCase> &userInput()
{
    // Captured by copy in the lambdas, so it stays valid for the static vector after this function
    // returns.
    const QPointF at(5, 5);
    static const std::vector<InputCase> cases = {
        {"mouse press", [=] { return new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); }, QEvent::MouseButtonPress},
        {"mouse release", [=] { return new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier); }, QEvent::MouseButtonRelease},
        {"double click", [=] { return new QMouseEvent(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); }, QEvent::MouseButtonDblClick},
        {"key press", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }, QEvent::KeyPress},
        {"key release", [] { return new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier); }, QEvent::KeyRelease},
        {"shortcut", [] { return new QShortcutEvent(QKeySequence(Qt::Key_F5), 1); }, QEvent::Shortcut},
        {"wheel", [=] { return new QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false); }, QEvent::Wheel},
        {"context menu", [] { return new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5)); }, QEvent::ContextMenu},
        {"touch", [] { return new QTouchEvent(QEvent::TouchBegin); }, QEvent::TouchBegin},
        {"tablet", [=] { return new QTabletEvent(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), at, at, 1, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton); }, QEvent::TabletPress},
        {"drag", [] { return dropEvent(QEvent::DragEnter); }, QEvent::DragEnter},
        {"drop", [] { return dropEvent(QEvent::Drop); }, QEvent::Drop},
        {"window closed by the window system", [] { return new QCloseEvent; }, QEvent::Close, true},
    };
    return cases;
}

bool saw(const Recorder &r, QEvent::Type type)
{
    return std::find(r.seen.begin(), r.seen.end(), type) != r.seen.end();
}

// Runs a wait of `ms` in which `during` is called once, soon after it starts.
bool waitWith(int ms, const std::function<void()> &during)
{
    // The zero-delay timer fires from the wait's own event processing, so during runs inside the
    // wait. run returns true when finish() ended it and false when the limit ran out.
    BlockingWait wait;
    QTimer::singleShot(0, &wait, during);
    return wait.run(ms);
}

} // namespace

TEST(BlockingWait, InputPostedDuringAWaitIsDiscardedNotDeliveredAfterIt)
{
    // Each event is first delivered outside a wait as a control, so its absence inside the wait
    // can only come from the wait.
    for (const InputCase &c : userInput()) {
        Recorder r;
        // The same event outside a wait reaches its receiver.
        deliver(c, &r);
        pump();
        EXPECT_TRUE(saw(r, c.type)) << c.name << " (outside a wait)";

        r.seen.clear();
        waitWith(40, [&] {
            EXPECT_TRUE(BlockingWait::InputBlocked());
            deliver(c, &r);
        });
        EXPECT_FALSE(saw(r, c.type)) << c.name << " during the wait";
        // Checking again after pumping shows the event was dropped, not held back and replayed
        // once the wait ended.
        pump(20);
        EXPECT_FALSE(saw(r, c.type)) << c.name << " after the wait";
    }
    // Every wait above has ended, so the blocked state must be cleared.
    EXPECT_FALSE(BlockingWait::InputBlocked());
}

// Close and User events posted by the program are not user input and must pass; a Close is only
// blocked when marked spontaneous, as in the last userInput case.
TEST(BlockingWait, TheProgramsOwnEventsPassDuringAWait)
{
    const struct {
        const char *name;
        EventMaker make;
        QEvent::Type type;
    } cases[] = {
        {"close by the program", [] { return new QCloseEvent; }, QEvent::Close},
        {"own event", [] { return new QEvent(QEvent::User); }, QEvent::User},
    };
    for (const auto &c : cases) {
        Recorder r;
        waitWith(40, [&] { QCoreApplication::postEvent(&r, c.make()); });
        EXPECT_TRUE(saw(r, c.type)) << c.name;
    }
}

TEST(BlockingWait, WindowSystemInputDuringAWaitNeverReachesTheWindow)
{
    CountingWindow window;
    window.resize(120, 80);
    window.show();
    // Waiting for exposure gives the test clicks a shown window to land on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint at(20, 20);

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::keyClick(&window, Qt::Key_Return);
    pump();
    EXPECT_FALSE(window.input.empty()) << "input outside a wait reaches the window";

    window.input.clear();
    waitWith(60, [&] {
        // A double click on a money button and an Enter while the bank is busy.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::keyClick(&window, Qt::Key_Return);
    });
    // Any input held back rather than dropped would arrive during this pump.
    pump(30);
    EXPECT_TRUE(window.input.empty()) << window.input.size() << " input events arrived";
}

TEST(BlockingWait, PaintingAndTimersGoOnDuringAWait)
{
    CountingWindow window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the first paints settle so paintsBefore starts from a quiet window.
    pump(20);

    int ticks = 0;
    int paintsBefore = window.paints;
    int paintsDuring = 0;
    BlockingWait wait;
    QTimer clock;
    // Each tick asks for a repaint and measures paints since the start; 300 ms at 20 ms a tick
    // gives about 15 ticks, and the bounds of 5 ticks and 2 paints leave room for a slow machine.
    QObject::connect(&clock, &QTimer::timeout, &wait, [&] {
        ++ticks;
        paintsDuring = window.paints - paintsBefore;
        window.update();
    });
    clock.start(20);
    // Nothing calls finish, so run ends at its limit and returns false.
    EXPECT_FALSE(wait.run(300));
    clock.stop();
    EXPECT_GE(ticks, 5);
    EXPECT_GE(paintsDuring, 2);
}

TEST(BlockingWait, EndsWhenFinishedOrAtItsLimit)
{
    const struct {
        const char *name;
        int limitMs;
        std::function<void(BlockingWait &, QObject &)> arrange;
        bool finished;
        int atLeastMs;
        int belowMs;
    } cases[] = {
        {"finished before it runs", 5000, [](BlockingWait &w, QObject &) { w.finish(); }, true, 0, 1000},
        {"finished by a signal", 5000,
         [](BlockingWait &w, QObject &ctx) { QTimer::singleShot(40, &ctx, [&w] { w.finish(); }); }, true, 40, 2500},
        {"nothing comes", 80, [](BlockingWait &, QObject &) {}, false, 80, 2500},
        // Progress every 30 ms keeps a 100-ms limit from running out.
        {"limit restarted by progress", 100,
         [](BlockingWait &w, QObject &ctx) {
             // Parented to ctx, the timer is destroyed at the end of the iteration instead of
             // outliving the wait it is connected to.
             auto *progress = new QTimer(&ctx);
             QObject::connect(progress, &QTimer::timeout, &w, &BlockingWait::restartLimit);
             progress->start(30);
             QTimer::singleShot(250, &ctx, [&w] { w.finish(); });
         },
         true, 250, 2500},
        {"progress stops", 100,
         [](BlockingWait &w, QObject &ctx) {
             auto *progress = new QTimer(&ctx);
             QObject::connect(progress, &QTimer::timeout, &w, &BlockingWait::restartLimit);
             progress->start(30);
             // Progress ticks at 30, 60, 90 and perhaps 120 ms, so the 100-ms limit runs out at
             // about 190 or 220 ms, both above the 180-ms lower bound.
             QTimer::singleShot(120, progress, &QTimer::stop);
         },
         false, 180, 2500},
    };
    for (const auto &c : cases) {
        QObject ctx;
        BlockingWait wait;
        c.arrange(wait, ctx);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(wait.run(c.limitMs), c.finished) << c.name;
        EXPECT_GE(t.elapsed(), c.atLeastMs) << c.name;
        EXPECT_LT(t.elapsed(), c.belowMs) << c.name;
    }

    QElapsedTimer t;
    t.start();
    BlockingWait::sleep(60);
    EXPECT_GE(t.elapsed(), 60);
    // Zero and negative durations must return at once, well under 20 ms.
    for (int ms : {0, -5}) {
        t.restart();
        BlockingWait::sleep(ms);
        EXPECT_LT(t.elapsed(), 20) << ms;
    }
}

TEST(BlockingWait, NestedWaitsKeepInputBlockedUntilTheOutermostEnds)
{
    Recorder r;
    BlockingWait outer;
    bool blockedInInner = false, blockedAfterInner = false, innerFinished = true;
    qint64 innerEndedAt = 0;
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(0, &outer, [&] {
        // Started from the outer wait's event processing, so it nests inside it.
        BlockingWait inner;
        QTimer::singleShot(0, &inner, [&] {
            blockedInInner = BlockingWait::InputBlocked();
            QCoreApplication::postEvent(&r, new QEvent(QEvent::KeyPress));
            // The inner wait keeps running to its own 60-ms limit, so innerFinished ends false and
            // innerEndedAt at least 60.
            outer.finish(); // the outer wait's end comes while the inner one runs
        });
        innerFinished = inner.run(60);
        innerEndedAt = t.elapsed();
        // Control is back in the outer wait, which has not returned yet, so input is still
        // blocked.
        blockedAfterInner = BlockingWait::InputBlocked();
        // Posted as the outer wait ends: still its input, never delivered.
        QCoreApplication::postEvent(&r, new QEvent(QEvent::MouseButtonPress));
    });
    // run returns true once the inner wait returns, because finish() was already called on it.
    EXPECT_TRUE(outer.run(5000));
    EXPECT_FALSE(innerFinished); // the outer's end did not end the inner wait
    EXPECT_GE(innerEndedAt, 60);
    EXPECT_TRUE(blockedInInner);
    EXPECT_TRUE(blockedAfterInner);
    pump(20);
    // Both the key press from the inner wait and the mouse press from the outer one were
    // discarded.
    EXPECT_TRUE(r.seen.empty()) << r.seen.size() << " events arrived";

    // Once the outermost wait is over, input arrives again.
    EXPECT_FALSE(BlockingWait::InputBlocked());
    // The same kind of event posted now is delivered.
    QCoreApplication::postEvent(&r, new QEvent(QEvent::KeyPress));
    pump();
    EXPECT_TRUE(saw(r, QEvent::KeyPress));
}

// A plain event loop run inside a wait lifts the block for its own duration, a wait nested in that
// loop blocks again, and input posted after the loop returns belongs to the outer wait again.
TEST(BlockingWait, AModalLoopOpenedDuringAWaitGetsItsInput)
{
    Recorder toTheBox, toTheWaitInsideTheBox, afterTheBox;
    bool blockedInTheBox = true, blockedInTheWaitInsideTheBox = false;
    BlockingWait wait;
    QTimer::singleShot(0, &wait, [&] {
        QEventLoop box; // what a message box raised by a timer's work runs
        QTimer::singleShot(0, &box, [&] {
            blockedInTheBox = BlockingWait::InputBlocked();
            QCoreApplication::postEvent(&toTheBox, new QEvent(QEvent::MouseButtonPress));
        });
        // At 30 ms a 30-ms wait runs inside the box, and the box quits after it.
        QTimer::singleShot(30, &box, [&] {
            waitWith(30, [&] {
                blockedInTheWaitInsideTheBox = BlockingWait::InputBlocked();
                QCoreApplication::postEvent(&toTheWaitInsideTheBox, new QEvent(QEvent::MouseButtonPress));
            });
            box.quit();
        });
        box.exec();
        // Posted after the box has returned but before the outer wait ends, so it is discarded.
        QCoreApplication::postEvent(&afterTheBox, new QEvent(QEvent::MouseButtonPress));
        wait.finish();
    });
    EXPECT_TRUE(wait.run(5000));
    pump(20);
    EXPECT_FALSE(blockedInTheBox);
    EXPECT_TRUE(saw(toTheBox, QEvent::MouseButtonPress));
    EXPECT_TRUE(blockedInTheWaitInsideTheBox);
    EXPECT_TRUE(toTheWaitInsideTheBox.seen.empty());
    EXPECT_TRUE(afterTheBox.seen.empty());
}

TEST(BlockingWait, AWaitOnAWorkerThreadLeavesInputAlone)
{
    Recorder r; // on the GUI thread
    std::atomic<bool> workerDone{false};
    bool finished = false, timedOut = false, blockedOnWorker = true;
    int ticks = 0;
    // The worker's waits run that thread's events, so the tick timer fires there.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        BlockingWait wait;
        QTimer tick;
        // With no context object, the lambda runs in the thread of tick, the worker, so
        // blockedOnWorker is read from inside the worker's wait.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            blockedOnWorker = BlockingWait::InputBlocked();
        });
        tick.start(10);
        QTimer::singleShot(150, &wait, &BlockingWait::finish);
        finished = wait.run(5000);
        BlockingWait idle;
        // A second wait with nothing to finish it must end at its 30-ms limit and return false.
        timedOut = !idle.run(30);
        workerDone = true;
    }));
    worker->start();
    bool blockedOnGui = false;
    QElapsedTimer t;
    t.start();
    // Meanwhile the GUI thread keeps posting key presses and checking the block, for at most 5 s.
    while (!workerDone && t.elapsed() < 5000) {
        QCoreApplication::postEvent(&r, new QEvent(QEvent::KeyPress));
        blockedOnGui = blockedOnGui || BlockingWait::InputBlocked();
        pump(10);
    }
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(timedOut);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(blockedOnWorker);
    EXPECT_FALSE(blockedOnGui);
    EXPECT_TRUE(saw(r, QEvent::KeyPress));
}

int main(int argc, char **argv)
{
    // The offscreen platform lets the tests run without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
