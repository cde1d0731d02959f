/*
 * Checks the race's rules without a window or real time. The Race fixture joins RaceRules to fake
 * controls and a fake form, and its helpers call the click and tick methods directly, so a test
 * fixes exactly how many steps each side takes and in which order. The outcome is then read from
 * state(), from the fakes, and from the form's event list, which keeps messages, closing and
 * ending in sequence. The tests with a _data partner run once for each of its rows.
 */
#include "racerules.h"
#include "testing/fakeform.h"
#include "testing/summedclockrows.h"

#include <QtTest>

#include <memory>

using form::testing::FakeButton;
using form::testing::FakeForm;
using form::testing::FakeImage;
using form::testing::FakeLabel;
using form::testing::FakeTimer;
using race::Level;
using race::RaceRules;

// Lets Qt Test keep these types in its data columns. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(race::Level)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Just the two fixed messages of a win; the TIME message that follows them depends on the clock,
// so each test adds its own.
const std::vector<std::string> kWinMessages{
    "(=￣▽￣=)Ｖ やったね",
    "こうしてゴキブリ君は殺虫地獄から逃げ出せました",
};
const std::string kFirstGrade = "ゴシゴシ(-_＼)(/_-)三( ゜Д゜) ス、スゲー!";
const std::string kSecondGrade = "o(-_-;*) ウゥム…";
const std::string kThirdGrade = "(≧◇≦)乂ダメダメッ!";
const std::string kVerdictLead = "評価、、、、、、、、";

// QStringList lets QCOMPARE print the entries that differ when a comparison fails.
QStringList toList(const std::vector<std::string> &texts)
{
    QStringList list;
    for (const std::string &text : texts)
        list << QString::fromStdString(text);
    return list;
}

// The window as it opens: the cockroach 48 ahead of the can, push greyed,
// the referee on, the chase at interval 0.
struct Race {
    // The fakes are declared before rules, so they exist when its constructor reads the sprites'
    // positions, and they outlive it when the fixture is destroyed. The rules hold references to
    // them, so a Race must stay where it was built.
    FakeForm form;
    FakeTimer timer1{0, false};
    FakeTimer timer2{50, true};
    FakeTimer timer3{10, false};
    FakeButton command1{false};
    FakeImage image1{48};
    FakeImage image2{0};
    FakeLabel label1{"TIME"};
    std::unique_ptr<RaceRules> rules =
        std::make_unique<RaceRules>(form, race::RaceControls{.timer1 = timer1,
                                                             .timer2 = timer2,
                                                             .timer3 = timer3,
                                                             .command1 = command1,
                                                             .image1 = image1,
                                                             .image2 = image2,
                                                             .label1 = label1});

    // Goes straight to the rules, so a disabled command1 would not hold these pushes back, and
    // neither would a position past the finish line.
    void push(int times)
    {
        for (int i = 0; i < times; ++i)
            rules->pushClick();
    }
    void clock(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            rules->clockTick();
    }
    void chase(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            rules->chaseTick();
    }
    // Level, then pushes to the finish line.
    void runToFinish()
    {
        rules->levelClick(Level::Beginner);
        // From 48, 52 steps of 1 put the cockroach at 100, exactly on the line. Nothing is decided
        // yet: that takes a referee tick.
        push(52);
    }
};

} // namespace

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// at the end of that same file.
class RaceRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void startsWhereTheLayoutPutsTheSprites();
    void pushTakesNoClickBeforeALevel();
    void refereeDecidesNothingBeforeTheFirstPush();
    void levelSetsThePaceAndStartsNothing_data();
    void levelSetsThePaceAndStartsNothing();
    void secondLevelBeforeFirstPushOnlyChangesThePace();
    void levelDuringTheRaceChangesThePaceOnly();
    void pushesAreNeverMerged_data();
    void pushesAreNeverMerged();
    void pushStartsChaseAndClock();
    void chaseTickMovesTheCan();
    void clockKeepsItsDesignTextUntilTheFirstTick();
    void clockShowsTheSummedTicks_data();
    void clockShowsTheSummedTicks();

    void caughtRaceShowsItsMessagesAndCloses();
    void wonRaceShowsItsMessagesAndEnds();
    void caughtAndFinishedOnOneTickIsALoss();
    void escapeNeedsTheFinishLine_data();
    void escapeNeedsTheFinishLine();
    void catchNeedsTheReachToTouch_data();
    void catchNeedsTheReachToTouch();
    void gradeFollowsTheSummedClock_data();
    void gradeFollowsTheSummedClock();
    void verdict_data();
    void verdict();
    void ticksAfterTheDecisionAreIgnored_data();
    void ticksAfterTheDecisionAreIgnored();
};

