/*
 * Drives the real slot window through clicks, keys, accessibility actions and window states, then
 * checks its labels, timers, beeps, message boxes and painted pixels. Most tests build a window of
 * their own, wait for it to be exposed or active and act on its controls; tests with a table of
 * rows run once per row. Rows that carry widget pointers take them from one window kept for the
 * whole run. Reels tick on real timers, so a test either waits for a change or holds the reels
 * before relying on their digits. A message box opens inside the click that causes it, so an
 * answerer has to exist before that click.
 */
#include "qt/application.h"
#include "qt/controls.h"
#include "qt/digitlabel.h"
#include "qt/fonts.h"
#include "qt/qtform.h"
#include "slotwindow.h"
#include "testing/assistive.h"
#include "testing/desktopconditions.h"
#include "testing/messageanswerer.h"
#include "testing/shownwindow.h"
#include "testing/userinput.h"
#include "testing/widgetcolumn.h"
#include "testing/windowgrab.h"

#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>

using form::testing::Desktop;
using form::testing::MessageAnswerer;
using form::testing::widget;

namespace {

const QString kFever = QStringLiteral("ふぃーばー!!");
const QString kGameOver = QStringLiteral("Game Over!!");

// Qt Test hands these events straight to the widget, past the window system, so an open modal box
// does not keep them away. Tests about what a box blocks use clickThroughWindowSystem instead. The
// button's handler runs before this returns, along with any message box it opens.
void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Reads the captions in reel order, so two results can be compared as a whole to see whether any
// reel has moved.
QStringList digits(const slot::SlotWindow &window)
{
    const slot::SlotWindow::Controls &c = window.controls();
    return {c.label1->text(), c.label2->text(), c.label3->text()};
}

// Counts how often the first text occurs: for 7 7 3 that is 2 of 3, so no match. The list must not
// be empty, because first() needs an element.
bool allEqual(const QStringList &texts) { return texts.count(texts.first()) == texts.size(); }

// Switched on by the rules, whether or not it ticks.
bool anyReelTimerActive(const slot::SlotWindow &window)
{
    const slot::SlotWindow::Controls &c = window.controls();
    // Asking isOn keeps the check meaningful after holdReelsStill: a held reel still counts as on
    // until its STOP, so a false result shows that the rules switched it off.
    return c.timer1->isOn() || c.timer2->isOn() || c.timer3->isOn();
}

// The reels keep their digits from now on, spinning or not: a test whose
// ending rests on the digits the STOPs find must not race reel 3's 49 ms,
// which a loaded machine lets pass between two clicks.
void holdReelsStill(const slot::SlotWindow &window)
{
    const slot::SlotWindow::Controls &c = window.controls();
    // At interval 0 a form::QtTimer stays quiet, where a plain QTimer would fire whenever the
    // event loop is idle. Call this before the first event processing after start if the reels
    // must still read 0 0 0.
    for (form::QtTimer *timer : {c.timer1, c.timer2, c.timer3})
        timer->setInterval(0);
}

// What a row of the binding's table does with the window it is given.
using SlotWindowCheck = std::function<void(slot::SlotWindow &)>;

} // namespace

// Lets a std::function travel through addColumn and QFETCH. The macro has to stand at global
// scope, after the alias, and so outside the unnamed namespace.
Q_DECLARE_METATYPE(SlotWindowCheck)

class SlotWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the tests through these private slots. It runs initTestCase once before the
    // others, and calls a function ending in _data to fill the rows for the test of the same name.
    void initTestCase();
    void opensWithTenCreditsAndOnlyStartUsable();
    void startSpinsEachReelAtItsPace_data();
    void startSpinsEachReelAtItsPace();
    void bindingServesTheWindow_data();
    void bindingServesTheWindow();
    void stopButtonsNameTheirReel_data();
    void stopButtonsNameTheirReel();
    void maximizeIsTakenBack();
    void controlOnTopAt_data();
    void controlOnTopAt();
    void reelWindowPanelAndButtonsShowTheirColours_data();
    void reelWindowPanelAndButtonsShowTheirColours();
    void digitsAreOrangeInTheReelWindow();
    void digitsLookAsALabelDrawsThem_data();
    void digitsLookAsALabelDrawsThem();
    void screenKeepsNothingOfAnEarlierDigit_data();
    void screenKeepsNothingOfAnEarlierDigit();
    void wholeRoundThroughClicks();
    void nothingTicksOrBeepsWhileAMessageIsOpen_data();
    void nothingTicksOrBeepsWhileAMessageIsOpen();
    void closeBoxWhileSpinningEndsWithoutMessages();

