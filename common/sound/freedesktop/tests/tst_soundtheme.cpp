/*
 * Checks how the bell's sound is chosen, from the desktop's settings to the decoded samples. Most
 * tests are tables: a row lists files in a small notation, makeFiles writes them under a temporary
 * folder, and the code under test gets that folder's paths in place of the machine's. Settings
 * that GIO reads once per process are tested through a separate probe program, started for each
 * row with an environment of its own. XSettings properties are built byte by byte in memory, and
 * the watch that limits re-reading runs on a clock the test moves.
 */
#include "sound/freedesktop/bellchoice.h"
#include "sound/freedesktop/decodedsound.h"
#include "sound/freedesktop/soundsettings.h"
#include "sound/freedesktop/soundtheme.h"
#include "sound/freedesktop/xsettings.h"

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
    // The entries are made in order, with missing parent folders. A file is closed at the end of
    // its turn, so its text is on disk before the code under test looks for it.
    for (const QString &entry : files) {
        // Links are told apart first, by "->" anywhere in the entry, so a file's text must not
        // contain it.
        if (entry.contains("->")) {
            const QString path = root + '/' + entry.section("->", 0, 0);
            QDir(root).mkpath(QFileInfo(path).path());
            // The target is stored as written, and a relative one counts from the link's own
            // folder. It may be listed after the link, since a symbolic link can be made before
            // its target exists.
            QVERIFY(QFile::link(entry.section("->", 1), path));
            continue;
        }
        const QString path = entry.section('=', 0, 0);
        // The entry is cut at its first '=', and the text keeps any later ones:
        // "a/index.theme=[Sound Theme]|Name=Test|" makes a/index.theme with the lines "[Sound
        // Theme]" and "Name=Test". An entry without '=' gives an empty text, hence an empty file.
        const QString text = entry.section('=', 1).replace('|', '\n');
        QDir(root).mkpath(QFileInfo(root + '/' + path).path());
        QFile file(root + '/' + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
}

// Builds an index.theme text in the notation of makeFiles, to be put after "path=". index("top",
// "first, second") gives "[Sound Theme]|Name=Test|Inherits=top|Directories=first,
// second|[first]|[second]|".
QString index(const QString &inherits, const QString &directories = "stereo")
{
    QString text = "[Sound Theme]|Name=Test|";
    if (!inherits.isEmpty())
        text += "Inherits=" + inherits + '|';
    text += "Directories=" + directories + '|';
    // The Directories line keeps the blanks after its commas, so the theme reader has to cope with
    // them; the section names are written without.
    for (const QString &directory : directories.split(',', Qt::SkipEmptyParts)) {
        const QString name = directory.trimmed();
        // A folder named neither stereo nor 5.1 gets an empty section, which is how the rows make
        // a folder with no output profile.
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
    // The order is the precedence: the user's folder is searched before the system's.
    const std::vector<std::filesystem::path> bases{(root.path() + "/home").toStdString(),
                                                   (root.path() + "/system").toStdString()};

    const ThemedSound sound = form::sound::findThemedSound("bell-window-system", theme.toStdString(), bases);

    if (expected == "missing") {
        QCOMPARE(sound.kind, ThemedSound::Kind::Missing);
    } else if (expected == "disabled") {
        QCOMPARE(sound.kind, ThemedSound::Kind::Disabled);
    } else {
        QCOMPARE(sound.kind, ThemedSound::Kind::Found);
        // Directories=. can put a "/./" in the path found; cleanPath takes it out. It follows no
        // links, so a row whose sound is a link must expect the link itself, not its target.
        QCOMPARE(QDir::cleanPath(QString::fromStdString(sound.file.string())), root.path() + '/' + expected);
    }
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, and once if it has no partner.
// QFETCH finds a column by name and type, so both must agree between the two functions.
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
    void gtkSettingsNameTheThemeAndTheSwitch_data();
    void gtkSettingsNameTheThemeAndTheSwitch();
    void xsettingsAreRead_data();
    void xsettingsAreRead();
    void settingsFollowTheDesktop_data();
    void settingsFollowTheDesktop();
    void theBellFollowsTheSettings_data();
    void theBellFollowsTheSettings();
    void settingsAreReadAgainAtMostTwiceASecond();
    void decodesTheThemesOggVorbis();
    void decodesNothingFromANonSoundFile();
};

// "home" and "system" are two base directories, the user's first; the bell
// asked for is bell-window-system in theme "mine".
void SoundThemeTest::findsTheBell_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected"); // a file, "disabled" or "missing"

    // An index alone, with no sound in it. A row adds a freedesktop sound where the search should
    // end there, or where a search that gave up too early would wrongly end there.
    const QString freedesktop = "system/freedesktop/index.theme=" + index({});
    QTest::newRow("the user's theme has it")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/bell-window-system.oga",
                       freedesktop, "system/freedesktop/stereo/bell-window-system.oga"}
        << "system/mine/stereo/bell-window-system.oga";
    // The freedesktop bell is there as a trap: a search that looked no further than the direct
    // parent would return it.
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
    // "mine" does not name freedesktop as a parent, yet the search goes on to it. The name loses
    // its last part at each dash: bell-window-system, bell-window, bell.
    QTest::newRow("freedesktop's bell when the theme has none, by the shorter name")
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/dialog-warning.oga",
                       freedesktop, "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    // The theme outranks the exactness of the name: the shorter names are tried in "mine" before
    // freedesktop is looked at.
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
    // The index stands in one base directory and the sound in the other; the index found in "home"
    // serves for both.
    QTest::newRow("a theme spread over both base directories")
        << QStringList{"home/mine/index.theme=" + index({}), "system/mine/stereo/bell-window-system.oga",
                       freedesktop}
        << "system/mine/stereo/bell-window-system.oga";
    // The .disabled file wins over the playable one beside it and ends the search, so the
    // freedesktop bell must not be played instead.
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
    // The parent's sound has both the exact name and the stereo profile, and still loses to the
    // theme's own shorter name.
    QTest::newRow("the user's folder with no profile before a stereo one it inherits")
        << QStringList{"system/mine/index.theme=" + index("parent", "any"),
                       "system/mine/any/bell.oga",
                       "system/parent/index.theme=" + index({}),
                       "system/parent/stereo/bell-window-system.oga",
                       freedesktop,
                       "system/freedesktop/stereo/bell-window-system.oga"}
        << "system/mine/any/bell.oga";
    // With the row after it, this fixes the nesting of the search: the names are tried in one
    // place, from the longest to the shortest, before the next base directory or the next folder
    // is looked at.
    QTest::newRow("a folder's shorter name in the user's copy before the exact one in the system's")
        << QStringList{"system/mine/index.theme=" + index({}), "home/mine/stereo/bell.oga",
                       "system/mine/stereo/bell-window-system.oga", freedesktop}
        << "home/mine/stereo/bell.oga";
    QTest::newRow("a folder's shorter name before the next folder's exact one")
        << QStringList{"system/mine/index.theme=" + index({}, "first, second"), "system/mine/first/bell.oga",
                       "system/mine/second/bell-window-system.oga", freedesktop}
        << "system/mine/first/bell.oga";
    // The exact name in the 5.1 folder is passed over, and the search goes on to a shorter name in
    // freedesktop.
    QTest::newRow("a 5.1 folder is never played in stereo")
        << QStringList{"system/mine/index.theme=" + index({}, "5.1"),
                       "system/mine/5.1/bell-window-system.oga", freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    // Besides the result, this checks that the search ends: following the parents without noting
    // those already visited would never come back.
    QTest::newRow("themes inheriting in a circle")
        << QStringList{"system/mine/index.theme=" + index("other"),
                       "system/other/index.theme=" + index("mine"), freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    // The sound sits where "mine" would keep it, but without an index.theme in any base directory
    // the folder is no theme and is not searched.
    QTest::newRow("a theme that is not installed")
        << QStringList{"system/mine/stereo/bell-window-system.oga", freedesktop,
                       "system/freedesktop/stereo/bell.oga"}
        << "system/freedesktop/stereo/bell.oga";
    // A loose file directly in a base directory comes after freedesktop, and the shorter names and
    // other endings hold for it as well.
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

// The expected file for GNOME's theme is the link in the user's folder: finding a sound does not
// resolve it. That happens later, in bellChoice, which theBellFollowsTheSettings checks.
void SoundThemeTest::findsTheDesktopsChoice()
{
    QFETCH(QStringList, files);
    QFETCH(QString, theme);
    QFETCH(QString, expected);
    checkFound(files, theme, expected);
}

void SoundThemeTest::baseDirectoriesFollowXdg_data()
{
    // A null QByteArray stands for a variable that is not set.
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("both set") << QByteArray("/h") << QByteArray("/a:/b")
                              << QStringList{"/h/sounds", "/a/sounds", "/b/sounds"};
    QTest::newRow("defaults") << QByteArray() << QByteArray()
                              << QStringList{"/home/u/.local/share/sounds", "/usr/local/share/sounds",
                                             "/usr/share/sounds"};
    // ":/a::" splits into an empty item, "/a" and two more empty ones. An empty item taken as a
    // folder would give "/sounds".
    QTest::newRow("empty items skipped")
        << QByteArray("/h") << QByteArray(":/a::") << QStringList{"/h/sounds", "/a/sounds"};
}

void SoundThemeTest::baseDirectoriesFollowXdg()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, dataDirs);
    QFETCH(QStringList, expected);
    QStringList found;
    // constData() of a null QByteArray points to an empty string, not to null, so an unset
    // variable has to be turned into nullptr here.
    for (const auto &path :
         form::sound::soundBaseDirectories(dataHome.isNull() ? nullptr : dataHome.constData(),
                                           dataDirs.isNull() ? nullptr : dataDirs.constData(), "/home/u"))
        found << QString::fromStdString(path.string());
    QCOMPARE(found, expected);
}

void SoundThemeTest::gtkSettingsNameTheThemeAndTheSwitch_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("theme");       // empty: no name
    QTest::addColumn<QString>("eventSounds"); // "on", "off", empty: not said

    QTest::newRow("GTK 3")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name = birch|"} << "birch"
        << QString();
    QTest::newRow("GTK 4 before 3")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=birch|",
                       "user/gtk-4.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|"}
        << "oak" << QString();
    QTest::newRow("the user's before the system's")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=birch|",
                       "system/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|"}
        << "birch" << QString();
    // The user's file exists but lacks the key, so a file's mere presence must not end the search.
    QTest::newRow("the system's when the user's names none")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-theme-name=Adwaita|",
                       "system/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|"}
        << "oak" << QString();
    QTest::newRow("another section's key is not it")
        << QStringList{"user/gtk-3.0/settings.ini=[Other]|gtk-sound-theme-name=birch|"} << QString()
        << QString();
    QTest::newRow("no settings") << QStringList{} << QString() << QString();
    QTest::newRow("event sounds off")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-enable-event-sounds=false|"} << QString()
        << "off";
    QTest::newRow("event sounds off as 0")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-enable-event-sounds = 0|"} << QString()
        << "off";
    QTest::newRow("event sounds on")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-enable-event-sounds=true|"} << QString()
        << "on";
    // The two keys are looked up independently. The theme comes from the user's gtk-4.0, which has
    // no switch; the switch comes from the user's gtk-3.0, whose 0 is met before the system's 1.
    QTest::newRow("each key from the first file that names it")
        << QStringList{"user/gtk-4.0/settings.ini=[Settings]|gtk-sound-theme-name=oak|",
                       "user/gtk-3.0/"
                       "settings.ini=[Settings]|gtk-sound-theme-name=birch|gtk-enable-event-sounds=0|",
                       "system/gtk-3.0/settings.ini=[Settings]|gtk-enable-event-sounds=1|"}
        << "oak"
        << "off";
    // "no" is skipped as if the key were absent, so the system's false decides. Were it read as a
    // value, it would hide the later file.
    QTest::newRow("a value that is no boolean says nothing")
        << QStringList{"user/gtk-3.0/settings.ini=[Settings]|gtk-enable-event-sounds=no|",
                       "system/gtk-3.0/settings.ini=[Settings]|gtk-enable-event-sounds=false|"}
        << QString() << "off";
}

