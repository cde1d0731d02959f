/*
 * Drives the real race window with clicks, keys and accessibility actions, while its timers run on
 * the event loop. Most tests build their own window, wait until it is exposed, choose a level to
 * enable PUSH!! and then push. A MessageAnswerer deals with the message boxes the race opens, and
 * a QSignalSpy tells the end of the program from a mere closing. Where timing would blur the
 * result, the chase or the clock is held at interval 0, so that the pushes alone settle the race.
 */
#include "qt/application.h"
#include "qt/controls.h"
#include "qt/fonts.h"
#include "qt/qtform.h"
#include "racewindow.h"
#include "testing/assistive.h"
#include "testing/desktopconditions.h"
#include "testing/messageanswerer.h"
#include "testing/shownwindow.h"
#include "testing/userinput.h"
#include "testing/widgetcolumn.h"
#include "testing/windowgrab.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <utility>

using form::testing::Desktop;
using form::testing::MessageAnswerer;
using form::testing::widget;

namespace {

// Until the next level click the can stays where it is, the chase on or off:
// a test whose ending rests on the pushes alone must not race its timer.
void holdTheChaseStill(const race::RaceWindow &window) { window.controls().timer1->setInterval(0); }

// What a row of the binding's table does with the window it is given.
using RaceWindowCheck = std::function<void(race::RaceWindow &)>;

} // namespace

// Lets a table row carry a function. QTest::addColumn needs the type known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(RaceWindowCheck)

class RaceWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once, before the first test.
    void initTestCase();
    void opensOnTheTrackWithPushUnusable();
    void onlyTheRefereeRunsAtOpen_data();
    void onlyTheRefereeRunsAtOpen();
    void levelSetsTheChaseTimer_data();
    void levelSetsTheChaseTimer();
    void bindingServesTheWindow_data();
    void bindingServesTheWindow();
    void buttonsShowTheirColoursOnYellow_data();
    void buttonsShowTheirColoursOnYellow();
    void pushTakesNoClickBeforeALevel();
    void wonRaceShowsItsMessagesAndEndsTheProgram();
    void lostRaceSaysGameOverAndCloses();
    void escapeNeedsTheFinishLine();
    void gradeFollowsTheClock_data();
    void gradeFollowsTheClock();
    void trackAndSpritesAreNamedForAScreenReader_data();
    void trackAndSpritesAreNamedForAScreenReader();
    void pushesThroughTheWindowSystemAreNeverLost();
    void closeBoxDuringTheRaceEndsWithoutMessages();
    void messageHeldOpenLetsNoTickThrough();

private:
    // Shared by the tests that only look at a window. Their rows hold pointers to its controls, so
    // it has to outlive the _data functions that fetch them.
    form::testing::ShownWindow<race::RaceWindow> shownWindow;
};

void RaceWindowTest::initTestCase()
{
    // Tests open and close windows one after another; without this, closing the last one could
    // make the application quit in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
    form::setUpApplication(*qobject_cast<QApplication *>(qApp), QStringLiteral("Scurrix"));
}

void RaceWindowTest::opensOnTheTrackWithPushUnusable()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Scurrix"));
    QCOMPARE(window.size(), QSize(379, 298));
    QCOMPARE(window.controls().command1->text(), QStringLiteral("PUSH!!"));
    QVERIFY(!window.controls().command1->isEnabled());
    QCOMPARE(window.controls().label1->text(), QStringLiteral("TIME"));
    // The track comes first in the focus order, so it has the focus at the start; PUSH!! could not
    // take it while disabled.
    QCOMPARE(QApplication::focusWidget(), window.controls().picture1);
    QVERIFY(!window.windowIcon().isNull());
}