void RaceRulesTest::startsWhereTheLayoutPutsTheSprites()
{
    Race race;
    QCOMPARE(race.rules->state().playerX, 48.0f);
    QCOMPARE(race.rules->state().chaserX, 0.0f);
    // Empty rather than 0, which is how the rules tell a clock that has not ticked from one that
    // has.
    QVERIFY(!race.rules->state().raceTime);
    QVERIFY(!race.rules->state().decided);
}

void RaceRulesTest::pushTakesNoClickBeforeALevel()
{
    Race race;
    // The button's state is the whole guard: pushClick does not ask whether a level was chosen, so
    // the rules rely on the button being disabled until then.
    QVERIFY(!race.command1.enabled);
    race.rules->levelClick(Level::Intermediate);
    QVERIFY(race.command1.enabled);
}

// At the start the can reaches 0 + 10 = 10, short of the cockroach at 48, and 48 is short of the
// line at 100. Neither ending applies, however often the referee looks, and a level click moves
// neither side.
void RaceRulesTest::refereeDecidesNothingBeforeTheFirstPush()
{
    Race race;
    for (int i = 0; i < 100; ++i)
        race.rules->refereeTick();
    race.rules->levelClick(Level::Advanced);
    for (int i = 0; i < 100; ++i)
        race.rules->refereeTick();
    QVERIFY(race.form.events.empty());
    QVERIFY(!race.rules->state().decided);
}

// Qt Test calls the function with the _data suffix first. The column names and types here must
// match the QFETCH lines of the test.
void RaceRulesTest::levelSetsThePaceAndStartsNothing_data()
{
    QTest::addColumn<Level>("level");
    QTest::addColumn<int>("interval");
    QTest::newRow("初級") << Level::Beginner << 200;
    QTest::newRow("中級") << Level::Intermediate << 170;
    QTest::newRow("上級") << Level::Advanced << 130;
}

void RaceRulesTest::levelSetsThePaceAndStartsNothing()
{
    QFETCH(Level, level);
    QFETCH(int, interval);
    Race race;
    race.rules->levelClick(level);
    QCOMPARE(race.timer1.milliseconds, interval);
    // Only a push turns on the chase and the clock; the referee has been on since the window
    // opened.
    QVERIFY(!race.timer1.on);
    QVERIFY(!race.timer3.on);
    QVERIFY(race.timer2.on);
}

void RaceRulesTest::secondLevelBeforeFirstPushOnlyChangesThePace()
{
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.rules->levelClick(Level::Advanced);
    // The last level clicked wins: 130 replaces the 200 of the first click.
    QCOMPARE(race.timer1.milliseconds, 130);
    QVERIFY(!race.timer1.on);
    QVERIFY(race.command1.enabled);
    race.push(1);
    QVERIFY(race.timer1.ticks());
}

void RaceRulesTest::levelDuringTheRaceChangesThePaceOnly()
{
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(5);
    race.chase(3);
    race.clock(7);
    // A copy, because state() returns a reference that would follow the level click and make the
    // comparisons below pass whatever happened.
    const race::RaceState before = race.rules->state();

    race.rules->levelClick(Level::Advanced);

    QCOMPARE(race.timer1.milliseconds, 130);
    QVERIFY(race.timer1.on);
    QVERIFY(race.timer3.on);
    QVERIFY(race.command1.enabled);
    QCOMPARE(race.rules->state().playerX, before.playerX);
    QCOMPARE(race.rules->state().chaserX, before.chaserX);
    QCOMPARE(race.rules->state().raceTime, before.raceTime);
}

// No referee tick comes in between, so nothing stops the pushes at the line: 80 of them end at 48
// + 80 = 128.
void RaceRulesTest::pushesAreNeverMerged_data()
{
    QTest::addColumn<int>("pushes");
    QTest::newRow("one") << 1;
    QTest::newRow("seven") << 7;
    QTest::newRow("to the line") << 52;
    QTest::newRow("past the line") << 80;
}

void RaceRulesTest::pushesAreNeverMerged()
{
    QFETCH(int, pushes);
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(pushes);
    QCOMPARE(race.rules->state().playerX, 48.0f + pushes);
    // The sprite must show the same position as the state, since pushClick writes both.
    QCOMPARE(race.image1.x, 48.0f + pushes);
}

void RaceRulesTest::pushStartsChaseAndClock()
{
    Race race;
    race.rules->levelClick(Level::Intermediate);
    race.push(1);
    QVERIFY(race.timer1.ticks());
    QVERIFY(race.timer3.ticks());
    QVERIFY(race.timer2.ticks());
}

void RaceRulesTest::chaseTickMovesTheCan()
{
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(1);
    race.chase(4);
    QCOMPARE(race.rules->state().chaserX, 4.0f);
    QCOMPARE(race.image2.x, 4.0f);
    QCOMPARE(race.image1.x, 49.0f);
}

