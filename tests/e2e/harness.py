"""End-to-end harness: our programs in a private Xvfb, driven by real input.

Plain python3 standard library plus the X tools Xvfb, xdotool and ImageMagick's
`import`. Every wait is bounded; every process it starts is killed on the way out.

    import harness

    harness.require_tools()                      # exits 77 (ctest: skipped) when a tool is missing
    with harness.XSession("atrelle_start") as x: # Xvfb on a free display
        app = x.start([x.bin("atrelle")])        # private XDG_CONFIG_HOME unless given
        app.wait_window("Atrelle Config Tool (V1.0) ")
        app.click("btnConnect")                  # real pointer events at the control's centre
        app.type_text("12"); app.key("Return")
        app.wait_control("btnDisconnect", lambda c: c.enabled)
        x.screenshot("connected")                # <build>/screenshots/atrelle_start/connected.png
        app.close_window(); app.wait_exit()

Names: the widget set writes `Form.control` for every named control of a
form that has peers, and `MessageBox`, `MessageBox.OK` (.Cancel, .Yes, .No)
while a message box is open (see `Geometry`). `control("btnConnect")` finds a
bare name when it is unique across forms; `control("serialForm.btnConnect")`
is exact. A Control carries x, y, w, h (global), enabled, visible (showing),
text (what it shows) and state (checked 0/1, item index, progress; -1 if none).

XSession(test_name, build_dir=None, size=(1024, 768))
    .display, .build_dir, .bin(name), .start(argv, env=None, config_home=None)
    .screenshot(step) -> path, .close()
App (from XSession.start)
    .proc, .config_home, .geometry() -> Geometry, .control(name) -> Control,
    .caption(form) -> str, .wait_window(title, timeout) -> X window id,
    .wait_control(name, predicate, timeout, what), .click(name, button=1),
    .click_at(x, y), .type_text(text), .key(*keys), .focus(),
    .close_window(), .wait_exit(timeout) -> exit code, .alive(), .output()
wait_until(condition, timeout, what) -> the condition's first true value

The build directory (binaries in bin/, screenshots in screenshots/) comes from
the argument, else env VANTREL_BUILD_DIR, else <repo>/build.
"""

import atexit
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

DEFAULT_TIMEOUT = 10.0
POLL = 0.05
TOOLS = ("Xvfb", "xdotool", "import")


def require_tools():
    """Exit 77 (a skip for ctest) naming what is missing."""
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Polls `condition` until it returns a true value; TimeoutError after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(POLL)


@dataclass(frozen=True)
class Control:
    name: str  # Form.control, or Form for the window itself
    x: int  # global screen coordinates of the top-left corner
    y: int
    w: int
    h: int
    enabled: bool
    visible: bool  # showing: itself, its parents and its form visible
    text: str = ""  # what it shows: caption, edit text, combo text, panel texts joined by |
    state: int = -1  # check box / radio button 0 or 1, combo or list item index, progress

    @property
    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


class Geometry:
    """Parsed geometry file (Latin-1 bytes), one record a line:

        Form x y w h enabled visible          the window (flags 0/1)
        Form.control x y w h enabled visible  each named control of it
        caption Form <title>                  everything after the second blank
        text Form.control <what it shows>
        state Form.control <number>
        MessageBox ..., MessageBox.OK/.Cancel/.Yes/.No ...   an open message box
    """

    def __init__(self, text):
        self.controls = {}
        self.captions = {}
        texts, states = {}, {}
        for line in text.split("\n"):
            head, _, rest = line.partition(" ")
            if head in ("caption", "text", "state"):
                name, _, value = rest.partition(" ")
                if head == "caption":
                    self.captions[name] = value
                elif head == "text":
                    texts[name] = value
                elif value.lstrip("-").isdigit():
                    states[name] = int(value)
                continue
            f = line.split(" ")
            if len(f) != 7:
                continue
            try:
                x, y, w, h = (int(v) for v in f[1:5])
            except ValueError:
                continue
            self.controls[f[0]] = (x, y, w, h, f[5] == "1", f[6] == "1")
        self.controls = {n: Control(n, *v, text=texts.get(n, ""), state=states.get(n, -1))
                         for n, v in self.controls.items()}
        self.texts = texts  # by name, also of controls the file gives no place for
        self.states = states

    def find(self, name):
        """Exact `Form.control`/`Form`, else a bare control name unique across forms."""
        if name in self.controls:
            return self.controls[name]
        hits = [c for n, c in self.controls.items() if n.endswith("." + name)]
        if len(hits) == 1:
            return hits[0]
        if len(hits) > 1:
            raise LookupError(f"control name {name!r} is ambiguous: {[c.name for c in hits]}")
        return None


def _ere_exact(text):
    """An anchored POSIX extended regex matching `text` literally (xdotool --name)."""
    return "^" + re.sub(r"([.\[\]()*+?{}|^$\\])", r"\\\1", text) + "$"


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