private:
    // Shared by the tests whose rows store pointers to its controls. The window must outlive the
    // _data function that read them, and a test using it should leave it as it found it, since
    // later tests see the same window.
    form::testing::ShownWindow<slot::SlotWindow> shownWindow;
};

void SlotWindowTest::initTestCase()
{
    // Tests close and destroy their windows one after another. Without this, the closing of the
    // last visible one would ask the application to quit in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // The name given here is the one later expected as the window's title and as the title of each
    // message box.
    form::setUpApplication(*qobject_cast<QApplication *>(qApp), QStringLiteral("Reelora"));
}

void SlotWindowTest::startSpinsEachReelAtItsPace_data()
{
    QTest::addColumn<int>("reel");
    QTest::addColumn<int>("interval");
    QTest::newRow("Timer1, reel 1") << 1 << 100;
    QTest::newRow("Timer2, reel 2") << 2 << 67;
    QTest::newRow("Timer3, reel 3") << 3 << 49;
}

void SlotWindowTest::startSpinsEachReelAtItsPace()
{
    QFETCH(int, reel);
    QFETCH(int, interval);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const slot::SlotWindow::Controls &c = window.controls();
    // Held as plain QTimer pointers, so interval, isActive and timerType are asked of the Qt timer
    // underneath and not of anything form::QtTimer declares over it.
    QTimer *const timers[] = {c.timer1, c.timer2, c.timer3};
    QTimer *timer = timers[reel - 1];
    // The pace is already set before start is clicked, while the timer is idle; the same value is
    // checked again afterwards, so starting must not alter it.
    QCOMPARE(timer->interval(), interval);
    QVERIFY(!timer->isActive());
    click(c.command1);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), interval);
    // Qt's default coarse timer may stray by about 5 percent, 5 ms on reel 1's 100 ms. A precise
    // one keeps to the millisecond as far as the system allows.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
}

