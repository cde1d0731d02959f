#include "sound/freedesktop/bellplayer.h"

#include <QTest>

#include <cstring>
#include <vector>

using form::sound::BellPlayer;
using form::sound::DecodedSound;
using form::sound::PcmStream;

namespace {

// A playback queue as the sound server keeps one: a write at the read
// position overwrites what is queued there, and what lies beyond a write's
// end stays queued.
class ServerQueue : public PcmStream
{
public:
    void write(const void *data, std::size_t bytes, Seek seek) override
    {
        const std::size_t at = seek == Seek::AtReadPosition ? m_read : m_write;
        if (m_data.size() < at + bytes)
            m_data.resize(at + bytes);
        std::memcpy(m_data.data() + at, data, bytes);
        m_write = at + bytes;
    }

    // The server plays on; a queue that runs dry waits for the next write.
    void play(std::size_t bytes) { m_read = std::min(m_read + bytes, m_data.size()); }
    std::vector<std::byte> queued() const { return {m_data.begin() + std::ptrdiff_t(m_read), m_data.end()}; }

private:
    std::vector<std::byte> m_data;
    std::size_t m_read = 0;
    std::size_t m_write = 0;
};

// 140 ms of stereo at 44.1 kHz, every sample telling where it is.
DecodedSound bell()
{
    DecodedSound sound{44100, 2, {}};
    for (int i = 0; i < 2 * 6174; ++i)
        sound.samples.push_back(std::int16_t(i % 30000 + 1));
    return sound;
}

std::vector<std::byte> bytesOf(const DecodedSound &sound)
{
    const auto *first = reinterpret_cast<const std::byte *>(sound.samples.data());
    return {first, first + sound.bytes()};
}

std::size_t bytesIn(const DecodedSound &sound, int milliseconds)
{
    return std::size_t(sound.rate) * milliseconds / 1000 * sound.channels * sizeof(std::int16_t);
}

} // namespace

class BellPlayerTest : public QObject
{
    Q_OBJECT
private slots:
    void ringsQueueTheWholeBellOnce_data();
    void ringsQueueTheWholeBellOnce();
};

// Each ring, wherever the server is in the bell before it, must leave the
// bell queued from its first sample, once: nothing of the bell cut off, and
// no rest of it waiting to sound again after the new one.
void BellPlayerTest::ringsQueueTheWholeBellOnce_data()
{
    QTest::addColumn<QList<int>>("playedBeforeEachRing"); // ms since the ring before

    QTest::newRow("first ring") << QList<int>{0};
    QTest::newRow("reel 3's beeps, 49 ms apart") << QList<int>{0, 49, 49, 49};
    QTest::newRow("a ring right after another") << QList<int>{0, 0};
    QTest::newRow("a ring after the bell ended") << QList<int>{0, 500};
    QTest::newRow("a ring just before its end") << QList<int>{0, 139};
}

void BellPlayerTest::ringsQueueTheWholeBellOnce()
{
    QFETCH(QList<int>, playedBeforeEachRing);
    const DecodedSound sound = bell();
    ServerQueue server;
    BellPlayer player(sound, server);

    for (int milliseconds : playedBeforeEachRing) {
        server.play(bytesIn(sound, milliseconds));
        player.ring();
        QCOMPARE(server.queued(), bytesOf(sound));
    }
}

QTEST_GUILESS_MAIN(BellPlayerTest)
#include "tst_bellplayer.moc"
