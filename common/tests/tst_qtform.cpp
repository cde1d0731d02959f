#include "qt/application.h"
#include "qt/controls.h"
#include "qt/digitlabel.h"
#include "qt/fonts.h"
#include "qt/layout.h"
#include "qt/qtform.h"
#include "testing/assistive.h"
#include "testing/desktopconditions.h"
#include "testing/layoutfacerows.h"
#include "testing/messageanswerer.h"
#include "testing/userinput.h"
#include "testing/windowgrab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <vector>

// A window of its own class, as each program's is: the binding gives such a
// window the accessible children it shows.
class TestWindow : public QWidget
{
    Q_OBJECT
};

namespace {

// The kinds of control a layout row builds.
enum class Kind {
    FacedButton,
    PlainButton,
    PictureBox,
    Image,
    TextBox,
    InkedLabel,
    OpaqueLabel,
    Digit,
    Panel
};

const form::WindowRow kTestWindow{"Test",
                                  {200, 120},
                                  form::Resizable,
                                  form::WhereTheSystemPlaces,
                                  form::FollowPalette,
                                  "none"};

// The same window with a ground of the layout's own: a colour, or a picture
// whose diagonal edges reach the top right, clear of the controls.
const form::WindowRow kYellowWindow{"Test",
                                    {200, 120},
                                    form::Resizable,
                                    form::WhereTheSystemPlaces,
                                    QColor(255, 255, 0),
                                    "none"};
const form::WindowRow kWindowOnAPicture{"Test",
                                        {200, 120},
                                        form::Resizable,
                                        form::WhereTheSystemPlaces,
                                        QColor(200, 200, 200),
                                        "none",
                                        "diamond"};

// A window the layout builder makes of one control of a kind, with a plain
// button after it in the layout and in the focus order, for the focus to go
// on to. Sizes and captions are the tightest the programs' layouts have.
class OneOfAKind
{
public:
    explicit OneOfAKind(Kind kind, const form::WindowRow &windowRow = kTestWindow);

    // Shown, and active, so that keys reach it.
    bool open()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }

    TestWindow window;
    QWidget *control = nullptr;
    form::QtButton *next = nullptr;
};

OneOfAKind::OneOfAKind(Kind kind, const form::WindowRow &windowRow)
{
    using namespace form;
    QtButton *button = nullptr;
    PictureBox *box = nullptr;
    QtImage *image = nullptr;
    QtTextBox *text = nullptr;
    QtLabel *label = nullptr;
    DigitLabel *digit = nullptr;
    QPushButton *panel = nullptr;
    std::vector<Row> rows;
    switch (kind) {
    case Kind::FacedButton:
        rows.push_back(
            ButtonRow{button, {8, 8}, {49, 31}, "STOP", QColor(255, 0, 0), {}, Enabled, "リール1を止める"});
        break;
    case Kind::PlainButton:
        rows.push_back(ButtonRow{button, {8, 8}, {81, 25}, "初級", FollowPalette, {}, Enabled});
        break;
    // The diamond's edges cross the box; the room is plain where the image
    // lies, so that only the image shows detail there.
    case Kind::PictureBox:
        rows.push_back(PictureRow{box, {8, 8}, {120, 60}, "diamond", QColor(128, 64, 64), "コース", "部屋"});
        break;
    case Kind::Image:
        rows.push_back(PictureRow{box, {8, 8}, {120, 60}, "room", QColor(128, 64, 64), "コース", "部屋"});
        rows.push_back(ImageRow{image, box, {48, 20}, {32, 32}, "cockroach", "ゴキブリ"});
        break;
    case Kind::TextBox:
        rows.push_back(TextBoxRow{text, {8, 8}, {57, 25}});
        break;
    case Kind::InkedLabel:
        rows.push_back(LabelRow{label, {8, 8}, {33, 17}, "残り", Transparent, Qt::black, {}});
        break;
    case Kind::OpaqueLabel:
        rows.push_back(LabelRow{label, {8, 8}, {49, 17}, "目標数", Opaque, FollowPalette, {}});
        break;
    case Kind::Digit:
        rows.push_back(
            DigitRow{digit, {8, 8}, {48, 57}, "0", QColor(255, 128, 0), {"Small Fonts", 33.75, Bold}});
        break;
    case Kind::Panel:
        rows.push_back(PanelRow{panel, {8, 8}, {161, 73}, QColor(255, 128, 0)});
        break;
    }
    rows.push_back(ButtonRow{next, {8, 88}, {81, 25}, "中級", FollowPalette, {}, Enabled});
    buildLayout(window, windowRow, rows);
    for (QWidget *built : std::initializer_list<QWidget *>{button, box, text, label, digit, panel})
        if (built)
            control = built;
    if (image)
        control = image;
    if (control->focusPolicy() & Qt::TabFocus)
        setFocusOrder({control, next});
}

