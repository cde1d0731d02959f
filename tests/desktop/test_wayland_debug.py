#!/usr/bin/python3
"""The WAYLAND_DEBUG reader on each libwayland form, and on a form it does
not know, from the lines a window's mapping writes."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from program import UnknownDebugFormat, is_debug_line, toplevel_app_ids, toplevel_mapped  # noqa: E402

# One window's mapping as libwayland 1.21 writes it.
MAPPING = """\
[1000.001]  -> xdg_wm_base@12.get_xdg_surface(new id xdg_surface@16, wl_surface@14)
[1000.002]  -> xdg_surface@16.get_toplevel(new id xdg_toplevel@17)
[1000.003]  -> xdg_toplevel@17.set_title("Tallyo")
[1000.004]  -> xdg_toplevel@17.set_app_id("io.github.smallgames.Tallyo")
[1000.005] xdg_surface@16.configure(1)
[1000.006]  -> xdg_surface@16.ack_configure(1)
[1000.007]  -> wl_surface@14.attach(wl_buffer@20, 0, 0)
[1000.008]  -> wl_surface@14.commit()
""".splitlines()


def newer(line):
    """The same line as libwayland 1.23 writes it."""
    stamp, rest = line.split("] ", 1)
    return f"{stamp}] {{Default Queue}} {rest.replace('@', '#')}"


def newest(line):
    """The same line as libwayland 1.26 writes it: the time of day."""
    stamp, rest = newer(line).split("] ", 1)
    seconds = float(stamp.lstrip("["))
    return f"[13:30:{seconds - 970:09.6f}] {rest}"


FORMS = {"libwayland 1.21": MAPPING, "libwayland 1.23": [newer(line) for line in MAPPING],
         "libwayland 1.26": [newest(line) for line in MAPPING]}


class WaylandDebug(unittest.TestCase):
    def test_mapped_window_in_either_form(self):
        for form, lines in FORMS.items():
            with self.subTest(form):
                self.assertTrue(toplevel_mapped(lines, "Tallyo"))
                self.assertEqual(toplevel_app_ids(lines, "Tallyo"), ["io.github.smallgames.Tallyo"])

    def test_window_not_yet_mapped(self):
        for form, lines in FORMS.items():
            with self.subTest(form, missing="commit"):
                self.assertFalse(toplevel_mapped(lines[:-1], "Tallyo"))
            with self.subTest(form, missing="ack_configure"):
                unacknowledged = [line for line in lines if "ack_configure" not in line]
                self.assertFalse(toplevel_mapped(unacknowledged, "Tallyo"))
            with self.subTest(form, other_title=True):
                self.assertFalse(toplevel_mapped(lines, "Reelora"))

    def test_unknown_form_names_the_line(self):
        unknown = {"another object separator": [line.replace("@", "%") for line in MAPPING],
                   "another time stamp": ["<1000> " + line.split("] ", 1)[1] for line in MAPPING]}
        for form, lines in unknown.items():
            with self.subTest(form):
                debug = [line for line in lines if is_debug_line(line)]
                with self.assertRaises(UnknownDebugFormat) as raised:
                    toplevel_mapped(debug, "Tallyo")
                self.assertIn("xdg_wm_base", str(raised.exception))

    def test_program_lines_are_not_debug_lines(self):
        for line in ["qt.qpa.wayland: Wayland does not support QWindow::requestActivate()",
                     "Scurrix: cannot open display", "QObject::connect: No such signal -> foo()"]:
            with self.subTest(line):
                self.assertFalse(is_debug_line(line))


if __name__ == "__main__":
    unittest.main()
