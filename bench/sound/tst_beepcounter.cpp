/*
 * Tests the beep counter on recordings put together from a real bell sound, so that the right
 * answers are known. The bell is decoded once, before the tests, mixed to mono and kept in the
 * fixture with its rate. One test rings it many times and checks the number, places and rhythm of
 * the beeps found; the other cuts a single bell short and checks how its ending matches.
 */
#include "beepcounter.h"
#include "sound/freedesktop/decodedsound.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <cstdint>

using bench::BeepCounter;

namespace {

const char *const kBell = "/usr/share/sounds/freedesktop/stereo/bell.oga";

// Averages the interleaved channels and scales by 32768: stereo samples 16384 and 0 give 16384 /
// 65536 = 0.25.
std::vector<float> mono(const form::sound::DecodedSound &sound)
{
    std::vector<float> out(sound.frames());
    for (std::size_t f = 0; f < out.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < sound.channels; ++c)
            sum += sound.samples[f * sound.channels + c];
        out[f] = sum / (sound.channels * 32768.0f);
    }
    return out;
}

// What the server plays when the bell is rung at these samples: each ring
// starts the bell from its first sample and cuts off the one before.
std::vector<float> recording(const std::vector<float> &bell, const std::vector<std::size_t> &rings,
                             std::size_t length, float volume, float noise)
{
    std::vector<float> out(length, 0.0f);
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const std::size_t end = k + 1 < rings.size() ? rings[k + 1] : length;
        for (std::size_t i = 0; i < bell.size() && rings[k] + i < end; ++i)
            out[rings[k] + i] = volume * bell[i];
    }
    // A fixed seed gives the same noise in each run. The upper 24 bits fit a float exactly and
    // span -0.5 to just under 0.5, so noise 0.002 adds at most 0.001 either way.
    std::uint32_t state = 12345;
    for (float &sample : out) {
        state = state * 1664525u + 1013904223u;
        sample += noise * (float(state >> 8) / float(1u << 24) - 0.5f);
    }
    return out;
}

// Each place is computed from k, so rounding to whole samples does not add up. With skipEvery 5, k
// = 4, 9, 14 and so on are left out. The interval must be above 0, or the loop would not reach its
// end.
std::vector<std::size_t> ringsEvery(double milliseconds, double seconds, int rate, int skipEvery = 0)
{
    std::vector<std::size_t> rings;
    for (int k = 0; k * milliseconds < seconds * 1000; ++k)
        if (!skipEvery || k % skipEvery != skipEvery - 1)
            rings.push_back(std::size_t(std::lround(k * milliseconds * rate / 1000)));
    return rings;
}

} // namespace

class BeepCounterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsEveryRestart_data();
    void countsEveryRestart();
    void tellsABellCutOffFromOneHeardToItsEnd_data();
    void tellsABellCutOffFromOneHeardToItsEnd();

private:
    std::vector<float> m_bell;
    int m_rate = 0;
};

// The freedesktop theme's bell, the sound the benchmark records: a tone whose
// later milliseconds might pass for its beginning.
void BeepCounterTest::initTestCase()
{
    // A skip here skips the tests as well, which would otherwise run with an empty bell and a rate
    // of 0.
    if (!QFile::exists(kBell))
        QSKIP("sound-theme-freedesktop is not installed");
    const auto sound = form::sound::decodeSoundFile(kBell);
    QVERIFY(sound);
    m_bell = mono(*sound);
    m_rate = sound->rate;
}

void BeepCounterTest::countsEveryRestart_data()
{
    QTest::addColumn<double>("intervalMs");
    QTest::addColumn<int>("skipEvery"); // every n-th ring left out; 0: none
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("noise");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<double>("longestGapMs");
    QTest::addColumn<double>("withinTolerance");

    // The last ring under 10 s is at 204 * 49 = 9996 ms, so k = 0 to 204 makes 205.
    QTest::newRow("every 49 ms, reel 3") << 49.0 << 0 << 1.0 << 0.0 << 205 << 49.0 << 1.0;
    QTest::newRow("every 340 ms, the bell sounding out") << 340.0 << 0 << 1.0 << 0.0 << 30 << 340.0 << 0.0;
    QTest::newRow("every 49 ms, quiet, in noise") << 49.0 << 0 << 0.1 << 0.002 << 205 << 49.0 << 1.0;
    // Of 205 rings 41 are lost, leaving 164 with 163 intervals. The last loss, k = 204, ends the
    // chain and opens no gap, so 40 intervals are 98 ms and 123 are 49 ms.
    QTest::newRow("every 49 ms, every fifth lost") << 49.0 << 5 << 1.0 << 0.0 << 164 << 98.0 << 123.0 / 163;
    QTest::newRow("the bell once") << 100000.0 << 0 << 1.0 << 0.0 << 1 << 0.0 << 0.0;
    QTest::newRow("silence") << 0.0 << 0 << 1.0 << 0.0 << 0 << 0.0 << 0.0;
    QTest::newRow("noise alone") << 0.0 << 0 << 1.0 << 0.01 << 0 << 0.0 << 0.0;
}

