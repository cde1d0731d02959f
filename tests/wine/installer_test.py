#!/usr/bin/python3
"""The installer and its uninstaller under Wine, on a private X display with
openbox (tests/desktop's X11Session), answered with real X input.

    installer_test.py CASE --installer SETUP --install-folder NAME
                      --wine-run SCRIPT --wine-root DIR --work DIR

installer: installed silently, each program started from where it landed,
its Start-menu entry and the uninstall key checked, then uninstalled as
Installed apps does it (its QuietUninstallString), leaving no file, folder,
key or temporary file behind.
over-running: with Tallyo running from the install folder, a silent install
ends with status 2 and changes nothing; the installer asks to close it,
Cancel changes nothing, and once it is closed Retry installs.
uninstall-running: the same for the uninstaller, with Reelora running.
pages: each page of the installer, its question about a running program and
the uninstaller's pages, in a Japanese and an English session, screenshot
into WORK/installer-pages/ and titled in that language."""

import argparse
import os
import shlex
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "desktop"))
sys.path.insert(0, str(HERE))

from windows_test import Desktop, Failure, WinePrefix, WindowsProgram, expect, read_ppm, settled_screenshot  # noqa: E402,E501
from session import MissingPackage, X11Session, need_program, wait_until  # noqa: E402

KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\scurrix-reelora-tallyo"
PROGRAMS = ("Scurrix", "Reelora", "Tallyo")
# The installer's and the uninstaller's window titles, which their message
# boxes carry too.
LANGUAGES = {
    "en": {"setup": "{} Setup", "uninstall": "{} Uninstall"},
    "ja": {"setup": "{} セットアップ", "uninstall": "{} アンインストール"},
}
# The status of an installer or uninstaller that a running program stopped.
STOPPED = 2


