"""Shared steps of Atrelle's end-to-end tests: the emulated adapter on a pty,
texts from the geometry file, and talking to the emulator's port after the
program has gone."""

import os
import select
import sys
import termios
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TITLE = "Atrelle Config Tool (V1.0) "


def texts(app):
    """What each control shows, by `Form.control` name."""
    return app.geometry().texts


def wait_text(app, name, value, timeout=harness.DEFAULT_TIMEOUT):
    return harness.wait_until(lambda: texts(app).get(name) == value, timeout,
                              f"{name} to read {value!r} (now {texts(app).get(name)!r})")


def commands(wire):
    """The whole AT commands in bytes from the wire, in order ("ATSDN7#", ...)."""
    return [c.decode("latin-1") + "#" for c in wire.split(b"#")[:-1]]


def settings_sent(wire):
    """Set commands on the wire by key, each with the values it carried."""
    sent = {}
    for c in commands(wire):
        if c.startswith("ATS"):
            sent.setdefault(c[3:5], []).append(c[5:-1])
    return sent


def control_count(app, form):
    """How many named controls the form has: no walk round it has more stops.
    The geometry file lists the form a moment after its window maps."""
    app.wait_control(form)
    return sum(1 for n in app.geometry().controls if n.startswith(form + "."))


# The ten settings in the order the read-out asks for them, one per tick.
READ_OUT_KEYS = ("UR", "DM", "US", "DD", "UP", "AC", "BD", "DN", "PC", "RB")
# The read-out takes a tick per setting (100 ms, 1 s at the slow rates) and
# every answer that comes late costs another: a bound, not an expectation.
READ_OUT_LIMIT = 30


def connect(app, emu):
    """CONNECT pressed with the pointer; returns the wire of the probe and the
    read-out once the device panel shows every setting."""
    mark = emu.mark()
    app.click_button("btnConnect", lambda: emu.received(mark), "the first probe")
    wait_device_panel(app, emu, mark)
    return emu.received(mark)


class Emulator(harness.Emulator):
    """A first-generation emulated adapter that a test can also ask itself."""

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


def run_with_adapters(test_name, run, *adapters):
    """A session with one emulated adapter per `adapters` entry (keyword
    arguments of Emulator: com, extra) in one configuration folder; calls
    run(x, config_home, *emulators) and stops them all on the way out."""
    harness.require_tools()
    with harness.XSession(test_name) as x:
        config_home = x.new_dir("config")
        emulators = []
        try:
            for kwargs in adapters:
                emulators.append(Emulator(x, config_home, **kwargs))
            run(x, config_home, *emulators)
        finally:
            for emu in emulators:
                emu.stop()
    print("ok")


def retype(app, name, text):
    """Replaces the whole text of an edit as the user would."""
    app.click(name)
    app.key("ctrl+a")
    app.type_text(text)
    wait_text(app, "serialForm." + name, text)


def wait_device_panel(app, emu=None, mark=None, timeout=READ_OUT_LIMIT):
    """Waits for the read-out to complete: with `emu`, first its last query on
    the wire since `mark`, then the device panel shown and SET usable."""
    if emu is not None:
        def asked(wire):
            return all(f"ATG{k}#" in commands(wire) for k in READ_OUT_KEYS)
        try:
            emu.wait_wire(mark, asked, "the read-out's last query", timeout)
        except TimeoutError:
            raise TimeoutError(f"the read-out did not reach its end; the program sent "
                               f"{commands(emu.received(mark))}") from None
    app.wait_control("gbDevice", lambda c: c.visible, timeout=timeout, what="the device panel")
    app.wait_control("btnSet", lambda c: c.visible and c.enabled, what="SET enabled")


def wait_box(app, timeout=20):
    """The text of the message box once one is open (its lines joined by blanks)."""
    return harness.wait_until(lambda: texts(app).get("MessageBox"), timeout, "a message box")


def press_box_ok(app):
    app.wait_control("MessageBox.OK", lambda c: c.visible and c.enabled)
    app.click("MessageBox.OK")
    harness.wait_until(lambda: not texts(app).get("MessageBox"), 10, "the box to close")