void RaceWindowTest::onlyTheRefereeRunsAtOpen_data()
{
    QTest::addColumn<QTimer *>("timer");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("running");
    const race::RaceWindow::Controls &c = shownWindow().controls();
    // The cast makes the value's type match the column's, which Qt Test compares exactly: a
    // QtTimer pointer would not do for a QTimer column.
    QTest::newRow("Timer1, the chase") << static_cast<QTimer *>(c.timer1) << 0 << false;
    QTest::newRow("Timer2, the referee") << static_cast<QTimer *>(c.timer2) << 50 << true;
    QTest::newRow("Timer3, the clock") << static_cast<QTimer *>(c.timer3) << 10 << false;
}

void RaceWindowTest::onlyTheRefereeRunsAtOpen()
{
    QFETCH(QTimer *, timer);
    QFETCH(int, interval);
    QFETCH(bool, running);
    QCOMPARE(timer->interval(), interval);
    QCOMPARE(timer->isActive(), running);
    // Qt's default coarse timers may stray by some percent from their interval, which would show
    // on a clock that adds a fixed 0.01 for each 10 ms tick.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
}

void RaceWindowTest::levelSetsTheChaseTimer_data()
{
    QTest::addColumn<int>("level"); // 2, 3, 4: Command2, Command3, Command4
    QTest::addColumn<int>("interval");
    QTest::newRow("初級") << 2 << 200;
    QTest::newRow("中級") << 3 << 170;
    QTest::newRow("上級") << 4 << 130;
}

void RaceWindowTest::levelSetsTheChaseTimer()
{
    QFETCH(int, level);
    QFETCH(int, interval);
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const race::RaceWindow::Controls &c = window.controls();
    // The row's number is the button's number, so 2 picks index 0 and 4 picks index 2.
    QPushButton *const levels[] = {c.command2, c.command3, c.command4};
    QTest::mouseClick(levels[level - 2], Qt::LeftButton);
    QCOMPARE(c.timer1->interval(), interval);
    // The level click sets the pace alone. The push that follows turns on the chase and the clock,
    // and must leave the interval as the level set it.
    QVERIFY(!c.timer1->isActive());
    QTest::mouseClick(c.command1, Qt::LeftButton);
    QVERIFY(c.timer1->isActive());
    QCOMPARE(c.timer1->interval(), interval);
    QVERIFY(c.timer3->isActive());
    QCOMPARE(c.timer3->interval(), 10);
}