void BeepCounterTest::countsEveryRestart()
{
    QFETCH(double, intervalMs);
    QFETCH(int, skipEvery);
    QFETCH(double, volume);
    QFETCH(double, noise);
    QFETCH(int, beeps);
    QFETCH(double, longestGapMs);
    QFETCH(double, withinTolerance);
    const double seconds = 10;
    const auto rings =
        intervalMs > 0 ? ringsEvery(intervalMs, seconds, m_rate, skipEvery) : std::vector<std::size_t>{};
    const auto recorded =
        recording(m_bell, rings, std::size_t(seconds * m_rate) + m_bell.size(), float(volume), float(noise));

    const auto found = BeepCounter(m_bell, m_rate).find(recorded);

    // Must come before the loop: a wrong count returns here, so found[k] and rings[k] stay in step
    // and in range.
    QCOMPARE(int(found.size()), beeps);
    // Within a millisecond: in noise, the bell's faint first samples blur.
    const std::size_t near = std::size_t(m_rate / 1000);
    for (std::size_t k = 0; k < found.size(); ++k)
        QVERIFY2(found[k] + near >= rings[k] && found[k] <= rings[k] + near, qPrintable(QString::number(k)));
    // Measured against 49 ms in each row, whatever its own interval: at 340 ms no interval is
    // within 10 ms, hence the share of 0.
    const bench::Rhythm rhythm = bench::rhythmOf(found, m_rate, 49, 10);
    QCOMPARE(std::round(rhythm.longestGapMs), longestGapMs);
    QCOMPARE(rhythm.withinTolerance, withinTolerance);
    // A single beep has no span to divide by, and with none rings.back() would be invalid.
    if (beeps > 1)
        QCOMPARE(std::round(rhythm.perSecond * 100) / 100,
                 std::round((beeps - 1) / (double(rings.back() - rings.front()) / m_rate) * 100) / 100);
}

void BeepCounterTest::tellsABellCutOffFromOneHeardToItsEnd_data()
{
    QTest::addColumn<double>("heardShare"); // of the bell, before it is cut off
    QTest::addColumn<double>("lostAtStartMs");
    QTest::addColumn<bool>("toItsEnd");

    QTest::newRow("heard whole") << 1.0 << 0.0 << true;
    QTest::newRow("its first milliseconds lost") << 1.0 << 7.0 << true;
    QTest::newRow("cut at three quarters") << 0.75 << 0.0 << false;
    QTest::newRow("cut at half") << 0.5 << 0.0 << false;
}

void BeepCounterTest::tellsABellCutOffFromOneHeardToItsEnd()
{
    QFETCH(double, heardShare);
    QFETCH(double, lostAtStartMs);
    QFETCH(bool, toItsEnd);
    const std::size_t from = std::size_t(lostAtStartMs * m_rate / 1000);
    const std::size_t to = std::size_t(heardShare * double(m_bell.size()));
    // Silence on both sides, so that the bell's ending is not simply the recording's last samples.
    std::vector<float> recorded(std::size_t(m_rate / 2), 0.0f);
    recorded.insert(recorded.end(), m_bell.begin() + std::ptrdiff_t(from),
                    m_bell.begin() + std::ptrdiff_t(to));
    recorded.resize(recorded.size() + std::size_t(m_rate / 2), 0.0f);

    QCOMPARE(bench::endingMatch(m_bell, recorded, m_rate) >= 0.9, toItsEnd);
}

QTEST_GUILESS_MAIN(BeepCounterTest)
#include "tst_beepcounter.moc"
