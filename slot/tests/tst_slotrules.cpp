/*
 * Drives SlotRules without a window, using fake controls and a fake form, and checks what a player
 * would see as well as the stored state. The Slot fixture rebuilds the opening layout, and its
 * click drops clicks on disabled buttons, which is what makes the STOP order hold here too. Reels
 * move only when a test calls reelTick; switching a fake timer on does not advance a digit. Many
 * cases therefore stop three untouched reels, which read "0" and count as a match. Credits start
 * at 10, each start takes 1 and each match adds 2, which gives the numbers in the tables.
 */
#include "slotrules.h"
#include "testing/fakeform.h"

#include <QtTest>

#include <array>
#include <memory>

using form::testing::FakeButton;
using form::testing::FakeForm;
using form::testing::FakeLabel;
using form::testing::FakeTimer;
using slot::SlotRules;

namespace {

// Both texts repeat the literals in SlotRules and must match them exactly, as they are compared
// with the messages the fake form receives.
const QString kFever = QStringLiteral("ふぃーばー!!");
const QString kGameOver = QStringLiteral("Game Over!!");

// The fakes keep std::string while the tables hold QString, so recorded lists are converted before
// QCOMPARE.
QStringList toList(const std::vector<std::string> &texts)
{
    QStringList list;
    for (const std::string &text : texts)
        list << QString::fromStdString(text);
    return list;
}

// Notes what reel 3 showed at each beep.
struct SlotForm : FakeForm {
    // Must be set before the first beep, which reads through it; the Slot constructor does so.
    const FakeLabel *reel3 = nullptr;
    std::vector<std::string> reel3AtBeep;
    void beep() override
    {
        FakeForm::beep();
        // Stores a copy of the text at this moment, so the order inside reelTick shows: a beep
        // before the digit change would record "0" at the first tick.
        reel3AtBeep.push_back(reel3->text);
    }
};

// The window as it opens, load handler run: 0 0 0, "10", only start enabled.
struct Slot {
    SlotForm form;
    // Intervals, enabled flags and captions repeat the layout table in SlotWindow by hand and have
    // to follow it when it changes.
    FakeTimer timer1{100}, timer2{67}, timer3{49};
    FakeButton command1{true}, command2{false}, command3{false}, command4{false};
    FakeLabel label1{"0"}, label2{"0"}, label3{"0"}, label4{"10"};
    // Declared after the form and controls because it binds references to them: members are built
    // in declaration order and destroyed in reverse, so the rules go first.
    std::unique_ptr<SlotRules> rules =
        std::make_unique<SlotRules>(form, slot::SlotControls{.timer1 = timer1,
                                                             .timer2 = timer2,
                                                             .timer3 = timer3,
                                                             .command2 = command2,
                                                             .command3 = command3,
                                                             .command4 = command4,
                                                             .label1 = label1,
                                                             .label2 = label2,
                                                             .label3 = label3,
                                                             .label4 = label4});

    Slot()
    {
        form.reel3 = &label3;
        rules->load();
    }

    // Picks the button by the last character of its name: "Command3" gives 3, hence index 2. The
    // name must end in 1 to 4, as the index is not checked.
    FakeButton &button(const QString &name)
    {
        FakeButton *const buttons[] = {&command1, &command2, &command3, &command4};
        return *buttons[name.right(1).toInt() - 1];
    }
    // The array is a temporary, but it holds pointers, so the returned reference is to the label
    // itself. A reel outside 1 to 3 makes at() throw.
    FakeLabel &reelLabel(int reel) { return *std::array{&label1, &label2, &label3}.at(reel - 1); }

