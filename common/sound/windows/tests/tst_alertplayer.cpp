/*
 * Runs AlertPlayer against a device that exists only as a log. outputFor builds the player's
 * callbacks, FakeVoice stands for the open stream, and both write events to a Recorder, which the
 * test thread waits on and compares with the expected order. The player's last events come while
 * it is being destroyed, so a Recorder must be declared before its player and outlive it. Sounds
 * of 60 seconds never end by themselves within a test; the test reports their end through
 * Recorder::end.
 */
#include "alertplayer.h"

#include <windows.h>

#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using form::sound::AlertOutput;
using form::sound::AlertPlayer;
using form::sound::AlertSound;
using form::sound::AlertVoice;
using Clock = std::chrono::steady_clock;

namespace {

// 16-bit mono at 10 kHz: 20000 bytes a second.
AlertSound soundOf(AlertSound::Kind kind, std::chrono::milliseconds length)
{
    AlertSound sound;
    sound.kind = kind;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 10000;
    format.nAvgBytesPerSec = 20000;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    const auto *bytes = reinterpret_cast<const char *>(&format);
    sound.format.assign(bytes, bytes + sizeof(format));
    // Twenty bytes a millisecond: 300 ms make 6000 bytes. Their content does not matter, as only
    // the length is used here.
    sound.samples.assign(std::size_t(20 * length.count()), '\0');
    return sound;
}

// What the player did, in order: "load", "open", "start N", "close",
// "fallback", and the ends the test reported ("end N").
class Recorder
{
public:
    // Called from the sound thread and, through end(), from the test's. The log and the end
    // callback change under one lock, so once "close" is logged a later end() finds no callback to
    // call, which keeps the promise AlertOutput::open asks of a voice.
    void add(const std::string &event)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(event);
            if (event == "close")
                m_ended = nullptr;
        }
        m_changed.notify_all();
    }

    // The sound of that ring played out, as the device reports it.
    void end(std::uint64_t ring)
    {
        // The callback is copied under the lock and called after it is released. It runs the
        // player's code, and whatever that sets off on the sound thread must be able to log here
        // without waiting for this call.
        std::function<void(std::uint64_t)> ended;
        {
            const std::lock_guard lock(m_mutex);
            m_events.push_back("end " + std::to_string(ring));
            ended = m_ended;
        }
        if (ended)
            ended(ring);
    }

    // Until the sound thread has done all it was asked and waits for a ring.
    bool waitUntilSettled()
    {
        // Holds only while "settled" is the newest event. One left from before a ring would also
        // pass, so the tests first wait for that ring's start.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return !m_events.empty() && m_events.back() == "settled"; });
    }

    // Counts over the whole log, so an event that has already come satisfies it at once; times
    // tells a second "close" from the first. False after 20 seconds, so a player that hangs fails
    // the test instead of blocking it.
    bool waitFor(const std::string &event, int times = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::count(m_events.begin(), m_events.end(), event) >= times;
        });
    }

    // A copy, so that the caller can walk it while the sound thread goes on logging.
    std::vector<std::string> events()
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    void opened(std::function<void(std::uint64_t)> ended)
    {
        // add() takes the same mutex, which cannot be locked twice by one thread, so it has to
        // come before the lock below.
        add("open");
        const std::lock_guard lock(m_mutex);
        m_ended = std::move(ended);
    }

    // While held, a start waits, as a slow device makes it.
    void holdStarts(bool hold)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_holding = hold;
        }
        m_changed.notify_all();
    }
    void waitWhileHeld()
    {
        // Blocks the sound thread, not the test's, until holdStarts(false). A test that holds must
        // let go before its player is destroyed, or the start would never return.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_holding; });
    }

    // These four have no lock. The two switches are set before the player is made, and the two
    // times are read after it is gone.
    bool failStarts = false;
    bool flushedEnds = false;
    Clock::time_point lastStart;
    Clock::time_point closed;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::function<void(std::uint64_t)> m_ended;
    bool m_holding = false;
};

class FakeVoice : public AlertVoice
{
public:
    FakeVoice(Recorder &recorder, std::function<void(std::uint64_t)> ended) : m_recorder(recorder)
    {
        m_recorder.opened(std::move(ended));
    }
    ~FakeVoice() override
    {
        // Taken before the event is logged, so the time does not include a wait for the log's
        // lock.
        m_recorder.closed = Clock::now();
        m_recorder.add("close");
    }
    bool restart(std::uint64_t ring, Clock::time_point) override
    {
        // Logged before the wait, so that a test can tell that the player is inside this start and
        // ring again during it.
        m_recorder.add("starting " + std::to_string(ring));
        m_recorder.waitWhileHeld();
        if (m_recorder.failStarts)
            return false;
        // A flush ends the buffer it cuts off, as XAudio2's does.
        if (m_recorder.flushedEnds && ring > 1)
            m_recorder.end(ring - 1);
        // Reached only by a start that succeeds: a failing one leaves "starting N" in the log
        // without a "start N".
        m_recorder.lastStart = Clock::now();
        m_recorder.add("start " + std::to_string(ring));
        return true;
    }

private:
    Recorder &m_recorder;
};