void SoundThemeTest::gtkSettingsNameTheThemeAndTheSwitch()
{
    QFETCH(QStringList, files);
    QFETCH(QString, theme);
    QFETCH(QString, eventSounds);
    QTemporaryDir root;
    makeFiles(root.path(), files);
    // "user" comes before "system" in the list, and that order gives the user's files precedence.
    const auto values = form::sound::gtkSoundSettings(
        {(root.path() + "/user").toStdString(), (root.path() + "/system").toStdString()});
    // An unset value becomes an empty string, the rows' sign for a setting that no file names.
    QCOMPARE(values.themeName ? QString::fromStdString(*values.themeName) : QString(), theme);
    QCOMPARE(values.eventSounds ? QString(*values.eventSounds ? "on" : "off") : QString(), eventSounds);
}

namespace {

// An _XSETTINGS_SETTINGS property as a manager writes it, in either byte
// order.
class XSettingsBlob
{
public:
    // Writes the twelve bytes ahead of the settings: the byte order and three of padding, a serial
    // number, and the count. The count is given by the caller and not checked against the settings
    // added, which lets a row announce more than it holds.
    explicit XSettingsBlob(bool bigEndian, quint32 count) : m_bigEndian(bigEndian)
    {
        m_bytes.append(char(bigEndian ? 1 : 0));
        m_bytes.append(3, '\0');
        card32(7);
        card32(count);
    }
    XSettingsBlob &integer(const QByteArray &name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        return *this;
    }
    // The length written is that of the text without its padding: "Adwaita" is written as 7, seven
    // letters and one zero byte.
    XSettingsBlob &string(const QByteArray &name, const QByteArray &value)
    {
        header(1, name);
        card32(quint32(value.size()));
        padded(value);
        return *this;
    }
    // A type the sound settings have no use for. Its eight bytes of value must be stepped over
    // exactly, or the settings after it would be read from the wrong place.
    XSettingsBlob &colour(const QByteArray &name)
    {
        header(2, name);
        m_bytes.append(8, '\x7f');
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    // Writes what comes before a value whatever its type: type, one byte of padding, the name's
    // length in two bytes, the padded name and a serial. For "Net/EnableEventSounds", 21 letters
    // long, that is 4 + 24 + 4 = 32 bytes.
    void header(char type, const QByteArray &name)
    {
        m_bytes.append(type);
        m_bytes.append('\0');
        // The length has two bytes, unlike the other numbers, so card32 cannot write it. 21
        // becomes 0, 21 with the most significant byte first, and 21, 0 otherwise.
        const quint16 length = quint16(name.size());
        if (m_bigEndian) {
            m_bytes.append(char(length >> 8));
            m_bytes.append(char(length));
        } else {
            m_bytes.append(char(length));
            m_bytes.append(char(length >> 8));
        }
        padded(name);
        card32(3);
    }
    void card32(quint32 value)
    {
        // The shift goes 24, 16, 8, 0 with the most significant byte first and 0, 8, 16, 24
        // otherwise; the cast keeps the lowest eight bits. So 7 becomes 0, 0, 0, 7 or 7, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char(value >> (m_bigEndian ? 24 - 8 * i : 8 * i)));
    }
    void padded(const QByteArray &text)
    {
        m_bytes.append(text);
        // The outer remainder matters for a length that is already a multiple of four: 8 gives (4
        // - 0) % 4 = 0 zeros instead of four. 21 gives (4 - 1) % 4 = 3.
        m_bytes.append((4 - text.size() % 4) % 4, '\0');
    }

    bool m_bigEndian;
    QByteArray m_bytes;
};

} // namespace

// What xfsettingsd and gsd-xsettings publish, read as the sound settings;
// a property not in the form reads as no manager's.
void SoundThemeTest::xsettingsAreRead_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected"); // "theme on|off", "-" for an unset one; "none": unreadable