    // A click as the window delivers it: a disabled button takes none.
    void click(const QString &button)
    {
        // SlotRules would act on the call whatever the flag says, so without this test a locked
        // STOP would work.
        if (!this->button(button).enabled)
            return;
        if (button == "Command1")
            rules->startClick();
        else if (button == "Command2")
            rules->firstStopClick();
        else if (button == "Command3")
            rules->secondStopClick();
        else if (button == "Command4")
            rules->thirdStopClick();
    }
    void start(int times)
    {
        for (int i = 0; i < times; ++i)
            click("Command1");
    }
    // Reel k ticked digits[k-1] times from 0 shows that digit ("0": no tick).
    void spinTo(const QString &digits)
    {
        // Calls reelTick directly, whether or not the timers are on. "132" ticks reel 1 once, reel
        // 2 three times and reel 3 twice.
        for (int reel = 1; reel <= 3; ++reel)
            for (int i = 0; i < digits.at(reel - 1).digitValue(); ++i)
                rules->reelTick(reel);
    }
    QString credits() { return QString::fromStdString(label4.text); }
    QString spinning()
    {
        // One character per reel from left to right, 1 while its timer is on: "011" means reel 1
        // has been stopped.
        QString reels;
        for (const FakeTimer *timer : {&timer1, &timer2, &timer3})
            reels += timer->ticks() ? '1' : '0';
        return reels;
    }
    QString usableStops()
    {
        // Same form for the three STOP buttons: "110" means the first two take clicks.
        QString stops;
        for (const FakeButton *stop : {&command2, &command3, &command4})
            stops += stop->enabled ? '1' : '0';
        return stops;
    }
};

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the _data slot with the
// same name. Each run builds its own Slot, so no row depends on an earlier one.
class SlotRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void eachStartCostsACredit_data();
    void eachStartCostsACredit();
    void clicksLeadThroughTheRound_data();
    void clicksLeadThroughTheRound();
    void reelTicksCycleAndReelThreeEndsWithABeep_data();
    void reelTicksCycleAndReelThreeEndsWithABeep();
    void thirdStopEvaluatesTheShownDigits_data();
    void thirdStopEvaluatesTheShownDigits();
    void repeatedThirdStopRepeatsTheEvaluation_data();
    void repeatedThirdStopRepeatsTheEvaluation();
    void noReelRunsWhileAMessageIsOpen();
    void creditsStayWithinSixteenBits_data();
    void creditsStayWithinSixteenBits();
};

void SlotRulesTest::eachStartCostsACredit_data()
{
    QTest::addColumn<int>("starts");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first start") << 1 << "9";
    QTest::newRow("tenth start") << 10 << "0";
    // Start is not refused when the credits run out: 10 - 11 = -1.
    QTest::newRow("start at 0") << 11 << "-1";
    QTest::newRow("further below 0") << 15 << "-5";
}

void SlotRulesTest::eachStartCostsACredit()
{
    QFETCH(int, starts);
    QFETCH(QString, shown);
    Slot slot;
    // Checks load itself, as the label reads "10" whether or not load has run.
    QCOMPARE(slot.rules->state().credits, 10);
    slot.start(starts);
    QCOMPARE(slot.credits(), shown);
    QCOMPARE(slot.rules->state().credits, shown.toInt());
    // Even below 0 a start opens no message and closes nothing; the end of the game is decided in
    // the third STOP.
    QVERIFY(slot.form.events.empty());
}