// Where a control lies in its window, in layout pixels.
QRect placeInWindow(const QWidget *control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// Returns once every Press action made so far has had its turn: each is
// queued, and the marker queued after them comes after them.
void letQueuedPressesRun()
{
    bool ran = false;
    QObject marker;
    const auto mark = [&ran] { ran = true; };
    QMetaObject::invokeMethod(&marker, mark, Qt::QueuedConnection);
    QTRY_VERIFY(ran);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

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

    void returnPressesTheFocusedButtonAsSpaceDoes_data();
    void returnPressesTheFocusedButtonAsSpaceDoes();
    void buttonLockedWhileItsKeyIsDownTakesNoClick_data();
    void buttonLockedWhileItsKeyIsDownTakesNoClick();
    void tabFollowsTheFocusOrderGiven_data();
    void tabFollowsTheFocusOrderGiven();
    void focusShowsInsideTheFocusedControl_data();
    void focusShowsInsideTheFocusedControl();
    void captionsWithoutAFontOfTheirOwnFitWhateverTheDesktopFont_data();
    void captionsWithoutAFontOfTheirOwnFitWhateverTheDesktopFont();
    void pressActionsAreNeverMerged_data();
    void pressActionsAreNeverMerged();
    void pressThatOpensAMessageReturnsAtOnce();
    void clicksOnTheWindowUnderAMessageAreNoClicks_data();
    void clicksOnTheWindowUnderAMessageAreNoClicks();
    void controlsReachAssistiveTechnology_data();
    void controlsReachAssistiveTechnology();
    void pictureInABoxHasItsOwnName();
    void panelIsNoControlForAScreenReader();
    void layoutColoursHoldUnderADarkPalette_data();
    void layoutColoursHoldUnderADarkPalette();
    void desktopColoursAreFollowedUnderADarkPalette_data();
    void desktopColoursAreFollowedUnderADarkPalette();
    void picturesAndCaptionsAreDrawnAtTheScreensRatio_data();
    void picturesAndCaptionsAreDrawnAtTheScreensRatio();

    void layoutFaceMapsToInstalledFace_data();
    void layoutFaceMapsToInstalledFace();
    void japaneseTextHasGlyphs_data();
    void japaneseTextHasGlyphs();
};

// As the programs start: the layout faces mapped, and the screen reader's
// buttons installed.
void QtFormTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    form::setUpApplication(*qobject_cast<QApplication *>(qApp), QStringLiteral("Test"));
}

// Waits, without running the event loop, until the timer is due in at most
// that many milliseconds.
static void waitUntilDueIn(const QTimer &timer, int milliseconds)
{
    while (timer.remainingTime() > milliseconds)
        QTest::qSleep(1);
}

void QtFormTest::timerOnTwiceKeepsItsRhythm()
{
    QObject owner;
    form::QtTimer timer(&owner, 200, true);
    waitUntilDueIn(timer, 100);
    const int dueBefore = timer.remainingTime();
    timer.setOn(true);
    QVERIFY2(timer.remainingTime() <= dueBefore, "switching on again restarted the timer");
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
    waitUntilDueIn(timer, 0);
    timer.setOn(false);
    QCoreApplication::processEvents();
    QCOMPARE(ticks, 0);
    QVERIFY(!timer.isActive());
}

void QtFormTest::intervalChangeWhileOnTakesEffect()
{
    QObject owner;
    form::QtTimer timer(&owner, 200, true);
    waitUntilDueIn(timer, 100);
    QElapsedTimer sinceChange;
    sinceChange.start();
    timer.setInterval(130);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 130);
    // Kept to the old pace it would be due in 100 ms less what has passed.
    const int due = timer.remainingTime();
    QVERIFY2(due + sinceChange.elapsed() >= 129, "the new pace counts from the change");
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