def japanese_locale(work):
    """ja_JP.UTF-8, made into a folder of the test's own (LOCPATH): Wine takes
    the display language from the locale."""
    need_program("localedef", "libc-bin")
    if not Path("/usr/share/i18n/locales/ja_JP").exists():
        raise MissingPackage("/usr/share/i18n/locales/ja_JP is missing: install the Debian package locales")
    folder = Path(work) / "locales"
    if not (folder / "ja_JP.UTF-8").exists():
        folder.mkdir(parents=True, exist_ok=True)
        # Status 1 is a warning about the locale's own definitions.
        made = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(folder / "ja_JP.UTF-8")],
                              capture_output=True, text=True, timeout=120)
        expect(made.returncode in (0, 1) and (folder / "ja_JP.UTF-8").exists(),
               f"localedef could not make ja_JP.UTF-8:\n{made.stderr}")
    return {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8", "LOCPATH": str(folder)}


class Installation:
    """One Wine prefix, its Program Files, Start menu, registry and %TEMP%,
    and the installer and uninstaller run in it."""

    def __init__(self, args, session, prefix, language="en"):
        self.args = args
        self.desktop = Desktop(session)
        self.root = prefix.root
        self.env = {k: v for k, v in session.env.items() if not k.startswith("QT_")}
        self.env["WINE_RUN_ROOT"] = str(self.root)
        if language == "ja":
            self.env.update(japanese_locale(args.work))
        self.titles = {k: v.format(args.install_folder) for k, v in LANGUAGES[language].items()}
        self.folder = self.unix_path(rf"C:\Program Files\{args.install_folder}")
        self.menu = self.unix_path(
            rf"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\{args.install_folder}")
        temp = self.wine("cmd", "/c", "echo %TEMP%").stdout.strip()
        self.temp = self.unix_path(temp)
        self.temp.mkdir(parents=True, exist_ok=True)

    def unix_path(self, windows_path):
        drive, rest = windows_path.split(":", 1)
        expect(drive.upper() == "C", f"{windows_path} is not on drive C")
        return self.root / "prefix" / "drive_c" / rest.strip("\\").replace("\\", "/")

    def wine(self, *argv, timeout=120):
        return subprocess.run([self.args.wine_run] + list(argv),
                              env={**self.env, "WINE_RUN_TIMEOUT": str(timeout)},
                              capture_output=True, text=True, errors="replace", timeout=timeout + 30)

    def start(self, *argv):
        """A Windows program that asks questions, left running."""
        log = open(Path(self.args.work) / f"wine-{os.getpid()}-{time.monotonic_ns()}.log", "wb")
        return subprocess.Popen([self.args.wine_run] + list(argv), env=self.env, stdin=subprocess.DEVNULL,
                                stdout=log, stderr=log)

    def install_silently(self):
        # The installer does its work in its own process, and ends when it is done.
        return self.wine(self.args.installer, "/S")

    def key(self):
        """The uninstall key's values, or None without the key."""
        listed = self.wine("reg", "query", KEY)
        if listed.returncode != 0:
            return None
        values = {}
        for line in listed.stdout.splitlines():
            fields = line.strip().split(None, 2)
            if len(fields) == 3 and fields[1].startswith("REG_"):
                values[fields[0]] = fields[2]
        return values

    def uninstall_command(self, quiet):
        """The command Installed apps runs, from the uninstall key."""
        values = self.key()
        expect(values is not None, "the installer listed itself under no uninstall key")
        command = values.get("QuietUninstallString" if quiet else "UninstallString")
        expect(command, f"the uninstall key has no {'quiet ' if quiet else ''}uninstall command: {values}")
        # Windows' own quoting: the program in double quotes, the rest as it stands.
        words = shlex.split(command.replace("\\", "\\\\"))
        return words

    def state(self):
        """What an installation is: each file with its size and time, the
        Start-menu entries and the uninstall key."""
        files = {}
        for base in (self.folder, self.menu):
            if base.exists():
                for path in sorted(base.rglob("*")):
                    stat = path.stat()
                    files[str(path)] = (stat.st_size, stat.st_mtime_ns) if path.is_file() else "folder"
        return files, self.key()

    def temp_entries(self):
        return sorted(p.name for p in self.temp.iterdir())

    def gone(self):
        return not self.folder.exists() and not self.menu.exists() and self.key() is None

    def run_program(self, title):
        program = WindowsProgram(self.desktop, self.args, self.folder / f"{title}.exe", title, self.root)
        program.wait_for_window()
        return program

    def titled(self, title, pages=False):
        """The windows of that title; with pages, also those that add a
        page's name to it ("Setup: License Agreement"), as the installer's
        own window does."""
        return [window for window, name in self.desktop.session.windows()
                if name == title or pages and name.startswith(title + ":")]

    def window(self, title, what, process=None, besides=(), pages=False):
        """The window of that title, once it shows; process, if given, must
        not end meanwhile."""
        def shown():
            windows = [w for w in self.titled(title, pages) if w not in besides]
            if windows:
                return windows[0]
            return "ended" if process is not None and process.poll() is not None else None
        window = wait_until(shown, 60, what)
        expect(window != "ended", f"ended with status {process and process.poll()} before {what} showed")
        return window

    def press(self, window, key):
        self.desktop.press(window, key)

    def finish(self, title, done, what):
        """Enter on the window of that title until done(): each page's
        default button, the licence's I Agree, the folder's Install, the
        last page's Close. Enter while the files are copied presses nothing."""
        deadline = time.monotonic() + 180
        while not done():
            expect(time.monotonic() < deadline, f"{what} did not end in 180 s")
            windows = self.titled(title, pages=True)
            if windows:
                try:
                    self.press(windows[0], "Return")
                except TimeoutError:
                    pass
            time.sleep(0.5)

    def wait_for_exit(self, process, what):
        try:
            return process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what} did not end")

    def left(self):
        left = []
        if self.folder.exists():
            left = sorted(str(p.relative_to(self.folder)) for p in self.folder.rglob("*"))
        return (f"left {self.folder}: {left}, "
                f"the Start-menu folder {'too' if self.menu.exists() else 'not'}, "
                f"the uninstall key {'too' if self.key() is not None else 'not'}")


def installed_and_started(installation):
    result = installation.install_silently()
    expect(result.returncode == 0, f"the silent install ended with {result.returncode}:\n{result.stderr}")
    for title in PROGRAMS:
        expect((installation.folder / f"{title}.exe").exists(),
               f"{title}.exe is not in {installation.folder}")
        expect((installation.menu / f"{title}.lnk").exists(), f"no Start-menu entry for {title}")
    for title in PROGRAMS:
        program = installation.run_program(title)
        program.stop()
        wait_until(lambda: not installation.desktop.windows_titled(title), 10, f"{title}'s window to go")
        print(f"installer: {title} started from {installation.folder / (title + '.exe')}")