// Pushing starts the clock but does not write the label. The first tick counts from 0, so the
// caption goes from TIME to 0.01.
void RaceRulesTest::clockKeepsItsDesignTextUntilTheFirstTick()
{
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(3);
    QCOMPARE(race.label1.text, std::string("TIME"));
    race.clock(1);
    QCOMPARE(race.label1.text, std::string("0.01"));
}

// The rows come from a shared helper, which has to supply the ticks and shown columns fetched
// below.
void RaceRulesTest::clockShowsTheSummedTicks_data() { form::testing::addSummedClockRows(); }

void RaceRulesTest::clockShowsTheSummedTicks()
{
    QFETCH(int, ticks);
    QFETCH(QString, shown);
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(1);
    race.clock(ticks);
    QCOMPARE(QString::fromStdString(race.label1.text), shown);
}

void RaceRulesTest::caughtRaceShowsItsMessagesAndCloses()
{
    Race race;
    race.rules->levelClick(Level::Advanced);
    race.push(1);   // cockroach at 49
    race.chase(38); // reach 48: not yet
    race.rules->refereeTick();
    QVERIFY(race.form.events.empty());
    race.chase(1); // reach 49
    race.rules->refereeTick();

    // The events are compared as one list, so the order counts too: both messages come before the
    // window closes, and no end of the program is asked for.
    QCOMPARE(toList(race.form.events), QStringList({"message 死ぬぅ～～", "message GAME OVER", "close"}));
    QVERIFY(race.rules->state().decided);
    QVERIFY(!race.timer3.on);
    QVERIFY(race.timer1.on); // the chase is left as it was
}

void RaceRulesTest::wonRaceShowsItsMessagesAndEnds()
{
    Race race;
    race.runToFinish();
    // Summing 0.01 in binary floating point 250 times falls just below 2.5, and the message below
    // shows that sum unrounded.
    race.clock(250);
    race.rules->refereeTick();

    QStringList expected;
    for (const std::string &message : kWinMessages)
        expected << QString::fromStdString("message " + message);
    // Under 12 seconds, so the first grade follows the lead-in. The end comes last, after the
    // final message has been shown.
    expected << "message TIME=2.49999999999999" << QString::fromStdString("message " + kVerdictLead)
             << QString::fromStdString("message " + kFirstGrade) << "end";
    QCOMPARE(toList(race.form.events), expected);
    QVERIFY(race.rules->state().decided);
    QVERIFY(!race.timer1.on);
    QVERIFY(!race.timer3.on);
}

void RaceRulesTest::caughtAndFinishedOnOneTickIsALoss()
{
    Race race;
    race.runToFinish(); // cockroach at 100
    // The reach is 90 + 10 = 100, equal to the cockroach's position, which is itself equal to the
    // finish line. Both endings hold, and the referee tests the catch first.
    race.chase(90);     // reach 100
    race.rules->refereeTick();
    QCOMPARE(toList(race.form.messages()), QStringList({"死ぬぅ～～", "GAME OVER"}));
    QCOMPARE(race.form.events.back(), std::string("close"));
}

// 51 pushes stop at 99, 52 stand on the line at 100, and 53 are at 101. The comparison includes
// the line itself.
void RaceRulesTest::escapeNeedsTheFinishLine_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<bool>("escaped");
    QTest::newRow("one push short") << 51 << false;
    QTest::newRow("on the line") << 52 << true;
    QTest::newRow("past the line") << 53 << true;
}

void RaceRulesTest::escapeNeedsTheFinishLine()
{
    QFETCH(int, pushes);
    QFETCH(bool, escaped);
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(pushes);
    race.rules->refereeTick();
    QCOMPARE(race.rules->state().decided, escaped);
    QCOMPARE(race.form.events.empty(), !escaped);
    if (escaped)
        QCOMPARE(race.form.events.back(), std::string("end"));
}

// Ten pushes put the cockroach at 58. After 47 ticks the can reaches 57 and misses, after 48 it
// reaches 58 and touches, and after 70 it reaches 80, well past.
void RaceRulesTest::catchNeedsTheReachToTouch_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<int>("chaseTicks");
    QTest::addColumn<bool>("caught");
    QTest::newRow("one short") << 10 << 47 << false;
    QTest::newRow("touching") << 10 << 48 << true;
    QTest::newRow("overtaken") << 10 << 70 << true;
}

void RaceRulesTest::catchNeedsTheReachToTouch()
{
    QFETCH(int, pushes);
    QFETCH(int, chaseTicks);
    QFETCH(bool, caught);
    Race race;
    race.rules->levelClick(Level::Beginner);
    race.push(pushes);
    race.chase(chaseTicks);
    race.rules->refereeTick();
    QCOMPARE(race.rules->state().decided, caught);
}