void QtFormTest::returnPressesTheFocusedButtonAsSpaceDoes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("repeats");
    const std::pair<Kind, const char *> buttons[] = {{Kind::FacedButton, "button with a face"},
                                                     {Kind::PlainButton, "button in the style's face"}};
    for (const auto &[kind, name] : buttons) {
        QTest::addRow("%s, Return", name) << kind << Qt::Key_Return << 0;
        QTest::addRow("%s, Enter", name) << kind << Qt::Key_Enter << 0;
        QTest::addRow("%s, Return held", name) << kind << Qt::Key_Return << 4;
        QTest::addRow("%s, Enter held", name) << kind << Qt::Key_Enter << 4;
    }
}

// One click per press, and a held key clicks as a held Space does: once.
void QtFormTest::returnPressesTheFocusedButtonAsSpaceDoes()
{
    QFETCH(Kind, kind);
    QFETCH(Qt::Key, key);
    QFETCH(int, repeats);
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    auto *button = qobject_cast<QPushButton *>(layout.control);
    button->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(button, &QPushButton::clicked);

    form::testing::pressKeyThroughWindowSystem(layout.window, Qt::Key_Space, repeats);
    QCOMPARE(clicks.count(), 1);
    form::testing::pressKeyThroughWindowSystem(layout.window, key, repeats);
    QCOMPARE(clicks.count(), 2);
    QVERIFY(!button->isDown());
}

void QtFormTest::buttonLockedWhileItsKeyIsDownTakesNoClick_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
}

// As a STOP that start disables while the key is down: the press took, and
// the release is no click.
void QtFormTest::buttonLockedWhileItsKeyIsDownTakesNoClick()
{
    QFETCH(Qt::Key, key);
    OneOfAKind layout(Kind::FacedButton);
    QVERIFY(layout.open());
    auto *button = qobject_cast<QPushButton *>(layout.control);
    button->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(button, &QPushButton::clicked);
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyPress(layout.window.windowHandle(), key, modifiers);
    QVERIFY(button->isDown());
    button->setEnabled(false);
    QTest::keyRelease(layout.window.windowHandle(), key, modifiers);
    QCOMPARE(clicks.count(), 0);
}

void QtFormTest::tabFollowsTheFocusOrderGiven_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("focusedAtOpen");
    QTest::addColumn<QStringList>("visited");
    QTest::newRow("the order given, not the order built")
        << QStringList{"text box", "plain button", "picture box", "disabled button", "button with a face"}
        << "text box"
        << QStringList{"plain button", "picture box", "button with a face", "text box", "plain button"};
    QTest::newRow("a disabled control first: the next has the focus at open")
        << QStringList{"disabled button", "picture box", "button with a face", "text box", "plain button"}
        << "picture box"
        << QStringList{"button with a face", "text box", "plain button", "picture box", "button with a face"};
}

// Every kind of control in one layout, built in another order than the one
// Tab follows; labels, images, digits and the panel take no focus at all.
void QtFormTest::tabFollowsTheFocusOrderGiven()
{
    QFETCH(QStringList, order);
    QFETCH(QString, focusedAtOpen);
    QFETCH(QStringList, visited);
    using namespace form;
    PictureBox *box = nullptr;
    QtImage *image = nullptr;
    QtButton *faced = nullptr, *plain = nullptr, *disabled = nullptr;
    QPushButton *panel = nullptr;
    QtLabel *label = nullptr;
    DigitLabel *digit = nullptr;
    QtTextBox *text = nullptr;
    // clang-format off
    const Row rows[] = {
        PictureRow{box,      {0, 0},    {100, 60}, "none", Qt::black, "コース", "部屋"},
        ImageRow  {image,    box,       {8, 8},    {32, 32}, "none", "ゴキブリ"},
        PanelRow  {panel,    {0, 64},   {100, 56}, QColor(255, 128, 0)},
        ButtonRow {faced,    {8, 72},   {49, 31},  "STOP", QColor(255, 0, 0), {}, Enabled},
        ButtonRow {plain,    {104, 0},  {81, 25},  "初級", FollowPalette,     {}, Enabled},
        ButtonRow {disabled, {104, 30}, {81, 25},  "PUSH!!", QColor(0, 0, 255), {}, Disabled},
        LabelRow  {label,    {104, 60}, {33, 17},  "残り", Transparent, Qt::black, {}},
        DigitRow  {digit,    {140, 60}, {48, 57},  "0", QColor(255, 128, 0), {}},
        TextBoxRow{text,     {104, 90}, {57, 25}},
    };
    // clang-format on
    QWidget window;
    buildLayout(window, kTestWindow, rows);
    const QHash<QString, QWidget *> named{{"picture box", box},
                                          {"button with a face", faced},
                                          {"plain button", plain},
                                          {"disabled button", disabled},
                                          {"text box", text}};
    const auto inOrder = [&](int place) { return named.value(order.at(place)); };
    setFocusOrder({inOrder(0), inOrder(1), inOrder(2), inOrder(3), inOrder(4)});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(QApplication::focusWidget(), named.value(focusedAtOpen));
    QStringList names;
    for (QWidget *stop : form::testing::visitedByTab(named.value(focusedAtOpen), int(visited.size())))
        names << named.key(stop, QStringLiteral("something else"));
    QCOMPARE(names, visited);
}