    // These rows run in both byte orders; the suffix keeps their names apart.
    for (bool big : {false, true}) {
        const QByteArray order = big ? " (most significant byte first)" : "";
        // The colour stands first, so the reader must get past it to find anything. The input
        // feedback switch is on while the event sounds are off, so mistaking one for the other
        // would show.
        QTest::newRow("sound theme and switch off" + order)
            << XSettingsBlob(big, 4)
                   .colour("Gtk/Colour")
                   .string("Net/SoundThemeName", "__custom")
                   .integer("Net/EnableEventSounds", 0)
                   .integer("Net/EnableInputFeedbackSounds", 1)
                   .bytes()
            << "__custom off";
        QTest::newRow("switch on, no theme" + order)
            << XSettingsBlob(big, 1).integer("Net/EnableEventSounds", 1).bytes() << "- on";
    }
    QTest::newRow("neither") << XSettingsBlob(false, 1).string("Net/ThemeName", "Adwaita").bytes() << "- -";
    QTest::newRow("an empty theme name names none")
        << XSettingsBlob(false, 1).string("Net/SoundThemeName", "").bytes() << "- -";
    // Two settings are announced and one follows. The one that can be read must not be used: the
    // property is refused as a whole.
    QTest::newRow("cut short") << XSettingsBlob(false, 2).integer("Net/EnableEventSounds", 0).bytes()
                               << "none";
    // Byte 12 is the first after the twelve-byte header, so it is the type of the only setting; 5
    // takes the place of the integer's 0.
    QTest::newRow("an unknown type")
        << XSettingsBlob(false, 1).integer("Net/EnableEventSounds", 0).bytes().replace(12, 1, "\x05", 1)
        << "none";
    // The first byte may be 0 or 1. The length is given because the text holds zero bytes, at
    // which a plain conversion would stop.
    QTest::newRow("no byte order") << QByteArray("\x02\0\0\0", 4) << "none";
    QTest::newRow("nothing") << QByteArray() << "none";
}