void RaceRulesTest::gradeFollowsTheSummedClock_data()
{
    QTest::addColumn<int>("clockTicks");
    QTest::addColumn<QString>("timeMessage");
    QTest::addColumn<QString>("grade");
    // Without a tick there is no time to print after the equals sign, yet the grade is worked out
    // as if the time were 0.
    QTest::newRow("no tick yet") << 0 << "TIME=" << QString::fromStdString(kFirstGrade);
    // The drift decides the grade here: 1200 ticks add up to a little less than 12 and still earn
    // the first grade, while 2000 add up to a little more than 20 and get the third.
    QTest::newRow("1200 ticks") << 1200 << "TIME=11.9999999999998" << QString::fromStdString(kFirstGrade);
    QTest::newRow("1201 ticks") << 1201 << "TIME=12.0099999999998" << QString::fromStdString(kSecondGrade);
    QTest::newRow("1999 ticks") << 1999 << "TIME=19.9900000000003" << QString::fromStdString(kSecondGrade);
    QTest::newRow("2000 ticks") << 2000 << "TIME=20.0000000000003" << QString::fromStdString(kThirdGrade);
}

void RaceRulesTest::gradeFollowsTheSummedClock()
{
    QFETCH(int, clockTicks);
    QFETCH(QString, timeMessage);
    QFETCH(QString, grade);
    Race race;
    race.runToFinish();
    race.clock(clockTicks);
    race.rules->refereeTick();
    const QStringList messages = toList(race.form.messages());
    // A win has five messages: two fixed ones, the time, the lead-in and the grade. Checking the
    // count first keeps the at() calls below in range.
    QCOMPARE(messages.size(), 5);
    QCOMPARE(messages.at(2), timeMessage);
    QCOMPARE(messages.at(3), QString::fromStdString(kVerdictLead));
    QCOMPARE(messages.at(4), grade);
}

void RaceRulesTest::verdict_data()
{
    QTest::addColumn<std::optional<double>>("raceTime");
    QTest::addColumn<QStringList>("messages");
    // The limits themselves, which no sum of clock ticks reaches; the times
    // around them are in the whole-race rows of gradeFollowsTheSummedClock.
    const QString lead = QString::fromStdString(kVerdictLead);
    // 12 is neither below nor above the first limit, so the lead-in stands alone. 20 belongs to
    // the third grade, whose comparison includes it.
    QTest::newRow("exactly 12: no grade") << std::optional(12.0) << QStringList{lead};
    QTest::newRow("exactly 20") << std::optional(20.0)
                                << QStringList{lead, QString::fromStdString(kThirdGrade)};
}

void RaceRulesTest::verdict()
{
    QFETCH(std::optional<double>, raceTime);
    QFETCH(QStringList, messages);
    QCOMPARE(toList(race::verdictMessages(raceTime)), messages);
}

void RaceRulesTest::ticksAfterTheDecisionAreIgnored_data()
{
    QTest::addColumn<bool>("win");
    QTest::newRow("won") << true;
    QTest::newRow("lost") << false;
}

void RaceRulesTest::ticksAfterTheDecisionAreIgnored()
{
    QFETCH(bool, win);
    Race race;
    race.runToFinish();
    race.clock(300);
    // With the cockroach at 100, 90 chase ticks bring the reach to 100, so the same position at
    // the line becomes a loss.
    if (!win)
        race.chase(90);
    // Taken before the deciding tick: the positions and the time must still be these once the
    // messages have been shown.
    const race::RaceState decidedAt = race.rules->state();

    // A modal box's event loop still delivers ticks while it is open.
    race.form.whileMessageOpen = [&](const std::string &) {
        race.chase(2);
        race.clock(2);
        race.rules->refereeTick();
    };
    // The callback calls refereeTick again from inside this call. Because decided is set before
    // the first message, the inner call returns at once instead of opening the messages a second
    // time.
    race.rules->refereeTick();
    // The ticks below arrive with no box open, so the flag is also checked after the referee has
    // returned.
    race.form.whileMessageOpen = nullptr;
    const size_t messageCount = race.form.messages().size();
    race.chase(5);
    race.clock(5);
    race.rules->refereeTick();

    QCOMPARE(race.form.messages().size(), messageCount);
    QCOMPARE(int(messageCount), win ? 5 : 2);
    QCOMPARE(race.rules->state().chaserX, decidedAt.chaserX);
    QCOMPARE(race.rules->state().raceTime, decidedAt.raceTime);
    QCOMPARE(race.image2.x, decidedAt.chaserX);
    // The caption still shows the sum of the 300 ticks sent before the decision; neither the ticks
    // under the boxes nor the later ones rewrote it.
    QCOMPARE(race.label1.text, std::string("2.99999999999998"));
}

// Needs only a QCoreApplication, as no widget is created, so these tests run without a display.
QTEST_GUILESS_MAIN(RaceRulesTest)
#include "tst_racerules.moc"