void QtFormTest::focusShowsInsideTheFocusedControl_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("button with a face") << Kind::FacedButton;
    QTest::newRow("button in the style's face") << Kind::PlainButton;
    QTest::newRow("picture box") << Kind::PictureBox;
    QTest::newRow("text box") << Kind::TextBox;
}

// With the focus, the control looks otherwise, inside itself alone; once the
// focus has gone on, it looks as it did without.
void QtFormTest::focusShowsInsideTheFocusedControl()
{
    QFETCH(Kind, kind);
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    QCOMPARE(form::testing::stopsNotShowingTheFocus(layout.window, {layout.control, layout.next}),
             QStringList());
}

void QtFormTest::captionsWithoutAFontOfTheirOwnFitWhateverTheDesktopFont_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("desktopPoints");
    const std::pair<Kind, const char *> unfonted[] = {{Kind::InkedLabel, "label on the ground"},
                                                      {Kind::OpaqueLabel, "opaque label"},
                                                      {Kind::FacedButton, "button with a face"},
                                                      {Kind::PlainButton, "button in the style's face"},
                                                      {Kind::TextBox, "text box"}};
    for (const auto &[kind, name] : unfonted)
        for (double points : form::testing::kDesktopFontPoints)
            QTest::addRow("%s, %g pt desktop", name, points) << kind << points;
}

// A platform theme sets the desktop's font before the window is built; the
// controls whose layout names no font keep the layout's.
void QtFormTest::captionsWithoutAFontOfTheirOwnFitWhateverTheDesktopFont()
{
    QFETCH(Kind, kind);
    QFETCH(double, desktopPoints);
    const form::testing::DesktopFont desktopFont(desktopPoints);
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    QVERIFY(form::testing::captionFits(layout.control));
}

void QtFormTest::pressActionsAreNeverMerged_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    QTest::newRow("button with a face: twenty presses, twenty clicks") << Kind::FacedButton << true << 20;
    QTest::newRow("button in the style's face: twenty presses, twenty clicks")
        << Kind::PlainButton << true << 20;
    QTest::newRow("disabled button: no press is a click") << Kind::FacedButton << false << 0;
}

// However fast a screen reader or a switch device presses, each Press
// action is one click, as a mouse click would be.
void QtFormTest::pressActionsAreNeverMerged()
{
    QFETCH(Kind, kind);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    auto *button = qobject_cast<QPushButton *>(layout.control);
    button->setEnabled(enabled);
    QSignalSpy clicked(button, &QPushButton::clicked);
    for (int i = 0; i < 20; ++i)
        QVERIFY(form::testing::pressAction(button));
    letQueuedPressesRun();
    QCOMPARE(clicked.count(), clicks);
}

// A screen reader that waited for the click would freeze until the message
// it opens is answered; presses on the window under the box are no clicks,
// as mouse clicks are not.
void QtFormTest::pressThatOpensAMessageReturnsAtOnce()
{
    OneOfAKind layout(Kind::FacedButton);
    QVERIFY(layout.open());
    form::QtForm form(&layout.window);
    QWidget *button = layout.control;
    int clicks = 0;
    int answered = 0;
    connect(qobject_cast<QPushButton *>(button), &QPushButton::clicked, &layout.window, [&] {
        ++clicks;
        form.showMessage("これで全部です。");
        ++answered;
    });
    form::testing::MessageAnswerer answerer(50);
    int clicksAtMessage = -1;
    answerer.onShown = [&](QMessageBox *) {
        clicksAtMessage = clicks;
        form::testing::pressAction(button);
    };
    for (int i = 0; i < 3; ++i)
        QVERIFY(form::testing::pressAction(button));
    QCOMPARE(clicks, 0);
    QVERIFY(answerer.texts.isEmpty());

    QTRY_COMPARE(answered, 1);
    letQueuedPressesRun();
    QCOMPARE(clicks, 1);
    QCOMPARE(clicksAtMessage, 1);
    QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
    QCOMPARE(answerer.mostOpenAtOnce, 1);
}

