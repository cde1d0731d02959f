#include "qt/controls.h"
#include "qt/fonts.h"
#include "qt/layout.h"
#include "qt/qtform.h"
#include "testing/assistive.h"
#include "testing/desktopconditions.h"
#include "testing/layoutfacerows.h"
#include "testing/messageanswerer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>

class QtFormTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void timerOnTwiceKeepsItsRhythm();
    void timerWithIntervalZeroNeverRuns();
    void timerOffStopsAtOnce();
    void intervalChangeWhileOnTakesEffect();

    void labelGivesBackTheTextLastSet();
    void imageKeepsItsFractionalPlace();
    void buttonKeepsItsFaceWhenDisabled();

    void messageIsModalWithOneOkAndTheTitle();
    void messageTextReachesAssistiveTechnology();
    void messageBoxShowsItsWholeTitle_data();
    void messageBoxShowsItsWholeTitle();

    void layoutFaceMapsToInstalledFace_data();
    void layoutFaceMapsToInstalledFace();
    void japaneseTextHasGlyphs_data();
    void japaneseTextHasGlyphs();
};

void QtFormTest::initTestCase() { form::installFontSubstitutes(); }

void QtFormTest::timerOnTwiceKeepsItsRhythm()
{
    QObject owner;
    form::QtTimer timer(&owner, 200, true);
    QTest::qSleep(100);
    timer.setOn(true);
    QVERIFY2(timer.remainingTime() < 150, "switching on again restarted the timer");
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
}

void QtFormTest::timerWithIntervalZeroNeverRuns()
{
    QObject owner;
    form::QtTimer timer(&owner, 0, false);
    timer.setOn(true);
    QVERIFY(timer.isOn());
    QVERIFY(!timer.isActive());
    timer.setInterval(130);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 130);
}

void QtFormTest::timerOffStopsAtOnce()
{
    QObject owner;
    form::QtTimer timer(&owner, 10, true);
    int ticks = 0;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QTest::qSleep(30); // ticks are due now
    timer.setOn(false);
    QCoreApplication::processEvents();
    QCOMPARE(ticks, 0);
    QVERIFY(!timer.isActive());
}

void QtFormTest::intervalChangeWhileOnTakesEffect()
{
    QObject owner;
    form::QtTimer timer(&owner, 200, true);
    QTest::qSleep(100);
    timer.setInterval(130);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 130);
    QVERIFY2(timer.remainingTime() > 110, "the new pace counts from the change");
}

void QtFormTest::labelGivesBackTheTextLastSet()
{
    QWidget window;
    form::QtLabel label("TIME", &window);
    QCOMPARE(label.caption(), std::string("TIME"));
    label.setCaption("残り 9.99999999999983");
    QCOMPARE(label.caption(), std::string("残り 9.99999999999983"));
    QCOMPARE(label.text(), QStringLiteral("残り 9.99999999999983"));
}

void QtFormTest::imageKeepsItsFractionalPlace()
{
    QWidget window;
    form::PictureBox *box = nullptr;
    form::QtImage *image = nullptr;
    const form::Row layout[] = {
        form::PictureRow{box, {0, 0}, {200, 200}, "none", Qt::black, "track", "room"},
        form::ImageRow{image, box, {48, 128}, {32, 32}, "none", "sprite"},
    };
    form::buildLayout(
        window,
        {"Test", {200, 200}, form::Resizable, form::WhereTheSystemPlaces, form::FollowPalette, "none"},
        layout);
    QCOMPARE(image->left(), 48.0f);
    image->setLeft(49.25f);
    QCOMPARE(image->left(), 49.25f);
    QCOMPARE(image->pos(), QPoint(49, 128));
    QCOMPARE(image->parentWidget(), box->inner());
}

void QtFormTest::buttonKeepsItsFaceWhenDisabled()
{
    QWidget window;
    form::QtButton *stop = nullptr;
    const form::Row layout[] = {
        form::ButtonRow{stop, {0, 0}, {49, 31}, "STOP", QColor(255, 0, 0), {}, form::Disabled},
    };
    form::buildLayout(
        window, {"Test", {100, 40}, form::Resizable, form::WhereTheSystemPlaces, form::FollowPalette, "none"},
        layout);
    QVERIFY(!stop->isEnabled());
    const QImage picture = window.grab().toImage();
    QCOMPARE(QColor(picture.pixel(5, 25)), QColor(255, 0, 0));
}

