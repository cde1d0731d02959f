// Measurements made inside a program's real window on the X server: how many
// ticks its Qt timers deliver in 10 s, and whether clicks sent through the X
// server all reach the rules. Prints one line per figure for bench/run.
//
//   bench_harness timers race beginner|intermediate|advanced
//   bench_harness timers slot
//   bench_harness timers bare
//   bench_harness input counter
//   bench_harness input race

#include "counterwindow.h"
#include "qt/application.h"
#include "qt/controls.h"
#include "qt/qtform.h"
#include "racewindow.h"
#include "slotwindow.h"
#include "testing/messageanswerer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

QElapsedTimer sinceStart;
qint64 nowNs() { return sinceStart.nsecsElapsed(); }

constexpr double kMeasureMs = 10000;

// Runs the event loop for a while. Not QTest::qWait: it sleeps 10 ms between
// passes, which would hold back the very ticks and clicks measured here.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(0, milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// One timer's deliveries, each with the program's own count after it. The
// count is taken by a slot connected after the window's, so it sees the
// state the tick left.
struct TickLog {
    const char *name;
    QTimer *timer = nullptr;
    std::function<qint64()> value; // empty: the count of timeouts itself
    qint64 startValue = 0;
    int badSteps = 0; // timeouts that did not move the state by exactly one
    qint64 firstDueNs = 0;
    std::vector<std::pair<qint64, qint64>> ticks; // time, value after the tick

    void watch()
    {
        startValue = value ? value() : 0;
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            const qint64 now = nowNs();
            const qint64 before = ticks.empty() ? startValue : ticks.back().second;
            const qint64 v = value ? value() : before + 1;
            if (v != before + 1)
                ++badSteps;
            ticks.emplace_back(now, v);
        });
    }

    // The next due time, read from the timer itself: the measuring window is
    // laid half an interval off the due times, so a tick on time never falls
    // on its edge and the nominal count is exact.
    void takePhase() { firstDueNs = nowNs() + qint64(timer->remainingTime()) * 1000000; }

    int interval() const { return timer->interval(); }
    int nominal() const { return int(std::lround(kMeasureMs / interval())); }
    qint64 windowStart() const { return firstDueNs - qint64(interval()) * 500000; }
    qint64 windowEnd() const { return windowStart() + qint64(nominal()) * interval() * 1000000; }

    void report() const
    {
        qint64 atStart = startValue, atEnd = startValue, previous = -1, maxGap = 0;
        for (const auto &[time, v] : ticks) {
            if (time < windowStart())
                atStart = v;
            if (time < windowEnd())
                atEnd = v;
            if (time >= windowStart() && time < windowEnd()) {
                if (previous >= 0)
                    maxGap = std::max(maxGap, time - previous);
                previous = time;
            }
        }
        std::printf("TICKS %s %d %lld %d %d %.1f\n", name, interval(), atEnd - atStart, nominal(), badSteps,
                    maxGap / 1e6);
    }
};

// The main thread's time on a CPU and waiting in the run queue for one, in ns.
std::pair<qint64, qint64> schedStat()
{
    long long onCpu = 0, waiting = 0;
    if (FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(file, "%lld %lld", &onCpu, &waiting) != 2)
            onCpu = waiting = 0;
        std::fclose(file);
    }
    return {onCpu, waiting};
}

// Measures, then tells how long the event loop was kept from a CPU meanwhile:
// ticks late for that reason are the machine's, not the program's.
void runFor(const std::vector<std::unique_ptr<TickLog>> &logs)
{
    qint64 end = 0;
    for (const auto &log : logs) {
        log->takePhase();
        end = std::max(end, log->windowEnd());
    }
    const auto [cpuFrom, waitFrom] = schedStat();
    spin(int((end - nowNs()) / 1000000) + 100);
    const auto [cpuTo, waitTo] = schedStat();
    for (const auto &log : logs)
        log->report();
    std::printf("SCHED %.1f %.1f\n", (cpuTo - cpuFrom) / 1e6, (waitTo - waitFrom) / 1e6);
}

int raceTimers(const QString &level)
{
    race::RaceWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    const auto &state = window.state();
    std::vector<std::unique_ptr<TickLog>> logs;
    auto add = [&](const char *name, QTimer *timer, std::function<qint64()> value) {
        logs.push_back(std::make_unique<TickLog>());
        logs.back()->name = name;
        logs.back()->timer = timer;
        logs.back()->value = std::move(value);
        logs.back()->watch();
    };
    const race::RaceWindow::Controls &c = window.controls();
    add("clock", c.timer3, [&] { return state.raceTime ? std::llround(*state.raceTime / 0.01) : 0; });
    add("chase", c.timer1, [&] { return std::llround(state.chaserX); });
    // The referee keeps no state of its own: its timeouts are counted.
    add("referee", c.timer2, {});

    QPushButton *levelButton = level == "beginner"       ? c.command2
                               : level == "intermediate" ? c.command3
                                                         : c.command4;
    levelButton->click();
    // 51 pushes put the cockroach at 99, one short of the finish line; the
    // can needs more than the measured 10 s to catch it even at 130 ms.
    for (int i = 0; i < 51; ++i)
        c.command1->click();
    if (state.playerX != 99) {
        std::printf("ERROR race: cockroach at %g after 51 pushes\n", double(state.playerX));
        return 1;
    }
    runFor(logs);
    std::printf("CHECK race-undecided %s\n", state.decided ? "no" : "yes");
    return 0;
}

