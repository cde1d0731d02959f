/*
 * Drives a BellConnection through scripted rings and connection news and checks its answer to
 * each. A row is a list of plain-text steps; the test function matches each against two patterns
 * and applies it to one connection object, so a step's answer depends on the steps before it in
 * the row. The time goes in with each ring, so no row has to wait for a real second to pass.
 */
#include "sound/freedesktop/bellconnection.h"

#include <QRegularExpression>
#include <QTest>

using form::sound::BellConnection;

class BellConnectionTest : public QObject
{
    Q_OBJECT
private slots:
    void ringsAndRetries_data();
    void ringsAndRetries();
};

// Each step is a ring at a time in ms and what it is to do ("ring 49:
// wait"), or news of the connection and whether a ring waited for it
// ("failed: waited", "opened: none waited").
void BellConnectionTest::ringsAndRetries_data()
{
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("the first ring connects and waits for the stream")
        << QStringList{"ring 0: connect", "ring 49: wait", "opened: waited", "ring 98: play",
                       "ring 147: play"};
    // The second runs from the try at 0 and its end counts: 999 still gets the platform bell, 1000
    // connects.
    QTest::newRow("a refused connection: its ring and those of the next second are the platform's")
        << QStringList{"ring 0: connect",         "failed: waited",     "ring 49: platform bell",
                       "ring 999: platform bell", "ring 1000: connect", "opened: waited",
                       "ring 1049: play"};
    // Rings come 49 ms apart, so the first one past each second is the 21st, at 21 * 49 = 1029.
    // The next second then runs from 1029, not from 1000: 2009 is 980 ms later and too soon, 2058
    // is 1029 ms later and connects.
    QTest::newRow("reel 3 with no server: a try at the first ring a second after the last")
        << QStringList{"ring 0: connect",    "failed: waited", "ring 980: platform bell",
                       "ring 1029: connect", "failed: waited", "ring 2009: platform bell",
                       "ring 2058: connect", "failed: waited", "ring 2107: platform bell"};
    QTest::newRow("no rings, no tries: the next ring, however late, tries at once")
        << QStringList{"ring 0: connect", "failed: waited", "ring 600000: connect", "failed: waited",
                       "ring 600001: platform bell"};
    QTest::newRow("rings while a try is under way wait for it, all in one")
        << QStringList{"ring 0: connect", "failed: waited", "ring 1000: connect", "ring 1049: wait",
                       "ring 1098: wait", "opened: waited", "ring 1147: play"};
    QTest::newRow("a server gone after long play is tried at the next ring")
        << QStringList{"ring 0: connect",     "opened: waited", "ring 60000: play", "failed: none waited",
                       "ring 60049: connect", "opened: waited", "ring 60098: play"};
    // The second is counted from the try at 0, not from the loss after 500, hence a new try at
    // 1000 rather than 1500.
    QTest::newRow("a server gone within a second of the last try: the platform bell until it is past")
        << QStringList{"ring 0: connect",     "opened: waited",          "ring 500: play",
                       "failed: none waited", "ring 549: platform bell", "ring 1000: connect"};
    QTest::newRow("no sound to play: the platform bell for good, no more tries")
        << QStringList{"ring 0: connect", "no sound: waited", "ring 49: platform bell",
                       "ring 5000: platform bell"};
}

void BellConnectionTest::ringsAndRetries()
{
    QFETCH(QStringList, steps);
    const QMap<QString, BellConnection::Ring> rings{
        {"play", BellConnection::Ring::Play},
        {"wait", BellConnection::Ring::Wait},
        {"connect", BellConnection::Ring::Connect},
        {"platform bell", BellConnection::Ring::PlatformBell},
    };
    const QRegularExpression ringStep("^ring (\\d+): (.+)$");
    const QRegularExpression newsStep("^(opened|failed|no sound): (waited|none waited)$");
    // Ring 0 lies an hour past the clock's zero, so a time still at its default value cannot pass
    // for a recent try.
    const BellConnection::Clock::time_point start{std::chrono::hours(1)};
    BellConnection connection;

    for (const QString &step : steps) {
        if (const auto ring = ringStep.match(step); ring.hasMatch()) {
            // QMap::value would give a default Ring for a misspelt answer, which might match by
            // accident.
            QVERIFY2(rings.contains(ring.captured(2)), qPrintable(step));
            const auto at = start + std::chrono::milliseconds(ring.captured(1).toInt());
            QVERIFY2(connection.ring(at) == rings.value(ring.captured(2)), qPrintable(step));
        } else if (const auto news = newsStep.match(step); news.hasMatch()) {
            const QString what = news.captured(1);
            // The pattern lets through three kinds of news, so the last branch can only be "no
            // sound".
            const bool waited = what == "opened"   ? connection.opened()
                                : what == "failed" ? connection.failed()
                                                   : connection.lackSound();
            QVERIFY2(waited == (news.captured(2) == "waited"), qPrintable(step));
        } else {
            QFAIL(qPrintable("unknown step: " + step));
        }
    }
}

QTEST_GUILESS_MAIN(BellConnectionTest)
#include "tst_bellconnection.moc"
