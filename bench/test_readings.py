#!/usr/bin/python3
"""bench/run's readings of its tools' output and its verdicts: a wrong
parse or an off-by-one comparison would print a wrong table, not fail."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from measure import middle_half  # noqa: E402
from sections.spin import read_callgrind  # noqa: E402
from sections.timers import Report  # noqa: E402
from table import Table, Target  # noqa: E402

# A callgrind dump as --compress-strings=no writes it: QTimer::timerEvent
# called from two places, and another callee whose calls must not count.
CALLGRIND = """\
events: Ir
fn=QObject::event(QEvent*)
cfn=QTimer::timerEvent(QTimerEvent*)
calls=300 0
0 900
cfn=QWidget::repaint()
calls=450 0
0 4000
fn=QCoreApplication::notify(QObject*, QEvent*)
cfn=QTimer::timerEvent(QTimerEvent*)
calls=144 0
0 100
summary: 45000000
totals: 45000000
"""

HARNESS = """\
TICKS clock 10 998 1000 0 21.9
TICKS referee 50 200 200 2 55.0
SCHED 1200.5 224.2
CHECK race-undecided yes
"""


class Readings(unittest.TestCase):
    def test_callgrind_ticks_are_every_call_of_the_timer_event(self):
        with tempfile.NamedTemporaryFile("w", suffix=".out") as dump:
            dump.write(CALLGRIND)
            dump.flush()
            self.assertEqual(read_callgrind(dump.name), (45000000, 444))

    def test_harness_report(self):
        report = Report.parse(HARNESS)
        self.assertEqual(report.ticks["clock"].ticks, 998)
        self.assertEqual(report.ticks["clock"].nominal, 1000)
        self.assertAlmostEqual(report.ticks["clock"].share, 99.8)
        self.assertEqual(report.ticks["referee"].bad, 2)
        self.assertEqual(report.ticks["referee"].gap, 55.0)
        self.assertEqual(report.queued, "224.2")
        self.assertEqual(report.checks, {"race-undecided": "yes"})

    def test_middle_half(self):
        # values, the middle half's ends
        cases = [([5, 1, 4, 2, 3], "2.0-4.0"), (list(range(1, 12)), "3.0-9.0"), ([7], "7.0-7.0")]
        for values, spread in cases:
            with self.subTest(values=values):
                self.assertEqual(middle_half(values), spread)


class Verdicts(unittest.TestCase):
    def test_each_comparison_at_and_beside_its_limit(self):
        # target, value, verdict
        cases = [
            (Target("<=", "1.15", "x"), 1.15, "pass"), (Target("<=", "1.15", "x"), 1.16, "MISS"),
            (Target(">=", "99", "%"), 99.0, "pass"), (Target(">=", "99", "%"), 98.9, "MISS"),
            (Target("<", "1", "%"), 0.99, "pass"), (Target("<", "1", "%"), 1.0, "MISS"),
            (Target("=", "500"), 500, "pass"), (Target("=", "500"), 499, "MISS"),
        ]
        for target, value, verdict in cases:
            with self.subTest(target=str(target), value=value):
                self.assertEqual(target.verdict(value), verdict)

    def test_limit_shown_as_written(self):
        self.assertEqual(str(Target("<=", "1.20", "x")), "<= 1.20x")
        self.assertEqual(str(Target("<=", "150", " ms")), "<= 150 ms")

    def test_a_condition_that_fails_misses_whatever_the_value(self):
        table = Table()
        table.check("steps", 52, "52", Target("=", "52"), holds=False)
        self.assertEqual(table.rows[0].result, "MISS")


class Layout(unittest.TestCase):
    def test_columns_line_up_under_the_header(self):
        table = Table()
        table.check("a long figure", 0.5, "0.50% of a core", Target("<", "1", "%"), "detail")
        table.info("short", "1")
        head, rule, first, second = table.format().splitlines()
        self.assertEqual(head.split(), ["figure", "measured", "target", "result", "detail"])
        self.assertEqual(rule.split(), ["-" * 13, "-" * 15, "-" * 6, "-" * 6, "-" * 6])
        for column, cell, other in (("measured", "0.50%", "1"), ("target", "< 1%", "none"),
                                    ("result", "pass", "info")):
            with self.subTest(column):
                self.assertEqual(first.index(cell), head.index(column))
                self.assertEqual(second.index(other), head.index(column))
        self.assertEqual(second, second.rstrip())


if __name__ == "__main__":
    unittest.main()