void SoundThemeTest::xsettingsAreRead()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    const auto parsed =
        form::sound::parseXSettings(reinterpret_cast<const std::uint8_t *>(property.constData()),
                                    property.size());
    // An unreadable property is not the same as a readable one without sound settings: the first
    // is "none", the second "- -".
    if (!parsed) {
        QCOMPARE(QString("none"), expected);
        return;
    }
    const auto values = form::sound::xSoundSettings(*parsed);
    const QString found = (values.themeName ? QString::fromStdString(*values.themeName) : "-") + ' '
                          + (values.eventSounds ? (*values.eventSounds ? "on" : "off") : "-");
    QCOMPARE(found, expected);
}

// Each desktop's own settings, read as that desktop writes them: GNOME's
// through GSettings (with its keyfile backend and a schema of the test's
// own), Plasma's in kdeglobals, GTK's in settings.ini. "config/" is
// XDG_CONFIG_HOME.
void SoundThemeTest::settingsFollowTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");      // XDG_CURRENT_DESKTOP
    QTest::addColumn<bool>("sessionBus");      // DBUS_SESSION_BUS_ADDRESS set
    QTest::addColumn<QString>("gnomeDefault"); // the schema's theme-name; empty: no schema installed
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected"); // "theme on|off"

    // The keyfile backend names a group after the schema's path without its outer slashes, and
    // writes values as GVariant text, hence the quotes around the theme's name but not around
    // false.
    const QString gnomeUser =
        "config/glib-2.0/settings/keyfile=[org/gnome/desktop/sound]|theme-name='aspen'|";
    const QString gnomeOff = "config/glib-2.0/settings/keyfile=[org/gnome/desktop/sound]|event-sounds=false|";
    const QString gtk = "config/gtk-3.0/settings.ini=[Settings]|gtk-sound-theme-name=birch|";
    const QString gtkOff = "config/gtk-4.0/settings.ini=[Settings]|gtk-enable-event-sounds=false|";
    const QString kde = "config/kdeglobals=[Sounds]|Theme=cedar|";

    QTest::newRow("GNOME: the user's setting before GTK's")
        << "GNOME" << true << "dune" << QStringList{gnomeUser, gtk} << "aspen on";
    // The user has set nothing in GSettings, so "dune" is the schema's default. It still comes
    // before the theme GTK's file names.
    QTest::newRow("GNOME: the key's default before GTK's settings.ini")
        << "GNOME" << true << "dune" << QStringList{gtk} << "dune on";
    QTest::newRow("GNOME: Alert sounds off")
        << "GNOME" << true << "dune" << QStringList{gnomeOff} << "dune off";
    // XDG_CURRENT_DESKTOP is a list separated by colons, so GNOME has to be found among its items,
    // not compared with the whole value.
    QTest::newRow("GNOME Classic and others that name GNOME too")
        << "GNOME-Classic:GNOME" << true << "dune" << QStringList{gnomeOff} << "dune off";
    // "freedesktop on" is the result when no source says anything, which is how this row shows
    // that the keyfile was left alone.
    QTest::newRow("no session bus: GSettings is not asked")
        << "GNOME" << false << "dune" << QStringList{gnomeUser, gnomeOff} << "freedesktop on";
    // GLib ends a program that opens a schema which is not installed. A probe that asked without
    // looking first would fail the checks on its exit code and standard error.
    QTest::newRow("no GNOME schema installed: GSettings is not asked")
        << "GNOME" << true << QString() << QStringList{gnomeUser} << "freedesktop on";
    // Theme and switch come from different files here, the gtk-3.0 and the gtk-4.0 one, while
    // GNOME's "aspen" must not appear.
    QTest::newRow("off GNOME: GSettings is not asked, GTK's settings are")
        << "XFCE" << true << "dune" << QStringList{gnomeUser, gtk, gtkOff} << "birch off";
    QTest::newRow("KDE: kdeglobals before GTK's settings.ini, which still has the switch")
        << "KDE" << true << "dune" << QStringList{kde, gtk, gtkOff} << "cedar off";
    QTest::newRow("kdeglobals off KDE is not read")
        << "XFCE" << false << "dune" << QStringList{kde} << "freedesktop on";
}