// What the Qt binding does for every window, each behaviour once here, on
// this layout: each row starts with the window shown and active.
void SlotWindowTest::bindingServesTheWindow_data()
{
    QTest::addColumn<Desktop>("desktop");
    // Each row carries its own check as a function returning void, which QCOMPARE and QVERIFY need
    // because they leave the enclosing function with a bare return.
    QTest::addColumn<SlotWindowCheck>("check");
    using slot::SlotWindow;
    QTest::newRow("Space, Return and Enter on start cost a credit each")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               // The keys are sent to the window and land on whichever widget has the focus, so
               // start must hold it first. Three presses then take the 10 credits to 7.
               QCOMPARE(QApplication::focusWidget(), window.controls().command1);
               for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                   form::testing::pressKeyThroughWindowSystem(window, key);
               QCOMPARE(window.controls().label4->text(), QStringLiteral("7"));
           });
    QTest::newRow("Tab goes from start to the second, third and first STOP")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               // With every STOP usable, Tab visits all four buttons.
               for (QPushButton *button : {c.command1, c.command2, c.command3})
                   click(button);
               // The chain is closed: from the first STOP it passes start, the second and the
               // third STOP and comes back. A further tab stop, such as the panel, would take one
               // of the four places and break the comparison.
               QCOMPARE(form::testing::visitedByTab(c.command2, 4),
                        QList<QWidget *>({c.command1, c.command3, c.command4, c.command2}));
           });
    QTest::newRow("every tab stop shows the focus")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               // A whole round on reels held at 0 0 0 leaves every STOP usable, the
               // reels still and the fever's box answered; the box took the window's
               // activation with it.
               MessageAnswerer answerer;
               // Has to come before start is clicked. A single tick could break the 0 0 0 match,
               // and then no fever box would appear and the list of texts would be empty.
               holdReelsStill(window);
               for (QPushButton *button : {c.command1, c.command2, c.command3, c.command4})
                   click(button);
               QCOMPARE(answerer.texts, QStringList{kFever});
               window.activateWindow();
               QVERIFY(QTest::qWaitForWindowActive(&window));
               QCOMPARE(form::testing::stopsNotShowingTheFocus(window, {c.command1, c.command3, c.command4,
                                                                        c.command2}),
                        QStringList());
           });
    QTest::newRow("captions without a font of their own fit a large desktop font")
        << Desktop::LargeFont << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               for (QWidget *control :
                    QList<QWidget *>{c.command2, c.command3, c.command4, c.command1, c.label5, c.label6})
                   QVERIFY2(form::testing::captionFits(control),
                            qPrintable(form::testing::accessibleName(control)));
               // "残り" ends before the credits begin.
               QVERIFY(c.label5->x() + c.label5->fontMetrics().horizontalAdvance(c.label5->text())
                       <= c.label4->x());
           });
    QTest::newRow("six Press actions on start cost six credits")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               // Presses that follow each other closely must count singly, none lost in one still
               // under way: 10 - 6 = 4.
               for (int i = 0; i < 6; ++i)
                   QVERIFY(form::testing::pressAction(c.command1));
               // Waits for the label, as a press asked for through accessibility need not have
               // reached the button when the call returns. The next line checks that the window's
               // state agrees with what is shown.
               QTRY_COMPARE(c.label4->text(), QStringLiteral("4"));
               QCOMPARE(window.state().credits, 4);
           });
    QTest::newRow("a screen reader reads the captions and the digits")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               QCOMPARE(form::testing::accessibleName(c.command1), QStringLiteral("start"));
               QCOMPARE(form::testing::accessibleName(c.command2), QStringLiteral("STOP"));
               QCOMPARE(form::testing::accessibleName(c.label1), QStringLiteral("0"));
               QCOMPARE(form::testing::accessibleName(c.label4), QStringLiteral("10"));
               QCOMPARE(form::testing::accessibleName(c.label5), QStringLiteral("残り"));
           });
    QTest::newRow("a screen reader meets the buttons and the digits, not the panel")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               const QList<QWidget *> read = form::testing::accessibleChildren(&window);
               // The panel is a disabled button without a caption, used as a background. A screen
               // reader that met it would announce a button with no name.
               QVERIFY(!read.contains(c.command5));
               for (QWidget *control : QList<QWidget *>{c.command1, c.command2, c.label1, c.label4})
                   QVERIFY(read.contains(control));
           });
    QTest::newRow("残り, the credits and 回 keep their black on grey under a dark palette")
        << Desktop::Dark << SlotWindowCheck([](SlotWindow &window) {
               // A dark palette gives labels light text by default, which would fade on the fixed
               // grey field. The contrast is measured on the painted picture, so it covers what is
               // drawn and not just what the palette says.
               const SlotWindow::Controls &c = window.controls();
               const QImage picture = form::testing::grabWindow(window);
               for (QLabel *label : QList<QLabel *>{c.label5, c.label4, c.label6})
                   QVERIFY2(form::testing::textContrast(picture, label->geometry()) >= 4.5,
                            qPrintable(label->text()));
           });
    QTest::newRow("the diamond, a digit, start and the credits are drawn at the screen's ratio")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               if (window.devicePixelRatio() < 2)
                   QSKIP("a screen of ordinary density has no detail finer than a layout pixel");
               // The credits' region stops short of the diamond's edge.
               const QImage grab = form::testing::grabWindow(window);
               // The rectangles are in layout pixels. The first spans columns 0 to 71 and so ends
               // right where the reel window begins at 72; the digit's spans rows 24 to 72, the
               // full height of that window.
               const std::pair<const char *, QRect> regions[] = {{"diamond edge", QRect(0, 60, 72, 80)},
                                                                 {"first digit", QRect(80, 24, 48, 49)},
                                                                 {"start caption", QRect(130, 122, 50, 20)},
                                                                 {"credits", QRect(136, 152, 30, 28)}};
               for (const auto &[name, region] : regions)
                   QVERIFY2(form::testing::drawnAtDeviceResolution(grab, region), name);
           });
    QTest::newRow("clicks on the buttons under the fever's box change no credit")
        << Desktop::AsItIs << SlotWindowCheck([](SlotWindow &window) {
               const SlotWindow::Controls &c = window.controls();
               MessageAnswerer answerer(100);
               QString creditsAtMessage;
               // Must be set before the third STOP, because that click does not come back until
               // the box has been answered. The forty clicks go through the window system so that
               // the box's modality decides whether they arrive.
               answerer.onShown = [&](QMessageBox *) {
                   creditsAtMessage = c.label4->text();
                   for (int i = 0; i < 10; ++i)
                       for (QPushButton *button : {c.command1, c.command2, c.command3, c.command4})
                           form::testing::clickThroughWindowSystem(button);
               };
               // Ten starts leave 0 credits; stopped before any tick the reels
               // match, so the third STOP shows the fever and then, at 2
               // credits, no end.
               holdReelsStill(window);
               for (int i = 0; i < 10; ++i)
                   form::testing::clickThroughWindowSystem(c.command1);
               QCOMPARE(c.label4->text(), QStringLiteral("0"));
               form::testing::clickThroughWindowSystem(c.command2);
               form::testing::clickThroughWindowSystem(c.command3);
               form::testing::clickThroughWindowSystem(c.command4);

               QCOMPARE(answerer.texts, QStringList{kFever});
               // More than one box open at a time would mean that a click reached the window
               // beneath and ended another round from within the first message.
               QCOMPARE(answerer.mostOpenAtOnce, 1);
               // The box opens before the win is paid: the label still reads 0 while it is up, and
               // 0 + 2 = 2 once it has been answered.
               QCOMPARE(creditsAtMessage, QStringLiteral("0"));
               QCOMPARE(c.label4->text(), QStringLiteral("2"));
               QVERIFY(!anyReelTimerActive(window));
           });
}

