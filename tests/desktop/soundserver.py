"""A session's sound server: a private PulseAudio, or a private PipeWire
(pipewire, WirePlumber and pipewire-pulse, WirePlumber on a D-Bus bus of its
own). Either serves the PulseAudio protocol on the session's runtime folder,
with one null sink, the default, whose monitor records what the programs
play. The server can be stopped and started again on the same socket, as a
package upgrade or a user restarts a desktop's server under running
programs."""

import os
import socket
import subprocess
import time
from pathlib import Path

from services import Service, need_program, start_bus, stop_process, wait_until


def _run(argv, env, timeout=10):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=timeout)


def _accepts(path):
    """Whether a Unix socket takes connections, not merely exists: a server
    killed hard leaves its socket file behind."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(str(path))
            return True
        except OSError:
            return False


class Recording:
    """parec of the null sink's monitor into a file: raw s16le samples."""

    def __init__(self, server, path, rate, channels):
        self.path = path
        self.rate = rate
        self.channels = channels
        self._server = server
        self._out = open(path, "wb")
        self.process = subprocess.Popen(
            ["parec", f"--server={server.address}", "-d", server.sink + ".monitor",
             "--format=s16le", f"--rate={rate}", f"--channels={channels}", "--latency-msec=20"],
            env=server.client_env, stdin=subprocess.DEVNULL, stdout=self._out,
            stderr=subprocess.DEVNULL)
        # Returns once samples arrive, not when parec was started: a
        # PulseAudio null sink with no stream on it renders in blocks of up
        # to two seconds, so a new recording of its monitor would lose its
        # first second or two.
        try:
            wait_until(lambda: self._flowing() or self.process.poll() is not None, 30,
                       f"samples from {server.sink}.monitor on {server.name}")
        except BaseException:
            self.stop()
            raise
        if self.process.poll() is not None:
            self.stop()
            raise RuntimeError(f"parec could not record {server.sink}.monitor on {server.name}")
        # When the first sample was taken, as near as the arrival of the
        # first block shows it.
        self.started = time.monotonic() - self._size() / self._bytes_per_second()

    def _flowing(self):
        if not Path(self.path).is_file():
            return self._stream_open()
        return self._size() > 0

    def _size(self):
        return os.path.getsize(self.path) if Path(self.path).is_file() else 0

    def _bytes_per_second(self):
        return 2 * self.channels * self.rate

    def _stream_open(self):
        listed = _run(["pactl", "list", "source-outputs"], self._server.client_env).stdout
        return f'application.process.id = "{self.process.pid}"' in listed

    def seconds(self):
        """The length of what is recorded so far."""
        return self._size() / self._bytes_per_second()

    def stop(self):
        stop_process(self.process, timeout=5)
        self._out.close()
        if self in self._server.recordings:
            self._server.recordings.remove(self)
        return self.path


class SoundServer:
    """What both servers share: the address, the sink, start, stop, restart."""

    name = None
    sink = "desktop"

    def __init__(self, session, rate):
        need_program("pactl", "pulseaudio-utils")
        need_program("parec", "pulseaudio-utils")
        self.session = session
        self.rate = rate
        self.socket = session.runtime / "pulse" / "native"
        self.address = f"unix:{self.socket}"
        self.services = []
        self.recordings = []
        self._version = None
        # The server's own processes see no display: PipeWire would take
        # over the X bell, and neither needs one.
        self.env = dict(session.base_env)
        # A client of the server alone: pactl, parec, paplay.
        self.client_env = dict(self.env, PULSE_SERVER=self.address)

    @property
    def version(self):
        if self._version is None:
            self._version = self.read_version()
        return self._version

    def answers(self):
        return _run(["pactl", "info"], self.client_env).returncode == 0

    def running(self):
        return any(s.running() for s in self.services)

    def start(self):
        if self.running():
            return
        self.services = []
        try:
            self.start_processes()
            wait_until(self.answers, 30, f"{self.name} to answer on {self.socket}")
            self.ready()
        except BaseException:
            self.session.keep = True
            self.stop()
            raise

    def ready(self):
        pass

    def stop(self):
        for recording in list(self.recordings):
            recording.stop()
        for service in reversed(self.services):
            service.stop()
        self.services = []

    def restart(self):
        """Stopped, then started again on the same socket; returns once the
        new server answers."""
        self.stop()
        self.start()

    def pids(self):
        return [s.pid for s in self.services if s.running()]

    def record(self, path, rate=None, channels=2):
        recording = Recording(self, path, rate or self.rate, channels)
        self.recordings.append(recording)
        return recording

    def start_service(self, name, argv, env=None, **kwargs):
        service = Service(name, argv, env or self.env, self.session.logs, **kwargs)
        self.services.append(service)
        return service

    def close(self):
        """At the session's end: the server and whatever it kept beside it."""
        self.stop()