void QtFormTest::clicksOnTheWindowUnderAMessageAreNoClicks_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("button with a face") << Kind::FacedButton;
    QTest::newRow("button in the style's face") << Kind::PlainButton;
    QTest::newRow("picture box") << Kind::PictureBox;
    QTest::newRow("image in a picture box") << Kind::Image;
    QTest::newRow("text box") << Kind::TextBox;
}

// The box is modal on its window: a click there is dropped, as the window
// system delivers it, and takes neither a click nor the focus.
void QtFormTest::clicksOnTheWindowUnderAMessageAreNoClicks()
{
    QFETCH(Kind, kind);
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    form::QtForm form(&layout.window);
    layout.next->setFocus();
    int clicks = 0;
    if (auto *button = qobject_cast<QPushButton *>(layout.control))
        connect(button, &QPushButton::clicked, &layout.window, [&clicks] { ++clicks; });
    form::testing::MessageAnswerer answerer(50);
    answerer.onShown = [&](QMessageBox *) {
        for (int i = 0; i < 5; ++i)
            form::testing::clickThroughWindowSystem(layout.control);
    };
    form.showMessage("これで全部です。");
    QCOMPARE(answerer.texts, QStringList{"これで全部です。"});
    QCOMPARE(clicks, 0);
    QCOMPARE(layout.window.focusWidget(), layout.next);
}

void QtFormTest::controlsReachAssistiveTechnology_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption"); // set before it is read; empty: the layout's
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // clang-format off
    QTest::newRow("button with a face: its caption and description")
        << Kind::FacedButton << "" << "STOP" << "リール1を止める";
    QTest::newRow("button in the style's face: its caption") << Kind::PlainButton << "" << "初級" << "";
    QTest::newRow("label: its caption") << Kind::InkedLabel << "" << "残り" << "";
    QTest::newRow("label: the caption last set")
        << Kind::InkedLabel << "12.0099999999998" << "12.0099999999998" << "";
    QTest::newRow("digit: its caption") << Kind::Digit << "" << "0" << "";
    QTest::newRow("digit: the caption last set") << Kind::Digit << "3" << "3" << "";
    QTest::newRow("picture box: its name") << Kind::PictureBox << "" << "コース" << "";
    QTest::newRow("image: its name") << Kind::Image << "" << "ゴキブリ" << "";
    // clang-format on
}

void QtFormTest::controlsReachAssistiveTechnology()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(QString, description);
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    if (!caption.isEmpty())
        dynamic_cast<form::Label &>(*layout.control).setCaption(caption.toStdString());
    QCOMPARE(form::testing::accessibleName(layout.control), name);
    QCOMPARE(form::testing::accessibleDescription(layout.control), description);
}

// The picture a picture box shows has a name of its own, read inside the
// box's.
void QtFormTest::pictureInABoxHasItsOwnName()
{
    OneOfAKind layout(Kind::PictureBox);
    QVERIFY(layout.open());
    QVERIFY(form::testing::readsText(layout.control, QStringLiteral("部屋")));
}

// A command button used as a panel is decoration: a screen reader walking
// the window meets the controls beside it, not the panel.
void QtFormTest::panelIsNoControlForAScreenReader()
{
    OneOfAKind layout(Kind::Panel);
    QVERIFY(layout.open());
    const QList<QWidget *> read = form::testing::accessibleChildren(&layout.window);
    QVERIFY(!read.contains(layout.control));
    QVERIFY(read.contains(layout.next));
}

void QtFormTest::layoutColoursHoldUnderADarkPalette_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("caption"); // set once open; empty: the layout's
    // clang-format off
    QTest::newRow("label with its ink")              << Kind::InkedLabel  << true  << "";
    QTest::newRow("label with its ink, the caption last set")
                                                     << Kind::InkedLabel  << true  << "12.0099999999998";
    QTest::newRow("digit with its ink")              << Kind::Digit       << true  << "";
    QTest::newRow("digit, the caption last set")     << Kind::Digit       << true  << "7";
    QTest::newRow("button with a face")              << Kind::FacedButton << true  << "";
    QTest::newRow("disabled button with a face")     << Kind::FacedButton << false << "";
    QTest::newRow("picture box: its frame and picture") << Kind::PictureBox << true << "";
    QTest::newRow("panel")                           << Kind::Panel       << false << "";
    // clang-format on
}

