"""CPU of a connected, idle Binvane under Xvfb, next to an idle Qt window
holding a QSerialPort open on the same kind of line (the peer): utime + stime
from /proc/PID/stat over the same span, after both have settled."""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import harness  # noqa: E402

SPAN = 10.0
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def share(pid):
    before, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(SPAN)
    return (cpu_seconds(pid) - before) / (time.monotonic() - t0) * 100


def emulator(x, config, com):
    env = dict(os.environ, XDG_CONFIG_HOME=config)
    proc = subprocess.Popen([x.bin("adapter-emulator"), "--generation", "2", "--com", str(com)],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    link = os.path.join(config, "vantrel", "ports", f"COM{com}")
    harness.wait_until(lambda: os.path.islink(link), 10, "emulator link")
    return proc, link


def main():
    harness.require_tools()
    config = tempfile.mkdtemp(prefix="binvane-idle-")
    with harness.XSession("binvane_idle", build_dir=sys.argv[1] if len(sys.argv) > 1 else None) as x:
        emus = []
        try:
            emu, _ = emulator(x, config, 4)
            emus.append(emu)
            app = x.start([x.bin("binvane")], config_home=config)
            app.wait_window("BT RS232 Serial Adapter Configuration")
            app.click("rdCOM")
            app.key("ctrl+a")
            app.type_text("COM4")
            app.click("ConnectBtn")
            app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
            emu2, link2 = emulator(x, config, 5)
            emus.append(emu2)
            peer = subprocess.Popen([x.bin("binvane-idle-peer"), os.path.realpath(link2)],
                                    env=x.env(), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(2.0)  # both settle after start-up and the first reply
            ours = share(app.proc.pid)
            theirs = share(peer.pid)
            peer.terminate()
            peer.wait(5)
            print(f"idle CPU over {SPAN:.0f} s, connected: binvane {ours:.2f} % of a core, "
                  f"idle QSerialPort peer {theirs:.2f} %")
            print(f"goal: binvane under 1 % of a core: {'met' if ours < 1.0 else 'NOT met'}")
            app.close_window()
            app.wait_exit()
        finally:
            for e in emus:
                e.send_signal(signal.SIGTERM)
                e.wait(5)


if __name__ == "__main__":
    main()
