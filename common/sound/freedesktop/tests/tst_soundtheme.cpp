#include "sound/freedesktop/decodedsound.h"
#include "sound/freedesktop/soundtheme.h"
#include "sound/freedesktop/soundthemename.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

using form::sound::ThemedSound;

namespace {

// A fixture tree: "path" makes an empty file, "path=text" one holding text
// ("|" stands for a line break), "path->target" a symbolic link.
void makeFiles(const QString &root, const QStringList &files)
{
    for (const QString &entry : files) {
        if (entry.contains("->")) {
            const QString path = root + '/' + entry.section("->", 0, 0);
            QDir(root).mkpath(QFileInfo(path).path());
            QVERIFY(QFile::link(entry.section("->", 1), path));
            continue;
        }
        const QString path = entry.section('=', 0, 0);
        const QString text = entry.section('=', 1).replace('|', '\n');
        QDir(root).mkpath(QFileInfo(root + '/' + path).path());
        QFile file(root + '/' + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
}

QString index(const QString &inherits, const QString &directories = "stereo")
{
    QString text = "[Sound Theme]|Name=Test|";
    if (!inherits.isEmpty())
        text += "Inherits=" + inherits + '|';
    text += "Directories=" + directories + '|';
    for (const QString &directory : directories.split(',', Qt::SkipEmptyParts)) {
        const QString name = directory.trimmed();
        text += '[' + name + ']'
                + (name == "stereo" ? "|OutputProfile=stereo|"
                   : name == "5.1"  ? "|OutputProfile=5.1|"
                                    : "|");
    }
    return text;
}

// Finds bell-window-system in THEME among the fixture's two base
// directories, "home" (the user's) and "system".
void checkFound(const QStringList &files, const QString &theme, const QString &expected)
{
    QTemporaryDir root;
    makeFiles(root.path(), files);
    const std::vector<std::filesystem::path> bases{(root.path() + "/home").toStdString(),
                                                   (root.path() + "/system").toStdString()};

    const ThemedSound sound = form::sound::findThemedSound("bell-window-system", theme.toStdString(), bases);

    if (expected == "missing") {
        QCOMPARE(sound.kind, ThemedSound::Kind::Missing);
    } else if (expected == "disabled") {
        QCOMPARE(sound.kind, ThemedSound::Kind::Disabled);
    } else {
        QCOMPARE(sound.kind, ThemedSound::Kind::Found);
        QCOMPARE(QDir::cleanPath(QString::fromStdString(sound.file.string())), root.path() + '/' + expected);
    }
}

} // namespace

class SoundThemeTest : public QObject
{
    Q_OBJECT
private slots:
    void findsTheBell_data();
    void findsTheBell();
    void findsTheDesktopsChoice_data();
    void findsTheDesktopsChoice();
    void baseDirectoriesFollowXdg_data();
    void baseDirectoriesFollowXdg();
    void gtkSettingsNameTheTheme_data();
    void gtkSettingsNameTheTheme();
    void userThemeNameFollowsTheDesktop_data();
    void userThemeNameFollowsTheDesktop();
    void decodesTheThemesOggVorbis();
    void decodesNothingFromANonSoundFile();
};

// "home" and "system" are two base directories, the user's first; the bell
// asked for is bell-window-system in theme "mine".
void SoundThemeTest::findsTheBell_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected"); // a file, "disabled" or "missing"

    const QString freedesktop = "system/freedesktop/index.theme=" + index({});
    QTest::newRow("the user's theme has it")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/bell-window-system.oga",
                       freedesktop, "system/freedesktop/stereo/bell-window-system.oga"}
        << "system/mine/stereo/bell-window-system.oga";
    QTest::newRow("inherited from a parent of a parent")
        << QStringList{"system/mine/index.theme=" + index("middle"),
                       "system/middle/index.theme=" + index("top"),
                       "system/top/index.theme=" + index({}),
                       "system/top/stereo/bell-window-system.oga",
                       freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/top/stereo/bell-window-system.oga";
    QTest::newRow("second parent searched after the first")
        << QStringList{"system/mine/index.theme=" + index("first, second"),
                       "system/first/index.theme=" + index({}), "system/second/index.theme=" + index({}),
                       "system/second/stereo/bell-window-system.wav", freedesktop}
        << "system/second/stereo/bell-window-system.wav";
    QTest::newRow("freedesktop's bell when the theme has none, by the shorter name")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/dialog-warning.oga",
                       freedesktop, "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    QTest::newRow("the user's theme by a shorter name before freedesktop's exact one")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/bell.oga", freedesktop,
                       "system/freedesktop/stereo/bell-window-system.oga"}
        << "system/mine/stereo/bell.oga";
    QTest::newRow("the longest name first within a theme")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/bell.oga",
                       "system/mine/stereo/bell-window.oga", freedesktop}
        << "system/mine/stereo/bell-window.oga";
    QTest::newRow("oga before wav") << QStringList{"system/mine/index.theme=" + index({}),
                                                   "system/mine/stereo/bell-window-system.wav",
                                                   "system/mine/stereo/bell-window-system.oga", freedesktop}
                                    << "system/mine/stereo/bell-window-system.oga";
    QTest::newRow("ogg when there is no oga")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/bell-window-system.ogg",
                       freedesktop}
        << "system/mine/stereo/bell-window-system.ogg";
    QTest::newRow("the user's copy of a theme before the system's")
        << QStringList{"home/mine/index.theme=" + index({}), "home/mine/stereo/bell-window-system.oga",
                       "system/mine/index.theme=" + index({}), "system/mine/stereo/bell-window-system.oga",
                       freedesktop}
        << "home/mine/stereo/bell-window-system.oga";
    QTest::newRow("a theme spread over both base directories")
        << QStringList{"home/mine/index.theme=" + index({}), "system/mine/stereo/bell-window-system.oga",
                       freedesktop}
        << "system/mine/stereo/bell-window-system.oga";
    QTest::newRow("disabled by the user's theme")
        << QStringList{"system/mine/index.theme=" + index({}),
                       "system/mine/stereo/bell-window-system.disabled",
                       "system/mine/stereo/bell-window-system.oga", freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "disabled";
    QTest::newRow("a theme's folders in the order its index lists them, whatever their profile")
        << QStringList{"system/mine/index.theme=" + index({}, "any, stereo"),
                       "system/mine/any/bell-window-system.oga", "system/mine/stereo/bell-window-system.oga",
                       freedesktop}
        << "system/mine/any/bell-window-system.oga";
    QTest::newRow("the user's folder with no profile before a stereo one it inherits")
        << QStringList{"system/mine/index.theme=" + index("parent", "any"),
                       "system/mine/any/bell.oga",
                       "system/parent/index.theme=" + index({}),
                       "system/parent/stereo/bell-window-system.oga",
                       freedesktop,
                       "system/freedesktop/stereo/bell-window-system.oga"}
        << "system/mine/any/bell.oga";
    QTest::newRow("a folder's shorter name in the user's copy before the exact one in the system's")
        << QStringList{"system/mine/index.theme=" + index({}), "home/mine/stereo/bell.oga",
                       "system/mine/stereo/bell-window-system.oga", freedesktop}
        << "home/mine/stereo/bell.oga";
    QTest::newRow("a folder's shorter name before the next folder's exact one")
        << QStringList{"system/mine/index.theme=" + index({}, "first, second"), "system/mine/first/bell.oga",
                       "system/mine/second/bell-window-system.oga", freedesktop}
        << "system/mine/first/bell.oga";
    QTest::newRow("a 5.1 folder is never played in stereo")
        << QStringList{"system/mine/index.theme=" + index({}, "5.1"),
                       "system/mine/5.1/bell-window-system.oga", freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    QTest::newRow("themes inheriting in a circle")
        << QStringList{"system/mine/index.theme=" + index("other"),
                       "system/other/index.theme=" + index("mine"), freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    QTest::newRow("a theme that is not installed")
        << QStringList{"system/mine/stereo/bell-window-system.oga", freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    QTest::newRow("outside any theme as the last resort")
        << QStringList{"system/mine/index.theme=" + index({}), freedesktop, "system/bell.wav"}
        << "system/bell.wav";
    QTest::newRow("nowhere") << QStringList{"system/mine/index.theme=" + index({}),
                                            "system/mine/stereo/dialog-warning.oga", freedesktop}
                             << "missing";
}

void SoundThemeTest::findsTheBell()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    checkFound(files, "mine", expected);
}

// Themes as the desktops' own settings write them.
void SoundThemeTest::findsTheDesktopsChoice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("expected");

    const QString freedesktop = "system/freedesktop/index.theme=" + index({});
    // GNOME Settings' Alert Sound: a theme of symbolic links in the user's
    // folder, in "." with no output profile, inheriting freedesktop.
    QTest::newRow("GNOME Settings' alert sound")
        << QStringList{"home/__custom/index.theme=[Sound "
                       "Theme]|Name=Custom|Inherits=freedesktop|Directories=.|",
                       "home/__custom/bell-window-system.ogg->../../system/gnome/default/alerts/click.ogg",
                       "home/__custom/bell-terminal.ogg->../../system/gnome/default/alerts/click.ogg",
                       "system/gnome/default/alerts/click.ogg",
                       freedesktop,
                       "system/freedesktop/stereo/bell.oga",
                       "system/freedesktop/stereo/bell-window-system.oga"}
        << "__custom"
        << "home/__custom/bell-window-system.ogg";
    // A Plasma theme whose sounds sit in a folder named for no profile.
    QTest::newRow("a KDE theme with a folder of no profile")
        << QStringList{"system/Oxygen/index.theme=[Sound Theme]|Name=Oxygen|Directories=sounds|[sounds]|",
                       "system/Oxygen/sounds/bell.ogg", freedesktop, "system/freedesktop/stereo/bell.oga"}
        << "Oxygen"
        << "system/Oxygen/sounds/bell.ogg";
}

void SoundThemeTest::findsTheDesktopsChoice()
{
    QFETCH(QStringList, files);
    QFETCH(QString, theme);
    QFETCH(QString, expected);
    checkFound(files, theme, expected);
}

void SoundThemeTest::baseDirectoriesFollowXdg_data()
{
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("both set") << QByteArray("/h") << QByteArray("/a:/b")
                              << QStringList{"/h/sounds", "/a/sounds", "/b/sounds"};
    QTest::newRow("defaults") << QByteArray() << QByteArray()
                              << QStringList{"/home/u/.local/share/sounds", "/usr/local/share/sounds",
                                             "/usr/share/sounds"};
    QTest::newRow("empty items skipped")
        << QByteArray("/h") << QByteArray(":/a::") << QStringList{"/h/sounds", "/a/sounds"};
}

void SoundThemeTest::baseDirectoriesFollowXdg()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, dataDirs);
    QFETCH(QStringList, expected);
    QStringList found;
    for (const auto &path :
         form::sound::soundBaseDirectories(dataHome.isNull() ? nullptr : dataHome.constData(),
                                           dataDirs.isNull() ? nullptr : dataDirs.constData(), "/home/u"))
        found << QString::fromStdString(path.string());
    QCOMPARE(found, expected);
}

