"""A scenario that fails leaves nothing running: the X server, the window
manager, the program, the emulator and a helper process all end whether the
test fails with an exception, is stopped with SIGTERM (as ctest's timeout
or a user does) or is killed outright."""

import json
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ATRELLE = "Atrelle Config Tool (V1.0) "

# Run as a child: starts everything, writes the pids, then ends as `how` says.
SCENARIO = r"""
import json, os, sys, time
sys.path.insert(0, sys.argv[1])
import harness
how, pids_file = sys.argv[2], sys.argv[3]
with harness.XSession("cleanup") as x:
    config = x.new_dir("config")
    emu = harness.Emulator(x, config, com=1, generation=1)
    app = x.start([x.bin("atrelle")], config_home=config)
    app.wait_window(%r)
    helper = x.spawn(["sleep", "300"])
    pids = {"Xvfb": x._xvfb.pid, "atrelle": app.proc.pid, "vantrel-emulator": emu.proc.pid,
            "sleep": helper.pid}
    if x._wm_proc is not None:
        pids[x.wm] = x._wm_proc.pid
    with open(pids_file + ".new", "w") as f:
        json.dump(pids, f)
    os.rename(pids_file + ".new", pids_file)
    if how == "fails":
        harness.wait_until(lambda: False, 0.2, "what never comes")
    time.sleep(300)
""" % ATRELLE


def start_time(pid):
    """The process's start time, or None once it is gone (a zombie counts as gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return None
    return None if fields[0] in ("Z", "X") else fields[19]


def run(how, folder):
    pids_file = os.path.join(folder, f"pids-{how}")
    child = subprocess.Popen([sys.executable, "-c", SCENARIO, os.path.dirname(__file__), how,
                              pids_file], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        harness.wait_until(lambda: os.path.exists(pids_file) or child.poll() is not None, 30,
                           f"the scenario {how!r} to start everything")
        assert os.path.exists(pids_file), \
            f"{how}: the scenario ended at start:\n{child.stdout.read().decode()}"
        with open(pids_file) as f:
            pids = json.load(f)
        started = {name: start_time(pid) for name, pid in pids.items()}
        assert all(started.values()), f"{how}: not all running: {started}"
        if how != "fails":
            child.send_signal(signal.SIGTERM if how == "sigterm" else signal.SIGKILL)
        code = child.wait(harness.scaled(30))
        assert code != 0, f"{how}: the failing scenario exited 0"

        def left():
            return {name: pid for name, pid in pids.items()
                    if start_time(pid) is not None and start_time(pid) == started[name]}
        try:
            harness.wait_until(lambda: not left(), 10, f"{how}: everything to end")
        except TimeoutError:
            leaked = left()
            for pid in leaked.values():
                os.kill(pid, signal.SIGKILL)
            raise AssertionError(f"{how}: still running after the scenario ended: {leaked}")
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
        child.stdout.close()


def main():
    harness.require_tools()
    with tempfile.TemporaryDirectory(prefix="e2e-cleanup-") as folder:
        for how in ("fails", "sigterm", "sigkill"):
            run(how, folder)
    print("cleanup: 3 passed, 0 failed")


if __name__ == "__main__":
    main()