void SlotWindowTest::bindingServesTheWindow()
{
    QFETCH(Desktop, desktop);
    QFETCH(SlotWindowCheck, check);
    // A platform theme sets the desktop up before the window is built.
    const form::testing::DesktopAs desktopAs(desktop);
    slot::SlotWindow window;
    window.show();
    // Waits for activation, not just exposure, because rows send keys and look at the focus, which
    // only an active window has.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Stays the last statement. A failed check inside the row's function returns from that
    // function only, so anything placed after this call would still run.
    check(window);
}

void SlotWindowTest::stopButtonsNameTheirReel_data()
{
    QTest::addColumn<QWidget *>("stop");
    QTest::addColumn<QString>("description");
    const slot::SlotWindow::Controls &c = shownWindow().controls();
    // Qt Test accepts only a value of the column's exact type, so the button pointer is passed as
    // a QWidget pointer. The Japanese literals are read as UTF-8, which this source must therefore
    // stay encoded in.
    QTest::newRow("first STOP") << widget(c.command2) << "リール1を止める";
    QTest::newRow("second STOP") << widget(c.command3) << "リール2を止める";
    QTest::newRow("third STOP") << widget(c.command4) << "リール3を止める";
}

void SlotWindowTest::stopButtonsNameTheirReel()
{
    QFETCH(QWidget *, stop);
    QFETCH(QString, description);
    QCOMPARE(form::testing::accessibleName(stop), QStringLiteral("STOP"));
    // All three buttons are named STOP, so the description is what tells a screen reader's user
    // which reel each one stops.
    QCOMPARE(form::testing::accessibleDescription(stop), description);
}

// Qt's own title bar on Wayland offers a maximize button on any window.
void SlotWindowTest::maximizeIsTakenBack()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Sets the state from code, since not every platform offers a button for it. The window undoes
    // it in answer to a later event, hence the wait on the next line.
    window.setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
    QCOMPARE(window.size(), QSize(301, 198));
}

