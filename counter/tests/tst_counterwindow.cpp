/*
 * Drives the real window with keys, mouse, an input method and accessibility actions, and checks
 * what the user sees and hears. One table-driven test holds the behaviour of the Qt binding, each
 * row a function run on a freshly shown window; the other tests follow the counter from start to
 * finish. Where a message is due, a MessageAnswerer is set up before the click that brings it, and
 * it records the texts for checking afterwards. Spies on the form count beeps and requests to end.
 */
#include "counterwindow.h"
#include "qt/application.h"
#include "qt/controls.h"
#include "qt/fonts.h"
#include "qt/qtform.h"
#include "testing/assistive.h"
#include "testing/desktopconditions.h"
#include "testing/messageanswerer.h"
#include "testing/shownwindow.h"
#include "testing/userinput.h"
#include "testing/widgetcolumn.h"
#include "testing/windowgrab.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <utility>

using form::testing::Desktop;
using form::testing::MessageAnswerer;
using form::testing::widget;

namespace {
// What a row of the binding's table does with the window it is given.
using CounterWindowCheck = std::function<void(counter::CounterWindow &)>;
} // namespace

// Lets the function type travel in a QVariant, which addColumn and QFETCH need. The macro
// specializes a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CounterWindowCheck)

class CounterWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensWithTheFocusInTheEmptyBox();
    void bindingServesTheWindow_data();
    void bindingServesTheWindow();
    void typedTargetIsCountedUpTo_data();
    void typedTargetIsCountedUpTo();
    void targetBoxIsNamedByItsLabel();
    void closeBoxEndsWithoutMessages();
    void returnAloneCountsToTheTargetAndAnswersTheMessage();

private:
    static QPushButton *command1(const counter::CounterWindow &window) { return window.controls().command1; }
    static QLineEdit *text1(const counter::CounterWindow &window) { return window.controls().text1; }
    static QString label1(const counter::CounterWindow &window) { return window.controls().label1->text(); }

    // For a test that only reads the window. Those that type, click or close make their own, so no
    // count or target carries over.
    form::testing::ShownWindow<counter::CounterWindow> shownWindow;
};

void CounterWindowTest::initTestCase()
{
    // The tests close their windows, and by default Qt quits the application when the last one
    // goes, with further tests still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    form::setUpApplication(*qobject_cast<QApplication *>(qApp), QStringLiteral("Tallyo"));
}