// What the Qt binding does for every window, each behaviour once here, on
// this layout: each row starts with the window shown and active.
void RaceWindowTest::bindingServesTheWindow_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<RaceWindowCheck>("check");
    using race::RaceWindow;
    // Three keys, one step each: 48 + 3 = 51. A key that did nothing, or one that pushed twice,
    // would show in the sum.
    QTest::newRow("Space, Return and Enter on PUSH!! push a step each")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               QTest::mouseClick(c.command2, Qt::LeftButton); // PUSH!! takes the focus only once usable
               holdTheChaseStill(window);
               c.command1->setFocus(Qt::TabFocusReason);
               for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                   form::testing::pressKeyThroughWindowSystem(window, key);
               QCOMPARE(window.state().playerX, 51.0f);
           });
    QTest::newRow("Tab goes from the track to PUSH!! and the levels")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               // PUSH!! has to be enabled first, or Tab would skip it and the list would come out
               // differently.
               QTest::mouseClick(c.command2, Qt::LeftButton);
               // The walk begins at the last stop, so five steps wrap round to the track and pass
               // each stop once.
               QCOMPARE(form::testing::visitedByTab(c.command4, 5),
                        QList<QWidget *>({c.picture1, c.command1, c.command2, c.command3, c.command4}));
           });
    QTest::newRow("every tab stop shows the focus, the track's over the room")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               QTest::mouseClick(c.command2, Qt::LeftButton);
               // The helper returns the stops that fail, so an empty list is the pass and a
               // failure names the culprits.
               QCOMPARE(form::testing::stopsNotShowingTheFocus(window, {c.picture1, c.command1, c.command2,
                                                                        c.command3, c.command4}),
                        QStringList());
           });
    QTest::newRow("captions without a font of their own fit a large desktop font")
        << Desktop::LargeFont << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               // These are the controls whose layout rows give an empty font. PUSH!! and TIME name
               // their own font and size, so they are left out.
               for (QWidget *control : QList<QWidget *>{c.command2, c.command3, c.command4, c.label2})
                   QVERIFY2(form::testing::captionFits(control),
                            qPrintable(form::testing::accessibleName(control)));
           });
    QTest::newRow("twenty Press actions on PUSH!! are twenty steps")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               QVERIFY(form::testing::pressAction(c.command3));
               // The action may take effect only once the event loop runs, so the result is waited
               // for, here and for the position below.
               QTRY_VERIFY(c.command1->isEnabled());
               QCOMPARE(c.timer1->interval(), 170);
               // Comes after the interval check, because it overwrites the 170 that the level has
               // just set.
               holdTheChaseStill(window);
               for (int i = 0; i < 20; ++i)
                   QVERIFY(form::testing::pressAction(c.command1));
               QTRY_COMPARE(window.state().playerX, 68.0f);
               // The sprite's x is relative to the track it sits in, so it equals the position in
               // track units: 48 + 20 = 68.
               QCOMPARE(c.image1->x(), 68);
           });
    QTest::newRow("a screen reader reads the captions")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               QCOMPARE(form::testing::accessibleName(c.command1), QStringLiteral("PUSH!!"));
               QCOMPARE(form::testing::accessibleName(c.command4), QStringLiteral("上級"));
               QCOMPARE(form::testing::accessibleName(c.label1), QStringLiteral("TIME"));
               QCOMPARE(form::testing::accessibleName(c.label2), QStringLiteral("秒"));
           });
    QTest::newRow("TIME and 秒 keep their black on yellow under a dark palette, the race's time too")
        << Desktop::Dark << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               const QImage atOpen = form::testing::grabWindow(window);
               // Stands in for a running race: a long, drifted sum takes up far more of the label
               // than TIME does.
               c.label1->setCaption("12.0099999999998");
               const QImage running = form::testing::grabWindow(window);
               for (const QImage &grab : {atOpen, running})
                   for (QLabel *label : QList<QLabel *>{c.label1, c.label2})
                       QVERIFY2(form::testing::textContrast(grab, label->geometry()) >= 4.5,
                                qPrintable(label->text()));
           });
    QTest::newRow("the room, the sprites, PUSH!! and TIME are drawn at the screen's ratio")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               if (window.devicePixelRatio() < 2)
                   QSKIP("a screen of ordinary density has no detail finer than a layout pixel");
               // The track's focus frame would lie over the room.
               window.controls().command2->setFocus();
               const QImage grab = form::testing::grabWindow(window);
               // Window coordinates. The track is placed at 8, its content begins 1 further in,
               // and the cockroach is 48 along it and 128 down. The room's region is 120 high, so
               // it ends at 129, above the sprites at 137. The region for PUSH!! is inset from the
               // button's edges by 8 and 14, which leaves 153 - 16 = 137 by 73 - 28 = 45.
               const std::pair<const char *, QRect> regions[] = {{"cockroach",
                                                                  QRect(8 + 1 + 48, 8 + 1 + 128, 32, 32)},
                                                                 {"spray can",
                                                                  QRect(8 + 1, 8 + 1 + 128, 32, 32)},
                                                                 {"room", QRect(9, 9, 358, 120)},
                                                                 {"PUSH!!", QRect(120, 230, 137, 45)},
                                                                 {"TIME", QRect(272, 216, 89, 49)}};
               for (const auto &[name, region] : regions)
                   QVERIFY2(form::testing::drawnAtDeviceResolution(grab, region), name);
           });
    QTest::newRow("clicks on PUSH!! and 上級 under the first message move nothing")
        << Desktop::AsItIs << RaceWindowCheck([](RaceWindow &window) {
               const RaceWindow::Controls &c = window.controls();
               QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
               MessageAnswerer answerer(50);
               float playerAtFirstMessage = 0;
               answerer.onShown = [&](QMessageBox *) {
                   // Only the first box gets the clicks; the later four are left to be answered as
                   // usual.
                   if (answerer.texts.size() != 1)
                       return;
                   // Recorded before the clicks, so that the comparison at the end shows whether
                   // one of them moved the cockroach.
                   playerAtFirstMessage = window.state().playerX;
                   for (int i = 0; i < 20; ++i) {
                       form::testing::clickThroughWindowSystem(c.command1);
                       form::testing::clickThroughWindowSystem(c.command4);
                   }
               };
               form::testing::clickThroughWindowSystem(c.command2);
               holdTheChaseStill(window);
               // Exactly the 52 pushes from 48 to 100, so the referee's next tick finds the race
               // won.
               for (int i = 0; i < 52; ++i)
                   form::testing::clickThroughWindowSystem(c.command1);

               QTRY_COMPARE(ended.count(), 1);
               QCOMPARE(answerer.texts.size(), 5);
               // The five boxes come one after another. Two open at once would mean that a tick
               // had started the ending again.
               QCOMPARE(answerer.mostOpenAtOnce, 1);
               QCOMPARE(playerAtFirstMessage, 100.0f);
               QCOMPARE(window.state().playerX, 100.0f);
               QCOMPARE(c.timer1->interval(), 0); // no level click came through
           });
}