void QtFormTest::messageIsModalWithOneOkAndTheTitle()
{
    QWidget window;
    window.setWindowTitle("Scurrix");
    window.show();
    form::QtForm form(&window);
    form::testing::MessageAnswerer answerer;
    bool parentedToWindow = false;
    Qt::TextFormat format = Qt::AutoText;
    answerer.onShown = [&](QMessageBox *box) {
        parentedToWindow = box->parentWidget() == &window && box->isModal();
        format = box->textFormat();
    };
    form.showMessage("(=￣▽￣=)Ｖ <b>やったね</b>");
    QCOMPARE(answerer.texts, QStringList{"(=￣▽￣=)Ｖ <b>やったね</b>"});
    QCOMPARE(answerer.titles, QStringList{"Scurrix"});
    QCOMPARE(answerer.buttonCounts, QList<int>{1});
    QCOMPARE(answerer.hadIcon, QList<bool>{false});
    QVERIFY(parentedToWindow);
    QCOMPARE(format, Qt::PlainText);
}

void QtFormTest::messageTextReachesAssistiveTechnology()
{
    QWidget window;
    window.setWindowTitle("Tallyo");
    window.show();
    form::QtForm form(&window);
    form::testing::MessageAnswerer answerer;
    bool read = false;
    answerer.onShown = [&](QMessageBox *box) { read = form::testing::readsText(box, "これで全部です。"); };
    form.showMessage("これで全部です。");
    QVERIFY(read);
}

void QtFormTest::messageBoxShowsItsWholeTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("desktopPoints");
    // clang-format off
    QTest::newRow("Scurrix, 9 pt") << "Scurrix" << "GAME OVER" << 9.0;
    QTest::newRow("Reelora, 11 pt") << "Reelora" << "Game Over!!" << 11.0;
    QTest::newRow("Tallyo, 13 pt") << "Tallyo" << "これで全部です。" << 13.0;
    // clang-format on
}

// A box as narrow as its text has its title cut short by the window manager.
// Qt's own Wayland title bar centres the title, letters it at 14 px at
// least, and keeps it clear of a 3 + 5 + 22 + 5 px icon on the left and, on
// the right, of three 18-px buttons 5 px apart, an 8-px margin and 5 px of
// air: 77 px a side.
void QtFormTest::messageBoxShowsItsWholeTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(double, desktopPoints);
    const form::testing::DesktopFont desktopFont(desktopPoints);
    QWidget window;
    window.setWindowTitle(title);
    window.show();
    form::QtForm form(&window);
    form::testing::MessageAnswerer answerer;
    int width = 0;
    answerer.onShown = [&](QMessageBox *box) { width = box->width(); };
    form.showMessage(text.toStdString());

    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    if (QFontInfo(titleFont).pixelSize() < 14)
        titleFont.setPixelSize(14);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    QVERIFY2(width >= titleWidth + 2 * 77,
             qPrintable(QString("%1 px for a %2-px title").arg(width).arg(titleWidth)));
}

void QtFormTest::layoutFaceMapsToInstalledFace_data() { form::testing::addLayoutFaceRows(); }

void QtFormTest::layoutFaceMapsToInstalledFace()
{
    QFETCH(QString, layoutFace);
    QFETCH(QStringList, installedFaces);
    const QFont font = form::layoutFont(layoutFace, 20, form::Bold);
    // A face that is not installed is not asked for: a look-alike is named.
    if (QFontDatabase::hasFamily(layoutFace))
        QCOMPARE(font.family(), layoutFace);
    else
        QVERIFY2(installedFaces.contains(font.family()), qPrintable(font.family()));
    // Faces installed twice (OpenType and Type 1) carry their foundry: "P052 [urw]".
    const QString resolved = QFontInfo(font).family();
    const bool installed =
        std::any_of(installedFaces.cbegin(), installedFaces.cend(), [&](const QString &face) {
            return resolved == face || resolved.startsWith(face + " [");
        });
    QVERIFY2(installed, qPrintable(resolved));
}

void QtFormTest::japaneseTextHasGlyphs_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::newRow("default face") << QApplication::font() << "残り";
    QTest::newRow("Comic Sans MS") << form::layoutFont("Comic Sans MS", 27.75, form::Bold) << "PUSH秒";
    QTest::newRow("Palatino Linotype")
        << form::layoutFont("Palatino Linotype", 21.75, form::Bold | form::Italic) << "TIME秒";
    QTest::newRow("MS P Gothic") << form::layoutFont("ＭＳ Ｐゴシック", 14.25, form::Bold) << "カウント+1";
}

void QtFormTest::japaneseTextHasGlyphs()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    // Every glyph laid out must come from a face that has it (index 0 is
    // the "missing glyph" box).
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            QVERIFY2(index != 0, qPrintable(run.rawFont().familyName()));
            ++glyphs;
        }
    }
    QCOMPARE(glyphs, text.size());
}

QTEST_MAIN(QtFormTest)
#include "tst_qtform.moc"