int slotTimers()
{
    slot::SlotWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    const auto &state = window.state();
    std::vector<std::unique_ptr<TickLog>> logs;
    // A step counts only when the reel moved on by one in its 1, 2, 3 cycle.
    auto add = [&](const char *name, QTimer *timer, const std::int16_t &reel) {
        auto log = std::make_unique<TickLog>();
        log->name = name;
        log->timer = timer;
        log->value = [&reel, last = std::int16_t(reel), steps = qint64(0)]() mutable {
            if (reel != last && reel == (last % 3) + 1)
                ++steps;
            last = reel;
            return steps;
        };
        log->watch();
        logs.push_back(std::move(log));
    };
    const slot::SlotWindow::Controls &c = window.controls();
    add("reel1", c.timer1, state.reel1);
    add("reel2", c.timer2, state.reel2);
    add("reel3", c.timer3, state.reel3);
    c.command1->click();
    runFor(logs);
    return 0;
}

// The yardstick: a bare 10 ms precise QTimer in a process with no window, to
// tell what the machine does to any Qt timer from what the program adds.
int bareTimer()
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    std::vector<std::unique_ptr<TickLog>> logs;
    logs.push_back(std::make_unique<TickLog>());
    logs.back()->name = "bare";
    logs.back()->timer = &timer;
    logs.back()->watch();
    timer.start();
    runFor(logs);
    return 0;
}

// Counts the presses that reach a button, double clicks included.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

// Clicks at a place of the window through the X server with xdotool, while
// the event loop runs, then waits until nothing more arrives.
double xdotoolClicks(QWidget &window, QPoint place, int clicks, const std::function<int()> &progress)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--window", QString::number(window.winId()),
                              QString::number(place.x()), QString::number(place.y()), "click", "--repeat",
                              QString::number(clicks), "--delay", "1", "1"});
    QEventLoop loop;
    QObject::connect(&xdotool, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xdotool, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    if (xdotool.state() != QProcess::NotRunning)
        loop.exec();
    const double sendMs = elapsed.elapsed();
    int last = progress();
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 1000) {
        spin(20);
        if (progress() != last) {
            last = progress();
            still.restart();
        }
    }
    return sendMs;
}

int counterInput()
{
    counter::CounterWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    // A target that is never met enables the button and keeps the program going.
    QTest::keyClicks(window.controls().text1, "abc");
    QPushButton *count = window.controls().command1;
    QLabel *shown = window.controls().label1;
    PressCounter presses;
    count->installEventFilter(&presses);
    int clicked = 0;
    QObject::connect(count, &QPushButton::clicked, [&] { ++clicked; });
    const int sent = 500;
    const double ms =
        xdotoolClicks(window, count->geometry().center(), sent, [&] { return shown->text().toInt(); });
    std::printf("INPUT counter %d %d %d %d %.0f\n", sent, shown->text().toInt(), presses.presses, clicked,
                ms);
    return 0;
}

int raceInput()
{
    race::RaceWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    form::testing::MessageAnswerer answerer;
    bool ended = false;
    QObject::connect(&window.form(), &form::QtForm::endRequested, [&] { ended = true; });
    const auto &state = window.state();
    const float start = state.playerX;
    window.controls().command2->click();
    QPushButton *push = window.controls().command1;
    PressCounter presses;
    push->installEventFilter(&presses);
    const QPoint place = push->geometry().center();
    auto steps = [&] { return int(std::lround(state.playerX - start)); };

    // The cockroach needs 52 steps to the finish line: 51 sent fast must all
    // land short of it, and the 52nd wins.
    const double ms = xdotoolClicks(window, place, 51, steps);
    const int before = steps();
    const bool undecided = !state.decided;
    xdotoolClicks(window, place, 1, steps);
    QElapsedTimer wait;
    wait.start();
    while (!ended && wait.elapsed() < 15000)
        spin(20);
    const bool won = ended && !answerer.texts.isEmpty()
                     && answerer.texts.first() == QStringLiteral("(=￣▽￣=)Ｖ やったね");
    std::printf("INPUT race %d %d %d %d %.0f %d %s %s %lld\n", 52, steps(), presses.presses, before, ms, 51,
                undecided ? "undecided" : "decided", won ? "won" : "not-won",
                static_cast<long long>(answerer.texts.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1), program = args.value(2);
    form::setUpApplication(app, program == "slot" ? "Reelora" : program == "counter" ? "Tallyo" : "Scurrix");
    QApplication::setQuitOnLastWindowClosed(false);
    int result = 64;
    if (mode == "timers" && program == "race")
        result = raceTimers(args.value(3));
    else if (mode == "timers" && program == "bare")
        result = bareTimer();
    else if (mode == "timers" && program == "slot")
        result = slotTimers();
    else if (mode == "input" && program == "counter")
        result = counterInput();
    else if (mode == "input" && program == "race")
        result = raceInput();
    else
        std::fprintf(stderr,
                     "usage: bench_harness timers race LEVEL | timers slot | input counter | input race\n");
    std::fflush(stdout);
    return result;
}
