// The main window's caption on a computer in London (this program runs with
// TZ=Europe/London): it shows Beijing time from the start, follows the
// server's time once set, and its timer only redraws the clock.

#include "shell/core/MainTimings.h"
#include "shell/core/Startup.h"
#include "shell/windows/TMainfm.h"
#include "platform/core/Formats.h"
#include "TestWorld.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

namespace {

constexpr int kWaitMs = 3000;
constexpr double kSecond = 1.0 / 86400.0;

class ClockCaptionTest : public TestWorld
{
protected:
    ClockCaptionTest() : m_timings(fastClock())
    {
        TMainfm::Ext().terminate = [] {};
        window = new TMainfm;
    }
    ~ClockCaptionTest() override
    {
        delete window;
        TMainfm::Ext() = {};
    }

    static MainTimings::Values fastClock()
    {
        MainTimings::Values v;
        v.clockMs = 10;
        return v;
    }

    // The time in the caption, or a negative number while there is none.
    double captionTime() const
    {
        static const QRegularExpression clock(QStringLiteral("北京时间：(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\]$"));
        const QString title = window->windowTitle();
        const QRegularExpressionMatch m = clock.match(title);
        double days = -1;
        if (!title.startsWith(kProductTitle + QStringLiteral(" [北京时间：")) || !m.hasMatch() ||
            !Formats::parseDateTime(m.captured(1), &days))
            return -1;
        return days;
    }

    MainTimings::Override m_timings;
    TMainfm *window = nullptr;
};

TEST_F(ClockCaptionTest, ShowsBeijingTimeBeforeTheServerAnswers)
{
    // Without the London zone in force the test would prove nothing.
    ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 8 * 3600);
    ASSERT_TRUE(QTest::qWaitFor([this] { return captionTime() > 0; }, kWaitMs)) << window->windowTitle().toStdString();
    const double beijing = Formats::toDays(QDateTime::currentDateTimeUtc().addSecs(8 * 3600));
    // The caption drops the milliseconds.
    EXPECT_NEAR(captionTime(), beijing, 2 * kSecond) << window->windowTitle().toStdString();
}

TEST_F(ClockCaptionTest, FollowsTheServerTimeAndTicksOnlyRedrawIt)
{
    auto *timer = window->findChild<QTimer *>(QStringLiteral("TimerClock"));
    ASSERT_NE(timer, nullptr);
    QSignalSpy ticks(timer, &QTimer::timeout);
    const double server = Formats::toDays(QDateTime({2007, 8, 20}, {12, 0}));
    QElapsedTimer since;
    since.start();
    Settings->ServerTime.Set(server);

    // Every tick counted comes after the setting (none ran in between).
    // Twenty ticks would be twenty seconds if each tick added one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 20; }, kWaitMs));
    const double shown = captionTime();
    const qint64 elapsedMs = since.elapsed();
    EXPECT_GE(shown, server);
    EXPECT_LE(shown, server + (elapsedMs + 1) * kSecond / 1000) << window->windowTitle().toStdString();
    EXPECT_LT(elapsedMs, ticks.count() * 1000); // else the check above proves nothing
}

} // namespace

int main(int argc, char **argv)
{
    // The computer is in London, set before any time zone is looked up.
    qputenv("TZ", "Europe/London");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("OSTREL_UNATTENDED"))
        qputenv("OSTREL_UNATTENDED", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