// What the Qt binding does for every window, each behaviour once here, on
// this layout: each row starts with the window shown and active.
void CounterWindowTest::bindingServesTheWindow_data()
{
    QTest::addColumn<Desktop>("desktop");
    // Each lambda below is wrapped in CounterWindowCheck by hand, because a row accepts only the
    // exact type of its column.
    QTest::addColumn<CounterWindowCheck>("check");
    using counter::CounterWindow;
    QTest::newRow("Space, Return and Enter on the count button count one each")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               // Any text enables the button, and a word is never met, so the clicks can go on
               // without a finish.
               QTest::keyClicks(text1(window), "abc");
               command1(window)->setFocus(Qt::TabFocusReason);
               // Each key must add exactly one: a key that did nothing would leave the label below
               // 3, and one that counted twice would take it above.
               for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                   form::testing::pressKeyThroughWindowSystem(window, key);
               QCOMPARE(label1(window), QStringLiteral("3"));
           });
    QTest::newRow("Tab goes from the count button to the box")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               QTest::keyClicks(text1(window), "5"); // the count button takes the focus only once usable
               // Two steps from the box: the first reaches the count button, the second wraps
               // round to the box again.
               QCOMPARE(form::testing::visitedByTab(text1(window), 2),
                        QList<QWidget *>({command1(window), text1(window)}));
           });
    QTest::newRow("every tab stop shows the focus")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               // A disabled button is no tab stop, so the target is typed first to bring both
               // stops into play.
               QTest::keyClicks(text1(window), "5");
               QCOMPARE(form::testing::stopsNotShowingTheFocus(window, {command1(window), text1(window)}),
                        QStringList());
           });
    QTest::newRow("captions without a font of their own fit a large desktop font")
        << Desktop::LargeFont << CounterWindowCheck([](CounterWindow &window) {
               const CounterWindow::Controls &c = window.controls();
               // The count and the button are left out, as the layout gives them fonts of their
               // own.
               for (QWidget *control : QList<QWidget *>{c.label2, c.text1, c.label3, c.label5, c.label4})
                   QVERIFY2(form::testing::captionFits(control),
                            qPrintable(form::testing::accessibleName(control)));
           });
    QTest::newRow("thirty Press actions count thirty")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               QTest::keyClicks(text1(window), "abc");
               for (int i = 0; i < 30; ++i)
                   QVERIFY(form::testing::pressAction(command1(window)));
               // Polls instead of comparing at once, so presses still waiting in the event loop
               // are given time to count.
               QTRY_COMPARE(label1(window), QStringLiteral("30"));
           });
    QTest::newRow("a screen reader reads the captions")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               const CounterWindow::Controls &c = window.controls();
               QCOMPARE(form::testing::accessibleName(c.command1), QStringLiteral("カウント+1"));
               QCOMPARE(form::testing::accessibleName(c.label1), QStringLiteral("0"));
               QCOMPARE(form::testing::accessibleName(c.label2), QStringLiteral("目標数"));
           });
    QTest::newRow("the ground and the labels follow a dark palette")
        << Desktop::Dark << CounterWindowCheck([](CounterWindow &window) {
               const QImage picture = form::testing::grabWindow(window);
               const QColor ground = QApplication::palette().color(QPalette::Window);
               // This point is bare ground: the box ends at x 129, the label beside it at 169, and
               // the lower labels start further down.
               QCOMPARE(form::testing::colourAt(picture, {200, 30}), ground);
               const CounterWindow::Controls &c = window.controls();
               for (QLabel *label : QList<QLabel *>{c.label2, c.label1, c.label4}) {
                   // bottomRight() is the last pixel inside the label, so this samples the label's
                   // own opaque backdrop, not the window behind it.
                   QCOMPARE(form::testing::colourAt(picture, label->geometry().bottomRight()), ground);
                   QVERIFY2(form::testing::textContrast(picture, label->geometry()) >= 4.5,
                            qPrintable(label->text()));
               }
           });
    QTest::newRow("the count, カウント+1 and 目標数 are drawn at the screen's ratio")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               if (window.devicePixelRatio() < 2)
                   QSKIP("a screen of ordinary density has no detail finer than a layout pixel");
               const QImage grab = form::testing::grabWindow(window);
               // In layout pixels, and to be kept in step with the layout in CounterWindow. The
               // count and 目標数 use their labels' full rectangles; the button's region lies inside
               // its 129 by 49 frame, which keeps the edges out of the check.
               const std::pair<const char *, QRect> regions[] = {{"count", QRect(64, 48, 97, 33)},
                                                                 {"カウント+1", QRect(30, 104, 117, 34)},
                                                                 {"目標数", QRect(8, 8, 49, 17)}};
               for (const auto &[name, region] : regions)
                   QVERIFY2(form::testing::drawnAtDeviceResolution(grab, region), name);
           });
    QTest::newRow("clicks on the count button under the message count no more")
        << Desktop::AsItIs << CounterWindowCheck([](CounterWindow &window) {
               MessageAnswerer answerer(100);
               // Runs while the message is open. If these clicks got through, the label would end
               // at 22 instead of 2.
               answerer.onShown = [&](QMessageBox *) {
                   for (int i = 0; i < 20; ++i)
                       form::testing::clickThroughWindowSystem(command1(window));
               };
               QTest::keyClicks(text1(window), "2");
               // The first click makes 1; the second makes 2, meets the target and brings the
               // message.
               form::testing::clickThroughWindowSystem(command1(window));
               form::testing::clickThroughWindowSystem(command1(window));

               QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
               // The text list alone would not show whether two messages had overlapped.
               QCOMPARE(answerer.mostOpenAtOnce, 1);
               QCOMPARE(label1(window), QStringLiteral("2"));
               QVERIFY(!window.isVisible());
           });
}

void CounterWindowTest::bindingServesTheWindow()
{
    QFETCH(Desktop, desktop);
    QFETCH(CounterWindowCheck, check);
    // A platform theme sets the desktop up before the window is built.
    const form::testing::DesktopAs desktopAs(desktop);
    // Made anew for each row, and after desktopAs, so it is also destroyed before the desktop
    // setting is undone.
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A failed check returns from the lambda only. Code added after this line would still run
    // unless it asks currentTestFailed() first.
    check(window);
}

void CounterWindowTest::opensWithTheFocusInTheEmptyBox()
{
    counter::CounterWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tallyo"));
    QCOMPARE(window.size(), QSize(214, 157));
    // An icon that was not found gives a null pixmap, so this proves that the window's picture was
    // loaded.
    QVERIFY(!window.windowIcon().pixmap(32).isNull());
    QCOMPARE(QApplication::focusWidget(), text1(window));
    QVERIFY(text1(window)->text().isEmpty());
    // Nothing has been typed yet, and only a change of the text enables the button.
    QVERIFY(!command1(window)->isEnabled());
    QCOMPARE(label1(window), QStringLiteral("0"));

    // A disabled button takes no clicks.
    QTest::mouseClick(command1(window), Qt::LeftButton);
    QCOMPARE(label1(window), QStringLiteral("0"));
}

