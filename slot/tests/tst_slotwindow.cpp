#include "assistive.h"
#include "fonts.h"
#include "messageanswerer.h"
#include "qtform.h"
#include "slotwindow.h"
#include "userinput.h"
#include "windowgrab.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using form::testing::MessageAnswerer;

namespace {

const QString kFever = QStringLiteral("ふぃーばー!!");
const QString kGameOver = QStringLiteral("Game Over!!");

QPushButton *button(QWidget &window, const char *name) { return window.findChild<QPushButton *>(name); }
QLabel *label(QWidget &window, const char *name) { return window.findChild<QLabel *>(name); }

void click(QWidget &window, const char *name) { QTest::mouseClick(button(window, name), Qt::LeftButton); }

QStringList digits(QWidget &window)
{
    return {label(window, "Label1")->text(), label(window, "Label2")->text(),
            label(window, "Label3")->text()};
}

bool allEqual(const QStringList &texts) { return texts.count(texts.first()) == texts.size(); }

bool anyReelTimerActive(QWidget &window)
{
    for (const char *name : {"Timer1", "Timer2", "Timer3"})
        if (window.findChild<QTimer *>(name)->isActive())
            return true;
    return false;
}

} // namespace

class SlotWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensAsLaidOut();
    void controlOnTopAt_data();
    void controlOnTopAt();
    void layoutColoursWhereTheyBelong_data();
    void layoutColoursWhereTheyBelong();
    void picturesAndTextAreSharp_data();
    void picturesAndTextAreSharp();
    void digitsAreOrangeInTheReelWindow();
    void tabFollowsTheLayoutOrder();
    void wholeRoundThroughClicks();
    void nothingTicksOrBeepsWhileAMessageIsOpen_data();
    void nothingTicksOrBeepsWhileAMessageIsOpen();
    void controlsReachAssistiveTechnology_data();
    void controlsReachAssistiveTechnology();
    void clicksWhileAMessageIsOpenChangeNothing();
    void closeBoxWhileSpinningEndsWithoutMessages();
};

void SlotWindowTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    form::installFontSubstitutes();
}

void SlotWindowTest::opensAsLaidOut()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Reelora"));
    QCOMPARE(window.size(), QSize(301, 198));
    QCOMPARE(window.minimumSize(), QSize(301, 198));
    QCOMPARE(window.maximumSize(), QSize(301, 198));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.frameGeometry().topLeft(), window.screen()->availableGeometry().topLeft());
    QVERIFY(!window.windowIcon().isNull());

    QCOMPARE(digits(window), QStringList({"0", "0", "0"}));
    QCOMPARE(label(window, "Label4")->text(), QStringLiteral("10"));
    QCOMPARE(label(window, "Label5")->text(), QStringLiteral("残り"));
    QCOMPARE(label(window, "Label6")->text(), QStringLiteral("回"));
    QCOMPARE(window.state().credits, 10);

    QCOMPARE(button(window, "Command1")->text(), QStringLiteral("start"));
    QVERIFY(button(window, "Command1")->isEnabled());
    for (const char *stop : {"Command2", "Command3", "Command4"}) {
        QCOMPARE(button(window, stop)->text(), QStringLiteral("STOP"));
        QVERIFY2(!button(window, stop)->isEnabled(), stop);
    }
    QVERIFY(!button(window, "Command5")->isEnabled());
    QVERIFY(button(window, "Command5")->text().isEmpty());
    QCOMPARE(window.focusWidget(), button(window, "Command1"));

    QVERIFY(!anyReelTimerActive(window));
    QCOMPARE(window.form().timer("Timer1").interval(), 100);
    QCOMPARE(window.form().timer("Timer2").interval(), 67);
    QCOMPARE(window.form().timer("Timer3").interval(), 49);

    // Clicks on the panel and on the idle STOPs change nothing.
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);
    click(window, "Command5");
    click(window, "Command2");
    QTest::qWait(150);
    QCOMPARE(digits(window), QStringList({"0", "0", "0"}));
    QCOMPARE(label(window, "Label4")->text(), QStringLiteral("10"));
    QCOMPARE(beeps.count(), 0);
}

// The digits lie above the reel window; the panel and its buttons above the
// digits' labels, which reach down into them.
void SlotWindowTest::controlOnTopAt_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("control");
    QTest::newRow("reel 1 digit over the reel window") << QPoint(100, 50) << "Label1";
    QTest::newRow("reel 3 digit over the reel window") << QPoint(200, 50) << "Label3";
    QTest::newRow("panel over the reel 1 label") << QPoint(100, 80) << "Command5";
    QTest::newRow("second STOP over the reel 2 label") << QPoint(135, 88) << "Command3";
    QTest::newRow("third STOP over the reel 3 label") << QPoint(185, 88) << "Command4";
    QTest::newRow("first STOP over the panel") << QPoint(85, 115) << "Command2";
    QTest::newRow("start over the panel") << QPoint(150, 140) << "Command1";
    QTest::newRow("rim of the panel") << QPoint(76, 100) << "Command5";
}

