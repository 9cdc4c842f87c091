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

XSession(test_name, build_dir=None, size=(1024, 768), wm=None)
    .display, .build_dir, .wm ("openbox" or None), .bin(name),
    .start(argv, env=None, config_home=None), .screenshot(step) -> path, .close()
App (from XSession.start)
    .proc, .config_home, .geometry() -> Geometry, .control(name) -> Control,
    .caption(form) -> str, .wait_window(title, timeout) -> X window id,
    .wait_control(name, predicate, timeout, what), .click(name, button=1),
    .click_at(x, y), .type_text(text), .key(*keys), .tab_and_type(stops, key), .focus(),
    .close_window(), .click_close_button(form), .alt_f4(), .window_size() -> (w, h),
    .resize_window(w, h), .ask_wm_state(*states),
    .wait_exit(timeout) -> exit code, .alive(), .output(), .shown(title) -> bool,
    .managed() -> bool
Emulator(session, config_home, com, generation, extra)
    .mark(), .received(mark), .wait_wire(mark, predicate, what), .pause(), .resume()
Wire(emulator)  step by step: .expect(bytes, what) exactly these since the last
    check, .nothing(what)
wait_until(condition, timeout, what) -> the condition's first true value

Window manager: none by default (a bare X server). With VANTREL_E2E_WM=openbox
(or wm="openbox") the session starts openbox on its Xvfb with a private
configuration and waits until it manages windows; close_window() then goes
through the window manager (_NET_CLOSE_WINDOW, as its title-bar button does),
alt_f4() reaches its key binding, and screenshots land in <test>_openbox/.

The build directory (binaries in bin/, screenshots in screenshots/) comes from
the argument, else env VANTREL_BUILD_DIR, else <repo>/build.

On a busy machine VANTREL_E2E_TIME_SCALE=3 lets every wait last three times
as long (scaled()); waits end on the state they wait for, so an idle machine
is not slowed. VANTREL_E2E_DISPLAYS=100-199 keeps Xvfb to those display
numbers (the first free one), so that two suites on one machine stay apart;
without it Xvfb takes the lowest free display.

Everything a session starts (its programs, emulators, window manager and X
server) ends with it, on every path: XSession and Emulator are context
managers, a session stops the emulators made on it, and each process gets a
SIGKILL should the test itself be killed.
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
WINDOW_MANAGERS = ("openbox",)


def time_scale():
    """VANTREL_E2E_TIME_SCALE: how much longer waits may last on a busy machine."""
    text = os.environ.get("VANTREL_E2E_TIME_SCALE", "").strip()
    try:
        scale = float(text) if text else 1.0
    except ValueError:
        scale = 0.0
    if not scale >= 1.0:
        raise ValueError(f"VANTREL_E2E_TIME_SCALE={text!r}: a factor of 1 or more")
    return scale


def scaled(seconds):
    """A time limit as long as this machine needs it."""
    return seconds * time_scale()


def display_range():
    """VANTREL_E2E_DISPLAYS ("100-199" or "100") as a range, None when unset."""
    text = os.environ.get("VANTREL_E2E_DISPLAYS", "").strip()
    if not text:
        return None
    m = re.fullmatch(r"(\d+)(?:-(\d+))?", text)
    if not m or int(m.group(2) or m.group(1)) < int(m.group(1)):
        raise ValueError(f"VANTREL_E2E_DISPLAYS={text!r}: a display number or a range like 100-199")
    return range(int(m.group(1)), int(m.group(2) or m.group(1)) + 1)


def window_manager():
    """The window manager that sessions run: VANTREL_E2E_WM, "openbox" or none."""
    wm = os.environ.get("VANTREL_E2E_WM", "").strip().lower()
    if wm in ("", "none"):
        return None
    if wm not in WINDOW_MANAGERS:
        raise ValueError(f"VANTREL_E2E_WM={wm!r}: known are none, {', '.join(WINDOW_MANAGERS)}")
    return wm