def uninstalled_leaving_nothing(installation, temp_before):
    """Once the uninstaller has handed over to its copy, which removes the
    installation and, once it has ended, its own folder."""
    try:
        wait_until(lambda: installation.gone() and installation.temp_entries() == temp_before, 120,
                   "the uninstaller's copy to finish and its folder to go")
    except TimeoutError:
        raise Failure(f"the uninstaller {installation.left()}; %TEMP% holds {installation.temp_entries()}, "
                      f"not {temp_before}")


def installer(args, session, prefix):
    installation = Installation(args, session, prefix)
    temp_before = installation.temp_entries()
    installed_and_started(installation)
    command = installation.uninstall_command(quiet=True)
    result = installation.wine(*command)
    expect(result.returncode == 0, f"the silent uninstall ended with {result.returncode}")
    uninstalled_leaving_nothing(installation, temp_before)
    print("installer: installed, started, uninstalled; nothing left, in %TEMP% neither")


def over_running(args, session, prefix):
    installation = Installation(args, session, prefix)
    installed_and_started(installation)
    tallyo = installation.run_program("Tallyo")
    try:
        before = installation.state()
        temp_before = installation.temp_entries()
        result = installation.install_silently()
        expect(result.returncode == STOPPED, f"a silent install over a running Tallyo ended with "
                                             f"{result.returncode}, not {STOPPED}")
        expect(installation.state() == before,
               "a silent install over a running Tallyo changed the installation")
        expect(installation.temp_entries() == temp_before, "the refused install left files in %TEMP%")
        print(f"over-running: silent install refused with status {STOPPED}, nothing changed")

        setup = installation.start(args.installer)
        box = installation.window(installation.titles["setup"], "the question to close Tallyo", setup)
        installation.press(box, "Escape")
        status = installation.wait_for_exit(setup, "the installer, cancelled")
        expect(status == STOPPED, f"the cancelled installer ended with {status}, not {STOPPED}")
        expect(installation.state() == before, "the cancelled installer changed the installation")
        print("over-running: asked to close Tallyo; Cancel changed nothing")

        setup = installation.start(args.installer)
        box = installation.window(installation.titles["setup"], "the question to close Tallyo", setup)
    finally:
        tallyo.stop()
    wait_until(lambda: not installation.desktop.windows_titled("Tallyo"), 10, "Tallyo's window to go")
    # Retry, then the pages by their default buttons.
    installation.press(box, "Return")
    installation.finish(installation.titles["setup"], lambda: setup.poll() is not None, "the installer")
    expect(setup.returncode == 0, f"the installer ended with {setup.returncode} after Retry")
    expect(installation.state() != before, "Retry installed nothing")
    print("over-running: once Tallyo was closed, Retry installed")


def uninstall_running(args, session, prefix):
    installation = Installation(args, session, prefix)
    temp_before = installation.temp_entries()
    installed_and_started(installation)
    reelora = installation.run_program("Reelora")
    try:
        before = installation.state()
        result = installation.wine(*installation.uninstall_command(quiet=True))
        expect(result.returncode == STOPPED, f"a silent uninstall with Reelora running ended with "
                                             f"{result.returncode}, not {STOPPED}")
        expect(installation.state() == before, "a silent uninstall with Reelora running removed something")
        expect(installation.temp_entries() == temp_before, "the refused uninstall left files in %TEMP%")
        print(f"uninstall-running: silent uninstall refused with status {STOPPED}, nothing removed")

        uninstall = installation.start(*installation.uninstall_command(quiet=False))
        box = installation.window(installation.titles["uninstall"], "the question to close Reelora",
                                  uninstall)
        installation.press(box, "Escape")
        status = installation.wait_for_exit(uninstall, "the uninstaller, cancelled")
        expect(status == STOPPED, f"the cancelled uninstaller ended with {status}, not {STOPPED}")
        expect(installation.state() == before, "the cancelled uninstaller removed something")
        print("uninstall-running: asked to close Reelora; Cancel removed nothing")

        uninstall = installation.start(*installation.uninstall_command(quiet=False))
        box = installation.window(installation.titles["uninstall"], "the question to close Reelora",
                                  uninstall)
    finally:
        reelora.stop()
    wait_until(lambda: not installation.desktop.windows_titled("Reelora"), 10, "Reelora's window to go")
    installation.press(box, "Return")
    # The uninstaller in place hands over to its copy in %TEMP%, which shows the pages.
    status = installation.wait_for_exit(uninstall, "the uninstaller in the install folder")
    expect(status == 0, f"the uninstaller ended with {status} after Retry")
    installation.finish(installation.titles["uninstall"],
                        lambda: installation.gone() and installation.temp_entries() == temp_before,
                        "the uninstaller's copy")
    print("uninstall-running: once Reelora was closed, Retry uninstalled; nothing left, in %TEMP% neither")


