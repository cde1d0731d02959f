/*
 * Checks the counting rules against fake controls and a fake form, with no window or display. Most
 * tests go through Counter, which types a target, clicks, and compares the caption and the
 * recorded form events after each click. The values around the 32-bit limit are given straight to
 * countOneMore, since clicking up to them would take over two billion clicks. The global locale
 * rows repeat every test under each locale.
 */
#include "counterrules.h"
#include "testing/fakeform.h"
#include "testing/localerows.h"

#include <QtTest>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using form::testing::FakeButton;
using form::testing::FakeForm;
using form::testing::FakeLabel;
using form::testing::FakeTextBox;

static const std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
// No click has this number, as the loops count from 1, so click == finishingClick stays false for
// the whole row.
static const int kNever = -1;

class CounterRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void finishesOnTheClickTheTargetNames_data();
    void finishesOnTheClickTheTargetNames();
    void eachClickComparesWithTheTargetThen_data();
    void eachClickComparesWithTheTargetThen();
    void changeEnablesTheCountButtonForGood();
    void countStopsAtTheLargest32BitValue_data();
    void countStopsAtTheLargest32BitValue();
};

// The order matters as much as the entries: the beep comes before the message and the close after
// it.
static const std::vector<std::string> kFinish{"beep", "message これで全部です。", "close"};

// The window as laid out: the count shows 0 and the button is disabled.
struct Counter {
    FakeForm form;
    FakeTextBox text1;
    FakeLabel label1{"0"};
    FakeButton command1{false};
    // Declared last, because it keeps references to the four members above and they must outlive
    // it.
    counter::CounterRules rules{form, {.text1 = text1, .label1 = label1, .command1 = command1}};

    void type(const QByteArray &target)
    {
        // The rules read this text at the next click; targetChange itself only enables the button.
        text1.value = target.toStdString();
        rules.targetChange();
    }

    // One click, checked: the count shows it, and the finish comes on the
    // click it is due and on no other.
    void clickAndCheck(int click, bool finishes)
    {
        rules.countClick();
        // A failed QCOMPARE returns from this helper alone, so callers must ask
        // currentTestFailed() before they go on.
        QCOMPARE(label1.text, std::to_string(click));
        // The whole list is compared and is not cleared between clicks, so an event that came too
        // early fails as well.
        QCOMPARE(form.events, finishes ? kFinish : std::vector<std::string>{});
    }
};

// Under a decimal-comma locale the target must still read "3.0" as three and
// "2.5" as two and a half.
void CounterRulesTest::initTestCase_data() { form::testing::addLocaleRows(); }
// Qt Test runs this before every data row and cleanup after it, failed rows included, so no locale
// leaks into the next row.
void CounterRulesTest::init() { form::testing::applyLocaleRow(); }
void CounterRulesTest::cleanup() { form::testing::restoreCLocale(); }

// The targets the counter's rules name: met when written as three, never
// when zero, negative, fractional or no number. The other ways a number may
// be written are the parser's, tested with it (tst_conversions, the fuzzer).
void CounterRulesTest::finishesOnTheClickTheTargetNames_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("finishingClick");
    QTest::newRow("3") << QByteArray("3") << 3;
    QTest::newRow("blanks around") << QByteArray(" 3 ") << 3;
    QTest::newRow("3.0") << QByteArray("3.0") << 3;
    QTest::newRow("zero") << QByteArray("0") << kNever;
    QTest::newRow("negative") << QByteArray("-1") << kNever;
    QTest::newRow("fraction") << QByteArray("2.5") << kNever;
    QTest::newRow("empty") << QByteArray("") << kNever;
    QTest::newRow("word") << QByteArray("abc") << kNever;
}

void CounterRulesTest::finishesOnTheClickTheTargetNames()
{
    QFETCH(QByteArray, target);
    QFETCH(int, finishingClick);
    Counter counter;
    counter.type(target);
    // Goes well past the targets in the table, so a row marked kNever has had its chance to finish
    // wrongly: "2.5" is compared with 2, 3 and on to 20.
    for (int click = 1; click <= 20; ++click) {
        counter.clickAndCheck(click, click == finishingClick);
        if (QTest::currentTestFailed() || click == finishingClick)
            return;
    }
    // Reached only when no click finished. A row that expects a finish after click 20 fails here
    // instead of passing unnoticed.
    QCOMPARE(finishingClick, kNever);
}