def require_tools():
    """Exit 77 (a skip for ctest) naming what is missing."""
    wm = window_manager()
    missing = [t for t in TOOLS + ((wm,) if wm else ()) if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Polls `condition` until it returns a true value; TimeoutError after
    `timeout` s (scaled to the machine)."""
    timeout = scaled(timeout)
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


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


def _libx11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x11.XTranslateCoordinates.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong)]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    return x11


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda dpy, ev: 0)  # a window that went away is not worth dying for


class _XConnection:
    """A short-lived libX11 connection for what xdotool cannot do: read a
    window property, send a client message."""

    def __init__(self, display):
        self.x11 = _libx11()
        self.x11.XSetErrorHandler(ctypes.cast(_X_ERROR_HANDLER, ctypes.c_void_p))
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def atom(self, name):
        return self.x11.XInternAtom(self.dpy, name.encode(), 0)

    def cardinals(self, window, name):
        """A 32-bit property (window ids, atoms, numbers) as a list; [] when unset."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x11.XGetWindowProperty(
            self.dpy, window, self.atom(name), 0, 1024, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or not data:
            return []
        try:
            if actual_format.value != 32:
                return []
            # Format 32 comes as C longs whatever their width.
            return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
        finally:
            self.x11.XFree(data)

    def position(self, window):
        """Where the window's top-left corner is on the screen now, or None."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x11.XTranslateCoordinates(self.dpy, window, self.root, 0, 0,
                                              ctypes.byref(x), ctypes.byref(y),
                                              ctypes.byref(child)):
            return None
        return x.value, y.value

    def keymap(self):
        """Every key code with the keysyms it has (0 where none)."""
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x11.XDisplayKeycodes(self.dpy, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        syms = self.x11.XGetKeyboardMapping(self.dpy, low.value, count, ctypes.byref(per))
        try:
            return {low.value + i: syms[i * per.value:(i + 1) * per.value] for i in range(count)}
        finally:
            self.x11.XFree(syms)

    def bind_key(self, code, keysym):
        self.x11.XChangeKeyboardMapping(self.dpy, code, 1, (ctypes.c_ulong * 1)(keysym), 1)
        self.x11.XSync(self.dpy, 0)

    def send(self, target, window, message_type, data, mask=0):
        ev = _XClientMessage()
        ev.type = _CLIENT_MESSAGE
        ev.window = window
        ev.message_type = self.atom(message_type)
        ev.format = 32
        for i, v in enumerate(data):
            ev.data[i] = v
        if not self.x11.XSendEvent(self.dpy, target, 0, mask, ctypes.byref(ev)):
            raise RuntimeError("XSendEvent failed")
        self.x11.XSync(self.dpy, 0)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _send_wm_delete(display, window):
    """The message a window manager sends when the user closes a window."""
    with _XConnection(display) as x:
        x.send(window, window, "WM_PROTOCOLS", [x.atom("WM_DELETE_WINDOW"), 0])  # CurrentTime


def _ask_wm_to_close(display, window):
    """What a title-bar close button does: ask the window manager, which then
    decides (openbox sends WM_DELETE_WINDOW, or kills a client that has none)."""
    with _XConnection(display) as x:
        x.send(x.root, window, "_NET_CLOSE_WINDOW", [0, 2],  # CurrentTime, from a pager
               _SUBSTRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_REDIRECT_MASK)


def _managing_wm(display):
    """The window manager's check window once one manages the screen, else None."""
    with _XConnection(display) as x:
        check = x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK")
        if check and x.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") == check[:1]:
            return check[0]
    return None


# Openbox with nothing of the user's: one desktop, new windows focused, Alt+F4
# closes, the frame's close button and edges work, Alt+drag moves and resizes.
_OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/>
        <action name="Raise"/></mousebind>
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="A-Right" action="Press"><action name="Focus"/>
        <action name="Raise"/></mousebind>
      <mousebind button="A-Right" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/>
        <action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/>
        <action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Top Bottom Left Right TLCorner TRCorner BLCorner BRCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/>
        <action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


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
        proc.wait(scaled(grace))
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def _end_on_sigterm():
    """A SIGTERM (ctest stopping a test, a user's kill) ends the test through
    its `finally` and `with` blocks, as an exception would."""
    if signal.getsignal(signal.SIGTERM) is signal.SIG_DFL:
        def stop(signo, frame):
            raise SystemExit(128 + signo)
        try:
            signal.signal(signal.SIGTERM, stop)
        except ValueError:  # not the main thread: nothing to install
            pass


class _DisplayTaken(Exception):
    pass


class XSession:
    def __init__(self, test_name, build_dir=None, size=(1024, 768), wm=None):
        here = os.path.dirname(os.path.abspath(__file__))
        self.build_dir = os.path.abspath(build_dir or os.environ.get("VANTREL_BUILD_DIR")
                                         or os.path.join(here, "..", "..", "build"))
        self.test_name = test_name
        self.wm = wm if wm is not None else window_manager()
        if self.wm in ("", "none"):
            self.wm = None
        self._apps = []
        self._emulators = []
        self._helpers = []
        self._tmp = tempfile.mkdtemp(prefix="e2e-")
        self._xvfb = None
        self._wm_proc = None
        self.display = None
        atexit.register(self.close)
        _end_on_sigterm()
        try:
            self._start_xvfb(size)
            if self.wm == "openbox":
                self._start_openbox()
            elif self.wm is not None:
                raise ValueError(f"unknown window manager {self.wm!r}")
        except BaseException:
            self.close()
            raise

    def _start_xvfb(self, size):
        numbers = display_range()
        if numbers is None:
            self.display = self._xvfb_on(size, None)
            return
        for n in numbers:
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            try:
                self.display = self._xvfb_on(size, n)
                return
            except _DisplayTaken:
                continue  # taken between the look and the start
        raise RuntimeError(f"no free X display in VANTREL_E2E_DISPLAYS "
                           f"({numbers.start}-{numbers.stop - 1})")

    def _xvfb_on(self, size, number):
        """Starts Xvfb on display `number` (None: the lowest free one) and
        returns the display's name once it accepts clients."""
        read_fd, write_fd = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", *([f":{number}"] if number is not None else []),
                 "-displayfd", str(write_fd), "-screen", "0", f"{size[0]}x{size[1]}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_own_session_dying_with_us)
        finally:
            os.close(write_fd)
        # Xvfb writes its display number once it accepts clients.
        deadline = time.monotonic() + scaled(DEFAULT_TIMEOUT)
        data = b""
        os.set_blocking(read_fd, False)
        try:
            while not data.endswith(b"\n"):
                if self._xvfb.poll() is not None:
                    self._xvfb = None
                    if number is not None:
                        raise _DisplayTaken()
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
        return ":" + data.decode().strip()

    def _start_openbox(self):
        home = self.new_dir("openbox")
        for sub in ("config", "cache", "data", "config-dirs"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        rc = os.path.join(home, "rc.xml")
        with open(rc, "w") as f:
            f.write(_OPENBOX_RC)
        env = self.env()
        # Nothing of the user's: no rc.xml, menu, autostart or session.
        env.update(XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CONFIG_DIRS=os.path.join(home, "config-dirs"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_DATA_HOME=os.path.join(home, "data"))
        env.pop("SESSION_MANAGER", None)
        self._wm_log = os.path.join(home, "openbox.log")
        with open(self._wm_log, "wb") as log:
            self._wm_proc = subprocess.Popen(
                ["openbox", "--sm-disable", "--config-file", rc], env=env,
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=_own_session_dying_with_us)

        def managing():
            if self._wm_proc.poll() is not None:
                with open(self._wm_log, "rb") as f:
                    raise RuntimeError(f"openbox exited ({self._wm_proc.returncode}) at start:\n"
                                       + f.read().decode("latin-1"))
            return _managing_wm(self.display)

        wait_until(managing, DEFAULT_TIMEOUT, "openbox to manage the screen")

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

    def spawn(self, argv, **popen_args):
        """Another program a test needs beside ours (a clipboard owner, a
        port holder): a process group of its own, ended with the session."""
        proc = subprocess.Popen(argv, preexec_fn=_own_session_dying_with_us, **popen_args)
        self._helpers.append(proc)
        return proc

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True,
                           text=True, timeout=scaled(DEFAULT_TIMEOUT))
        if check and r.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {r.stderr.strip()}")
        return r.stdout

    def bind_keys(self, text):
        """Gives each character of `text` that the keymap lacks a spare key
        code of its own for the rest of the session. Left to xdotool, the
        code is lent for the press and taken back at once: a program that
        reads the keymap after the change only when the code is already
        taken back gets a key that means nothing, and the character is lost."""
        wanted = {ord(c) if ord(c) < 0x100 else 0x1000000 + ord(c)
                  for c in text if ord(c) >= 0xa0}  # keysyms: Latin-1 as it is
        if not wanted:
            return
        with _XConnection(self.display) as x:
            keymap = x.keymap()
            wanted -= {s for syms in keymap.values() for s in syms}
            spare = [code for code, syms in keymap.items() if not any(syms)]
            if len(spare) < len(wanted):
                raise RuntimeError(f"no spare key codes for {len(wanted)} characters")
            for keysym, code in zip(sorted(wanted), spare):
                x.bind_key(code, keysym)

    def screenshot(self, step):
        """The whole screen as <build>/screenshots/<test>/<step>.png."""
        folder = os.path.join(self.build_dir, "screenshots",
                              self.test_name + (f"_{self.wm}" if self.wm else ""))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{step}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True,
                       capture_output=True, timeout=scaled(DEFAULT_TIMEOUT))
        return path

    def close(self):
        """Ends everything the session started, in the reverse order of need;
        a step that fails does not keep the others from running."""
        steps = ([app.kill for app in self._apps] + [e.stop for e in self._emulators]
                 + [lambda p=p: _kill_group(p) for p in self._helpers])
        if self._wm_proc is not None:
            steps.append(lambda wm=self._wm_proc: _kill_group(wm))
        if self._xvfb is not None:
            steps.append(lambda xvfb=self._xvfb: _kill_group(xvfb))
        self._apps, self._emulators, self._helpers = [], [], []
        self._wm_proc, self._xvfb = None, None
        failure = None
        for step in steps:
            try:
                step()
            except Exception as e:  # noqa: BLE001 - the rest must still end
                failure = failure or e
        shutil.rmtree(self._tmp, ignore_errors=True)
        if failure is not None:
            raise failure

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and kind is not SystemExit and self._xvfb is not None:
            try:  # what the screen showed when the test failed
                print(f"screen at the failure: {self.screenshot('failure')}", file=sys.stderr)
            except Exception:  # noqa: BLE001 - the failure itself matters more
                pass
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
        """Waits until a window of this program with exactly this title is
        mapped; gives it the focus. With two programs showing the same title,
        each finds its own (by _NET_WM_PID; a window without one counts as
        this program's unless another program of the session claims it)."""
        def mapped():
            self._check_alive(f"window {title!r}")
            return self._own_window(title)

        self.window = wait_until(mapped, timeout, f"window {title!r}")
        self.focus()
        return self.window

    def _own_window(self, title):
        """This program's mapped window with exactly this title, or None."""
        out = self.session.xdotool("search", "--onlyvisible", "--name", _ere_exact(title),
                                   check=False)
        ids = out.split()
        if not ids:
            return None
        others = {a.proc.pid for a in self.session._apps if a is not self and a.alive()}
        with _XConnection(self.session.display) as x:
            owners = {w: (x.cardinals(int(w), "_NET_WM_PID") or [None])[0] for w in ids}
        mine = [w for w in ids if owners[w] == self.proc.pid]
        unclaimed = [w for w in ids if owners[w] not in others]
        return (mine or unclaimed or [None])[0]

    def _placed(self, form):
        """Whether the geometry file has the form where its window is now: a
        window manager may still be placing a window that has just mapped."""
        if form == "MessageBox":
            return True  # recorded by its contents, not by its window
        g = self.geometry()
        c, title = g.controls.get(form), g.captions.get(form)
        if c is None or not title:
            return True  # no window of its own to compare with
        window = self._own_window(title)
        if window is None:
            return True
        with _XConnection(self.session.display) as x:
            return x.position(int(window)) in (None, (c.x, c.y))

    def managed(self, window=None):
        """Whether a window manager manages the window (it has set WM_STATE)."""
        with _XConnection(self.session.display) as x:
            return bool(x.cardinals(int(window or self.window), "WM_STATE"))

    def shown(self, title):
        """Whether a window with exactly this title is mapped now."""
        out = self.session.xdotool("search", "--onlyvisible", "--name", _ere_exact(title),
                                   check=False)
        return bool(out.split())

    def focus(self):
        if self.window is None:
            return
        if self.session.wm:
            # Through the window manager, as a click on the frame would.
            self.session.xdotool("windowactivate", "--sync", self.window, check=False)
        else:
            self.session.xdotool("windowfocus", "--sync", self.window, check=False)

    def wait_control(self, name, predicate=lambda c: c.visible, timeout=DEFAULT_TIMEOUT,
                     what=None):
        last = [None]

        def ok():
            self._check_alive(what or name)
            c = last[0] = self.control(name)
            return c if c is not None and predicate(c) else None

        try:
            return wait_until(ok, timeout, what or f"control {name}")
        except TimeoutError as e:
            raise TimeoutError(f"{e} (last seen: {last[0]})") from None

    def click(self, name, button=1, timeout=DEFAULT_TIMEOUT):
        """Moves the pointer to the centre of a showing control and clicks it."""
        c = self.wait_control(name, lambda c: c.visible and c.w > 0 and c.h > 0, timeout,
                              f"{name} showing")
        form = c.name.split(".")[0]
        if not self._placed(form):
            wait_until(lambda: self._placed(form), timeout, f"{form} where its window is")
            c = self.wait_control(name, lambda c: c.visible and c.w > 0 and c.h > 0, timeout,
                                  f"{name} showing")
        self.click_at(*c.centre, button=button)
        return c

    def click_button(self, name, taken, what, timeout=DEFAULT_TIMEOUT, retry_after=3.0):
        """Clicks a button that disables itself when pressed, until `taken()`
        holds: a busy X server with a window manager now and then loses a
        click on a window that has just been mapped, and a button that took
        the first click is disabled, so a second click cannot press it twice."""
        deadline = time.monotonic() + scaled(timeout)

        def left():  # in unscaled seconds, as wait_until takes them
            return max(0.1, (deadline - time.monotonic()) / time_scale())
        while True:
            self.click(name)
            try:
                return wait_until(taken, min(retry_after, left()), what)
            except TimeoutError:
                c = self.control(name)
                if time.monotonic() >= deadline or c is None or not c.enabled:
                    return wait_until(taken, left(), what)

    def click_at(self, x, y, button=1):
        self.session.xdotool("mousemove", "--sync", x, y)
        self.session.xdotool("click", button)

    def type_text(self, text):
        self.session.bind_keys(text)
        self.session.xdotool("type", "--delay", 20, text)

    def key(self, *keys):
        """X key names as xdotool takes them: Return, Escape, Tab, ctrl+a, Down."""
        self.session.xdotool("key", "--delay", 20, *keys)

    def tab_and_type(self, stops, key="7"):
        """Tab, then `key`, `stops` times over: a user walking the focus round
        the window and typing at every stop (an edit that Tab enters has its
        text selected, so the key replaces it)."""
        self.session.xdotool("key", "--delay", 10, *(["Tab", key] * stops))

    def close_window(self, window=None):
        """What the title-bar close button does (of the last waited-for window,
        or of `window`): under a window manager a close request to it, else
        the WM_DELETE_WINDOW message that one would send."""
        window = window or self.window
        if window is None:
            raise RuntimeError("close_window before wait_window")
        if self.session.wm:
            _ask_wm_to_close(self.session.display, int(window))
        else:
            _send_wm_delete(self.session.display, int(window))

    def click_close_button(self, form):
        """A real click on the close button of the window manager's title bar
        over `form` (the rightmost button of openbox's layout)."""
        if not self.session.wm:
            raise RuntimeError("no window manager: no title bar")
        c = self.control(form)
        with _XConnection(self.session.display) as x:
            extents = x.cardinals(int(self.window), "_NET_FRAME_EXTENTS")
        if len(extents) != 4 or extents[2] < 8:
            raise RuntimeError(f"{form} has no title bar (frame extents {extents})")
        _, right, top, _ = extents
        self.click_at(c.x + c.w + right - 1 - top // 2, c.y - top // 2)

    def alt_f4(self):
        """Alt+F4 pressed on the focused window: the window manager's close key
        (without a window manager the program gets the key itself)."""
        self.session.xdotool("key", "alt+F4")

    def window_size(self, window=None):
        """(width, height) of the X window (the client area, frame excluded)."""
        out = self.session.xdotool("getwindowgeometry", "--shell", window or self.window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def resize_window(self, width, height, window=None):
        """Asks for a new client size as any X client may (a window manager
        decides; without one the server grants it at once)."""
        self.session.xdotool("windowsize", window or self.window, width, height)

    def ask_wm_state(self, *states, window=None):
        """Asks the window manager to add window states (as its title-bar
        buttons or a pager do), such as "_NET_WM_STATE_MAXIMIZED_VERT"."""
        if not self.session.wm:
            raise RuntimeError("no window manager: nobody to ask")
        window = int(window or self.window)
        with _XConnection(self.session.display) as x:
            atoms = [x.atom(s) for s in states] + [0, 0]
            x.send(x.root, window, "_NET_WM_STATE", [1, atoms[0], atoms[1], 2],  # add, from a pager
                   _SUBSTRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_REDIRECT_MASK)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        timeout = scaled(timeout)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"program still running after {timeout:.1f} s") from None

    def kill(self):
        _kill_group(self.proc)
        self._out.close()


class Emulator:
    """vantrel-emulator on COM<com> in `config_home`, stopped by stop(), at the
    end of a `with` block, or with its session at the latest.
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
            [session.bin("vantrel-emulator"), "--generation", str(generation), "--com", str(com),
             "--wire-log", self.wire_log, *extra], env=env, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, preexec_fn=_own_session_dying_with_us)
        session._emulators.append(self)
        ready, _, _ = select.select([self.proc.stdout], [], [], scaled(DEFAULT_TIMEOUT))
        if not ready:
            self.stop()
            raise TimeoutError("vantrel-emulator printed no link")
        line = self.proc.stdout.readline().decode().strip()
        if not line:
            self.stop()
            raise RuntimeError("vantrel-emulator exited at start")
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

    def pause(self):
        """Stops the emulator (SIGSTOP): what the program writes waits unread
        in the pty, and nothing answers, until resume()."""
        os.kill(self.proc.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.proc.pid, signal.SIGCONT)

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.kill(self.proc.pid, signal.SIGCONT)  # a paused one could not end
            except ProcessLookupError:
                pass
        _kill_group(self.proc, grace=5)
        self.proc.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def hex_bytes(data):
    return data.hex(" ").upper() or "nothing"


class Wire:
    """Step-by-step checks of what the program writes to an Emulator: each
    expect() takes every byte since the previous one, so a step that should
    send nothing is checked by the next step that sends something.

        wire = harness.Wire(emu)
        app.click("ConnectBtn")
        wire.expect(b"\xff\x00", "Connect")
    """

    def __init__(self, emulator):
        self.emulator = emulator
        self.mark = emulator.mark()

    def expect(self, want, what, timeout=DEFAULT_TIMEOUT):
        """Waits for as many bytes as `want` has; they must be exactly `want`."""
        try:
            got = self.emulator.wait_wire(self.mark, lambda b: len(b) >= len(want), what, timeout)
        except TimeoutError:
            got = self.emulator.received(self.mark)
        if got != want:
            raise AssertionError(f"{what}: the program sent {hex_bytes(got)}, "
                                 f"not {hex_bytes(want)}")
        self.mark += len(got)
        return got

    def nothing(self, what):
        """Nothing sent since the last check (so far: the next expect() also
        catches what comes later)."""
        got = self.emulator.received(self.mark)
        if got:
            raise AssertionError(f"{what}: the program sent {hex_bytes(got)}")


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