void SlotWindowTest::opensWithTenCreditsAndOnlyStartUsable()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Reelora"));
    QCOMPARE(window.size(), QSize(301, 198));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(window.minimumSize(), QSize(301, 198));
    QCOMPARE(window.maximumSize(), QSize(301, 198));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.windowIcon().isNull());

    QCOMPARE(digits(window), QStringList({"0", "0", "0"}));
    QCOMPARE(window.controls().label4->text(), QStringLiteral("10"));
    QCOMPARE(window.controls().label5->text(), QStringLiteral("残り"));
    QCOMPARE(window.controls().label6->text(), QStringLiteral("回"));
    QCOMPARE(window.state().credits, 10);

    QCOMPARE(window.controls().command1->text(), QStringLiteral("start"));
    QVERIFY(window.controls().command1->isEnabled());
    for (QPushButton *stop :
         {window.controls().command2, window.controls().command3, window.controls().command4}) {
        QCOMPARE(stop->text(), QStringLiteral("STOP"));
        QVERIFY(!stop->isEnabled());
    }
    QVERIFY(!window.controls().command5->isEnabled());
    QVERIFY(window.controls().command5->text().isEmpty());
    // Asks the window for its own focus widget, not QApplication, because the window has only been
    // waited for until exposed and may not be active.
    QCOMPARE(window.focusWidget(), window.controls().command1);

    QVERIFY(!anyReelTimerActive(window));

    // Clicks on the panel and on the idle STOPs change nothing.
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);
    // Both buttons are disabled, so the events reach them but must cause no click: no reel starts,
    // no credit goes and nothing beeps.
    click(window.controls().command5);
    click(window.controls().command2);
    QVERIFY(!anyReelTimerActive(window));
    QCOMPARE(digits(window), QStringList({"0", "0", "0"}));
    QCOMPARE(window.controls().label4->text(), QStringLiteral("10"));
    QCOMPARE(beeps.count(), 0);
}

// The digits lie above the reel window; the panel and its buttons above the
// digits' labels, which reach down into them.
void SlotWindowTest::controlOnTopAt_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QWidget *>("control");
    const slot::SlotWindow::Controls &c = shownWindow().controls();
    // Places are in window coordinates. The reel window covers rows 24 to 72, so y = 50 meets a
    // digit, while y = 80 and 88 lie below it, where the digit labels run on under the panel and
    // its buttons.
    QTest::newRow("reel 1 digit over the reel window") << QPoint(100, 50) << widget(c.label1);
    QTest::newRow("reel 3 digit over the reel window") << QPoint(200, 50) << widget(c.label3);
    QTest::newRow("panel over the reel 1 label") << QPoint(100, 80) << widget(c.command5);
    QTest::newRow("second STOP over the reel 2 label") << QPoint(135, 88) << widget(c.command3);
    QTest::newRow("third STOP over the reel 3 label") << QPoint(185, 88) << widget(c.command4);
    QTest::newRow("first STOP over the panel") << QPoint(85, 115) << widget(c.command2);
    QTest::newRow("start over the panel") << QPoint(150, 140) << widget(c.command1);
    QTest::newRow("rim of the panel") << QPoint(76, 100) << widget(c.command5);
    QTest::newRow("credits over the panel's last row") << QPoint(150, 152) << widget(c.label4);
}

void SlotWindowTest::controlOnTopAt()
{
    QFETCH(QPoint, place);
    QFETCH(QWidget *, control);
    // childAt gives the topmost visible child at the point and takes masks into account, so this
    // checks the stacking order without looking at any pixel.
    QCOMPARE(shownWindow().childAt(place), control);
}

void SlotWindowTest::reelWindowPanelAndButtonsShowTheirColours_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QColor>("colour");
    const QColor grey(200, 200, 200);
    QTest::newRow("grey field, top-left corner") << QPoint(3, 3) << grey;
    QTest::newRow("grey field, bottom-right corner") << QPoint(296, 194) << grey;
    // The window is 301 pixels wide, so x = 300 is its very last column.
    QTest::newRow("grey column right of the picture") << QPoint(300, 5) << grey;
    QTest::newRow("yellow diamond left of the reels") << QPoint(40, 100) << QColor(255, 255, 0);
    // Each sample needs a plain pixel, clear of digits and captions, because the comparison is
    // exact and the soft edge of a glyph would give a mixed colour.
    QTest::newRow("black reel window") << QPoint(76, 45) << QColor(0, 0, 0);
    QTest::newRow("orange panel") << QPoint(76, 100) << QColor(255, 128, 0);
    QTest::newRow("red first STOP") << QPoint(85, 115) << QColor(255, 0, 0);
    QTest::newRow("red second STOP") << QPoint(133, 115) << QColor(255, 0, 0);
    QTest::newRow("red third STOP") << QPoint(181, 115) << QColor(255, 0, 0);
    QTest::newRow("blue start") << QPoint(85, 140) << QColor(0, 0, 255);
}

