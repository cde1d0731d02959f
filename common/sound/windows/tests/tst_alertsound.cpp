/*
 * Checks loadWaveFile against small files built byte by byte. The helpers nest as a wave file
 * does: le16 and le32 make the fields, chunk wraps a body in its header, and riffWave wraps the
 * chunks. Each row's bytes go to a temporary folder, because the loader takes a path.
 */
#include "alertsound.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <string>

using form::sound::AlertSound;
using form::sound::loadWaveFile;

namespace {

// Least significant byte first, as RIFF stores numbers: 22050, or 0x5622, becomes 22 56 00 00.
std::string le32(std::uint32_t value)
{
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string le16(std::uint16_t value) { return {char(value), char(value >> 8)}; }

// Chunks start at even offsets, so an odd body gets a padding byte that the size field does not
// count. The id must have four characters, hence the space in "fmt ".
std::string chunk(const char *id, const std::string &body)
{
    std::string out = std::string(id, 4) + le32(std::uint32_t(body.size())) + body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

// A PCM fmt chunk of 16 bytes, without the cbSize of a WAVEFORMATEX.
std::string pcmFormat(std::uint16_t channels, std::uint32_t rate)
{
    // Samples are 16 bits, two bytes a channel: stereo at 44100 Hz gives 176400 bytes a second in
    // frames of 4 bytes.
    return le16(1) + le16(channels) + le32(rate) + le32(rate * channels * 2)
           + le16(std::uint16_t(channels * 2)) + le16(16);
}

// The size covers "WAVE" and the chunks, but not the eight bytes before it: a 16-byte format and
// 400 bytes of samples give 4 + 24 + 408 = 436.
std::string riffWave(const std::string &chunks)
{
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace

class AlertSoundTest : public QObject
{
    Q_OBJECT
private slots:
    void readsTheSoundOfAWaveFile_data();
    void readsTheSoundOfAWaveFile();
    void anythingElseIsMissing_data();
    void anythingElseIsMissing();
};

void AlertSoundTest::readsTheSoundOfAWaveFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("sampleBytes");
    const std::string samples(400, '\x11');
    QTest::newRow("mono, 22050 Hz") << QByteArray::fromStdString(
        riffWave(chunk("fmt ", pcmFormat(1, 22050)) + chunk("data", samples)))
                                    << 1 << 22050 << 400;
    // Windows' own sounds carry their titles in a LIST chunk before the samples.
    QTest::newRow("stereo, a LIST chunk before the samples") << QByteArray::fromStdString(riffWave(
        chunk("fmt ", pcmFormat(2, 44100))
        + chunk("LIST", "INFOINAM" + le32(5) + "Ding\0" + std::string(1, '\0')) + chunk("data", samples)))
                                                             << 2 << 44100 << 400;
}

void AlertSoundTest::readsTheSoundOfAWaveFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, sampleBytes);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ding.wav"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closed before loading, so that all bytes are on disk and the loader can open the file while
    // denying others write access.
    out.close();

    const AlertSound sound = loadWaveFile(QDir::toNativeSeparators(path).toStdWString());
    QCOMPARE(int(sound.kind), int(AlertSound::Kind::Sound));
    // Whole, for waveOutOpen: a WAVEFORMATEX with its cbSize of 0.
    QVERIFY(sound.format.size() >= 18);
    // Unsigned, or a byte from 0x80 up would turn negative and spoil the number: 44100 is 0xAC44.
    const auto *format = reinterpret_cast<const unsigned char *>(sound.format.data());
    QCOMPARE(format[2] | format[3] << 8, channels);
    QCOMPARE(int(format[4] | format[5] << 8 | format[6] << 16 | format[7] << 24), rate);
    QCOMPARE(format[16] | format[17] << 8, 0);
    QCOMPARE(int(sound.samples.size()), sampleBytes);
}

void AlertSoundTest::anythingElseIsMissing_data()
{
    QTest::addColumn<QByteArray>("file");
    // A null array, which the test takes to mean that no file is written at all.
    QTest::newRow("no file") << QByteArray();
    // The length is given because the zero bytes would otherwise end the string early.
    QTest::newRow("an Ogg Vorbis file") << QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0", 14);
    QTest::newRow("a wave without samples")
        << QByteArray::fromStdString(riffWave(chunk("fmt ", pcmFormat(1, 22050))));
    // Four bytes of format, where the loader wants at least the 16 of a PCMWAVEFORMAT.
    QTest::newRow("a wave with a short format")
        << QByteArray::fromStdString(riffWave(chunk("fmt ", le16(1) + le16(1)) + chunk("data", "abcd")));
}

void AlertSoundTest::anythingElseIsMissing()
{
    QFETCH(QByteArray, file);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ding.wav"));
    // The file closes at the end of this block, before it is loaded.
    if (!file.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    QCOMPARE(int(loadWaveFile(QDir::toNativeSeparators(path).toStdWString()).kind),
             int(AlertSound::Kind::Missing));
}

QTEST_GUILESS_MAIN(AlertSoundTest)
#include "tst_alertsound.moc"