void SoundThemeTest::settingsFollowTheDesktop()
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

    // Starts out empty instead of as a copy of this process's environment, so the settings of the
    // desktop the test runs on cannot leak in. DISPLAY is left out too, so the probe asks no X
    // server.
    QProcessEnvironment environment;
    // PATH and the sanitizers' options are the exceptions, passed on where they are set.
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
    // Makes GSettings read the keyfile the rows write below XDG_CONFIG_HOME, in place of the
    // user's own settings store.
    environment.insert("GSETTINGS_BACKEND", "keyfile");
    // Nothing listens at this address; the rows depend on whether the variable is set, not on a
    // bus that answers.
    if (sessionBus)
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.path() + "/run/no-bus-needed");
    if (!gnomeDefault.isEmpty()) {
        // The XML keeps its own '=' signs because makeFiles cuts at the first one. The theme's
        // name is in quotes inside the default element, since a default is GVariant text.
        makeFiles(root.path(),
                  {"schemas/org.gnome.desktop.sound.gschema.xml="
                   "<schemalist><schema id='org.gnome.desktop.sound' path='/org/gnome/desktop/sound/'>"
                   "<key name='theme-name' type='s'><default>'"
                   + gnomeDefault
                   + "'</default></key>"
                     "<key name='event-sounds' type='b'><default>true</default></key>"
                     "</schema></schemalist>"});
        const QString compiler = QStandardPaths::findExecutable("glib-compile-schemas");
        QVERIFY2(!compiler.isEmpty(), "glib-compile-schemas is missing (Debian package libglib2.0-bin)");
        // GLib reads schemas in compiled form, so the XML has no effect until this has run in its
        // folder.
        QCOMPARE(QProcess::execute(compiler, {root.path() + "/schemas"}), 0);
        environment.insert("GSETTINGS_SCHEMA_DIR", root.path() + "/schemas");
    }

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(SOUNDSETTINGS_PROBE, QStringList{});
    // False also when the probe could not be started or does not end within Qt's default wait.
    QVERIFY(probe.waitForFinished());
    // GLib reports its warnings on standard error, so a setting asked for wrongly fails here even
    // if the output happens to be right.
    QCOMPARE(probe.readAllStandardError(), QByteArray());
    QCOMPARE(probe.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
    // The first two of the probe's lines, the theme and the switch, joined by a blank to match the
    // column. The third, the bell's file, is not compared.
    QCOMPARE(lines.mid(0, 2).join(' '), expected);
}