enum class Device { Present, Missing };

// The sound is copied into the load callback, while the recorder is captured by reference. With
// Device::Missing the open callback returns no voice, and with Silenced or Missing sounds the
// tests expect it not to be called at all.
AlertOutput outputFor(Recorder &recorder, AlertSound sound, Device device = Device::Present)
{
    return {[&recorder, sound] {
                recorder.add("load");
                return sound;
            },
            [&recorder, device](const AlertSound &,
                                std::function<void(std::uint64_t)> ended) -> std::unique_ptr<AlertVoice> {
                if (device == Device::Missing) {
                    recorder.add("no device");
                    return nullptr;
                }
                return std::make_unique<FakeVoice>(recorder, std::move(ended));
            },
            [&recorder] { recorder.add("fallback"); }, [&recorder] { recorder.add("settled"); }};
}

// The events other than the waits' own: "starting N" and "settled".
std::vector<std::string> done(Recorder &recorder)
{
    // How often the thread settles depends on how it and the rings interleave, so those events
    // would make an exact comparison fail at random.
    std::vector<std::string> events;
    for (const std::string &event : recorder.events())
        if (event.rfind("starting ", 0) != 0 && event != "settled")
            events.push_back(event);
    return events;
}

using Events = std::vector<std::string>;

} // namespace

// Lets the enum be a column of the test data and be fetched from it.
Q_DECLARE_METATYPE(AlertSound::Kind)

class AlertPlayerTest : public QObject
{
    Q_OBJECT
private slots:
    void ringsWhileItSoundsRestartTheOneVoice();
    void ringsWhileOneStartsAreOne();
    void theVoiceClosesOnceTheLastSoundHasPlayedOut();
    void theEndOfASoundCutOffClosesNothing();
    void anEndingLetsTheSoundPlayOut();
    void withoutASoundOrADevice_data();
    void withoutASoundOrADevice();
};

// Three rings must give one load, one open and three starts. Each ring waits for the thread to
// settle after the one before, since rings that come too close together would be merged.
void AlertPlayerTest::ringsWhileItSoundsRestartTheOneVoice()
{
    Recorder recorder;
    {
        AlertPlayer player(outputFor(recorder, soundOf(AlertSound::Kind::Sound, std::chrono::seconds(60))),
                           {});
        for (int ring = 1; ring <= 3; ++ring) {
            player.ring();
            QVERIFY(recorder.waitFor("start " + std::to_string(ring)));
            QVERIFY(recorder.waitUntilSettled());
        }
        QCOMPARE(done(recorder), (Events{"load", "open", "start 1", "start 2", "start 3"}));
        // Without this end the player's destructor would wait for the rest of the 60 seconds.
        recorder.end(3);
    }
    // The voice may close on the end report or in the destructor, so this is checked only after
    // the scope.
    QCOMPARE(done(recorder).back(), std::string("close"));
}

void AlertPlayerTest::ringsWhileOneStartsAreOne()
{
    Recorder recorder;
    {
        AlertPlayer player(outputFor(recorder, soundOf(AlertSound::Kind::Sound, std::chrono::seconds(60))),
                           {});
        // Held before the first ring, so that the first start is sure to be caught in the wait.
        recorder.holdStarts(true);
        player.ring();
        QVERIFY(recorder.waitFor("starting 1"));
        // All five come while start 1 is held, so together they ask for one more start: the log
        // goes to "start 2" and no further.
        for (int i = 0; i < 5; ++i)
            player.ring();
        recorder.holdStarts(false);
        QVERIFY(recorder.waitFor("start 2"));
        recorder.end(2);
        QVERIFY(recorder.waitFor("close"));
    }
    QCOMPARE(done(recorder), (Events{"load", "open", "start 1", "start 2", "end 2", "close"}));
}