void RaceWindowTest::bindingServesTheWindow()
{
    QFETCH(Desktop, desktop);
    QFETCH(RaceWindowCheck, check);
    // A platform theme sets the desktop up before the window is built.
    const form::testing::DesktopAs desktopAs(desktop);
    // Declared after desktopAs and so destroyed before it: the window lives its whole life under
    // the desktop chosen for the row.
    race::RaceWindow window;
    window.show();
    // Active, not merely exposed, because the rows that send keys or follow the focus need the
    // window to hold the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    check(window);
}

void RaceWindowTest::buttonsShowTheirColoursOnYellow_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QColor>("colour");
    // The track begins at 8, so (3, 3) is bare background. The lowest button ends at 266 + 25 =
    // 291 and the window at 298, which leaves (200, 295) bare as well.
    QTest::newRow("yellow background") << QPoint(3, 3) << QColor(255, 255, 0);
    QTest::newRow("yellow below the buttons") << QPoint(200, 295) << QColor(255, 255, 0);
    // Each point on a button lies a few pixels inside its top left corner: the level buttons start
    // at x 24, at y 216, 241 and 266, and PUSH!! at (112, 216).
    QTest::newRow("初級 cyan") << QPoint(30, 220) << QColor(0, 255, 255);
    QTest::newRow("中級 green") << QPoint(30, 245) << QColor(0, 255, 0);
    QTest::newRow("上級 red") << QPoint(30, 270) << QColor(255, 0, 0);
    QTest::newRow("PUSH!! blue") << QPoint(118, 222) << QColor(0, 0, 255);
}

void RaceWindowTest::buttonsShowTheirColoursOnYellow()
{
    QFETCH(QPoint, place);
    QFETCH(QColor, colour);
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage picture = form::testing::grabWindow(window);
    // The grab is measured in device pixels, the window in layout pixels. On a screen of ratio 2
    // the picture is 758 by 596.
    QCOMPARE(picture.size(), window.size() * window.devicePixelRatio());
    QCOMPARE(form::testing::colourAt(picture, place), colour);
}

