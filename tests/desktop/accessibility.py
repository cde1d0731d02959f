"""The programs as a screen reader sees them: found, read and worked through
AT-SPI. Import this once the session's D-Bus address is in os.environ:
libatspi finds its bus when it is loaded.

A press waits for its click to be delivered (the button no longer reads
"pressed"), not for a fixed time: Qt's own accessible press is an animated
click whose button stays down for about 100 ms, the programs' press queues
one click at once, and the next request is answered only after that click,
so both pass the same wait.

Roles are compared by AT-SPI's enum, never by their names, which change
between releases (at-spi2-core 2.46 calls a button "push button", 2.56
"button")."""

try:
    import gi
    gi.require_version("Atspi", "2.0")
    import pyatspi
    from gi.repository import Atspi
except (ImportError, ValueError) as error:
    from session import MissingPackage
    raise MissingPackage(f"AT-SPI for Python is missing ({error}): install the Debian packages "
                         "python3-pyatspi python3-gi gir1.2-atspi-2.0") from error

from session import wait_until

# libatspi gives up on an answer after 0.8 s, and on a program starting after
# 15 s: on a loaded machine, a program built with the sanitizers takes longer
# than that now and then, which is slowness, not a failure. 10 s and 30 s.
Atspi.set_timeout(10000, 30000)

PUSH_BUTTON = pyatspi.ROLE_PUSH_BUTTON
LABEL = pyatspi.ROLE_LABEL
TEXT = pyatspi.ROLE_TEXT
MESSAGE_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
PICTURE_ROLES = (pyatspi.ROLE_ICON, pyatspi.ROLE_IMAGE)


class Gone(AssertionError):
    """The program's accessible objects went away: it ended."""


def _safe(call, default=None):
    try:
        return call()
    except Exception:
        return default


def role(accessible):
    """The role's enum value, or None where the object went away."""
    return _safe(lambda: int(accessible.getRole()))


def role_name(value):
    """A role for a message: its enum's own name, the same on every release."""
    if value is None:
        return "(gone)"
    try:
        return Atspi.Role(int(value)).value_nick
    except (ValueError, TypeError):
        return f"role {value}, unknown to this AT-SPI"


def describe(accessible):
    return f"{role_name(role(accessible))} {name(accessible)!r}"


def name(accessible):
    return _safe(lambda: accessible.name, "")


def has_state(accessible, state):
    return bool(_safe(lambda: accessible.getState().contains(state), False))


def enabled(accessible):
    return has_state(accessible, pyatspi.STATE_ENABLED)


def showing(accessible):
    return has_state(accessible, pyatspi.STATE_SHOWING)


def children(accessible):
    """The children still there: a closing window's can go while listed."""
    found = _safe(lambda: [accessible.getChildAtIndex(i) for i in range(accessible.childCount)], [])
    return [child for child in found if child is not None]


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def find_all(root, wanted_name=None, wanted_role=None):
    return [a for a in descendants(root)
            if (wanted_name is None or name(a) == wanted_name)
            and (wanted_role is None or role(a) == wanted_role)]


def find(root, wanted_name, wanted_role=None):
    found = find_all(root, wanted_name, wanted_role)
    if not found:
        what = role_name(wanted_role) if wanted_role is not None else "control"
        held = ", ".join(describe(a) for a in descendants(root)) or "nothing"
        raise AssertionError(f"no {what} named {wanted_name!r} in {name(root)!r}, which holds: {held}")
    return found[0]


def left_to_right(accessibles):
    return sorted(accessibles, key=lambda a: extents(a)[0])


def extents(accessible):
    """x, y, width, height within its window."""
    box = accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return box.x, box.y, box.width, box.height


def _press_action(button):
    actions = button.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == "Press":
            return actions, index
    raise AssertionError(f"{name(button)!r} offers no Press action")


def press_at_once(button):
    """The Press action alone, as a switch device sends it."""
    actions, index = _press_action(button)
    if not actions.doAction(index):
        raise AssertionError(f"the Press action on {name(button)!r} was refused")


def press(button, timeout=5):
    if not enabled(button):
        raise AssertionError(f"{name(button)!r} is not usable")
    press_at_once(button)
    wait_until(lambda: not has_state(button, pyatspi.STATE_PRESSED), timeout,
               f"the click of {name(button)!r}")


def set_text(box, text):
    if not box.queryEditableText().setTextContents(text):
        raise AssertionError(f"{name(box)!r} refused the text {text!r}")
    wait_until(lambda: box.queryText().getText(0, -1) == text, 5, f"{name(box)!r} to read {text!r}")


class Application:
    """One running program in the accessibility tree, found by its process id."""

    def __init__(self, pid, title, timeout=10):
        self.pid = pid
        self.title = title
        desktop = pyatspi.Registry.getDesktop(0)
        self.accessible = wait_until(
            lambda: next((a for a in children(desktop) if _safe(a.get_process_id) == pid), None),
            timeout, f"{title} (process {pid}) in the accessibility tree")
        self.window = wait_until(self._main_window, timeout, f"{title}'s window")

    def _main_window(self):
        return next((w for w in children(self.accessible)
                     if name(w) == self.title and role(w) not in MESSAGE_ROLES and showing(w)), None)

    def message_boxes(self):
        return [w for w in children(self.accessible) if role(w) in MESSAGE_ROLES and showing(w)]

    def answer_message(self, timeout=10, program=None):
        """Waits for a message box, checks its form, reads it, presses its OK
        and waits for it to go. Returns its text."""
        def box_or_end():
            if program is not None and program.ended():
                raise Gone(f"{self.title} ended while a message was awaited")
            boxes = self.message_boxes()
            return boxes[0] if boxes else None
        box = wait_until(box_or_end, timeout, f"a message box of {self.title}")
        text = read_message(box, self.title)
        ok = find(box, "OK", PUSH_BUTTON)
        path = box.path
        press_at_once(ok)
        wait_until(lambda: all(b.path != path for b in self.message_boxes()), timeout,
                   f"the message box {text!r} to close")
        return text


def read_message(box, title):
    """The text of a box in the programs' one form: the program's name as its
    title, one OK button, no icon, and one text."""
    if name(box) != title:
        raise AssertionError(f"a message box is titled {name(box)!r}, not {title!r}")
    buttons = [name(b) for b in find_all(box, wanted_role=PUSH_BUTTON)]
    if buttons != ["OK"]:
        raise AssertionError(f"a message box of {title} has the buttons {buttons}, not one OK")
    shown = [a for a in descendants(box) if role(a) in (LABEL, *PICTURE_ROLES) and showing(a)]
    texts = [name(a) for a in shown if name(a)]
    if len(shown) != len(texts):
        raise AssertionError(f"a message box of {title} shows a picture (an icon) beside {texts}")
    if len(texts) != 1:
        raise AssertionError(f"a message box of {title} shows {texts}, not one text")
    return texts[0]