def next_picture(desktop, window, previous, path):
    """The window's picture once it differs from the one before and has settled."""
    deadline = time.monotonic() + 60
    while True:
        settled_screenshot(desktop, window, path)
        if previous is None or read_ppm(path) != read_ppm(previous):
            return path
        expect(time.monotonic() < deadline, f"the window {window} kept showing {previous.name}")
        time.sleep(0.2)


def pages(args, session, prefix):
    shots = Path(args.work) / "installer-pages"
    shots.mkdir(exist_ok=True)
    for language in ("ja", "en"):
        installation = Installation(args, session, prefix, language)
        desktop = installation.desktop
        installed = installation.install_silently()
        expect(installed.returncode == 0, f"the silent install ended with {installed.returncode}")
        tallyo = installation.run_program("Tallyo")
        setup = installation.start(args.installer)
        try:
            box = installation.window(installation.titles["setup"], "the question to close Tallyo", setup)
            shown = next_picture(desktop, box, None, shots / f"{language}-1-close-programs.png")
        finally:
            tallyo.stop()
        wait_until(lambda: not desktop.windows_titled("Tallyo"), 10, "Tallyo's window to go")
        installation.press(box, "Return")
        window = installation.window(installation.titles["setup"], "the licence page", setup, besides=[box],
                                     pages=True)
        shown = None
        began = time.time_ns()
        for n, page in enumerate(("licence", "folder", "finished"), start=2):
            if page == "finished":
                # The Start-menu entries are the last files it writes.
                last = installation.menu / "Tallyo.lnk"
                wait_until(lambda: last.exists() and last.stat().st_mtime_ns >= began, 120,
                           "the installation")
            shown = next_picture(desktop, window, shown, shots / f"{language}-{n}-{page}.png")
            if page != "finished":
                installation.press(window, "Return")
        installation.finish(installation.titles["setup"], lambda: setup.poll() is not None, "the installer")
        expect(setup.returncode == 0, f"the installer ended with {setup.returncode}")
        uninstall = installation.start(*installation.uninstall_command(quiet=False))
        installation.wait_for_exit(uninstall, "the uninstaller in the install folder")
        window = installation.window(installation.titles["uninstall"], "the uninstaller's confirmation page",
                                     pages=True)
        shown = next_picture(desktop, window, None, shots / f"{language}-5-uninstall-confirmation.png")
        installation.press(window, "Return")
        wait_until(lambda: installation.key() is None, 120, "the uninstallation")
        next_picture(desktop, window, shown, shots / f"{language}-6-uninstall-finished.png")
        installation.finish(installation.titles["uninstall"],
                            lambda: not installation.titled(installation.titles["uninstall"], pages=True),
                            "the uninstaller's copy")
        print(f"pages: the {language} pages, titled {installation.titles['setup']!r}, in {shots}")


CASES = {"installer": installer, "over-running": over_running, "uninstall-running": uninstall_running,
         "pages": pages}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    for option in ("--installer", "--install-folder", "--wine-run", "--wine-root", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    began = time.monotonic()
    try:
        need_program("xdotool", "xdotool")
        need_program("convert", "imagemagick")
        with X11Session(f"wine-{args.case}") as session:
            prefix = WinePrefix(args, session)
            try:
                CASES[args.case](args, session, prefix)
            finally:
                prefix.stop()
    except MissingPackage as missing:
        print(f"wine test: {missing}", file=sys.stderr)
        return 1
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL {args.case}: {failure}", file=sys.stderr)
        return 1
    print(f"PASS {args.case} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
