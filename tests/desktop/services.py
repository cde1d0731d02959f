"""The processes of a private session: each started with its output in the
session's folder, waited for on something it shows, and stopped by its
process id."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import time
from pathlib import Path


class MissingPackage(RuntimeError):
    pass


def need_program(program, package):
    path = shutil.which(program)
    if not path:
        raise MissingPackage(f"'{program}' is missing: install the Debian package {package}")
    return path


def need_file(path, package):
    if not Path(path).exists():
        raise MissingPackage(f"{path} is missing: install the Debian package {package}")
    return str(path)


# How many times longer than its timeout a wait may take before it fails:
# the sanitizer build runs the programs several times slower, and its test
# preset sets 3. A wait ends as soon as its condition holds either way.
PATIENCE = float(os.environ.get("DESKTOP_TEST_PATIENCE", "1"))


def wait_until(condition, timeout, what):
    """Polls condition() until it returns something true, and returns that."""
    timeout *= PATIENCE
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(0.01)


def read_line_from(fd, timeout, what):
    """Reads one line a service writes back to a pipe once it is ready."""
    timeout *= PATIENCE
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError(f"waited {timeout} s for {what}")
        chunk = os.read(fd, 256)
        if not chunk:
            raise RuntimeError(f"{what}: the service ended before it was ready")
        data += chunk
    return data.decode().strip()


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _own_session_ended_with_parent():
    # A session of its own, so that a Ctrl-C at the terminal reaches the
    # command and not the services, which are stopped in order afterwards;
    # and a SIGTERM when the launcher dies without stopping them.
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def stop_process(process, timeout):
    """Asks a process to end, and kills it if it has not within timeout seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Service:
    """One process of the session, its output kept in the session's folder.
    A service started again under the same name adds to the same log."""

    def __init__(self, name, argv, env, log_dir, pass_fds=()):
        self.name = name
        self.log = log_dir / f"{name}.log"
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                            preexec_fn=_own_session_ended_with_parent)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def stop(self):
        stop_process(self.process, timeout=5)


# A session bus that starts nothing by itself: every service of a session
# is started by the launcher and known by its process id. Debian's session
# configuration would D-Bus activate the accessibility bus, dconf and others
# at a client's first request.
PRIVATE_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_bus(name, socket, env, log_dir):
    """A private session bus on a socket: its Service and its address."""
    config = log_dir.parent / f"{name}.conf"
    config.write_text(PRIVATE_BUS_CONFIG.format(socket=socket))
    read_end, write_end = os.pipe()
    try:
        bus = Service(name, ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile",
                             f"--print-address={write_end}"], env, log_dir, pass_fds=(write_end,))
        os.close(write_end)
        write_end = None
        try:
            # Xvfb and the buses start in well under a second on an idle machine;
            # on two cores loaded twice over Xvfb once took more than 10 s.
            return bus, read_line_from(read_end, 30, f"the bus {name}")
        except BaseException:
            bus.stop()
            raise
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)