def _send_wm_delete(display, window):
    # No window manager runs under Xvfb and xdotool has no polite close, so
    # send the message a window manager would send, through libX11.
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError(f"cannot open display {display}")
    try:
        ev = _XClientMessage()
        ev.type = 33  # ClientMessage
        ev.window = window
        ev.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.format = 32
        ev.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev)):
            raise RuntimeError("XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def _own_session_dying_with_us():
    """In the child: a process group of its own (killed as one), and a
    SIGKILL should the harness itself die without cleaning up."""
    os.setsid()
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _kill_group(proc, grace=2.0):
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(grace)


class XSession:
    def __init__(self, test_name, build_dir=None, size=(1024, 768)):
        here = os.path.dirname(os.path.abspath(__file__))
        self.build_dir = os.path.abspath(build_dir or os.environ.get("VANTREL_BUILD_DIR")
                                         or os.path.join(here, "..", "..", "build"))
        self.test_name = test_name
        self._apps = []
        self._tmp = tempfile.mkdtemp(prefix="e2e-")
        self._xvfb = None
        self.display = None
        atexit.register(self.close)
        try:
            self._start_xvfb(size)
        except BaseException:
            self.close()
            raise

    def _start_xvfb(self, size):
        read_fd, write_fd = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{size[0]}x{size[1]}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_own_session_dying_with_us)
        finally:
            os.close(write_fd)
        # Xvfb writes its display number once it accepts clients.
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        data = b""
        os.set_blocking(read_fd, False)
        try:
            while not data.endswith(b"\n"):
                if self._xvfb.poll() is not None:
                    raise RuntimeError("Xvfb exited at start")
                if time.monotonic() >= deadline:
                    raise TimeoutError("Xvfb did not start")
                try:
                    chunk = os.read(read_fd, 64)
                except BlockingIOError:
                    chunk = b""
                if chunk:
                    data += chunk
                else:
                    time.sleep(POLL)
        finally:
            os.close(read_fd)
        self.display = ":" + data.decode().strip()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        runtime = os.path.join(self._tmp, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        return env

    def bin(self, name):
        return os.path.join(self.build_dir, "bin", name)

    def new_dir(self, name):
        """A folder of this session's own, removed with it."""
        path = os.path.join(self._tmp, name)
        os.makedirs(path, exist_ok=True)
        return path

    def start(self, argv, env=None, config_home=None):
        """Starts a program on this display with a geometry file of its own."""
        n = len(self._apps)
        if config_home is None:
            config_home = os.path.join(self._tmp, f"config{n}")
            os.makedirs(config_home, exist_ok=True)
        full_env = self.env()
        full_env["XDG_CONFIG_HOME"] = config_home
        full_env["VCL_GEOMETRY_FILE"] = os.path.join(self._tmp, f"geometry{n}")
        full_env.update(env or {})
        app = App(self, argv, full_env, config_home, os.path.join(self._tmp, f"out{n}"))
        self._apps.append(app)
        return app

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True,
                           text=True, timeout=DEFAULT_TIMEOUT)
        if check and r.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {r.stderr.strip()}")
        return r.stdout

    def screenshot(self, step):
        """The whole screen as <build>/screenshots/<test>/<step>.png."""
        folder = os.path.join(self.build_dir, "screenshots", self.test_name)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{step}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True,
                       capture_output=True, timeout=DEFAULT_TIMEOUT)
        return path

    def close(self):
        for app in self._apps:
            app.kill()
        if self._xvfb is not None:
            _kill_group(self._xvfb)
            self._xvfb = None
        shutil.rmtree(self._tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class App:
    def __init__(self, session, argv, env, config_home, out_path):
        self.session = session
        self.config_home = config_home
        self.geometry_file = env["VCL_GEOMETRY_FILE"]
        self._out_path = out_path
        self._out = open(out_path, "wb")
        self.window = None
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self._out,
                                     stderr=subprocess.STDOUT, preexec_fn=_own_session_dying_with_us)

    def alive(self):
        return self.proc.poll() is None

    def output(self):
        """Everything the program wrote to stdout and stderr so far."""
        if not self._out.closed:
            self._out.flush()
        with open(self._out_path, "rb") as f:
            return f.read().decode("latin-1")

    def geometry(self):
        try:
            with open(self.geometry_file, "rb") as f:
                return Geometry(f.read().decode("latin-1"))
        except FileNotFoundError:
            return Geometry("")

    def control(self, name):
        """The control as last written, or None when the file does not list it."""
        return self.geometry().find(name)

    def caption(self, form):
        return self.geometry().captions.get(form)

    def _check_alive(self, what):
        if not self.alive():
            raise RuntimeError(f"program exited ({self.proc.returncode}) while waiting for "
                               f"{what}; output:\n{self.output()}")

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits until a window with exactly this title is mapped; gives it the focus."""
        pattern = _ere_exact(title)

        def mapped():
            self._check_alive(f"window {title!r}")
            out = self.session.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
            ids = out.split()
            return ids[0] if ids else None

        self.window = wait_until(mapped, timeout, f"window {title!r}")
        self.focus()
        return self.window

    def focus(self):
        if self.window is not None:
            self.session.xdotool("windowfocus", "--sync", self.window, check=False)

    def wait_control(self, name, predicate=lambda c: c.visible, timeout=DEFAULT_TIMEOUT,
                     what=None):
        def ok():
            self._check_alive(what or name)
            c = self.control(name)
            return c if c is not None and predicate(c) else None

        return wait_until(ok, timeout, what or f"control {name}")

    def click(self, name, button=1, timeout=DEFAULT_TIMEOUT):
        """Moves the pointer to the centre of a showing control and clicks it."""
        c = self.wait_control(name, lambda c: c.visible and c.w > 0 and c.h > 0, timeout,
                              f"{name} showing")
        self.click_at(*c.centre, button=button)
        return c

    def click_at(self, x, y, button=1):
        self.session.xdotool("mousemove", "--sync", x, y)
        self.session.xdotool("click", button)

    def type_text(self, text):
        self.session.xdotool("type", "--delay", 20, text)

    def key(self, *keys):
        """X key names as xdotool takes them: Return, Escape, Tab, ctrl+a, Down."""
        self.session.xdotool("key", "--delay", 20, *keys)

    def close_window(self):
        """What the title-bar close button does: a WM_DELETE_WINDOW message."""
        if self.window is None:
            raise RuntimeError("close_window before wait_window")
        _send_wm_delete(self.session.display, int(self.window))

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"program still running after {timeout:.1f} s") from None

    def kill(self):
        _kill_group(self.proc)
        self._out.close()


class Emulator:
    """adapter-emulator on COM<com> in `config_home`, stopped on the way out.
    `link` is the port's name in the ports folder, as the emulator prints it.
    Every byte the program writes to it lands in a wire log:

        mark = emu.mark()
        app.click("btnConnect")
        emu.wait_wire(mark, lambda b: b == b"\xff\x00", "FF 00")
        assert emu.received(mark) == b"\xff\x00"
    """

    def __init__(self, session, config_home, com=1, generation=1, extra=()):
        env = session.env()
        env["XDG_CONFIG_HOME"] = config_home
        self.link = None
        fd, self.wire_log = tempfile.mkstemp(prefix=f"wire-COM{com}-", dir=config_home)
        os.close(fd)
        self.proc = subprocess.Popen(
            [session.bin("adapter-emulator"), "--generation", str(generation), "--com", str(com),
             "--wire-log", self.wire_log, *extra], env=env, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, start_new_session=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], DEFAULT_TIMEOUT)
        if not ready:
            self.stop()
            raise TimeoutError("adapter-emulator printed no link")
        line = self.proc.stdout.readline().decode().strip()
        if not line:
            self.stop()
            raise RuntimeError("adapter-emulator exited at start")
        self.link = line.split()[0]

    def mark(self):
        """Where the wire log ends now: pass it to received() or wait_wire()."""
        return os.path.getsize(self.wire_log)

    def received(self, mark=0):
        """Every byte the program wrote to the adapter since `mark`."""
        with open(self.wire_log, "rb") as f:
            f.seek(mark)
            return f.read()

    def wait_wire(self, mark, predicate, what, timeout=DEFAULT_TIMEOUT):
        """Waits until the bytes since `mark` satisfy `predicate`; returns them."""
        wait_until(lambda: predicate(self.received(mark)), timeout, what)
        return self.received(mark)

    def stop(self):
        _kill_group(self.proc, grace=5)


def cpu_seconds(pid):
    """utime + stime of a process so far, from /proc/PID/stat."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is field 3 (state): utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_percent(pids, seconds):
    """Share of one core that each process used over the same `seconds`, and
    the span actually measured."""
    c0, t0 = [cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    c1, t1 = [cpu_seconds(p) for p in pids], time.monotonic()
    return [100.0 * (b - a) / (t1 - t0) for a, b in zip(c0, c1)], t1 - t0


# --- Unprivileged runs and tooltips (port failure reasons) -----------------

NOBODY = 65534
SETPRIV = ("setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups")


def start_unprivileged(session, argv, config_home, env=None):
    """Starts a program as uid and gid 65534 with no groups. The folders down
    to `config_home` become readable for that user; its geometry file, HOME and
    XDG_RUNTIME_DIR go to a folder of its own."""
    own = session.new_dir(f"nobody{len(session._apps)}")
    os.chown(own, NOBODY, NOBODY)
    os.chmod(own, 0o700)
    os.chmod(session._tmp, 0o711)
    for folder, _, _ in os.walk(config_home):
        os.chmod(folder, 0o755)
    full = {"HOME": own, "XDG_RUNTIME_DIR": own, "VCL_GEOMETRY_FILE": os.path.join(own, "geometry")}
    full.update(env or {})
    return session.start([*SETPRIV, *argv], env=full, config_home=config_home)


def hints(app):
    """Tooltips from the geometry file by `Form.control`, a combo box's per item
    as `Form.combo[i]`, and an open message box's second line as `MessageBox.detail`."""
    out = {}
    try:
        with open(app.geometry_file, "rb") as f:
            data = f.read().decode("latin-1")
    except FileNotFoundError:
        return out
    for line in data.split("\n"):
        head, _, rest = line.partition(" ")
        if head in ("hint", "detail"):
            name, _, value = rest.partition(" ")
            out[name + ".detail" if head == "detail" else name] = value
    return out