void SlotWindowTest::reelWindowPanelAndButtonsShowTheirColours()
{
    QFETCH(QPoint, place);
    QFETCH(QColor, colour);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage picture = form::testing::grabWindow(window);
    // The grab is in device pixels: at a ratio of 2 it measures 602 by 396. The places in the rows
    // stay in layout pixels whatever the ratio.
    QCOMPARE(picture.size(), window.size() * window.devicePixelRatio());
    QCOMPARE(form::testing::colourAt(picture, place), colour);
}

void SlotWindowTest::digitsAreOrangeInTheReelWindow()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage picture = form::testing::grabWindow(window);
    const QRect reelWindow(72, 24, 161, 49);
    for (QWidget *digit : {window.controls().label1, window.controls().label2, window.controls().label3}) {
        // Cut to the reel window because the digit labels reach down under the panel, which has
        // the very same orange. Without the cut, panel pixels would be counted as digit.
        const QRect area = digit->geometry() & reelWindow;
        int orange = 0;
        // The bounds are inclusive: QRect's bottom() and right() name the last row and column
        // inside the rectangle.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                orange += form::testing::colourAt(picture, {x, y}) == QColor(255, 128, 0);
        // Only pixels of the exact ink colour count, so soft edges add nothing. The threshold asks
        // for a real stroke and not a few stray pixels.
        QVERIFY(orange > 20);
    }
}

void SlotWindowTest::digitsLookAsALabelDrawsThem_data()
{
    QTest::addColumn<int>("reel");
    QTest::newRow("reel 1") << 1;
    QTest::newRow("reel 2, its foot under the panel") << 2;
    QTest::newRow("reel 3, its foot under the panel") << 3;
}

// Equal but for the rounding of antialiased edges: Windows' font engine
// shades a few edge pixels of a glyph drawn into a picture up to three steps
// of 255 apart from the same glyph drawn into the window (on Linux the two are
// the same). A stale, shifted or mis-scaled digit differs by far more.
static bool sameUpToRounding(const QImage &one, const QImage &other)
{
    // Sits above the three steps that rounding can cause and well below the gap between ink and
    // background: 255 against 252 passes, 255 against 246 fails.
    constexpr int kSteps = 8;
    // Comes first because the loops read both pictures at the first one's coordinates.
    if (one.size() != other.size())
        return false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            // Each channel is held to the limit on its own, so small differences do not add up.
            // Alpha is left out.
            if (std::abs(qRed(a) - qRed(b)) > kSteps || std::abs(qGreen(a) - qGreen(b)) > kSteps
                || std::abs(qBlue(a) - qBlue(b)) > kSteps)
                return false;
        }
    return true;
}

// A digit keeps pictures of its captions: each caption looks as a transparent
// label with its font and ink draws it at its place, whichever caption was
// shown before.
void SlotWindowTest::digitsLookAsALabelDrawsThem()
{
    QFETCH(int, reel);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const slot::SlotWindow::Controls &c = window.controls();
    form::DigitLabel *const digits[] = {c.label1, c.label2, c.label3};
    form::DigitLabel *digit = digits[reel - 1];
    // Declared after the window and so destroyed first, which takes it off the window's list of
    // children. In the other order the window would try to delete an object on the stack.
    QLabel label(&window);
    label.setGeometry(digit->geometry());
    label.setFont(digit->font());
    label.setPalette(digit->palette());
    label.setAlignment(digit->alignment());
    label.setMask(digit->mask());
    // Directly beneath the digit, the label lies over the reel window and still under the panel,
    // so the panel hides its foot just as it hides the digit's.
    label.stackUnder(digit);
    label.hide();
    // 1 comes back after 2 and 3, and 0 was the caption on opening, so captions shown before are
    // checked as well as new ones.
    for (const char *caption : {"1", "2", "3", "1", "0"}) {
        digit->setCaption(caption);
        const QImage shown = form::testing::grabWindow(window);
        label.setText(QString::fromLatin1(caption));
        // Only one of the two may be visible in each grab. Were both drawn, the digit would lie
        // over the label and the pictures would agree whatever the label looked like.
        digit->hide();
        label.show();
        const QImage asLabel = form::testing::grabWindow(window);
        label.hide();
        digit->show();
        QVERIFY2(sameUpToRounding(shown, asLabel), caption);
    }
}