void SlotWindowTest::controlOnTopAt()
{
    QFETCH(QPoint, place);
    QFETCH(QString, control);
    slot::SlotWindow window;
    QWidget *top = window.childAt(place);
    QVERIFY(top);
    QCOMPARE(top->objectName(), control);
}

void SlotWindowTest::layoutColoursWhereTheyBelong_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QColor>("colour");
    const QColor grey(200, 200, 200);
    QTest::newRow("grey field, top-left corner") << QPoint(3, 3) << grey;
    QTest::newRow("grey field, bottom-right corner") << QPoint(296, 194) << grey;
    QTest::newRow("grey column right of the picture") << QPoint(300, 5) << grey;
    QTest::newRow("yellow diamond left of the reels") << QPoint(40, 100) << QColor(255, 255, 0);
    QTest::newRow("black reel window") << QPoint(76, 45) << QColor(0, 0, 0);
    QTest::newRow("orange panel") << QPoint(76, 100) << QColor(255, 128, 0);
    QTest::newRow("red first STOP") << QPoint(85, 115) << QColor(255, 0, 0);
    QTest::newRow("red second STOP") << QPoint(133, 115) << QColor(255, 0, 0);
    QTest::newRow("red third STOP") << QPoint(181, 115) << QColor(255, 0, 0);
    QTest::newRow("blue start") << QPoint(85, 140) << QColor(0, 0, 255);
}

void SlotWindowTest::layoutColoursWhereTheyBelong()
{
    QFETCH(QPoint, place);
    QFETCH(QColor, colour);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage picture = form::testing::grabWindow(window);
    QCOMPARE(picture.size(), window.size() * window.devicePixelRatio());
    QCOMPARE(form::testing::colourAt(picture, place), colour);
}

void SlotWindowTest::picturesAndTextAreSharp_data()
{
    QTest::addColumn<QRect>("region");
    QTest::newRow("diamond edge") << QRect(0, 60, 72, 80);
    QTest::newRow("first digit") << QRect(80, 24, 48, 49);
    QTest::newRow("start caption") << QRect(130, 122, 50, 20);
    QTest::newRow("credits") << QRect(136, 152, 49, 33);
}

void SlotWindowTest::picturesAndTextAreSharp()
{
    QFETCH(QRect, region);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(form::testing::drawnAtDeviceResolution(form::testing::grabWindow(window), region));
}

void SlotWindowTest::digitsAreOrangeInTheReelWindow()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage picture = form::testing::grabWindow(window);
    const QRect reelWindow(72, 24, 161, 49);
    for (const char *name : {"Label1", "Label2", "Label3"}) {
        const QRect area = label(window, name)->geometry() & reelWindow;
        int orange = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                orange += form::testing::colourAt(picture, {x, y}) == QColor(255, 128, 0);
        QVERIFY2(orange > 20, name);
    }
}

void SlotWindowTest::tabFollowsTheLayoutOrder()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // With every STOP usable, Tab visits all four buttons.
    click(window, "Command1");
    click(window, "Command2");
    click(window, "Command3");
    button(window, "Command1")->setFocus();
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"Command3", "Command4", "Command2", "Command1"}));
}

void SlotWindowTest::wholeRoundThroughClicks()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageAnswerer answerer;
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);

    click(window, "Command1");
    QCOMPARE(label(window, "Label4")->text(), QStringLiteral("9"));
    QVERIFY(button(window, "Command2")->isEnabled());
    QTRY_VERIFY(!digits(window).contains("0"));
    QVERIFY(beeps.count() > 0);

    click(window, "Command2");
    QVERIFY(button(window, "Command3")->isEnabled());
    const QString reel1 = label(window, "Label1")->text();
    const QString reel2 = label(window, "Label2")->text();
    QTRY_VERIFY(label(window, "Label2")->text() != reel2);
    QCOMPARE(label(window, "Label1")->text(), reel1);

    click(window, "Command3");
    QVERIFY(button(window, "Command4")->isEnabled());
    const QString reel3 = label(window, "Label3")->text();
    QTRY_VERIFY(label(window, "Label3")->text() != reel3);

    click(window, "Command4");
    QVERIFY(!anyReelTimerActive(window));
    const QStringList stopped = digits(window);
    const bool match = allEqual(stopped);
    QCOMPARE(label(window, "Label4")->text(), match ? QStringLiteral("11") : QStringLiteral("9"));
    QCOMPARE(answerer.texts, match ? QStringList{kFever} : QStringList());
    QVERIFY(window.isVisible());

    const int beepsAfterRound = beeps.count();
    QTest::qWait(150);
    QCOMPARE(digits(window), stopped);
    QCOMPARE(beeps.count(), beepsAfterRound);
}