void RaceWindowTest::pushTakesNoClickBeforeALevel()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *cockroach = window.controls().image1;
    // The button is disabled, so Qt drops the click before the rules hear of it. The timers, the
    // state, the sprite and the caption must all be untouched.
    QTest::mouseClick(window.controls().command1, Qt::LeftButton);
    QVERIFY(!window.controls().timer1->isOn());
    QVERIFY(!window.controls().timer3->isOn());
    QCOMPARE(window.state().playerX, 48.0f);
    QCOMPARE(cockroach->x(), 48);
    QCOMPARE(window.controls().label1->text(), QStringLiteral("TIME"));

    QTest::mouseClick(window.controls().command2, Qt::LeftButton);
    QVERIFY(window.controls().command1->isEnabled());
    QTest::mouseClick(window.controls().command1, Qt::LeftButton);
    QCOMPARE(window.state().playerX, 49.0f);
    QCOMPARE(cockroach->x(), 49);
}

void RaceWindowTest::wonRaceShowsItsMessagesAndEndsTheProgram()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
    // Has to exist before the race can end: the boxes come from a timer's tick inside the waiting
    // loops below, and somebody must close them.
    MessageAnswerer answerer;

    const race::RaceWindow::Controls &c = window.controls();
    QTest::mouseClick(c.command2, Qt::LeftButton);
    holdTheChaseStill(window);
    // The first push starts the clock, so this one comes alone, and the wait below can see a real
    // tick reach the label.
    QTest::mouseClick(c.command1, Qt::LeftButton);
    // The clock's own ticks, then none: the time shown is the time told.
    QTRY_VERIFY(c.label1->text() != QStringLiteral("TIME"));
    c.timer3->setInterval(0);
    // Starts at 1 because one push has been made already; 51 more take the cockroach from 49 to
    // 100.
    for (int i = 1; i < 52; ++i)
        QTest::mouseClick(c.command1, Qt::LeftButton);
    QCOMPARE(window.state().playerX, 100.0f);

    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(answerer.texts.size(), 5);
    QCOMPARE(answerer.texts.at(0), QStringLiteral("(=￣▽￣=)Ｖ やったね"));
    QCOMPARE(answerer.texts.at(1), QStringLiteral("こうしてゴキブリ君は殺虫地獄から逃げ出せました"));
    // How many ticks the real clock made is unknown, so the message is checked against the label
    // instead of a fixed number.
    QCOMPARE(answerer.texts.at(2), "TIME=" + c.label1->text());
    QCOMPARE(answerer.texts.at(3), QStringLiteral("評価、、、、、、、、"));
    QCOMPARE(answerer.texts.at(4), QStringLiteral("ゴシゴシ(-_＼)(/_-)三( ゜Д゜) ス、スゲー!"));
    // Five boxes, each with the program's name as its title.
    QCOMPARE(answerer.titles, QStringList(5, QStringLiteral("Scurrix")));
}

void RaceWindowTest::lostRaceSaysGameOverAndCloses()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
    // Each box stays open a while: the chase and referee ticks that arrive
    // meanwhile must change nothing.
    MessageAnswerer answerer(300);
    QWidget *can = window.controls().image2;
    QList<int> canAtEachMessage;
    // Noted as each box opens, so that a can creeping on between the first and the second would be
    // caught.
    answerer.onShown = [&](QMessageBox *) { canAtEachMessage << can->x(); };

    QTest::mouseClick(window.controls().command4, Qt::LeftButton);
    QTest::mouseClick(window.controls().command1, Qt::LeftButton);

    // One push leaves the cockroach at 49, so the can needs 39 ticks of 130 ms, about 5.1 seconds.
    // That is longer than QTRY_VERIFY waits by default, hence the wider limit.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 15000);
    QCOMPARE(answerer.texts, QStringList({"死ぬぅ～～", "GAME OVER"}));
    QCOMPARE(canAtEachMessage.size(), 2);
    QCOMPARE(canAtEachMessage.at(1), canAtEachMessage.at(0));
    QCOMPARE(can->x(), canAtEachMessage.at(0));
    // The catch falls on the step that touches, with no overshoot, because the referee looks every
    // 50 ms and the can moves only every 130.
    QCOMPARE(window.state().chaserX + 10, window.state().playerX);
    // A lost race closes the window without asking for the program's end, which is what sets it
    // apart from a win.
    QCOMPARE(ended.count(), 0);
}

