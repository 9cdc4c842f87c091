"""CPU of a connected, idle Binvane under Xvfb, next to an idle Qt window
holding a QSerialPort open on the same kind of line (the peer): utime + stime
from /proc/PID/stat over the same span, after both have settled."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import harness  # noqa: E402

SPAN = 10.0


def main():
    harness.require_tools()
    with harness.XSession("binvane_idle", build_dir=sys.argv[1] if len(sys.argv) > 1 else None) as x:
        config = x.new_dir("config")
        emus = [harness.Emulator(x, config, com=4, generation=2)]
        try:
            app = x.start([x.bin("binvane")], config_home=config)
            app.wait_window("BT RS232 Serial Adapter Configuration")
            app.click("rdCOM")
            app.key("ctrl+a")
            app.type_text("COM4")
            app.click("ConnectBtn")
            app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
            emus.append(harness.Emulator(x, config, com=5, generation=2))
            peer = subprocess.Popen([x.bin("binvane-idle-peer"), os.path.realpath(emus[1].link)],
                                    env=x.env(), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(2.0)  # both settle after start-up and the first reply
            (ours, theirs), _ = harness.cpu_percent((app.proc.pid, peer.pid), SPAN)
            peer.terminate()
            peer.wait(5)
            print(f"idle CPU over {SPAN:.0f} s, connected: binvane {ours:.2f} % of a core, "
                  f"idle QSerialPort peer {theirs:.2f} %")
            print(f"goal: binvane under 1 % of a core: {'met' if ours < 1.0 else 'NOT met'}")
            app.close_window()
            app.wait_exit()
        finally:
            for e in emus:
                e.stop()


if __name__ == "__main__":
    main()