// Clicks on disabled buttons are dropped, as the window drops them.
void SlotRulesTest::clicksLeadThroughTheRound_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("spinning");
    QTest::addColumn<QString>("usableStops");
    QTest::addColumn<QString>("credits");

    const QString start = "Command1", stop1 = "Command2", stop2 = "Command3", stop3 = "Command4";
    // clang-format off
    QTest::newRow("idle: no STOP takes a click")
        << QStringList{stop1, stop2, stop3} << "000" << "000" << "10";
    QTest::newRow("spinning") << QStringList{start} << "111" << "100" << "9";
    QTest::newRow("later STOPs locked while all spin")
        << QStringList{start, stop2, stop3} << "111" << "100" << "9";
    // Stopping reel 1 unlocks the second STOP but leaves the first usable, hence "110".
    QTest::newRow("reel 1 stopped") << QStringList{start, stop1} << "011" << "110" << "9";
    QTest::newRow("first STOP again repeats it")
        << QStringList{start, stop1, stop1} << "011" << "110" << "9";
    QTest::newRow("reels 1 and 2 stopped")
        << QStringList{start, stop1, stop2} << "001" << "111" << "9";
    QTest::newRow("second STOP again repeats it")
        << QStringList{start, stop1, stop2, stop2} << "001" << "111" << "9";
    // No reel has ticked, so the three zeros match: 10 - 1 + 2 = 11.
    QTest::newRow("round over: all STOPs stay usable")
        << QStringList{start, stop1, stop2, stop3} << "000" << "111" << "11";
    QTest::newRow("start while spinning costs another credit")
        << QStringList{start, start} << "111" << "100" << "8";
    // Start costs a credit each time, 10 - 2 = 8, and takes the STOPs from "111" back to "100".
    QTest::newRow("start restarts stopped reels and locks the later STOPs")
        << QStringList{start, stop1, stop2, start} << "111" << "100" << "8";
    // Continues from the 11 of a matched round: 11 - 1 = 10.
    QTest::newRow("start after a round spins again")
        << QStringList{start, stop1, stop2, stop3, start} << "111" << "100" << "10";
    // clang-format on
}

void SlotRulesTest::clicksLeadThroughTheRound()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, spinning);
    QFETCH(QString, usableStops);
    QFETCH(QString, credits);
    Slot slot;
    for (const QString &button : clicks)
        slot.click(button);
    QCOMPARE(slot.spinning(), spinning);
    QCOMPARE(slot.usableStops(), usableStops);
    QVERIFY(slot.command1.enabled);
    QCOMPARE(slot.credits(), credits);
}

void SlotRulesTest::reelTicksCycleAndReelThreeEndsWithABeep_data()
{
    QTest::addColumn<int>("reel");
    QTest::newRow("reel 1") << 1;
    QTest::newRow("reel 2") << 2;
    QTest::newRow("reel 3") << 3;
}

void SlotRulesTest::reelTicksCycleAndReelThreeEndsWithABeep()
{
    QFETCH(int, reel);
    Slot slot;
    std::vector<std::string> shown;
    // Seven ticks are two full rounds and one more, so the step from 3 back to 1 is seen twice and
    // the reel ends on 1.
    for (int i = 0; i < 7; ++i) {
        slot.rules->reelTick(reel);
        shown.push_back(slot.reelLabel(reel).text);
    }
    QCOMPARE(toList(shown), QStringList({"1", "2", "3", "1", "2", "3", "1"}));

    const slot::SlotState &state = slot.rules->state();
    // The ticked reel holds 1 and the others still hold 0, so a tick that moved a wrong reel would
    // fail here.
    QCOMPARE(QList<int>({state.reel1, state.reel2, state.reel3}),
             QList<int>({reel == 1 ? 1 : 0, reel == 2 ? 1 : 0, reel == 3 ? 1 : 0}));
    for (int other = 1; other <= 3; ++other)
        if (other != reel)
            QCOMPARE(slot.reelLabel(other).text, std::string("0"));

    // One beep per reel-3 tick, sounded once the new digit shows.
    QCOMPARE(toList(slot.form.reel3AtBeep), reel == 3 ? toList(shown) : QStringList());
}

