#include "sound/freedesktop/soundmodule.h"

#include "stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shared objects mapped into this process whose file name starts so.
bool mapped(const QByteArray &library)
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.mid(line.lastIndexOf('/') + 1).startsWith(library))
            return true;
    return false;
}

} // namespace

class SoundModuleTest : public QObject
{
    Q_OBJECT
private slots:
    void theSoundLibrariesComeWithTheModule();
    void anythingElseIsNoModule_data();
    void anythingElseIsNoModule();
};

// This test links what the programs link for their beep: until the module
// is opened, neither libpulse nor libsndfile is in the process.
void SoundModuleTest::theSoundLibrariesComeWithTheModule()
{
    QVERIFY(!mapped("libpulse.so"));
    QVERIFY(!mapped("libsndfile.so"));

    QVERIFY(form::sound::openSoundModule(SOUND_MODULE));

    QVERIFY(mapped("libpulse.so"));
    QVERIFY(mapped("libsndfile.so"));
}

// Each is the platform's bell for the program, said nowhere.
void SoundModuleTest::anythingElseIsNoModule_data()
{
    QTest::addColumn<QString>("file"); // "@" stands for a folder of the test's own

    QTest::newRow("no file there") << "@/pulsebell.so";
    QTest::newRow("an empty file") << "@/empty.so";
    QTest::newRow("a text file") << "@/text.so";
    QTest::newRow("a shared object without the module's function") << NOT_A_SOUND_MODULE;
    QTest::newRow("a module that needs a library not to be found") << MODULE_LACKING_A_LIBRARY;
    QTest::newRow("the module by a path relative to the current folder") << "relative";
    QTest::newRow("no path") << "";
}

void SoundModuleTest::anythingElseIsNoModule()
{
    QFETCH(QString, file);
    QTemporaryDir folder;
    QFile empty(folder.filePath("empty.so"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(folder.filePath("text.so"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a shared object\n");
    text.close();
    file.replace('@', folder.path());
    if (file == "relative")
        file = QDir::current().relativeFilePath(SOUND_MODULE);

    StderrCapture stderrText;
    const form::sound::MakeBell make = form::sound::openSoundModule(file.toStdString());
    QCOMPARE(stderrText.text(), QByteArray());
    QVERIFY(!make);
}

QTEST_GUILESS_MAIN(SoundModuleTest)
#include "tst_soundmodule.moc"