void SoundThemeTest::gtkSettingsNameTheTheme_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected"); // empty: no name

    QTest::newRow("GTK 3")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name = birch|"} << "birch";
    QTest::newRow("GTK 4 before 3")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=birch|",
                       "user/gtk-4.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|"}
        << "oak";
    QTest::newRow("the user's before the system's")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=birch|",
                       "system/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|"}
        << "birch";
    QTest::newRow("the system's when the user's names none")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-theme-name=Adwaita|",
                       "system/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|"}
        << "oak";
    QTest::newRow("another section's key is not it")
        << QStringList{"user/gtk-3.0/settings.ini=[Other]|gtk-sound-theme-name=birch|"} << QString();
    QTest::newRow("no settings") << QStringList{} << QString();
}

void SoundThemeTest::gtkSettingsNameTheTheme()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    makeFiles(root.path(), files);
    const auto name = form::sound::gtkSoundThemeName(
        {(root.path() + "/user").toStdString(), (root.path() + "/system").toStdString()});
    QCOMPARE(name ? QString::fromStdString(*name) : QString(), expected);
}

// Each desktop's own setting, read as that desktop writes it: GNOME's through
// GSettings (with its keyfile backend and a schema of the test's own),
// Plasma's in kdeglobals, GTK's in settings.ini. "config/" is
// XDG_CONFIG_HOME.
void SoundThemeTest::userThemeNameFollowsTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");      // XDG_CURRENT_DESKTOP
    QTest::addColumn<bool>("sessionBus");      // DBUS_SESSION_BUS_ADDRESS set
    QTest::addColumn<QString>("gnomeDefault"); // the schema's default; empty: no schema installed
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    const QString gnomeUser =
        "config/glib-2.0/settings/keyfile=[org/gnome/desktop/sound]|theme-name='aspen'|";
    const QString gtk = "config/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=birch|";
    const QString kde = "config/kdeglobals=[Sounds]|Theme=cedar|";

    QTest::newRow("GNOME: the user's setting before GTK's")
        << "GNOME" << true << "dune" << QStringList{gnomeUser, gtk} << "aspen";
    QTest::newRow("GNOME: GTK's settings.ini before the schema's default")
        << "GNOME" << true << "dune" << QStringList{gtk} << "birch";
    QTest::newRow("GNOME: the schema's default where nothing names one")
        << "GNOME" << true << "dune" << QStringList{} << "dune";
    QTest::newRow("no session bus: GSettings is not asked")
        << "GNOME" << false << "dune" << QStringList{gnomeUser} << "freedesktop";
    QTest::newRow("no GNOME schema installed: GSettings is not asked")
        << "GNOME" << true << QString() << QStringList{gnomeUser} << "freedesktop";
    QTest::newRow("KDE: kdeglobals before GSettings")
        << "KDE" << true << "dune" << QStringList{kde, gnomeUser} << "cedar";
    QTest::newRow("kdeglobals off KDE is not read")
        << "XFCE" << false << "dune" << QStringList{kde} << "freedesktop";
}

