#include "alerttimeline.h"

#include <QTest>

#include <vector>

using form::sound::AlertTimeline;

namespace {

// A sound of 5 one-byte frames, each telling where it is: 1, 2, ... 5;
// silence is 0.
const std::vector<char> kSound{1, 2, 3, 4, 5};

// What the stream holds after writes of those sizes.
std::vector<char> written(AlertTimeline &timeline, std::initializer_list<std::size_t> writes)
{
    std::vector<char> stream;
    for (std::size_t frames : writes) {
        std::vector<char> out(frames, char(99));
        timeline.write(out.data(), frames);
        stream.insert(stream.end(), out.begin(), out.end());
    }
    return stream;
}

using Frames = std::vector<char>;

} // namespace

class AlertTimelineTest : public QObject
{
    Q_OBJECT
private slots:
    void aRingBeginsItsSoundAtItsFrame_data();
    void aRingBeginsItsSoundAtItsFrame();
    void playedOutOnceTheLastSoundIsWritten();
};

void AlertTimelineTest::aRingBeginsItsSoundAtItsFrame_data()
{
    QTest::addColumn<int>("writtenBefore");
    QTest::addColumn<QList<int>>("rings"); // each: the frame playing, then the delay
    QTest::addColumn<Frames>("stream");
    QTest::newRow("silence before the sound, and after")
        << 0 << QList<int>{0, 3} << Frames{0, 0, 0, 1, 2, 3, 4, 5, 0, 0};
    // The frames between the one playing and the one written are queued.
    QTest::newRow("counted from the frame playing, not from the frame written")
        << 4 << QList<int>{2, 4} << Frames{0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
    QTest::newRow("a later ring cuts the sound off at its own frame")
        << 0 << QList<int>{0, 1, 2, 1} << Frames{0, 1, 2, 1, 2, 3, 4, 5, 0, 0};
    QTest::newRow("a frame already written: with the next one")
        << 6 << QList<int>{0, 2} << Frames{1, 2, 3, 4, 5, 0, 0, 0, 0, 0};
    QTest::newRow("a ring before another's sound began replaces it")
        << 0 << QList<int>{0, 6, 0, 2} << Frames{0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
}

void AlertTimelineTest::aRingBeginsItsSoundAtItsFrame()
{
    QFETCH(int, writtenBefore);
    QFETCH(QList<int>, rings);
    QFETCH(Frames, stream);
    AlertTimeline timeline(kSound, 1);
    written(timeline, {std::size_t(writtenBefore)});
    for (int i = 0; i < rings.size(); i += 2)
        timeline.ring(std::uint64_t(i / 2 + 1), rings[i], rings[i + 1]);
    // Written in pieces of every size, as the device takes them.
    QCOMPARE(written(timeline, {1, 3, 2, 4}), stream);
}

void AlertTimelineTest::playedOutOnceTheLastSoundIsWritten()
{
    AlertTimeline timeline(kSound, 1);
    QCOMPARE(timeline.playedOut(), std::uint64_t(0));
    timeline.ring(1, 0, 0);
    timeline.ring(2, 0, 3);
    written(timeline, {7});
    QCOMPARE(timeline.playedOut(), std::uint64_t(0));
    written(timeline, {1});
    QCOMPARE(timeline.playedOut(), std::uint64_t(2));
}

QTEST_GUILESS_MAIN(AlertTimelineTest)
#include "tst_alerttimeline.moc"