void SlotWindowTest::screenKeepsNothingOfAnEarlierDigit_data()
{
    QTest::addColumn<QStringList>("captions");
    // Going from 8 to 1, the wider ink must be cleared away; going from 1 to 8, the area painted
    // must grow beyond the old ink.
    QTest::newRow("a narrow digit after a wide one") << QStringList{"8", "1"};
    QTest::newRow("a wide digit after a narrow one") << QStringList{"1", "8"};
    // By the tenth caption the pictures of nine different digits have been asked for, so the
    // returning 1 has to come out right even if its picture was dropped.
    QTest::newRow("after more captions than are kept")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "1"};
}

// A new digit repaints only where its ink or the last one's lies: what the
// screen shows of each reel is then the reel as drawn afresh.
void SlotWindowTest::screenKeepsNothingOfAnEarlierDigit()
{
    QFETCH(QStringList, captions);
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window's pixels as last painted, which the window system is sent.
    const auto shown = [&window]() -> QImage {
        QPaintDevice *device = window.backingStore()->paintDevice();
        // The type check is what makes the cast below valid. A null image tells the caller that
        // this platform's pixels cannot be read this way.
        if (!device || device->devType() != QInternal::Image)
            return {};
        // A deep copy, because the backing store reuses its memory and the next paint would change
        // the pixels under the comparison.
        QImage pixels = static_cast<const QImage *>(device)->copy();
        pixels.setDevicePixelRatio(window.devicePixelRatioF());
        return pixels;
    };
    if (shown().isNull())
        QSKIP("this platform keeps the window's pixels elsewhere than in an image");
    const slot::SlotWindow::Controls &c = window.controls();
    // No events are processed between the captions and the reading below, so the test relies on
    // setCaption having painted by the time it returns.
    for (const QString &caption : captions)
        for (form::DigitLabel *digit : {c.label1, c.label2, c.label3})
            digit->setCaption(caption.toStdString());
    // Taken before the fresh grab, so drawing the window anew cannot touch what is being checked.
    // Both pictures get one format without alpha, so that only colours can differ.
    const QImage onScreen = shown().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = form::testing::grabWindow(window).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen.size(), drawn.size());
    // A null rectangle means that no pixel differs; otherwise the failure message shows where the
    // leftovers lie.
    QCOMPARE(form::testing::differingArea(onScreen, drawn), QRect());
}

void SlotWindowTest::wholeRoundThroughClicks()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageAnswerer answerer;
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);

    click(window.controls().command1);
    QCOMPARE(window.controls().label4->text(), QStringLiteral("9"));
    QVERIFY(window.controls().command2->isEnabled());
    // The reels open at 0 0 0, so a moment when none shows 0 proves that every one of them has
    // ticked.
    QTRY_VERIFY(!digits(window).contains("0"));
    QVERIFY(beeps.count() > 0);

    click(window.controls().command2);
    QVERIFY(window.controls().command3->isEnabled());
    const QString reel1 = window.controls().label1->text();
    const QString reel2 = window.controls().label2->text();
    // Waiting for reel 2 to change lets real time pass, which gives the check that reel 1 kept its
    // digit some weight.
    QTRY_VERIFY(window.controls().label2->text() != reel2);
    QCOMPARE(window.controls().label1->text(), reel1);

    click(window.controls().command3);
    QVERIFY(window.controls().command4->isEnabled());
    const QString reel3 = window.controls().label3->text();
    QTRY_VERIFY(window.controls().label3->text() != reel3);

    click(window.controls().command4);
    QVERIFY(!anyReelTimerActive(window));
    const QStringList stopped = digits(window);
    // The reels spin freely here, so three equal digits can turn up by chance. Both endings are
    // accepted: 10 - 1 = 9 without a match, 9 + 2 = 11 and the fever box with one.
    const bool match = allEqual(stopped);
    QCOMPARE(window.controls().label4->text(), match ? QStringLiteral("11") : QStringLiteral("9"));
    QCOMPARE(answerer.texts, match ? QStringList{kFever} : QStringList());
    QVERIFY(window.isVisible());

    const int beepsAfterRound = beeps.count();
    // Gives a tick that was already due its chance to arrive before digits and beeps are compared.
    QCoreApplication::processEvents();
    QCOMPARE(digits(window), stopped);
    QCOMPARE(beeps.count(), beepsAfterRound);
}

