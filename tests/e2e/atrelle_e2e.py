"""Shared steps of Atrelle's end-to-end tests: the emulated adapter on a pty,
texts from the geometry file, and talking to the emulator's port after the
program has gone."""

import os
import select
import signal
import subprocess
import sys
import termios
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TITLE = "Atrelle Config Tool (V1.0) "


def texts(app):
    """`text Form.control value` lines of the geometry file, by name."""
    out = {}
    try:
        with open(app.geometry_file, "rb") as f:
            for line in f.read().decode("latin-1").split("\n"):
                if line.startswith("text "):
                    parts = line.split(" ", 2)
                    out[parts[1]] = parts[2] if len(parts) > 2 else ""
    except FileNotFoundError:
        pass
    return out


def wait_text(app, name, value, timeout=harness.DEFAULT_TIMEOUT):
    return harness.wait_until(lambda: texts(app).get(name) == value, timeout,
                              f"{name} to read {value!r} (now {texts(app).get(name)!r})")


class Emulator:
    """adapter-emulator on COM<com> in `config_home`, killed on the way out."""

    def __init__(self, session, config_home, com=1, generation=1, extra=()):
        env = session.env()
        env["XDG_CONFIG_HOME"] = config_home
        self.link = None
        self.proc = subprocess.Popen(
            [session.bin("adapter-emulator"), "--generation", str(generation), "--com", str(com),
             *extra], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            start_new_session=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], harness.DEFAULT_TIMEOUT)
        if not ready:
            self.stop()
            raise TimeoutError("adapter-emulator printed no link")
        line = self.proc.stdout.readline().decode().strip()
        if not line:
            self.stop()
            raise RuntimeError("adapter-emulator exited at start")
        self.link = line.split()[0]

    def query(self, command, key, timeout=3.0):
        """Opens the emulator's port as a host would and returns the value of
        the answer `key` + ":" to `command`."""
        fd = os.open(self.link, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            tty.setraw(fd)
            attrs = termios.tcgetattr(fd)
            attrs[3] &= ~termios.ECHO
            termios.tcsetattr(fd, termios.TCSANOW, attrs)
            os.write(fd, command.encode("latin-1"))
            got = b""
            deadline = time.monotonic() + timeout
            marker = (key + ":").encode()
            while time.monotonic() < deadline:
                r, _, _ = select.select([fd], [], [], 0.05)
                if r:
                    try:
                        got += os.read(fd, 4096)
                    except BlockingIOError:
                        pass
                at = got.find(marker)
                if at >= 0 and got.find(b"\r\n", at) >= 0:
                    end = got.find(b"\r\n", at)
                    return got[at + len(marker):end].decode("latin-1")
            raise TimeoutError(f"no {key}: answer to {command!r}; got {got!r}")
        finally:
            os.close(fd)

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait(5)