// Off in the settings, or NAME.disabled in the theme: the bell is silent.
// Otherwise the sound's own file, links followed.
void SoundThemeTest::theBellFollowsTheSettings_data()
{
    QTest::addColumn<bool>("eventSounds");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected"); // a file; "silent"; "platform bell" for none

    const QString freedesktop = "system/freedesktop/index.theme=" + index({});
    const QString bell = "system/freedesktop/stereo/bell.oga";
    QTest::newRow("on") << true << QStringList{freedesktop, bell} << bell;
    QTest::newRow("off") << false << QStringList{freedesktop, bell} << "silent";
    // The file is bell.disabled, not bell-window-system.disabled: a shorter name silences the bell
    // as well, though freedesktop has one to play.
    QTest::newRow("disabled in the theme")
        << true
        << QStringList{"system/mine/index.theme=" + index({}), "system/mine/stereo/bell.disabled",
                       freedesktop, bell}
        << "silent";
    // The link's target counts from system/mine/stereo, so ../../alerts is system/alerts. The
    // target is expected here, unlike in findsTheDesktopsChoice, where the link itself is.
    QTest::newRow("a link, followed") << true
                                      << QStringList{"system/mine/index.theme=" + index({}),
                                                     "system/mine/stereo/bell.oga->../../alerts/hum.oga",
                                                     "system/alerts/hum.oga", freedesktop, bell}
                                      << "system/alerts/hum.oga";
    // Sounds are on but no file was found: this is the platform's bell, not silence.
    QTest::newRow("no sound anywhere") << true << QStringList{freedesktop} << "platform bell";
}