void SlotWindowTest::nothingTicksOrBeepsWhileAMessageIsOpen_data()
{
    QTest::addColumn<int>("starts");
    // When true, the reels run until their digits differ and are then held, so the round ends
    // without a match; when false, they are held before start.
    QTest::addColumn<bool>("spinFirst");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closes");
    // Held before any tick, the reels read 0 0 0: a match.
    QTest::newRow("fever") << 1 << false << QStringList{kFever} << false;
    // Thirteen starts take 10 credits to -3, and the win of 2 brings them only to -1, so the game
    // ends even after a fever. After ten starts the same win leaves 2 and play goes on.
    QTest::newRow("fever, then game over") << 13 << false << QStringList{kFever, kGameOver} << true;
    // The boundary: nine starts without a match leave 1 credit, which is enough to go on, while
    // the tenth in the next row leaves 0 and ends the game.
    QTest::newRow("one credit left: no game over") << 9 << true << QStringList() << false;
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
    // Takes the beep count and digits as the box appears; whileOpen measures against them. Beeps
    // before the box are therefore not held against it.
    answerer.onShown = [&](QMessageBox *) {
        beepsAtOpen = beeps.count();
        digitsAtOpen = digits(window);
    };
    // Notes what it finds instead of using QVERIFY, which would only leave this function, and lets
    // the test judge once the round is over.
    answerer.whileOpen = [&](QMessageBox *) {
        if (anyReelTimerActive(window))
            disturbances << "timer on";
        if (beeps.count() != beepsAtOpen)
            disturbances << "beep";
        if (digits(window) != digitsAtOpen)
            disturbances << "tick";
    };

    if (!spinFirst)
        holdReelsStill(window);
    for (int i = 0; i < starts; ++i)
        click(window.controls().command1);
    if (spinFirst) {
        QTRY_VERIFY(!allEqual(digits(window)));
        QVERIFY(beeps.count() > 0);
        // Follows the wait with no event processing in between, so the unequal digits just seen
        // are the ones the STOPs find.
        holdReelsStill(window);
    }
    click(window.controls().command2);
    click(window.controls().command3);
    click(window.controls().command4);

    QCOMPARE(answerer.texts, messages);
    QCOMPARE(answerer.titles, QStringList(messages.size(), QStringLiteral("Reelora")));
    // The same disturbance may be noted many times while a box is open; one entry of each kind
    // keeps a failure readable.
    disturbances.removeDuplicates();
    QCOMPARE(disturbances, QStringList());
    // Game over takes the window off the screen, while a fever alone or a lost round leaves it
    // open.
    QCOMPARE(window.isVisible(), !closes);
}

void SlotWindowTest::closeBoxWhileSpinningEndsWithoutMessages()
{
    slot::SlotWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeps(&window.form(), &form::QtForm::beeped);
    MessageAnswerer answerer;
    form::testing::clickThroughWindowSystem(window.controls().command1);
    // Closing has to happen in mid-spin, so the test first waits for a beep as proof that the
    // reels are running.
    QTRY_VERIFY(beeps.count() > 0);

    form::testing::closeFromCloseBox(window);
    QVERIFY(!window.isVisible());
    QVERIFY(!anyReelTimerActive(window));
    const int beepsAtClose = beeps.count();
    // A timer left running could still deliver a tick here, and its beep would change the count.
    QCoreApplication::processEvents();
    QCOMPARE(beeps.count(), beepsAtClose);
    QVERIFY(answerer.texts.isEmpty());
}

// Supplies a main that creates the QApplication before any test runs. The moc output is included
// after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(SlotWindowTest)
#include "tst_slotwindow.moc"