void CounterRulesTest::eachClickComparesWithTheTargetThen_data()
{
    // The text in the box at each click, one entry per click.
    QTest::addColumn<QByteArrayList>("targets");
    QTest::addColumn<int>("finishingClick");
    QTest::newRow("typed after two clicks") << QByteArrayList{"", "", "4", "4"} << 4;
    QTest::newRow("set to the next count") << QByteArrayList{"abc", "abc", "3"} << 3;
    // The third click makes 3 and compares it with 2. A test for "at least the target" would
    // finish here; equality does not.
    QTest::newRow("lowered to the count shown") << QByteArrayList{"9", "9", "2", "2", "2"} << kNever;
    QTest::newRow("lowered below the count shown") << QByteArrayList{"9", "9", "9", "1", "1"} << kNever;
    // The target 3 is replaced after the count has reached 2, so the third click compares 3 with
    // 5, and the finish waits for the fifth.
    QTest::newRow("raised past the next count before it came")
        << QByteArrayList{"3", "3", "5", "5", "5"} << 5;
    QTest::newRow("emptied, then the next count") << QByteArrayList{"5", "", "", "4"} << 4;
}

void CounterRulesTest::eachClickComparesWithTheTargetThen()
{
    QFETCH(QByteArrayList, targets);
    QFETCH(int, finishingClick);
    Counter counter;
    int click = 0;
    for (const QByteArray &target : targets) {
        counter.type(target);
        ++click;
        counter.clickAndCheck(click, click == finishingClick);
        if (QTest::currentTestFailed() || click == finishingClick)
            return;
    }
    QCOMPARE(finishingClick, kNever);
}

void CounterRulesTest::changeEnablesTheCountButtonForGood()
{
    Counter counter;
    const auto &button = counter.command1;
    QVERIFY(!button.enabled);
    counter.type("3");
    QVERIFY(button.enabled);
    counter.type("");
    QVERIFY(button.enabled);
    counter.rules.countClick();
    QVERIFY(button.enabled);
    // The one click made the count 1 against an empty target, so nothing may have been asked of
    // the form.
    QCOMPARE(counter.form.events, std::vector<std::string>{});
}

void CounterRulesTest::countStopsAtTheLargest32BitValue_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("met");
    QTest::newRow("first click") << 0 << QByteArray("1") << 1 << true;
    QTest::newRow("reaches the largest value") << kLargest - 1 << QByteArray("") << kLargest << false;
    QTest::newRow("meets the largest value") << kLargest - 1 << QByteArray("2147483647") << kLargest << true;
    QTest::newRow("stays at the largest value") << kLargest << QByteArray("") << kLargest << false;
    // The target is the very value a wrapped count would have, so a wrap would show up as a target
    // met.
    QTest::newRow("no wrap to the smallest") << kLargest << QByteArray("-2147483648") << kLargest << false;
    QTest::newRow("standing count is not met again")
        << kLargest << QByteArray("2147483647") << kLargest << false;
    // A double holds 2147483648 exactly, so the target is not rounded down to the count that
    // stands.
    QTest::newRow("one past it never comes") << kLargest << QByteArray("2147483648") << kLargest << false;
}

void CounterRulesTest::countStopsAtTheLargest32BitValue()
{
    QFETCH(int, before);
    QFETCH(QByteArray, target);
    QFETCH(int, after);
    QFETCH(bool, met);
    const counter::CountStep step = counter::countOneMore(before, target.toStdString());
    QCOMPARE(step.clickCount, after);
    QCOMPARE(step.targetMet, met);
}

// Makes a QCoreApplication only, which is enough because no widget is created here.
QTEST_GUILESS_MAIN(CounterRulesTest)
#include "tst_counterrules.moc"