void SlotWindowTest::nothingTicksOrBeepsWhileAMessageIsOpen_data()
{
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("spinFirst");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closes");
    // Stopped before any tick, the reels read 0 0 0: a match.
    QTest::newRow("fever") << 1 << false << QStringList{kFever} << false;
    QTest::newRow("fever, then game over") << 13 << false << QStringList{kFever, kGameOver} << true;
    QTest::newRow("game over") << 10 << true << QStringList{kGameOver} << true;
}

void SlotWindowTest::nothingTicksOrBeepsWhileAMessageIsOpen()
{
    QFETCH(int, starts);
    QFETCH(bool, spinFirst);
    QFETCH(QStringList, messages);
    QFETCH(bool, closes);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);
    MessageAnswerer answerer(300);
    int beepsAtOpen = 0;
    QStringList digitsAtOpen;
    QStringList disturbances;
    answerer.onShown = [&](QMessageBox *) {
        beepsAtOpen = beeps.count();
        digitsAtOpen = digits(window);
    };
    answerer.whileOpen = [&](QMessageBox *) {
        if (anyReelTimerActive(window))
            disturbances << "timer on";
        if (beeps.count() != beepsAtOpen)
            disturbances << "beep";
        if (digits(window) != digitsAtOpen)
            disturbances << "tick";
    };

    for (int i = 0; i < starts; ++i)
        click(window, "Command1");
    if (spinFirst) {
        QTRY_VERIFY(!allEqual(digits(window)));
        QVERIFY(beeps.count() > 0);
    }
    click(window, "Command2");
    click(window, "Command3");
    click(window, "Command4");

    QCOMPARE(answerer.texts, messages);
    QCOMPARE(answerer.titles, QStringList(messages.size(), QStringLiteral("Reelora")));
    disturbances.removeDuplicates();
    QCOMPARE(disturbances, QStringList());
    QCOMPARE(window.isVisible(), !closes);
}

void SlotWindowTest::controlsReachAssistiveTechnology_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("start") << "Command1" << "start";
    QTest::newRow("first STOP") << "Command2" << "STOP";
    QTest::newRow("reel 1") << "Label1" << "0";
    QTest::newRow("reel 2") << "Label2" << "0";
    QTest::newRow("reel 3") << "Label3" << "0";
    QTest::newRow("credits") << "Label4" << "10";
    QTest::newRow("残り") << "Label5" << "残り";
}

void SlotWindowTest::controlsReachAssistiveTechnology()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(form::testing::accessibleName(window.findChild<QWidget *>(control)), name);
}

void SlotWindowTest::clicksWhileAMessageIsOpenChangeNothing()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageAnswerer answerer(100);
    QString creditsAtMessage;
    answerer.onShown = [&](QMessageBox *) {
        creditsAtMessage = label(window, "Label4")->text();
        for (int i = 0; i < 10; ++i)
            for (const char *name : {"Command1", "Command2", "Command3", "Command4"})
                form::testing::clickThroughWindowSystem(button(window, name));
    };
    // Ten starts leave 0 credits; stopped before any tick the reels match,
    // so the third STOP shows the fever and then, at 2 credits, no end.
    for (int i = 0; i < 10; ++i)
        form::testing::clickThroughWindowSystem(button(window, "Command1"));
    QCOMPARE(label(window, "Label4")->text(), QStringLiteral("0"));
    form::testing::clickThroughWindowSystem(button(window, "Command2"));
    form::testing::clickThroughWindowSystem(button(window, "Command3"));
    form::testing::clickThroughWindowSystem(button(window, "Command4"));

    QCOMPARE(answerer.texts, QStringList{kFever});
    QCOMPARE(answerer.mostOpenAtOnce, 1);
    QCOMPARE(creditsAtMessage, QStringLiteral("0"));
    QCOMPARE(label(window, "Label4")->text(), QStringLiteral("2"));
    QVERIFY(!anyReelTimerActive(window));
}

void SlotWindowTest::closeBoxWhileSpinningEndsWithoutMessages()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);
    MessageAnswerer answerer;
    form::testing::clickThroughWindowSystem(button(window, "Command1"));
    QTRY_VERIFY(beeps.count() > 0);

    form::testing::closeFromCloseBox(window);
    QVERIFY(!window.isVisible());
    QVERIFY(!anyReelTimerActive(window));
    const int beepsAtClose = beeps.count();
    QTest::qWait(200);
    QCOMPARE(beeps.count(), beepsAtClose);
    QVERIFY(answerer.texts.isEmpty());
}

QTEST_MAIN(SlotWindowTest)
#include "tst_slotwindow.moc"
