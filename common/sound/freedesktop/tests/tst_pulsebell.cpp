#include "sound/freedesktop/pulsebell.h"

#include "stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <optional>
#include <thread>

using form::sound::LoadedBell;
using form::sound::PulseBell;

namespace {

// A fresh user with nothing of a sound server: own HOME and runtime folder.
class FreshUser
{
public:
    FreshUser()
    {
        m_saved = {qgetenv("HOME"), qgetenv("XDG_RUNTIME_DIR"), qgetenv("PULSE_SERVER"), qgetenv("DISPLAY")};
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", m_root.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_root.path().toUtf8());
        qunsetenv("PULSE_SERVER");
        // libpulse also looks for a server named on the X display.
        qunsetenv("DISPLAY");
    }
    ~FreshUser()
    {
        const char *names[] = {"HOME", "XDG_RUNTIME_DIR", "PULSE_SERVER", "DISPLAY"};
        for (int i = 0; i < 4; ++i)
            if (m_saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], m_saved[i]);
    }
    QString path() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QList<QByteArray> m_saved;
};

// Time stands still unless the test moves it: no ring comes a second after
// the last try to connect.
struct TestClock {
    PulseBell::Clock::time_point now{std::chrono::hours(1)};
    std::function<PulseBell::Clock::time_point()> function()
    {
        return [this] { return now; };
    }
};

int entriesIn(const char *folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Polls in small steps: a failed try takes about a millisecond, and QTRY's
// 50 ms steps would make a thousand of them take a minute.
template <typename Condition> bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

LoadedBell shortBell()
{
    LoadedBell bell{LoadedBell::Kind::Sound, {44100, 2, std::vector<std::int16_t>(2 * 4410, 1000)}};
    return bell;
}

// The sound server of the session the test runs in: tests/desktop/session.py
// starts it, private to the test, and names it in PULSE_SERVER.
class SessionServer
{
public:
    SessionServer() : m_address(qEnvironmentVariable("PULSE_SERVER")) {}
    bool named() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    std::optional<QByteArray> control(const QStringList &arguments)
    {
        QProcess pactl;
        pactl.setProcessChannelMode(QProcess::SeparateChannels);
        pactl.start("pactl", QStringList{"--server=" + m_address} + arguments);
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return std::nullopt;
        return pactl.readAllStandardOutput();
    }
    int playbackStreams()
    {
        const auto list = control({"list", "short", "sink-inputs"});
        return list ? int(list->count('\n')) : -1;
    }

private:
    QString m_address;
};

} // namespace

class PulseBellTest : public QObject
{
    Q_OBJECT
private slots:
    void withoutAServerSilentAndThePlatformBell_data();
    void withoutAServerSilentAndThePlatformBell();
    void aThousandFailedTriesLeaveNothingBehind_data();
    void aThousandFailedTriesLeaveNothingBehind();
    void aFailedTryAnswersNoLaterRing();
    void oneStreamForEveryRing();
};

void PulseBellTest::withoutAServerSilentAndThePlatformBell_data()
{
    QTest::addColumn<QString>("server"); // under the fresh user's folder; empty: none named

    QTest::newRow("no socket at the address named") << "/no-server-here";
    QTest::newRow("none named, none in the runtime folder") << QString();
}

// The first ring waits for the stream; when none can open, that ring is
// given to the platform's bell once, every later ring says at once that it
// is the platform's turn, the sound is never loaded, and nothing at all is
// written on standard error (libpulse must not autospawn a server either).
void PulseBellTest::withoutAServerSilentAndThePlatformBell()
{
    QFETCH(QString, server);
    FreshUser user;
    if (!server.isEmpty())
        qputenv("PULSE_SERVER", ("unix:" + user.path() + server).toUtf8());
    std::atomic<int> loads = 0;
    std::atomic<int> platformBells = 0;
    TestClock clock;
    StderrCapture stderrText;
    PulseBell::State first;
    {
        const auto bell = form::sound::makePulseBell(
            {"Test", "io.github.smallgames.Test"},
            [&] {
                ++loads;
                return shortBell();
            },
            [&] { ++platformBells; }, clock.function());
        QCOMPARE(bell->state(), PulseBell::State::Idle);

        first = bell->ring();
        QVERIFY(first == PulseBell::State::Connecting || first == PulseBell::State::Unavailable);
        QTRY_COMPARE(bell->state(), PulseBell::State::Unavailable);
        QCOMPARE(bell->ring(), PulseBell::State::Unavailable);
        QCOMPARE(bell->ring(), PulseBell::State::Unavailable);
    }
    // With the bell gone its sound thread has ended: the platform's bell has
    // rung whatever it was to ring, which it does just after the state
    // reads Unavailable.
    QCOMPARE(platformBells.load(), first == PulseBell::State::Connecting ? 1 : 0);
    QCOMPARE(loads.load(), 0);
    QCOMPARE(stderrText.text(), QByteArray());
    QVERIFY(!QFile::exists(user.path() + "/pulse/pid"));
}