class PulseAudio(SoundServer):
    name = "PulseAudio"

    def __init__(self, session, rate):
        super().__init__(session, rate)
        self.program = need_program("pulseaudio", "pulseaudio")

    def read_version(self):
        return _run([self.program, "--version"], self.env).stdout.split()[-1]

    def start_processes(self):
        # Anonymous clients: the socket's folder is the session's own, and a
        # client given only PULSE_SERVER has no cookie.
        self.start_service("pulseaudio", [
            self.program, "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
            "--log-target=stderr",
            f"--load=module-native-protocol-unix auth-anonymous=1 socket={self.socket}",
            f"--load=module-null-sink sink_name={self.sink} rate={self.rate} channels=2"])


class PipeWire(SoundServer):
    name = "PipeWire"

    def __init__(self, session, rate):
        super().__init__(session, rate)
        self.pipewire = need_program("pipewire", "pipewire-bin")
        self.wireplumber = need_program("wireplumber", "wireplumber")
        self.pipewire_pulse = need_program("pipewire-pulse", "pipewire-pulse")
        need_program("dbus-daemon", "dbus-daemon")
        self.core_socket = session.runtime / "pipewire-0"
        self.bus = None

    def read_version(self):
        out = _run([self.pipewire, "--version"], self.env).stdout
        linked = [line for line in out.splitlines() if line.startswith("Linked with")]
        return (linked or out.splitlines() or ["unknown"])[-1].split()[-1]

    def start_bus(self):
        # WirePlumber's bus stays up across restarts, as a desktop's session
        # bus does; it serves nothing else.
        self.bus, address = start_bus("pipewire-dbus-daemon", self.session.runtime / "sound-bus",
                                      self.env, self.session.logs)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_processes(self):
        if self.bus is None or not self.bus.running():
            self.start_bus()
        self.start_service("pipewire", [self.pipewire])
        wait_until(lambda: _accepts(self.core_socket), 30, f"PipeWire's socket {self.core_socket}")
        self.start_service("wireplumber", [self.wireplumber])
        self.start_service("pipewire-pulse", [self.pipewire_pulse])

    def ready(self):
        # pipewire-pulse keeps no module across a restart: the sink is made
        # each time, and waited for as the default.
        loaded = _run(["pactl", "load-module", "module-null-sink", f"sink_name={self.sink}",
                       f"rate={self.rate}", "channels=2"], self.client_env)
        if loaded.returncode != 0:
            raise RuntimeError(f"PipeWire refused a null sink: {loaded.stderr.strip()}")

        def default_sink():
            _run(["pactl", "set-default-sink", self.sink], self.client_env)
            return _run(["pactl", "get-default-sink"], self.client_env).stdout.strip() == self.sink
        wait_until(default_sink, 30, f"{self.sink} as PipeWire's default sink")

    def pids(self):
        # The bus serves WirePlumber alone: its work is the server's, and it
        # waits idle between a stop and the next start.
        server = super().pids()
        if server and self.bus is not None and self.bus.running():
            return [self.bus.pid] + server
        return server

    def close(self):
        super().close()
        if self.bus is not None:
            self.bus.stop()
            self.bus = None


SERVERS = {"pulseaudio": PulseAudio, "pipewire": PipeWire}
