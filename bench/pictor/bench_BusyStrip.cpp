// CPU use while the busy window's strip plays: a frameless window holding
// only the strip, shown for a while; the process's CPU time against the
// wall time, as a share of one core. Usage: bench_busy_strip [SECONDS]
// (default 10). Run it offscreen or on a display (xvfb-run) alike.
#include "pictor/windows/TGifAnim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;

    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    TGifAnim *strip = TGifAnim::CreateBusyStrip(&window);
    layout->addWidget(strip);
    window.setFixedSize(strip->size());
    window.show();

    // Let the window settle before measuring.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const int framesBefore = strip->FramesDecoded();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const int frames = strip->FramesDecoded() - framesBefore;
    std::printf("busy strip (%s): %.1f s, %d frames (%.1f per second), CPU %.3f s = %.2f %% of one core\n",
                qPrintable(QGuiApplication::platformName()), elapsed, frames, frames / elapsed, cpu,
                100.0 * cpu / elapsed);
    return 0;
}