void PulseBellTest::aThousandFailedTriesLeaveNothingBehind_data()
{
    withoutAServerSilentAndThePlatformBell_data();
}

// Reelora spinning with no server tries once a second: a thousand tries, a
// second apart on the test's clock, each a real attempt on the sound
// thread, each ring handed to the platform's bell once its try failed,
// leave the threads and descriptors of the first try, and say nothing.
void PulseBellTest::aThousandFailedTriesLeaveNothingBehind()
{
    QFETCH(QString, server);
    FreshUser user;
    if (!server.isEmpty())
        qputenv("PULSE_SERVER", ("unix:" + user.path() + server).toUtf8());
    std::atomic<int> platformBells = 0;
    TestClock clock;
    StderrCapture stderrText;
    {
        const auto bell = form::sound::makePulseBell(
            {"Test", "io.github.smallgames.Test"}, &shortBell, [&] { ++platformBells; }, clock.function());
        bell->ring();
        QVERIFY(waitFor([&] { return platformBells == 1; }));
        const int threads = entriesIn("/proc/self/task");
        const int descriptors = entriesIn("/proc/self/fd");

        for (int tries = 2; tries <= 1000; ++tries) {
            QCOMPARE(bell->ring(), PulseBell::State::Unavailable);
            clock.now += std::chrono::seconds(1);
            QCOMPARE(bell->ring(), PulseBell::State::Connecting);
            QVERIFY2(waitFor([&] { return platformBells == tries; }), qPrintable(QString::number(tries)));
        }
        QCOMPARE(bell->state(), PulseBell::State::Unavailable);
        QCOMPARE(entriesIn("/proc/self/task"), threads);
        QCOMPARE(entriesIn("/proc/self/fd"), descriptors);
    }
    QCOMPARE(stderrText.text(), QByteArray());
}

// With no server to be found, libpulse tells of the failure twice: through
// the state callback, inside pa_context_connect, and by its return value. The
// next ring, made while the sound thread is still between the two, begins a
// try of its own; a server is there by then, so that ring is the stream's,
// and the failed try gives the platform's bell no ring but its own.
void PulseBellTest::aFailedTryAnswersNoLaterRing()
{
    SessionServer server;
    if (!server.named())
        QSKIP("needs a sound server: run it as tests/desktop/session.py run --sound pulseaudio -- "
              "tst_pulsebell");
    FreshUser user;
    std::atomic<int> platformBells = 0;
    TestClock clock;
    StderrCapture stderrText;
    std::unique_ptr<PulseBell> bell;
    bell = form::sound::makePulseBell(
        {"Test", "io.github.smallgames.Test"}, &shortBell,
        [&] {
            // Holds the sound thread in the first failure until the next
            // ring has begun its try.
            if (++platformBells == 1)
                waitFor([&] { return bell->state() == PulseBell::State::Connecting; });
        },
        clock.function());
    QCOMPARE(bell->ring(), PulseBell::State::Connecting);
    QVERIFY(waitFor([&] { return platformBells == 1; }));
    qputenv("PULSE_SERVER", server.address().toUtf8());
    clock.now += std::chrono::seconds(1);
    QCOMPARE(bell->ring(), PulseBell::State::Connecting);

    QTRY_COMPARE(bell->state(), PulseBell::State::Ready);
    QCOMPARE(platformBells.load(), 1);
    QTRY_COMPARE(server.playbackStreams(), 1);
    bell.reset();
    QCOMPARE(stderrText.text(), QByteArray());
}

// Reel 3 beeps twenty times a second: every ring goes to the one stream
// opened at the first, the sound is loaded once, and the stream is gone
// with the bell.
void PulseBellTest::oneStreamForEveryRing()
{
    SessionServer server;
    if (!server.named())
        QSKIP("needs a sound server: run it as tests/desktop/session.py run --sound pulseaudio -- "
              "tst_pulsebell");
    FreshUser user;
    qputenv("PULSE_SERVER", server.address().toUtf8());
    std::atomic<int> loads = 0;
    StderrCapture stderrText;
    {
        const auto bell = form::sound::makePulseBell({"Test", "io.github.smallgames.Test"},
                                                     [&] {
                                                         ++loads;
                                                         return shortBell();
                                                     },
                                                     {});
        bell->ring();
        QTRY_COMPARE(bell->state(), PulseBell::State::Ready);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(bell->ring(), PulseBell::State::Ready);
        QCOMPARE(server.playbackStreams(), 1);
        const auto streams = server.control({"list", "sink-inputs"});
        QVERIFY(streams);
        QVERIFY2(streams->contains("media.role = \"event\""), streams->constData());
        QVERIFY2(streams->contains("application.name = \"Test\""), streams->constData());
    }
    QCOMPARE(loads.load(), 1);
    QTRY_COMPARE(server.playbackStreams(), 0);
    QCOMPARE(stderrText.text(), QByteArray());
}

QTEST_GUILESS_MAIN(PulseBellTest)
#include "tst_pulsebell.moc"