void SoundThemeTest::userThemeNameFollowsTheDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(bool, sessionBus);
    QFETCH(QString, gnomeDefault);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    makeFiles(root.path(), files);
    QDir(root.path()).mkpath("data");
    QDir(root.path()).mkpath("run");

    QProcessEnvironment environment;
    for (const char *name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            environment.insert(name, qEnvironmentVariable(name));
    environment.insert("HOME", root.path());
    environment.insert("XDG_CONFIG_HOME", root.path() + "/config");
    environment.insert("XDG_CONFIG_DIRS", root.path() + "/config-dirs");
    // No schema of the machine's: only the test's own, where it has one.
    environment.insert("XDG_DATA_DIRS", root.path() + "/data");
    environment.insert("XDG_RUNTIME_DIR", root.path() + "/run");
    environment.insert("XDG_CURRENT_DESKTOP", desktop);
    environment.insert("GSETTINGS_BACKEND", "keyfile");
    if (sessionBus)
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.path() + "/run/no-bus-needed");
    if (!gnomeDefault.isEmpty()) {
        makeFiles(root.path(),
                  {"schemas/org.gnome.desktop.sound.gschema.xml="
                   "<schemalist><schema id='org.gnome.desktop.sound' path='/org/gnome/desktop/sound/'>"
                   "<key name='theme-name' type='s'><default>'"
                   + gnomeDefault + "'</default></key></schema></schemalist>"});
        const QString compiler = QStandardPaths::findExecutable("glib-compile-schemas");
        QVERIFY2(!compiler.isEmpty(), "glib-compile-schemas is missing (Debian package libglib2.0-bin)");
        QCOMPARE(QProcess::execute(compiler, {root.path() + "/schemas"}), 0);
        environment.insert("GSETTINGS_SCHEMA_DIR", root.path() + "/schemas");
    }

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(SOUNDTHEMENAME_PROBE, QStringList{});
    QVERIFY(probe.waitForFinished());
    QCOMPARE(probe.readAllStandardError(), QByteArray());
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), expected);
}

