/*
 * Checks the conversions between numbers and text against tables of exact expected results. QtTest
 * repeats the whole set for each global locale row: init switches the locale before every test
 * function row and cleanup puts the C locale back. Text that must be refused is expected as an
 * empty optional, so a refusal is never confused with a zero. The second reader of doubles runs
 * the first one's table plus rows at the limits of rounding and range.
 */
#include "conversions.h"
#include "testing/localerows.h"
#include "testing/summedclockrows.h"

#include <QtTest>

#include <cmath>
#include <optional>

using form::doubleToText;
using form::intToText;
using form::textToDouble;

// Lets a data column hold an optional double, which QFETCH then takes out by its exact type.
Q_DECLARE_METATYPE(std::optional<double>)

class ConversionsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void intToText_data();
    void intToText();
    void doubleToText_data();
    void doubleToText();
    void summedClockReadsAsTheGameShowsIt_data();
    void summedClockReadsAsTheGameShowsIt();
    void textToDouble_data();
    void textToDouble();
    void textToDoubleThroughFastFloat_data();
    void textToDoubleThroughFastFloat();
};

// QtTest takes the global table from initTestCase_data; init reads its locale column with
// QFETCH_GLOBAL.
void ConversionsTest::initTestCase_data() { form::testing::addLocaleRows(); }
void ConversionsTest::init() { form::testing::applyLocaleRow(); }
void ConversionsTest::cleanup() { form::testing::restoreCLocale(); }

void ConversionsTest::intToText_data()
{
    // A row's values must have exactly the column's type, hence the qint64 around each literal.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("ten") << qint64(10) << "10";
    QTest::newRow("minus one") << qint64(-1) << "-1";
    QTest::newRow("no grouping") << qint64(1234567) << "1234567";
    QTest::newRow("16-bit low") << qint64(-32768) << "-32768";
    QTest::newRow("32-bit high") << qint64(2147483647) << "2147483647";
}

void ConversionsTest::intToText()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(form::intToText(value)), text);
}

void ConversionsTest::doubleToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("hundredth") << 0.01 << "0.01";
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("ten") << 10.0 << "10";
    QTest::newRow("minus one") << -1.0 << "-1";
    QTest::newRow("zero") << 0.0 << "0";
    // The sign of a zero is dropped in the text, though reading "-0" back keeps it in the
    // fast_float rows below.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("fifteen digits kept") << 9.99999999999983 << "9.99999999999983";
    // The sum is 0.30000000000000004 as a double; at fifteen significant digits it is
    // 0.300000000000000, and the trailing zeros go.
    QTest::newRow("sixteenth digit rounded") << 0.1 + 0.2 << "0.3";
}

void ConversionsTest::doubleToText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(form::doubleToText(value)), text);
}

void ConversionsTest::summedClockReadsAsTheGameShowsIt_data() { form::testing::addSummedClockRows(); }

void ConversionsTest::summedClockReadsAsTheGameShowsIt()
{
    QFETCH(int, ticks);
    QFETCH(QString, shown);
    // The drift comes from adding one tick at a time: 1000 * 0.01 would be 10, while the sum shows
    // 9.99999999999983.
    double sum = 0;
    for (int i = 0; i < ticks; ++i)
        sum += 0.01;
    QCOMPARE(QString::fromStdString(form::doubleToText(sum)), shown);
}

