// Rings the desktop's bell as the programs do, through form::DesktopBeep,
// with no window:
//
//   bellringer INTERVAL_MS [RINGS]
//
// rings once at start, which opens the bell's stream, and prints "ringing";
// from the first line on its standard input it rings every INTERVAL_MS,
// RINGS times, or without RINGS until that input closes. Then it ends as a program does,
// its last bell heard out, and prints "rang N", N counting every ring, and
// "at T..." with the steady clock's time of each ring in seconds. It writes
// nothing on standard error.
#include "sound/desktopbeep.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName("Bell ringer");
    if (argc < 2)
        return 2;
    const int interval = std::atoi(argv[1]);
    const int rings = argc > 2 ? std::atoi(argv[2]) : 0;

    form::DesktopBeep beep;
    std::vector<double> rungAt;
    int timed = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(interval);
    const auto ring = [&] {
        beep.play();
        rungAt.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    };
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        ring();
        if (++timed == rings)
            app.quit();
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            if (rings == 0)
                app.quit();
            return;
        }
        if (!timer.isActive()) {
            ring();
            if (++timed == rings)
                app.quit();
            timer.start();
        }
    });

    ring();
    std::printf("ringing\n");
    std::fflush(stdout);
    app.exec();
    timer.stop();
    std::printf("rang %zu\nat", rungAt.size());
    for (double time : rungAt)
        std::printf(" %.6f", time);
    std::printf("\n");
    return 0;
}