// One push short of the line the referee lets the race go on, tick after
// tick; the push onto the line ends it.
void RaceWindowTest::escapeNeedsTheFinishLine()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
    MessageAnswerer answerer;
    const race::RaceWindow::Controls &c = window.controls();
    QTest::mouseClick(c.command2, Qt::LeftButton);
    holdTheChaseStill(window);
    // 51 pushes leave the cockroach at 99.
    for (int i = 0; i < 51; ++i)
        QTest::mouseClick(c.command1, Qt::LeftButton);
    // Created after the pushes, so each tick it counts has seen the cockroach at 99. Three of them
    // rule out an ending that is merely late.
    QSignalSpy referee(c.timer2, &QTimer::timeout);
    QTRY_VERIFY(referee.count() >= 3);
    QVERIFY(!window.state().decided);
    QVERIFY(answerer.texts.isEmpty());

    QTest::mouseClick(c.command1, Qt::LeftButton);
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(answerer.texts.at(0), QStringLiteral("(=￣▽￣=)Ｖ やったね"));
}

void RaceWindowTest::gradeFollowsTheClock_data()
{
    QTest::addColumn<int>("clockTicks");
    QTest::addColumn<QString>("grade");
    // The counts are ticks of 0.01 s. The sum of 1200 drifts just below 12 and that of 2000 just
    // above 20, so the grades change exactly between these rows.
    QTest::newRow("a tick short of 12 s") << 1200 << "ゴシゴシ(-_＼)(/_-)三( ゜Д゜) ス、スゲー!";
    QTest::newRow("a tick past 12 s") << 1201 << "o(-_-;*) ウゥム…";
    QTest::newRow("a tick short of 20 s") << 1999 << "o(-_-;*) ウゥム…";
    QTest::newRow("20 s") << 2000 << "(≧◇≦)乂ダメダメッ!";
}

// The clock is the test's: it stands still, and its ticks come when the test
// sends them, as the timer would.
void RaceWindowTest::gradeFollowsTheClock()
{
    QFETCH(int, clockTicks);
    QFETCH(QString, grade);
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
    MessageAnswerer answerer;
    const race::RaceWindow::Controls &c = window.controls();
    QTest::mouseClick(c.command2, Qt::LeftButton);
    holdTheChaseStill(window);
    // Set before the first push turns the clock on, so no tick of its own can add to the ones
    // counted out below.
    c.timer3->setInterval(0);
    // Stops at 99, one short of the line, so the race stays open while the ticks are sent. After a
    // decision the clock would ignore them.
    for (int i = 0; i < 51; ++i)
        QTest::mouseClick(c.command1, Qt::LeftButton);
    // timeout is a private signal of QTimer and cannot be emitted from outside, so it is invoked
    // by name. The slot runs within the call, and the sum grows by 0.01 each time.
    for (int tick = 0; tick < clockTicks; ++tick)
        QMetaObject::invokeMethod(c.timer3, "timeout");
    // The 52nd push reaches the line with the clock's sum already complete.
    QTest::mouseClick(c.command1, Qt::LeftButton);

    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(answerer.texts.size(), 5);
    QCOMPARE(answerer.texts.at(2), "TIME=" + c.label1->text());
    QCOMPARE(answerer.texts.at(4), grade);
}

// The names the layout gives where there is no caption to read.
void RaceWindowTest::trackAndSpritesAreNamedForAScreenReader_data()
{
    QTest::addColumn<QWidget *>("control");
    QTest::addColumn<QString>("name");
    const race::RaceWindow::Controls &c = shownWindow().controls();
    // widget() gives the pointer the column's type, QWidget *, for controls of different classes.
    QTest::newRow("track") << widget(c.picture1) << "コース";
    QTest::newRow("cockroach") << widget(c.image1) << "ゴキブリ";
    QTest::newRow("spray can") << widget(c.image2) << "殺虫スプレー";
}