void ConversionsTest::textToDouble_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<double>>("value");
    const std::optional<double> none;
    QTest::newRow("integer") << QByteArray("3") << std::optional(3.0);
    QTest::newRow("blanks around") << QByteArray("  3\t") << std::optional(3.0);
    QTest::newRow("line endings around, as pasted") << QByteArray("\r\n3\r\n") << std::optional(3.0);
    QTest::newRow("a line ending after") << QByteArray("3\n") << std::optional(3.0);
    QTest::newRow("fraction") << QByteArray("2.5") << std::optional(2.5);
    QTest::newRow("plus sign") << QByteArray("+3") << std::optional(3.0);
    QTest::newRow("minus sign") << QByteArray("-1") << std::optional(-1.0);
    QTest::newRow("exponent") << QByteArray("30e-1") << std::optional(3.0);
    QTest::newRow("exponent with plus") << QByteArray("3E+0") << std::optional(3.0);
    QTest::newRow("point first") << QByteArray(".5") << std::optional(0.5);
    QTest::newRow("point last") << QByteArray("3.") << std::optional(3.0);
    QTest::newRow("full-width digits") << QByteArray("１２") << std::optional(12.0);
    QTest::newRow("full-width minus") << QByteArray("－５") << std::optional(-5.0);
    // The literal is split because a hexadecimal escape takes every hex digit after it: unsplit,
    // the 5 would become part of the last escape.
    QTest::newRow("minus sign U+2212") << QByteArray("\xe2\x88\x92"
                                                     "5")
                                       << std::optional(-5.0);
    QTest::newRow("full-width point") << QByteArray("３．０") << std::optional(3.0);
    QTest::newRow("ideographic spaces") << QByteArray("　３　") << std::optional(3.0);
    QTest::newRow("empty") << QByteArray("") << none;
    QTest::newRow("only blanks") << QByteArray("   ") << none;
    QTest::newRow("word") << QByteArray("abc") << none;
    QTest::newRow("trailing junk") << QByteArray("3abc") << none;
    // A reader that followed the decimal-comma locale would give 2.5 here; the text must be
    // refused under both locales.
    QTest::newRow("comma as point") << QByteArray("2,5") << none;
    QTest::newRow("blank inside") << QByteArray("1 2") << none;
    QTest::newRow("line ending inside") << QByteArray("1\n2") << none;
    QTest::newRow("only line endings") << QByteArray("\r\n") << none;
    QTest::newRow("sign alone") << QByteArray("-") << none;
    QTest::newRow("point alone") << QByteArray(".") << none;
    QTest::newRow("exponent without digits") << QByteArray("3e") << none;
    QTest::newRow("two signs") << QByteArray("+-3") << none;
    QTest::newRow("too large") << QByteArray("1e999") << none;
    // Underflow is a refusal, not a zero, just as overflow above is not an infinity.
    QTest::newRow("too small") << QByteArray("1e-999") << none;
    // Rounds to 2^-1074, the least positive double (about 4.94e-324), so it is in range although
    // it is tiny.
    QTest::newRow("least subnormal") << QByteArray("4.9e-324") << std::optional(0x1p-1074);
    QTest::newRow("infinity") << QByteArray("inf") << none;
    QTest::newRow("nan") << QByteArray("nan") << none;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << none;
    QTest::newRow("kanji numeral") << QByteArray("三") << none;
    QTest::newRow("broken utf-8") << QByteArray("3\xff") << none;
    // Decoded without a check for overlong forms, these two bytes would give U+0033, the digit 3.
    QTest::newRow("overlong utf-8 digit") << QByteArray("\xc0\xb3") << none;
    // The same trap in four bytes: they would decode to U+FF13, the full-width 3, whose proper
    // form has three.
    QTest::newRow("overlong utf-8 full-width digit") << QByteArray("\xf0\x8f\xbc\x93") << none;
}

void ConversionsTest::textToDouble()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<double>, value);
    // Two empty optionals compare equal, so this one check covers both refusals and values.
    QCOMPARE(form::textToDouble(text.toStdString()), value);
}

// The reading a C++ library without a floating-point from_chars uses: every
// case as above, and where rounding and range are decided.
void ConversionsTest::textToDoubleThroughFastFloat_data()
{
    // Called as a plain function, it adds its columns and rows to the table now being filled; the
    // rows below use the same two columns.
    textToDouble_data();
    const std::optional<double> none;
    QTest::newRow("greatest double") << QByteArray("1.7976931348623158e308")
                                     << std::optional(0x1.fffffffffffffp1023);
    // The halfway point between the greatest double and 2^1024 is about 1.79769313486231581e308.
    // The row above lies below it and rounds down to a finite value; this one lies above it and
    // must be refused.
    QTest::newRow("rounds up to infinity") << QByteArray("1.7976931348623159e308") << none;
    // Lies just under halfway between the greatest subnormal and the least normal double, 2^-1022,
    // so it must round down.
    QTest::newRow("greatest subnormal")
        << QByteArray("2.2250738585072011e-308") << std::optional(0x0.fffffffffffffp-1022);
    // Half of the least subnormal is about 2.47e-324: 2.4e-324 falls below that and would become
    // zero, while 2.5e-324 in the next row rounds up.
    QTest::newRow("rounds down to zero") << QByteArray("2.4e-324") << none;
    QTest::newRow("rounds up to the least subnormal") << QByteArray("2.5e-324") << std::optional(0x1p-1074);
    // With only zero digits the value is exactly zero whatever the exponent, so this is no
    // underflow; the 1 in "0.0001e-999" below makes it one.
    QTest::newRow("zero with an exponent") << QByteArray("0.000e-999") << std::optional(0.0);
    QTest::newRow("negative zero") << QByteArray("-0") << std::optional(-0.0);
    QTest::newRow("nonzero digit after zeros, too small") << QByteArray("0.0001e-999") << none;
    // This is 2^53 + 1, exactly between the doubles 2^53 and 2^53 + 2; the tie goes to the even
    // significand, 2^53.
    QTest::newRow("halfway, to even") << QByteArray("9007199254740993") << std::optional(9007199254740992.0);
    // The last digit lifts the value just over that tie, so it rounds up to 2^53 + 2. A reader
    // that ignored the far digits would give 9007199254740992.
    QTest::newRow("just above halfway")
        << QByteArray("9007199254740993000000000000000000000000000000000000000000000001e-48")
        << std::optional(9007199254740994.0);
}

void ConversionsTest::textToDoubleThroughFastFloat()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<double>, value);
    const std::optional<double> read = form::textToDoubleThroughFastFloat(text.toStdString());
    QCOMPARE(read, value);
    // -0 and 0 compare equal.
    if (read && value)
        QCOMPARE(std::signbit(*read), std::signbit(*value));
}

// The tests need no window, so the program runs without a display.
QTEST_GUILESS_MAIN(ConversionsTest)
#include "tst_conversions.moc"