void SoundThemeTest::theBellFollowsTheSettings()
{
    QFETCH(bool, eventSounds);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    makeFiles(root.path(), files);
    form::sound::SoundSettings settings;
    settings.themeName = "mine";
    settings.eventSounds = eventSounds;

    const auto choice = form::sound::bellChoice(settings, {(root.path() + "/system").toStdString()});

    // The switch is looked at before the file, because an empty file means the platform's bell
    // only while sounds are on.
    const QString found = !choice.sounds        ? "silent"
                          : choice.file.empty() ? "platform bell"
                                                : QString::fromStdString(choice.file.string());
    // The choice's path has its links resolved, so the expected one needs the same, also for a
    // temporary folder that is itself reached through a link. The two words are not paths and are
    // compared as they stand.
    QCOMPARE(found, expected == "silent" || expected == "platform bell"
                        ? expected
                        : QFileInfo(root.path() + '/' + expected).canonicalFilePath());
}

// A ring reads the settings at most every half second, and each ring after
// that time reads them again: a change is heard within half a second of
// ringing, and a bell rung every 49 ms costs two reads a second.
void SoundThemeTest::settingsAreReadAgainAtMostTwiceASecond()
{
    using namespace std::chrono_literals;
    using Watch = form::sound::BellChoiceWatch;
    Watch::Clock::time_point now{};
    int reads = 0;
    Watch watch(
        [&] {
            // Odd reads give true and even ones false, so the value returned shows which read it
            // came from, not just that a read took place.
            ++reads;
            return form::sound::BellChoice{reads % 2 == 1, {}};
        },
        [&] { return now; });

    QCOMPARE(watch.current().sounds, true);
    QCOMPARE(reads, 1);
    // Ten rings take the clock to 10 * 49 = 490 ms, still inside the half second, so each gets the
    // first read's answer.
    for (int ring = 1; ring <= 10; ++ring) {
        now += 49ms;
        QCOMPARE(watch.current().sounds, true);
    }
    QCOMPARE(reads, 1);
    // 490 + 10 = 500: the limit itself already counts as past, and the second read gives false.
    now += 10ms; // 500 ms since the first read
    QCOMPARE(watch.current().sounds, false);
    QCOMPARE(reads, 2);
    // A long pause costs one read at the next ring, not one for each half second that went by.
    now += 5s;
    QCOMPARE(watch.current().sounds, true);
    QCOMPARE(reads, 3);
}

