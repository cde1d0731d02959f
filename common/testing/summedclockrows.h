#pragma once

#include <QtTest>

// The race clock after n ticks of 0.01, summed tick by tick in binary double
// precision, as its display shows it: the drift is part of the game.
namespace form::testing {

inline void addSummedClockRows()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1 tick") << 1 << "0.01";
    QTest::newRow("10 ticks") << 10 << "0.1";
    QTest::newRow("100 ticks") << 100 << "1";
    QTest::newRow("1000 ticks") << 1000 << "9.99999999999983";
    QTest::newRow("1201 ticks") << 1201 << "12.0099999999998";
}

} // namespace form::testing
