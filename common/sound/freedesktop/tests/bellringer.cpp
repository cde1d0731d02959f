// Rings the desktop's bell as the programs do, through form::DesktopBeep,
// with no window:
//
//   bellringer INTERVAL_MS [RINGS]
//
// rings at once and every INTERVAL_MS after, RINGS times, or until its
// standard input closes; then ends as a program does, its last bell heard
// out. It prints "ringing" after the first ring and "rang N" at the end, and
// nothing on standard error.
#include "sound/desktopbeep.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName("Bell ringer");
    if (argc < 2)
        return 2;
    const int interval = std::atoi(argv[1]);
    const int rings = argc > 2 ? std::atoi(argv[2]) : 0;

    form::DesktopBeep beep;
    int rung = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(interval);
    const auto ring = [&] {
        beep.play();
        if (++rung == 1) {
            std::printf("ringing\n");
            std::fflush(stdout);
        }
        if (rung == rings)
            app.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &app, ring);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    if (rings > 0)
        input.setEnabled(false);

    ring();
    timer.start();
    app.exec();
    timer.stop();
    std::printf("rang %d\n", rung);
    return 0;
}