void AlertPlayerTest::theVoiceClosesOnceTheLastSoundHasPlayedOut()
{
    Recorder recorder;
    AlertPlayer player(outputFor(recorder, soundOf(AlertSound::Kind::Sound, std::chrono::seconds(60))), {});
    player.ring();
    QVERIFY(recorder.waitFor("start 1"));
    recorder.end(1);
    // The drain time is zero here, so the close follows the end report without a further wait.
    QVERIFY(recorder.waitFor("close"));
    // And opens again at the next ring.
    player.ring();
    QVERIFY(recorder.waitFor("start 2"));
    QCOMPARE(done(recorder), (Events{"load", "open", "start 1", "end 1", "close", "open", "start 2"}));
    recorder.end(2);
    // The log already holds the first close, so this waits for two.
    QVERIFY(recorder.waitFor("close", 2));
}

// Starting ring 2 reports the end of ring 1 from inside restart(), as a flush would. That end is
// older than the ring now being started, so it must not close the voice; only the end of ring 3
// may.
void AlertPlayerTest::theEndOfASoundCutOffClosesNothing()
{
    Recorder recorder;
    recorder.flushedEnds = true;
    AlertPlayer player(outputFor(recorder, soundOf(AlertSound::Kind::Sound, std::chrono::seconds(60))), {});
    for (int ring = 1; ring <= 3; ++ring) {
        player.ring();
        QVERIFY(recorder.waitFor("start " + std::to_string(ring)));
        QVERIFY(recorder.waitUntilSettled());
    }
    recorder.end(3);
    QVERIFY(recorder.waitFor("close"));
    QCOMPARE(done(recorder),
             (Events{"load", "open", "start 1", "end 1", "start 2", "end 2", "start 3", "end 3", "close"}));
}

void AlertPlayerTest::anEndingLetsTheSoundPlayOut()
{
    Recorder recorder;
    const auto length = std::chrono::milliseconds(300);
    {
        AlertPlayer player(outputFor(recorder, soundOf(AlertSound::Kind::Sound, length)), {});
        player.ring();
        QVERIFY(recorder.waitFor("start 1"));
        // No end comes: the sound's own length bounds the wait.
    }
    QCOMPARE(done(recorder), (Events{"load", "open", "start 1", "close"}));
    // The player is destroyed right after the start, so a destructor that cut the sound off would
    // close in less than the 300 ms.
    QVERIFY(recorder.closed - recorder.lastStart >= length);
}

// Each row lists what three rings must log. The sound is loaded once in each of them, and a device
// that fails is opened once, with the message beep for that ring and the two after it.
void AlertPlayerTest::withoutASoundOrADevice_data()
{
    QTest::addColumn<AlertSound::Kind>("kind");
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("failingStarts");
    QTest::addColumn<Events>("expected");
    // A scheme that gives Default Beep no sound is silence, not the message beep.
    QTest::newRow("silenced") << AlertSound::Kind::Silenced << true << false << Events{"load"};
    QTest::newRow("no such sound") << AlertSound::Kind::Missing << true << false
                                   << Events{"load", "fallback", "fallback", "fallback"};
    QTest::newRow("no device") << AlertSound::Kind::Sound << false << false
                               << Events{"load", "no device", "fallback", "fallback", "fallback"};
    QTest::newRow("a device that fails to start")
        << AlertSound::Kind::Sound << true << true
        << Events{"load", "open", "close", "fallback", "fallback", "fallback"};
}

void AlertPlayerTest::withoutASoundOrADevice()
{
    QFETCH(AlertSound::Kind, kind);
    QFETCH(bool, device);
    QFETCH(bool, failingStarts);
    QFETCH(Events, expected);
    Recorder recorder;
    recorder.failStarts = failingStarts;
    {
        AlertPlayer player(outputFor(recorder, soundOf(kind, std::chrono::seconds(60)),
                                     device ? Device::Present : Device::Missing),
                           {});
        for (int ring = 1; ring <= 3; ++ring) {
            player.ring();
            // A silenced ring logs nothing of its own, so the load is the only event to wait for.
            if (kind == AlertSound::Kind::Silenced)
                QVERIFY(recorder.waitFor("load"));
            else
                QVERIFY(recorder.waitFor("fallback", ring));
        }
    }
    // A failed device is not tried again at once: rings in the next two
    // seconds are the message beep. A loaded machine may take that long over
    // three rings, so more tries may come, never a sound.
    Events events = done(recorder);
    // More events than expected mean that the device was tried again, for instance a second "no
    // device" among the fallbacks. The exact order is then open, but each ring must still have
    // given one message beep.
    if (events.size() > expected.size())
        QVERIFY2(std::count(events.begin(), events.end(), "fallback") == 3,
                 "three rings, three message beeps");
    else
        QCOMPARE(events, expected);
}

QTEST_GUILESS_MAIN(AlertPlayerTest)
#include "tst_alertplayer.moc"