void CounterWindowTest::typedTargetIsCountedUpTo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("throughInputMethod");
    QTest::addColumn<int>("finishingClick"); // 0: none within five clicks
    QTest::newRow("3 from the keys") << "3" << false << 3;
    // The digit is a different character from ASCII 3, so this row covers the way from the input
    // method through the parser to the count.
    QTest::newRow("full-width 3 from an input method") << "３" << true << 3;
    QTest::newRow("not a number") << "abc" << false << 0;
}

void CounterWindowTest::typedTargetIsCountedUpTo()
{
    QFETCH(QString, typed);
    QFETCH(bool, throughInputMethod);
    QFETCH(int, finishingClick);
    counter::CounterWindow window;
    window.show();
    // Exposure is enough here, as QTest sends these keys and clicks straight to the widgets,
    // whichever window is active.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeped(&window.form(), &form::QtForm::beeped);
    QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
    MessageAnswerer answerer;
    QList<int> beepsAtMessage;
    QList<bool> visibleAtMessage;
    // Taken at the moment the message appears. The totals checked at the end could not tell
    // whether the beep came before the message or whether the window was still open behind it.
    answerer.onShown = [&](QMessageBox *) {
        beepsAtMessage << beeped.count();
        visibleAtMessage << window.isVisible();
    };

    if (throughInputMethod) {
        // What a Japanese input method sends when the user commits a word.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(text1(window), &commit);
    } else {
        QTest::keyClicks(text1(window), typed);
    }
    // The box keeps what was typed, full-width digits included; the text is turned into a number
    // only at a click.
    QCOMPARE(text1(window)->text(), typed);
    QVERIFY(command1(window)->isEnabled());

    // A row that never finishes still gets five clicks, enough to pass 3, the target of the other
    // rows.
    const int clicks = finishingClick ? finishingClick : 5;
    for (int click = 1; click <= clicks; ++click) {
        QTest::mouseClick(command1(window), Qt::LeftButton);
        // Holds for the finishing click too, because the caption is set before the beep and the
        // message.
        QCOMPARE(label1(window), QString::number(click));
        // The finishing click is left out, since the beep and the message are due on it.
        if (click < finishingClick || !finishingClick) {
            QCOMPARE(beeped.count(), 0);
            QVERIFY(answerer.texts.isEmpty());
            QVERIFY(window.isVisible());
        }
    }

    if (finishingClick) {
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(beeped.count(), 1);
        QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
        QCOMPARE(answerer.titles, QStringList{"Tallyo"});
        QCOMPARE(beepsAtMessage, QList<int>{1});
        QCOMPARE(visibleAtMessage, QList<bool>{true});
    }
    // The finish closes the window and does not ask the form to end, whether or not the target was
    // met.
    QCOMPARE(ended.count(), 0);
}

// Its label names the box, as a screen reader reads a form.
void CounterWindowTest::targetBoxIsNamedByItsLabel()
{
    // The box has no caption of its own; the name reaches it through the setBuddy call in
    // CounterWindow and is lost without it.
    QCOMPARE(form::testing::accessibleName(shownWindow().controls().text1), QStringLiteral("目標数"));
}

void CounterWindowTest::closeBoxEndsWithoutMessages()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeped(&window.form(), &form::QtForm::beeped);
    MessageAnswerer answerer;
    // With 5 as the target, one click leaves the count at 1, so the window is closed in the middle
    // of a count.
    QTest::keyClicks(text1(window), "5");
    form::testing::clickThroughWindowSystem(command1(window));
    form::testing::closeFromCloseBox(window);
    QVERIFY(!window.isVisible());
    // Gives a beep or message that was only queued the chance to arrive before the checks for
    // silence.
    QCoreApplication::processEvents();
    QVERIFY(answerer.texts.isEmpty());
    QCOMPARE(beeped.count(), 0);
}

// Type 2, Tab, Return, Return: the count reaches the target, and Return
// answers the message as it always has.
void CounterWindowTest::returnAloneCountsToTheTargetAndAnswersTheMessage()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Held open far longer than the test waits: only the Return key answers.
    MessageAnswerer answerer(60000);
    // The key goes to the box's window handle, so Qt passes it to whatever has the focus in the
    // box, as it would a real key press.
    answerer.onShown = [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); };
    QTest::keyClicks(text1(window), "2");
    // Typing has enabled the button, so Tab can move from the box to it.
    QTest::keyClick(&window, Qt::Key_Tab);
    form::testing::pressKeyThroughWindowSystem(window, Qt::Key_Return);
    QCOMPARE(label1(window), QStringLiteral("1"));
    // The second Return makes 2 and meets the target; the message it opens is answered by the key
    // sent from onShown.
    form::testing::pressKeyThroughWindowSystem(window, Qt::Key_Return);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(label1(window), QStringLiteral("2"));
    QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
}

// Makes a full QApplication, which widgets cannot do without and which the cast in initTestCase
// relies on.
QTEST_MAIN(CounterWindowTest)
#include "tst_counterwindow.moc"
