"""The benchmark's one table: a row per figure, with its target and verdict."""

import operator
from dataclasses import dataclass

COMPARISONS = {">=": operator.ge, "<=": operator.le, "<": operator.lt, "=": operator.eq}


@dataclass
class Row:
    figure: str
    measured: str
    target: str   # "<= 1.15x", ">= 99%", "= 500", or "none" for a yardstick
    result: str   # "pass", "MISS" or "info"
    detail: str = ""


@dataclass
class Target:
    """A limit, written as the table shows it ("1.20"), and how a figure is
    held to it; the unit is only shown."""
    comparison: str
    limit: str
    unit: str = ""

    def __str__(self):
        return f"{self.comparison} {self.limit}{self.unit}"

    def verdict(self, value):
        return "pass" if COMPARISONS[self.comparison](value, float(self.limit)) else "MISS"


class Table:
    def __init__(self):
        self.rows = []

    def check(self, figure, value, shown, target, detail="", holds=True):
        """A row with a target; holds=False misses it whatever the value."""
        result = target.verdict(value) if holds else "MISS"
        self.rows.append(Row(figure, shown, str(target), result, detail))

    def condition(self, figure, holds, shown, target, detail=""):
        """A row whose target is a condition in words, such as "unchanged"."""
        self.rows.append(Row(figure, shown, target, "pass" if holds else "MISS", detail))

    def info(self, figure, shown, detail=""):
        self.rows.append(Row(figure, shown, "none", "info", detail))

    def missing(self, figure, target, why, measured="-"):
        """A figure that could not be measured, or a condition that did not
        hold, counts as missed."""
        self.rows.append(Row(figure, measured, str(target), "MISS", why))

    def format(self):
        head = Row("figure", "measured", "target", "result", "detail")
        cells = [[r.figure, r.measured, r.target, r.result, r.detail] for r in [head, *self.rows]]
        widths = [max(len(row[i]) for row in cells) for i in range(5)]
        lines = []
        for n, row in enumerate(cells):
            lines.append("  ".join(c.ljust(w) for c, w in zip(row, widths)).rstrip())
            if n == 0:
                lines.append("  ".join("-" * w for w in widths))
        return "\n".join(lines)