// messages and creditsAtMessages run in parallel: the second holds the credits label as it read
// while the message of the same position was open.
void SlotRulesTest::thirdStopEvaluatesTheShownDigits_data()
{
    QTest::addColumn<int>("starts");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("creditsAtMessages");
    QTest::addColumn<QString>("credits");
    QTest::addColumn<bool>("closes");

    QTest::newRow("no match keeps the credits")
        << 1 << "123" << QStringList() << QStringList() << "9" << false;
    QTest::newRow("first two equal is no match")
        << 1 << "112" << QStringList() << QStringList() << "9" << false;
    QTest::newRow("last two equal is no match")
        << 1 << "211" << QStringList() << QStringList() << "9" << false;
    QTest::newRow("outer two equal is no match")
        << 1 << "121" << QStringList() << QStringList() << "9" << false;
    // The message opens before the bonus is added, so the label still reads 10 - 1 = 9 and turns
    // to 11 afterwards.
    QTest::newRow("match shows the fever, then the bonus")
        << 1 << "222" << QStringList{kFever} << QStringList{"9"} << "11" << false;
    QTest::newRow("before any tick all read 0: a match")
        << 1 << "000" << QStringList{kFever} << QStringList{"9"} << "11" << false;
    QTest::newRow("one credit left without a match: no game over")
        << 9 << "132" << QStringList() << QStringList() << "1" << false;
    QTest::newRow("last credit spent without a match: game over")
        << 10 << "132" << QStringList{kGameOver} << QStringList{"0"} << "0" << true;
    // The balance is tested after the bonus: 10 - 10 = 0, the match makes it 2, and the game goes
    // on.
    QTest::newRow("match lifts 0 above 0")
        << 10 << "111" << QStringList{kFever} << QStringList{"0"} << "2" << false;
    QTest::newRow("match lifts a negative balance above 0")
        << 11 << "333" << QStringList{kFever} << QStringList{"-1"} << "1" << false;
    // 10 - 12 = -2 at the first message. The bonus lifts it only to 0, which still ends the game,
    // so the second message opens over a label reading "0".
    QTest::newRow("match that reaches only 0: fever, then game over")
        << 12 << "000" << QStringList{kFever, kGameOver} << QStringList{"-2", "0"} << "0" << true;
    QTest::newRow("below 0 without a match: game over")
        << 14 << "123" << QStringList{kGameOver} << QStringList{"-4"} << "-4" << true;
}

void SlotRulesTest::thirdStopEvaluatesTheShownDigits()
{
    QFETCH(int, starts);
    QFETCH(QString, digits);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, creditsAtMessages);
    QFETCH(QString, credits);
    QFETCH(bool, closes);
    Slot slot;
    slot.start(starts);
    slot.spinTo(digits);
    slot.click("Command2");
    slot.click("Command3");
    // Drops what was recorded while spinning, leaving the events of the third STOP alone.
    slot.form.events.clear();
    QStringList shownAtMessages;
    slot.form.whileMessageOpen = [&](const std::string &) { shownAtMessages << slot.credits(); };

    slot.click("Command4");

    QStringList expectedEvents;
    for (const QString &message : messages)
        expectedEvents << "message " + message;
    // The window closes after the last message, never before it. Since the whole list is compared,
    // an extra or misplaced event fails the row.
    if (closes)
        expectedEvents << "close";
    QCOMPARE(toList(slot.form.events), expectedEvents);
    QCOMPARE(shownAtMessages, creditsAtMessages);
    QCOMPARE(slot.credits(), credits);
    QCOMPARE(slot.rules->state().credits, credits.toInt());
    QCOMPARE(slot.spinning(), QStringLiteral("000"));
}

void SlotRulesTest::repeatedThirdStopRepeatsTheEvaluation_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("creditsAfterEachStop");
    QTest::addColumn<int>("fevers");
    // The third STOP stays usable, so each click compares the same digits again: 9 + 2 = 11, then
    // 13, then 15.
    QTest::newRow("match pays every time") << "333" << QStringList{"11", "13", "15"} << 3;
    QTest::newRow("no match pays nothing") << "323" << QStringList{"9", "9", "9"} << 0;
}

void SlotRulesTest::repeatedThirdStopRepeatsTheEvaluation()
{
    QFETCH(QString, digits);
    QFETCH(QStringList, creditsAfterEachStop);
    QFETCH(int, fevers);
    Slot slot;
    slot.start(1);
    slot.spinTo(digits);
    slot.click("Command2");
    slot.click("Command3");
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        slot.click("Command4");
        shown << slot.credits();
    }
    QCOMPARE(shown, creditsAfterEachStop);
    // Builds a list of that many fever texts; 0 gives an empty list, so no message may have
    // appeared.
    QCOMPARE(toList(slot.form.messages()), QStringList(fevers, kFever));
}

