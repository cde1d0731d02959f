#include "playclock.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using form::sound::PlayClock;
using namespace std::chrono_literals;

namespace {

constexpr double kRate = 44100;
constexpr std::int64_t kPeriod = 441; // 10 ms

// A device that plays at its rate from `stallAt` for `stall` not at all, and
// tells what it plays only in whole periods, each report a little late or
// early, as a busy machine hands them over.
struct Device {
    std::chrono::milliseconds stallAt{-1};
    std::chrono::milliseconds stall{0};

    std::int64_t truth(std::chrono::microseconds t) const
    {
        auto played = t;
        if (stallAt.count() >= 0 && t > stallAt)
            played -= std::min<std::chrono::microseconds>(t - stallAt, stall);
        return std::int64_t(std::chrono::duration<double>(played).count() * kRate);
    }
    std::int64_t reported(std::chrono::microseconds t) const { return truth(t) / kPeriod * kPeriod; }
};

// Reports every 10 ms for 3 s, their times off by up to 4 ms; between two,
// where a ring comes, how far the clock is off what plays, in ms, over the
// last half second.
std::vector<double> offsAfterReports(PlayClock &clock, const Device &device)
{
    const PlayClock::Clock::time_point start{1h};
    std::vector<double> offs;
    for (std::chrono::microseconds t{0}; t < 3000ms; t += 10ms) {
        const auto off = std::chrono::microseconds((t.count() / 10000 * 7919) % 8000 - 4000);
        clock.observe(start + t + off, device.reported(t + off));
        const auto ring = t + std::chrono::microseconds((t.count() / 10000 * 104729) % 10000);
        if (t >= 2500ms)
            offs.push_back(double(clock.playingAt(start + ring) - device.truth(ring)) / kRate * 1000);
    }
    return offs;
}

} // namespace

class PlayClockTest : public QObject
{
    Q_OBJECT
private slots:
    void followsTheDeviceFinerThanItsSteps_data();
    void followsTheDeviceFinerThanItsSteps();
    void aDeviceFarOffIsTakenAtOnce();
};

void PlayClockTest::followsTheDeviceFinerThanItsSteps_data()
{
    QTest::addColumn<int>("stallAtMs");
    QTest::addColumn<int>("stallMs");
    QTest::newRow("playing steadily") << -1 << 0;
    QTest::newRow("after a stall of 60 ms, as between two reports far apart") << 400 << 60;
    QTest::newRow("after a stall of half a second, as at a start under Wine") << 400 << 500;
}

void PlayClockTest::followsTheDeviceFinerThanItsSteps()
{
    QFETCH(int, stallAtMs);
    QFETCH(int, stallMs);
    const Device device{std::chrono::milliseconds(stallAtMs), std::chrono::milliseconds(stallMs)};
    PlayClock clock(kRate);
    const std::vector<double> offs = offsAfterReports(clock, device);
    // The clock may stand behind what plays by up to a period, as the
    // reports do, but by the same all along, so that beeps placed by it keep
    // their spacing; each report alone is off by anything up to a period.
    const double least = *std::min_element(offs.begin(), offs.end());
    const double most = *std::max_element(offs.begin(), offs.end());
    QVERIFY2(most - least < 3, qPrintable(QStringLiteral("off by %1 to %2 ms").arg(least).arg(most)));
    QVERIFY2(least > -10 && most < 10, qPrintable(QStringLiteral("off by %1 to %2 ms").arg(least).arg(most)));
}

void PlayClockTest::aDeviceFarOffIsTakenAtOnce()
{
    PlayClock clock(kRate);
    const PlayClock::Clock::time_point start{1h};
    clock.observe(start, 0);
    clock.observe(start + 10ms, 441);
    // A device that lost a second of the stream.
    clock.observe(start + 1010ms, 441);
    QCOMPARE(clock.playingAt(start + 1010ms), std::int64_t(441));
}

QTEST_GUILESS_MAIN(PlayClockTest)
#include "tst_playclock.moc"
