"""Debian's Chromium, headless, driven through WebDriver (Selenium and
chromium-driver), with a profile of its own and Chromium's own input: the
mouse and keys go in as a player's do, at places on the page.

The programs' windows are Qt's, in the page's screen element: Qt draws each
window's title bar as page elements and its contents on a canvas, and offers
its controls to screen readers as page elements over the canvas, which is
how the tests find the controls and read the message boxes."""

import shutil
import tempfile
import time
from pathlib import Path

from services import MissingPackage, need_program, wait_until

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"

# Every window, its title bar, canvas and accessible controls, as the page
# has them: the screen's shadow root holds Qt's windows.
WINDOWS_SCRIPT = """
const screen = document.getElementById('screen');
const holder = screen && screen.firstElementChild;
const root = holder && holder.shadowRoot;
if (!root) return [];
const rect = (e) => { const r = e.getBoundingClientRect();
                      return [r.left, r.top, r.width, r.height]; };
return Array.from(root.querySelectorAll('.qt-window')).map((window) => {
    const canvas = window.querySelector('canvas');
    const title = window.querySelector('.window-name, .title');
    const controls = Array.from(window.querySelectorAll('.qt-window-a11y-container *'))
        .filter((e) => e.innerText !== 'Enable Screen Reader')
        .map((e) => ({tag: e.tagName.toLowerCase(), role: e.getAttribute('role') || '',
                      name: e.getAttribute('aria-label') || e.textContent || e.value || '',
                      disabled: e.disabled || e.getAttribute('aria-disabled') === 'true',
                      rect: rect(e)}));
    return {id: window.id, title: title ? title.textContent : '', frame: rect(window),
            inner: canvas ? rect(canvas) : null, controls: controls,
            visible: getComputedStyle(window).display !== 'none'};
});
"""


class Browser:
    def __init__(self, env=None, width=1024, height=768):
        need_program(CHROMIUM, "chromium")
        need_program(DRIVER, "chromium-driver")
        try:
            from selenium import webdriver
            from selenium.webdriver.chrome.service import Service
        except ImportError as error:
            raise MissingPackage(f"Selenium for Python is missing ({error}): install the "
                                 "Debian package python3-selenium") from error
        self.profile = Path(tempfile.mkdtemp(prefix="web-chromium-"))
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         f"--window-size={width},{height}", f"--user-data-dir={self.profile}",
                         "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                         "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                         "--force-device-scale-factor=1", "--lang=ja"):
            options.add_argument(argument)
        service = Service(executable_path=DRIVER, env=env)
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(30)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def open(self, url):
        self.driver.get(url)

    def script(self, source, *args):
        return self.driver.execute_script(source, *args)

    def windows(self):
        return [w for w in self.script(WINDOWS_SCRIPT) if w["visible"]]

    def window(self, title, timeout=60):
        def found():
            for w in self.windows():
                if w["title"] == title and w["inner"]:
                    return w
            return None
        return wait_until(found, timeout, f"the window {title!r}")

    # --- a player's hands ------------------------------------------------

    def _mouse(self, kind, x, y, clicks=1):
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": "left", "buttons": 1 if kind != "mouseReleased" else 0,
            "clickCount": clicks, "pointerType": "mouse"})

    def click(self, x, y):
        self._mouse("mouseMoved", x, y)
        self._mouse("mousePressed", x, y)
        self._mouse("mouseReleased", x, y)

    def click_in(self, window, place):
        """A click in the middle of a layout place (left, top, width,
        height) inside a window's inner area."""
        left, top, width, height = place
        x0, y0 = window["inner"][0], window["inner"][1]
        self.click(x0 + left + width / 2, y0 + top + height / 2)

    def press(self, key):
        """One key, down and up, as the keyboard sends it: KEYS names it."""
        code, key_name, virtual = KEYS[key]
        down = {"type": "keyDown", "key": key_name, "code": code,
                "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual}
        if len(key_name) == 1:
            down["text"] = key_name
        elif key_name == "Enter":
            down["text"] = "\r"
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": key_name, "code": code,
            "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual})

    def screenshot(self, path, rect):
        """The page's pixels in rect (left, top, width, height), as PNG."""
        import base64
        left, top, width, height = rect
        data = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "clip": {"x": left, "y": top, "width": width, "height": height, "scale": 1}})
        Path(path).write_bytes(base64.b64decode(data["data"]))


# The keys the tests press: (code, key, virtual key code).
KEYS = {
    "Tab": ("Tab", "Tab", 9),
    "Return": ("Enter", "Enter", 13),
    "Space": ("Space", " ", 32),
    "3": ("Digit3", "3", 51),
}


def settle(take, timeout=20):
    """Takes pictures until two running are the same: the page has painted,
    and nothing is still coming."""
    previous = None
    deadline = time.monotonic() + timeout
    while True:
        picture = take()
        if previous is not None and picture == previous:
            return picture
        previous = picture
        if time.monotonic() > deadline:
            raise TimeoutError(f"the picture kept changing for {timeout} s")
        time.sleep(0.2)