// Every sequence of up to six clicks on whatever is enabled, from a full
// balance and from one where the first bonus still ends the game: whenever a
// message opens, all three reels are still.
void SlotRulesTest::noReelRunsWhileAMessageIsOpen()
{
    const QStringList buttons{"Command1", "Command2", "Command3", "Command4"};
    const int length = 6;
    // Four buttons in six places give 4^6 = 4096 sequences, each run from both starting balances.
    int sequences = 1;
    for (int i = 0; i < length; ++i)
        sequences *= buttons.size();

    QSet<QString> messagesSeen;
    // 0 leaves 10 credits, too many for six clicks to use up. 12 leaves -2, so the first third
    // STOP can lift them just to 0 and bring both messages. No reel ticks here, so every third
    // STOP matches.
    for (int startsFirst : {0, 12}) {
        for (int sequence = 0; sequence < sequences; ++sequence) {
            Slot slot;
            QStringList clicks;
            slot.form.whileMessageOpen = [&](const std::string &text) {
                messagesSeen << QString::fromStdString(text);
                QVERIFY2(slot.spinning() == "000", qPrintable(clicks.join(' ')));
            };
            slot.start(startsFirst);
            // Reads the sequence number as base-4 digits, lowest first, one per click. 228 gives
            // 0, 1, 2, 3, 0, 0: start, the three STOPs, then start twice.
            for (int i = 0, code = sequence; i < length; ++i, code /= buttons.size()) {
                // Noted before the click, so a failure text includes the click that opened the
                // message.
                clicks << buttons.at(code % buttons.size());
                slot.click(clicks.last());
                // QVERIFY2 in the callback returns from the callback alone, so the failure has to
                // be picked up here to end the test.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
    // Proves that both messages did open; if none had, the check inside the callback would never
    // have run.
    QCOMPARE(messagesSeen, QSet<QString>({kFever, kGameOver}));
}

void SlotRulesTest::creditsStayWithinSixteenBits_data()
{
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("bonuses");
    QTest::addColumn<QString>("shown");
    // Lands exactly on the limit: 10 - 32778 = -32768.
    QTest::newRow("start clicks stop at the lowest value") << 32778 << 0 << "-32768";
    QTest::newRow("further start clicks stay there") << 40000 << 0 << "-32768";
    // Starts beyond the limit are not remembered: the bonus counts from -32768, not from 10 -
    // 40000.
    QTest::newRow("a bonus counts up from the lowest value") << 40000 << 1 << "-32766";
    // Reaches the limit exactly: 9 + 2 * 16379 = 32767.
    QTest::newRow("bonuses reach the highest value") << 1 << 16379 << "32767";
    // 8 + 2 * 16380 = 32768 is one too many, so the last bonus adds just 1.
    QTest::newRow("a bonus past the highest value stops there") << 2 << 16380 << "32767";
    QTest::newRow("further bonuses stay there") << 1 << 16500 << "32767";
}

void SlotRulesTest::creditsStayWithinSixteenBits()
{
    QFETCH(int, starts);
    QFETCH(int, bonuses);
    QFETCH(QString, shown);
    Slot slot;
    slot.start(starts);
    // Unlocks the third STOP, which would otherwise ignore the clicks below.
    if (bonuses > 0) {
        slot.click("Command2");
        slot.click("Command3");
    }
    // No tick: the three reels read "0", so every third STOP pays.
    for (int i = 0; i < bonuses; ++i)
        slot.click("Command4");
    QCOMPARE(slot.credits(), shown);
    QCOMPARE(slot.rules->state().credits, shown.toInt());
}

// No widget is created, so the main without a GUI is enough. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(SlotRulesTest)
#include "tst_slotrules.moc"
