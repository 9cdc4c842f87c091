"""Time to first window mapped and peak resident memory of GUI programs,
all in one Xvfb, medians of N runs, runs of the programs interleaved.

    startup.py [--runs N] NAME=COMMAND ... [--ratio OURS/PEER[=TIME,MEMORY] ...]

Each ratio prints OURS's time and memory over PEER's; with goals (the
largest ratios allowed) it says whether they are met, and the exit status
is 1 when one is missed.

"Mapped" is the MapNotify of the program's first top-level window, seen on
the root window (no window manager runs, so top-levels are its children).
Peak memory is VmHWM of /proc/PID/status, read a moment after the map (once
the first paint is done), just before the program is killed.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness  # noqa: E402  (Xvfb on a free display, process-group cleanup)

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
SETTLE = 0.5  # s after the map before memory is read
TIMEOUT = 20.0


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int),
                ("pad", ctypes.c_long * 24)]


class MapWatcher:
    """Reports top-level maps on one display."""

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        x.XSelectInput(self.dpy, x.XDefaultRootWindow(self.dpy), SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.dpy, 0)
        self.fd = x.XConnectionNumber(self.dpy)

    def drain(self):
        ev = _XMapEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(ev))

    def wait_map(self, proc, timeout):
        """Monotonic time of the next top-level map, or None."""
        ev = _XMapEvent()
        deadline = time.monotonic() + timeout
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(ev))
                if ev.type == MAP_NOTIFY and not ev.override_redirect:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0 or proc.poll() is not None:
                return None
            select.select([self.fd], [], [], min(left, 0.05))

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def one_run(session, watcher, argv, home):
    env = session.env()
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=home)
    watcher.drain()
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        t1 = watcher.wait_map(proc, TIMEOUT)
        if t1 is None:
            raise RuntimeError(f"{argv[0]}: no window within {TIMEOUT} s (exit {proc.poll()})")
        time.sleep(SETTLE)
        kb = vm_hwm_kb(proc.pid)
        return t1 - t0, kb
    finally:
        harness._kill_group(proc)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--ratio", action="append", default=[], help="OURS/PEER[=TIME,MEMORY]")
    ap.add_argument("programs", nargs="+", help="NAME=COMMAND")
    args = ap.parse_args()
    programs = []
    for spec in args.programs:
        name, _, command = spec.partition("=")
        programs.append((name, shlex.split(command)))

    results = {name: [] for name, _ in programs}
    home = tempfile.mkdtemp(prefix="startup-bench-")
    try:
        with harness.XSession("startup", build_dir=home) as session:
            watcher = MapWatcher(session.display)
            try:
                for name, argv in programs:  # a warm-up each: page cache, font cache
                    one_run(session, watcher, argv, home)
                for _ in range(args.runs):
                    for name, argv in programs:
                        results[name].append(one_run(session, watcher, argv, home))
            finally:
                watcher.close()
    finally:
        shutil.rmtree(home, ignore_errors=True)

    medians = {}
    print(f"{'program':<10} {'first window (s)':>17} {'peak RSS (MB)':>14}   medians of {args.runs}")
    for name, _ in programs:
        secs = statistics.median(r[0] for r in results[name])
        mb = statistics.median(r[1] for r in results[name]) / 1024
        medians[name] = (secs, mb)
        print(f"{name:<10} {secs:>17.3f} {mb:>14.1f}")
    status = 0
    for spec in args.ratio:
        pair, _, goals = spec.partition("=")
        ours, _, peer = pair.partition("/")
        if ours not in medians or peer not in medians:
            continue
        t = medians[ours][0] / medians[peer][0]
        m = medians[ours][1] / medians[peer][1]
        line = f"{ours}/{peer}: time {t:.2f}, memory {m:.2f}"
        if goals:
            goal_t, goal_m = (float(g) for g in goals.split(","))
            met = t <= goal_t and m <= goal_m
            line += (f" (goal: time at most {goal_t:.2f}, memory at most {goal_m:.2f}: "
                     f"{'met' if met else 'missed'})")
            if not met:
                status = 1
        print(line)
    return status


if __name__ == "__main__":
    sys.exit(main())
