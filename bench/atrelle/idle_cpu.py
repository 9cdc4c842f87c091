"""CPU time of a connected, idle Atrelle: the program in a private Xvfb against
`adapter-emulator --generation 1`, connected and read out, then left alone
while its timers run; utime + stime from /proc/PID/stat over the window.

Usage: idle_cpu.py [build-dir] [seconds]
"""

import os
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "e2e"))
import harness  # noqa: E402
from atrelle_e2e import TITLE, Emulator  # noqa: E402

GOAL_PERCENT = 1.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is field 3 (state): utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else None
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    harness.require_tools()
    with harness.XSession("atrelle_bench", build_dir=build) as x:
        config_home = tempfile.mkdtemp(prefix="atrelle-bench-")
        emu = Emulator(x, config_home, com=1)
        try:
            app = x.start([x.bin("atrelle")], config_home=config_home)
            app.wait_window(TITLE)
            app.click("btnConnect")
            app.wait_control("gbDevice", lambda c: c.visible, timeout=15,
                             what="the device panel")
            time.sleep(1.0)  # let start-up work settle
            pid = app.proc.pid
            c0, t0 = cpu_seconds(pid), time.monotonic()
            time.sleep(seconds)
            c1, t1 = cpu_seconds(pid), time.monotonic()
            percent = 100.0 * (c1 - c0) / (t1 - t0)
            print(f"atrelle connected and idle: {percent:.2f} % of one core over {t1 - t0:.1f} s "
                  f"(goal: under {GOAL_PERCENT:.0f} %)")
            app.close_window()
            app.wait_exit()
            return 0 if percent < GOAL_PERCENT else 1
        finally:
            emu.stop()


if __name__ == "__main__":
    sys.exit(main())
