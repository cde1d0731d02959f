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

using form::testing::MessageAnswerer;
using form::testing::widget;

class CounterWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensWithTheFocusInTheEmptyBox();
    void tabFollowsTheLayoutOrder();
    void everyTabStopShowsTheFocus();
    void captionsFitWhateverTheDesktopFont_data();
    void captionsFitWhateverTheDesktopFont();
    void followsADarkPalette();
    void pressActionsAreNeverMerged();
    void pressThatOpensTheMessageReturnsAtOnce();
    void textIsSharp_data();
    void textIsSharp();
    void typedTargetIsCountedUpTo_data();
    void typedTargetIsCountedUpTo();
    void controlsReachAssistiveTechnology_data();
    void controlsReachAssistiveTechnology();
    void clicksWhileTheMessageIsOpenChangeNothing();
    void closeBoxEndsWithoutMessages();
    void returnPressesTheCountButtonAsSpaceDoes_data();
    void returnPressesTheCountButtonAsSpaceDoes();
    void returnAloneCountsToTheTargetAndAnswersTheMessage();

private:
    static QPushButton *command1(const counter::CounterWindow &window) { return window.controls().command1; }
    static QLineEdit *text1(const counter::CounterWindow &window) { return window.controls().text1; }
    static QString label1(const counter::CounterWindow &window) { return window.controls().label1->text(); }

    form::testing::ShownWindow<counter::CounterWindow> shownWindow;
};

void CounterWindowTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    form::setUpApplication(*qobject_cast<QApplication *>(qApp), QStringLiteral("Tallyo"));
}

void CounterWindowTest::tabFollowsTheLayoutOrder()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(text1(window), "5"); // the count button takes the focus only once usable
    QList<QWidget *> visited;
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, QList<QWidget *>({command1(window), text1(window)}));
}

// At every stop of the focus chain the window shows where the focus is,
// inside the control that has it, and nowhere else: the stop before shows
// nothing once the focus has left it.
void CounterWindowTest::everyTabStopShowsTheFocus()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(text1(window), "5"); // the count button takes the focus only once usable
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage unfocused = form::testing::grabWindow(window);
    const QList<QWidget *> chain{command1(window), text1(window)};
    chain.last()->setFocus();
    for (QWidget *stop : chain) {
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), stop);
        const QRect shown = form::testing::differingArea(form::testing::grabWindow(window), unfocused);
        QVERIFY2(!shown.isEmpty(), qPrintable(form::testing::accessibleName(stop)));
        QVERIFY2(stop->geometry().contains(shown), qPrintable(form::testing::accessibleName(stop)));
    }
}

// A platform theme sets the desktop's font before the window is built; the
// controls without a font of their own keep the layout's.
void CounterWindowTest::captionsFitWhateverTheDesktopFont_data() { form::testing::addDesktopFontRows(); }

void CounterWindowTest::captionsFitWhateverTheDesktopFont()
{
    QFETCH(double, desktopPoints);
    const form::testing::DesktopFont desktopFont(desktopPoints);
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const counter::CounterWindow::Controls &c = window.controls();
    const QList<QWidget *> unfonted{c.label2, c.text1, c.label3, c.label5, c.label4};
    for (QWidget *control : unfonted)
        QVERIFY2(form::testing::captionFits(control), qPrintable(form::testing::accessibleName(control)));
}

// The window takes the desktop's colours, its labels and their ground too.
void CounterWindowTest::followsADarkPalette()
{
    const form::testing::DarkPalette dark;
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage picture = form::testing::grabWindow(window);
    const QColor ground = QApplication::palette().color(QPalette::Window);
    QCOMPARE(form::testing::colourAt(picture, {200, 30}), ground);
    const counter::CounterWindow::Controls &c = window.controls();
    for (QLabel *label : QList<QLabel *>{c.label2, c.label1, c.label4}) {
        QCOMPARE(form::testing::colourAt(picture, label->geometry().bottomRight()), ground);
        QVERIFY2(form::testing::textContrast(picture, label->geometry()) >= 4.5, qPrintable(label->text()));
    }
}

// Each Press action is one click, however fast they come.
void CounterWindowTest::pressActionsAreNeverMerged()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(form::testing::pressAction(command1(window)));
    QTest::keyClicks(text1(window), "abc");
    for (int i = 0; i < 30; ++i)
        QVERIFY(form::testing::pressAction(command1(window)));
    QTRY_COMPARE(label1(window), QStringLiteral("30"));
}

// A screen reader that waited for the click would freeze until the message
// it opens is answered.
void CounterWindowTest::pressThatOpensTheMessageReturnsAtOnce()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageAnswerer answerer(50);
    QStringList countAtMessage;
    answerer.onShown = [&](QMessageBox *) {
        countAtMessage << label1(window);
        // Presses on the blocked window are no clicks, as mouse clicks are not.
        form::testing::pressAction(command1(window));
    };
    QTest::keyClicks(text1(window), "2");
    form::testing::pressAction(command1(window));
    form::testing::pressAction(command1(window));
    form::testing::pressAction(command1(window));
    QVERIFY(answerer.texts.isEmpty());
    QCOMPARE(label1(window), QStringLiteral("0"));

    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
    QCOMPARE(countAtMessage, QStringList{"2"});
    QCOMPARE(label1(window), QStringLiteral("2"));
}