// The freedesktop theme's sounds are Ogg Vorbis: a libsndfile built without
// it would leave every program with the platform's bell.
void SoundThemeTest::decodesTheThemesOggVorbis()
{
    const QString bell = "/usr/share/sounds/freedesktop/stereo/bell.oga";
    if (!QFile::exists(bell))
        QSKIP("sound-theme-freedesktop is not installed");
    // Opening the file with libsndfile directly comes first, so a library without Vorbis fails
    // here and is not mistaken for a fault in decodeSoundFile. The info must be zeroed, as sf_open
    // expects for reading, and then supplies the figures to compare with.
    SF_INFO info{};
    SNDFILE *file = sf_open(bell.toLocal8Bit().constData(), SFM_READ, &info);
    QVERIFY(file);
    sf_close(file);

    const auto sound = form::sound::decodeSoundFile(bell.toStdString());

    QVERIFY(sound);
    QCOMPARE(sound->rate, info.samplerate);
    QCOMPARE(sound->channels, info.channels);
    // A frame is one sample for each channel, so this compares the length in time, not the number
    // of samples.
    QCOMPARE(sound->frames(), std::size_t(info.frames));
    // Buffers of the right size but full of zeros would pass the checks above; one sample that is
    // not zero rules that out.
    QVERIFY(std::any_of(sound->samples.begin(), sound->samples.end(), [](std::int16_t s) { return s != 0; }));
}

void SoundThemeTest::decodesNothingFromANonSoundFile()
{
    QTemporaryDir root;
    makeFiles(root.path(), {"bell.oga=not a sound"});
    // The ending says Ogg but the content is plain text: what is in the file decides. A file that
    // cannot be decoded and one that does not exist both give an empty result.
    QVERIFY(!form::sound::decodeSoundFile((root.path() + "/bell.oga").toStdString()));
    QVERIFY(!form::sound::decodeSoundFile((root.path() + "/absent.oga").toStdString()));
}

QTEST_GUILESS_MAIN(SoundThemeTest)
#include "tst_soundtheme.moc"
