"""CPU time of a connected, idle Atrelle: the program in a private Xvfb against
`vantrel-emulator --generation 1`, connected and read out, then left alone
while its timers run; utime + stime from /proc/PID/stat over the window,
next to the same span of an idle Qt window holding a QSerialPort open on a
second emulated adapter (the peer, bench/binvane's binvane-idle-peer).

Usage: idle_cpu.py [build-dir] [seconds]
"""

import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "e2e"))
import harness  # noqa: E402
from atrelle_e2e import TITLE, Emulator  # noqa: E402

GOAL_PERCENT = 1.0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else None
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    harness.require_tools()
    with harness.XSession("atrelle_bench", build_dir=build) as x:
        config_home = x.new_dir("config")
        emu = Emulator(x, config_home, com=1)
        emu2 = Emulator(x, config_home, com=2)
        try:
            app = x.start([x.bin("atrelle")], config_home=config_home)
            app.wait_window(TITLE)
            app.click("btnConnect")
            app.wait_control("gbDevice", lambda c: c.visible, timeout=15,
                             what="the device panel")
            peer = subprocess.Popen([x.bin("binvane-idle-peer"), os.path.realpath(emu2.link)],
                                    env=x.env(), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(1.0)  # let start-up work settle
            (percent, theirs), span = harness.cpu_percent((app.proc.pid, peer.pid), seconds)
            peer.terminate()
            peer.wait(5)
            print(f"atrelle connected and idle: {percent:.2f} % of one core over {span:.1f} s "
                  f"(goal: under {GOAL_PERCENT:.0f} %); idle QSerialPort peer {theirs:.2f} %")
            app.close_window()
            app.wait_exit()
            return 0 if percent < GOAL_PERCENT else 1
        finally:
            emu.stop()
            emu2.stop()


if __name__ == "__main__":
    sys.exit(main())