void RaceWindowTest::trackAndSpritesAreNamedForAScreenReader()
{
    QFETCH(QWidget *, control);
    QFETCH(QString, name);
    QCOMPARE(form::testing::accessibleName(control), name);
}

void RaceWindowTest::pushesThroughTheWindowSystemAreNeverLost()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    form::testing::clickThroughWindowSystem(window.controls().command2);
    holdTheChaseStill(window);
    // 40 pushes end at 88, short of the line, so no message can cut the series off. A push dropped
    // or merged on its way through the event queue would leave a smaller number.
    for (int i = 0; i < 40; ++i)
        form::testing::clickThroughWindowSystem(window.controls().command1);
    QCOMPARE(window.state().playerX, 88.0f);
    QCOMPARE(window.controls().image1->x(), 88);
}

void RaceWindowTest::closeBoxDuringTheRaceEndsWithoutMessages()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageAnswerer answerer;
    form::testing::clickThroughWindowSystem(window.controls().command4);
    form::testing::clickThroughWindowSystem(window.controls().command1);
    // Waits for a step of the can, so the window is closed while the race is really running and
    // its timers have begun to tick.
    QTRY_VERIFY(window.state().chaserX > 0);

    form::testing::closeFromCloseBox(window);
    QVERIFY(!window.isVisible());
    const race::RaceWindow::Controls &c = window.controls();
    // The referee counts too, although it has run since the window opened: a tick after closing
    // could still judge the race. Comparing lists shows the three states together if one is wrong.
    QCOMPARE(QList<bool>({c.timer1->isOn(), c.timer2->isOn(), c.timer3->isOn()}),
             QList<bool>({false, false, false}));
    // Gives events still in the queue their chance to open a box before the check that none
    // appeared.
    QCoreApplication::processEvents();
    QVERIFY(answerer.texts.isEmpty());
}

void RaceWindowTest::messageHeldOpenLetsNoTickThrough()
{
    race::RaceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Long enough for thirty chase and referee ticks to be due meanwhile.
    MessageAnswerer answerer;
    // 1500 ms cover 30 referee periods of 50 ms and 11 chase periods of 130.
    answerer.firstHoldMilliseconds = 1500;
    race::RaceState atFirstMessage;
    QString timeAtFirstMessage;
    bool changedWhileOpen = false;
    answerer.onShown = [&](QMessageBox *) {
        // The snapshot is taken under the first box only, so the second box is measured against
        // the same values.
        if (answerer.texts.size() == 1) {
            atFirstMessage = window.state();
            timeAtFirstMessage = window.controls().label1->text();
        }
    };
    answerer.whileOpen = [&](QMessageBox *) {
        // The flag keeps its value once true, so a change seen at one moment is not lost if a
        // later look finds things equal.
        changedWhileOpen = changedWhileOpen || window.state().chaserX != atFirstMessage.chaserX
                           || window.controls().label1->text() != timeAtFirstMessage;
    };
    form::testing::clickThroughWindowSystem(window.controls().command4);
    form::testing::clickThroughWindowSystem(window.controls().command1);

    // As in the lost race above, the can needs about 5 seconds to catch up, and the held box adds
    // its own 1.5.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 15000);
    QCOMPARE(answerer.texts, QStringList({"死ぬぅ～～", "GAME OVER"}));
    QCOMPARE(answerer.mostOpenAtOnce, 1);
    QVERIFY(!changedWhileOpen);
    // Checked again after closing, to cover the time between the last look under a box and the
    // end.
    QCOMPARE(window.state().chaserX, atFirstMessage.chaserX);
}

// Creates the QApplication that the widgets need before the first test runs.
QTEST_MAIN(RaceWindowTest)
#include "tst_racewindow.moc"