// On a ground of the layout's own, what has the layout's colours looks the
// same whatever palette the desktop's theme sets before the window is built.
void QtFormTest::layoutColoursHoldUnderADarkPalette()
{
    QFETCH(Kind, kind);
    QFETCH(bool, enabled);
    QFETCH(QString, caption);
    const auto drawn = [&]() -> QImage {
        OneOfAKind layout(kind, kYellowWindow);
        if (!layout.open())
            return {};
        layout.control->setEnabled(enabled);
        // A focus frame may take the desktop's colours.
        layout.next->setFocus();
        if (!caption.isEmpty())
            dynamic_cast<form::Label &>(*layout.control).setCaption(caption.toStdString());
        const QImage window = form::testing::grabWindow(layout.window);
        const qreal ratio = window.devicePixelRatio();
        const QRect place = placeInWindow(layout.control);
        return window.copy(QRect(place.topLeft() * ratio, place.size() * ratio));
    };
    const QImage ordinary = drawn();
    QVERIFY(!ordinary.isNull());
    const form::testing::DarkPalette dark;
    QCOMPARE(drawn(), ordinary);
}

void QtFormTest::desktopColoursAreFollowedUnderADarkPalette_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QPalette::ColorRole>("ground"); // NoRole: the style shades it
    QTest::newRow("opaque label") << Kind::OpaqueLabel << QPalette::Window;
    QTest::newRow("button in the style's face") << Kind::PlainButton << QPalette::NoRole;
    QTest::newRow("text box") << Kind::TextBox << QPalette::Base;
}

// Controls the layout leaves to the desktop take its colours, text and
// ground alike, so that the text stands out on a dark theme as on a light
// one. Inside the control's edges: a bevel stands out on any face.
void QtFormTest::desktopColoursAreFollowedUnderADarkPalette()
{
    QFETCH(Kind, kind);
    QFETCH(QPalette::ColorRole, ground);
    const form::testing::DarkPalette dark;
    OneOfAKind layout(kind);
    QVERIFY(layout.open());
    layout.next->setFocus();
    if (auto *text = qobject_cast<QLineEdit *>(layout.control))
        text->setText(QStringLiteral("0123"));
    const QImage window = form::testing::grabWindow(layout.window);
    const QRect place = placeInWindow(layout.control);
    if (ground != QPalette::NoRole)
        QCOMPARE(form::testing::colourAt(window, place.bottomRight() - QPoint(2, 2)),
                 QApplication::palette().color(ground));
    QVERIFY(form::testing::textContrast(window, place.adjusted(3, 3, -3, -3)) >= 4.5);
}

void QtFormTest::picturesAndCaptionsAreDrawnAtTheScreensRatio_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("ground"); // the window's picture, beside the control
    QTest::newRow("picture in a picture box") << Kind::PictureBox << false;
    QTest::newRow("image") << Kind::Image << false;
    QTest::newRow("the window's background picture") << Kind::InkedLabel << true;
    QTest::newRow("label") << Kind::InkedLabel << false;
    QTest::newRow("digit") << Kind::Digit << false;
    QTest::newRow("button with a face") << Kind::FacedButton << false;
}

// On a high-density screen each picture and caption has detail finer than a
// layout pixel, as one drawn for the screen's ratio does and one drawn at 1
// and scaled up has not. A control's edges are left out: a frame's line may
// be fine on its own.
void QtFormTest::picturesAndCaptionsAreDrawnAtTheScreensRatio()
{
    QFETCH(Kind, kind);
    QFETCH(bool, ground);
    OneOfAKind layout(kind, ground ? kWindowOnAPicture : kTestWindow);
    QVERIFY(layout.open());
    if (layout.window.devicePixelRatio() < 2)
        QSKIP("a screen of ordinary density has no detail finer than a layout pixel");
    // Not the box's focus frame, drawn over its picture.
    layout.next->setFocus();
    const QRect region =
        ground ? QRect(100, 0, 100, 60) : placeInWindow(layout.control).adjusted(3, 3, -3, -3);
    QVERIFY(form::testing::drawnAtDeviceResolution(form::testing::grabWindow(layout.window), region));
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
