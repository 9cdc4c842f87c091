"""Time to first window mapped and peak resident memory of GUI programs,
all in one Xvfb, in paired runs.

    startup.py [--runs N] NAME=COMMAND ... [--ratio OURS/PEER[=TIME,MEMORY] ...]

Each ratio is measured in N pairs: OURS and PEER started one right after the
other (which goes first alternates), so that both see the same moment of
the machine; the ratio printed is the median of the N pairs' ratios. With
goals (the largest ratios allowed) it says whether they are met, and the
exit status is 1 when one is missed. The table above gives each program's
medians over all its runs.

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

    argv_of = dict(programs)
    pairs = []
    for spec in args.ratio:
        pair, _, goals = spec.partition("=")
        ours, _, peer = pair.partition("/")
        if ours in argv_of and peer in argv_of:
            goal = tuple(float(g) for g in goals.split(",")) if goals else None
            pairs.append((ours, peer, goal))
    results = {name: [] for name, _ in programs}
    paired = {(ours, peer): [] for ours, peer, _ in pairs}
    home = tempfile.mkdtemp(prefix="startup-bench-")
    try:
        with harness.XSession("startup", build_dir=home) as session:
            watcher = MapWatcher(session.display)

            def run(name):
                r = one_run(session, watcher, argv_of[name], home)
                results[name].append(r)
                return r
            try:
                for name, argv in programs:  # a warm-up each: page cache, font cache
                    one_run(session, watcher, argv, home)
                for n in range(args.runs):
                    for ours, peer, _ in pairs:
                        if n % 2 == 0:
                            a, b = run(ours), run(peer)
                        else:
                            b, a = run(peer), run(ours)
                        paired[(ours, peer)].append((a[0] / b[0], a[1] / b[1]))
                    for name, _ in programs:  # any program no pair has
                        if not any(name in (o, p) for o, p, _ in pairs):
                            run(name)
            finally:
                watcher.close()
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print(f"{'program':<18} {'first window (s)':>17} {'peak RSS (MB)':>14}   medians of "
          f"{'all its runs'}")
    for name, _ in programs:
        secs = statistics.median(r[0] for r in results[name])
        mb = statistics.median(r[1] for r in results[name]) / 1024
        print(f"{name:<18} {secs:>17.3f} {mb:>14.1f}")
    print(f"\n{'ours/peer':<30} {'time':>6} {'goal':>6} {'memory':>7} {'goal':>6}   "
          f"medians of {args.runs} pairs")
    status = 0
    for ours, peer, goal in pairs:
        t = statistics.median(r[0] for r in paired[(ours, peer)])
        m = statistics.median(r[1] for r in paired[(ours, peer)])
        line = f"{ours + '/' + peer:<30} {t:>6.3f} "
        if goal:
            met = t <= goal[0] and m <= goal[1]
            line += (f"{goal[0]:>6.2f} {m:>7.3f} {goal[1]:>6.2f}   "
                     f"{'met' if met else 'MISSED'}")
            if not met:
                status = 1
        else:
            line += f"{'-':>6} {m:>7.3f} {'-':>6}   (no goal)"
        print(line)
    return status


if __name__ == "__main__":
    sys.exit(main())