void CounterWindowTest::textIsSharp_data()
{
    QTest::addColumn<QRect>("region");
    QTest::newRow("count") << QRect(64, 48, 97, 33);
    QTest::newRow("カウント+1") << QRect(30, 104, 117, 34);
    QTest::newRow("目標数") << QRect(8, 8, 49, 17);
}

void CounterWindowTest::textIsSharp()
{
    QFETCH(QRect, region);
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (window.devicePixelRatio() < 2)
        QSKIP("a screen of ordinary density has no detail finer than a layout pixel");
    QVERIFY(form::testing::drawnAtDeviceResolution(form::testing::grabWindow(window), region));
}

void CounterWindowTest::opensWithTheFocusInTheEmptyBox()
{
    counter::CounterWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tallyo"));
    QCOMPARE(window.size(), QSize(214, 157));
    QVERIFY(!window.windowIcon().pixmap(32).isNull());
    QCOMPARE(QApplication::focusWidget(), text1(window));
    QVERIFY(text1(window)->text().isEmpty());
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
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeped(&window.form(), &form::QtForm::beeped);
    QSignalSpy ended(&window.form(), &form::QtForm::endRequested);
    MessageAnswerer answerer;
    QList<int> beepsAtMessage;
    QList<bool> visibleAtMessage;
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
    QCOMPARE(text1(window)->text(), typed);
    QVERIFY(command1(window)->isEnabled());

    const int clicks = finishingClick ? finishingClick : 5;
    for (int click = 1; click <= clicks; ++click) {
        QTest::mouseClick(command1(window), Qt::LeftButton);
        QCOMPARE(label1(window), QString::number(click));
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
    QCOMPARE(ended.count(), 0);
}

void CounterWindowTest::controlsReachAssistiveTechnology_data()
{
    QTest::addColumn<QWidget *>("control");
    QTest::addColumn<QString>("name");
    const counter::CounterWindow::Controls &c = shownWindow().controls();
    QTest::newRow("count button") << widget(c.command1) << "カウント+1";
    QTest::newRow("count") << widget(c.label1) << "0";
    QTest::newRow("目標数") << widget(c.label2) << "目標数";
    QTest::newRow("target box, named by its label") << widget(c.text1) << "目標数";
}

void CounterWindowTest::controlsReachAssistiveTechnology()
{
    QFETCH(QWidget *, control);
    QFETCH(QString, name);
    QCOMPARE(form::testing::accessibleName(control), name);
}

void CounterWindowTest::clicksWhileTheMessageIsOpenChangeNothing()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageAnswerer answerer(100);
    answerer.onShown = [&](QMessageBox *) {
        for (int i = 0; i < 20; ++i)
            form::testing::clickThroughWindowSystem(command1(window));
    };
    QTest::keyClicks(text1(window), "2");
    form::testing::clickThroughWindowSystem(command1(window));
    form::testing::clickThroughWindowSystem(command1(window));

    QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
    QCOMPARE(answerer.mostOpenAtOnce, 1);
    QCOMPARE(label1(window), QStringLiteral("2"));
    QVERIFY(!window.isVisible());
}

void CounterWindowTest::closeBoxEndsWithoutMessages()
{
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy beeped(&window.form(), &form::QtForm::beeped);
    MessageAnswerer answerer;
    QTest::keyClicks(text1(window), "5");
    form::testing::clickThroughWindowSystem(command1(window));
    form::testing::closeFromCloseBox(window);
    QVERIFY(!window.isVisible());
    QTest::qWait(100);
    QVERIFY(answerer.texts.isEmpty());
    QCOMPARE(beeped.count(), 0);
}

void CounterWindowTest::returnPressesTheCountButtonAsSpaceDoes_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("repeats");
    QTest::newRow("Return, tapped") << Qt::Key_Return << 0;
    QTest::newRow("Enter, tapped") << Qt::Key_Enter << 0;
    QTest::newRow("Return, held") << Qt::Key_Return << 4;
    QTest::newRow("Enter, held") << Qt::Key_Enter << 4;
}

// One click per press, and a held key clicks as a held Space does.
void CounterWindowTest::returnPressesTheCountButtonAsSpaceDoes()
{
    QFETCH(Qt::Key, key);
    QFETCH(int, repeats);
    counter::CounterWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(text1(window), "abc");
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), command1(window));
    QSignalSpy clicks(command1(window), &QPushButton::clicked);

    form::testing::pressKeyThroughWindowSystem(window, Qt::Key_Space, repeats);
    const int bySpace = int(clicks.count());
    QCOMPARE(bySpace, 1);
    form::testing::pressKeyThroughWindowSystem(window, key, repeats);
    QCOMPARE(clicks.count() - bySpace, bySpace);
    QCOMPARE(label1(window), QStringLiteral("2"));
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
    answerer.onShown = [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); };
    QTest::keyClicks(text1(window), "2");
    QTest::keyClick(&window, Qt::Key_Tab);
    form::testing::pressKeyThroughWindowSystem(window, Qt::Key_Return);
    QCOMPARE(label1(window), QStringLiteral("1"));
    form::testing::pressKeyThroughWindowSystem(window, Qt::Key_Return);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(label1(window), QStringLiteral("2"));
    QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
}

QTEST_MAIN(CounterWindowTest)
#include "tst_counterwindow.moc"