// The freedesktop theme's sounds are Ogg Vorbis: a libsndfile built without
// it would leave every program with the platform's bell.
void SoundThemeTest::decodesTheThemesOggVorbis()
{
    const QString bell = "/usr/share/sounds/freedesktop/stereo/bell.oga";
    if (!QFile::exists(bell))
        QSKIP("sound-theme-freedesktop is not installed");
    SF_INFO info{};
    SNDFILE *file = sf_open(bell.toLocal8Bit().constData(), SFM_READ, &info);
    QVERIFY(file);
    sf_close(file);

    const auto sound = form::sound::decodeSoundFile(bell.toStdString());

    QVERIFY(sound);
    QCOMPARE(sound->rate, info.samplerate);
    QCOMPARE(sound->channels, info.channels);
    QCOMPARE(sound->frames(), std::size_t(info.frames));
    QVERIFY(std::any_of(sound->samples.begin(), sound->samples.end(), [](std::int16_t s) { return s != 0; }));
}

void SoundThemeTest::decodesNothingFromANonSoundFile()
{
    QTemporaryDir root;
    makeFiles(root.path(), {"bell.oga=not a sound"});
    QVERIFY(!form::sound::decodeSoundFile((root.path() + "/bell.oga").toStdString()));
    QVERIFY(!form::sound::decodeSoundFile((root.path() + "/absent.oga").toStdString()));
}

QTEST_GUILESS_MAIN(SoundThemeTest)
#include "tst_soundtheme.moc"
