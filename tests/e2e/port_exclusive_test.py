"""A port is ours alone, end to end: while another program holds the
emulator's pseudo-terminal (a plain open() of the device, picocom, a UUCP
lock file), Binvane, Atrelle and vantrel refuse it, name the holder (the
"Comm Error" box's second line, the lamp's tooltip, standard error) and
send nothing; once it has gone, the emulator's own port opens again. And
while Binvane holds the port, picocom cannot have it, and Binvane's lock
file names it.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

import harness

BINVANE = "BT RS232 Serial Adapter Configuration"
ATRELLE = "Atrelle Config Tool (V1.0) "
COM = 4


def retype(app, name, text):
    app.click(name)
    app.key("ctrl+a")
    app.key("BackSpace")
    app.type_text(text)


def box(app):
    g = app.geometry()
    return g.texts.get("MessageBox"), harness.hints(app).get("MessageBox.detail")


class Holder:
    """Another program holding the device, as `argv` opens it; ready once
    the device shows among its descriptors."""

    def __init__(self, x, argv, device):
        self.proc = x.spawn(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
        harness.wait_until(lambda: self._holds(device), 10, f"{argv[0]} to open {device}")

    def _holds(self, device):
        if self.proc.poll() is not None:
            raise RuntimeError(f"the holder exited ({self.proc.returncode})")
        folder = f"/proc/{self.proc.pid}/fd"
        try:
            return any(os.readlink(os.path.join(folder, fd)) == device
                       for fd in os.listdir(folder))
        except FileNotFoundError:
            return False

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()


PLAIN_OPEN = [sys.executable, "-c",
              "import os, sys, time\n"
              "fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n"
              "time.sleep(120)\n"]


def refused_everywhere(x, config, emu, holder, env, their_lock=None):
    """Binvane, Atrelle and vantrel each refuse the port and name `holder`;
    the lock file is `their_lock` as before, or none."""
    device = os.path.realpath(emu.link)
    mark = emu.mark()

    binvane = x.start([x.bin("binvane")], env=env, config_home=config)
    binvane.wait_window(BINVANE)
    binvane.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    retype(binvane, "rdCOM", f"COM{COM}")
    binvane.click("ConnectBtn")
    harness.wait_until(lambda: box(binvane)[0] == "Open COM Port Failed", 10,
                       f"the Comm Error box ({box(binvane)})")
    detail = box(binvane)[1] or ""
    assert re.search(holder, detail), f"box detail {detail!r} lacks {holder!r}"
    harness.wait_until(lambda: re.search(f"^binvane: .*{holder}", binvane.output(), re.M), 10,
                       f"the holder on standard error: {binvane.output()}")
    x.screenshot("binvane-refused")
    binvane.click("MessageBox.OK")
    binvane.kill()

    atrelle = x.start([x.bin("atrelle")], env=env, config_home=config)
    atrelle.wait_window(ATRELLE)
    retype(atrelle, "edPort", str(COM))
    atrelle.click("btnConnect")
    harness.wait_until(lambda: re.search(holder, harness.hints(atrelle).get(
        "serialForm.shStatus", "")), 10, f"the lamp's tooltip ({harness.hints(atrelle)})")
    x.screenshot("atrelle-refused")
    atrelle.kill()

    tool = subprocess.run([x.bin("vantrel"), "read", f"COM{COM}"], capture_output=True,
                          text=True, timeout=30, env={**os.environ, **env,
                                                      "XDG_CONFIG_HOME": config})
    assert tool.returncode == 3, f"vantrel read: {tool.returncode}\n{tool.stderr}"
    assert re.search(holder, tool.stderr), tool.stderr

    assert emu.received(mark) == b"", f"a refused port got {emu.received(mark)!r}"
    if their_lock is None:
        assert not os.path.exists(lock_file(env, device)), "a refused open keeps no lock"
    else:
        with open(lock_file(env, device)) as f:
            assert f.read() == their_lock, "someone else's lock stays theirs"


def lock_file(env, device):
    return os.path.join(env["VANTREL_LOCK_DIR"], "LCK.." + os.path.basename(device))


def connects(x, config, emu, env):
    """The emulator's own port opens: Binvane connects and asks who it is."""
    mark = emu.mark()
    app = x.start([x.bin("binvane")], env=env, config_home=config)
    app.wait_window(BINVANE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    retype(app, "rdCOM", f"COM{COM}")
    app.click("ConnectBtn")
    emu.wait_wire(mark, lambda b: b == b"\xff\x00", "FF 00 once the port is free")
    app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
    return app


def plain_open(x, config, emu, env):
    holder = Holder(x, [*PLAIN_OPEN, os.path.realpath(emu.link)], os.path.realpath(emu.link))
    try:
        refused_everywhere(x, config, emu, f"in use by python3 \\(pid {holder.proc.pid}\\)", env)
    finally:
        holder.stop()
    connects(x, config, emu, env).kill()


def picocom(x, config, emu, env):
    device = os.path.realpath(emu.link)
    holder = Holder(x, ["picocom", "-q", device], device)
    try:
        refused_everywhere(x, config, emu, f"in use by picocom \\(pid {holder.proc.pid}\\)", env)
    finally:
        holder.stop()

    # And the other way round: while Binvane has it, picocom gets nothing.
    app = connects(x, config, emu, env)
    theirs = subprocess.run(["picocom", "-q", "--exit", device], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=10)
    assert theirs.returncode != 0, f"picocom opened a port Binvane holds: {theirs.stdout}"
    assert re.search("cannot (lock|open)", theirs.stdout + theirs.stderr), theirs
    app.kill()


def lock(x, config, emu, env):
    device = os.path.realpath(emu.link)
    owner = x.spawn(["sleep", "120"])
    try:
        theirs = f"{owner.pid:10d}\n"
        with open(lock_file(env, device), "w") as f:
            f.write(theirs)
        why = (f"in use by sleep \\(pid {owner.pid}\\), which holds its lock file "
               + re.escape(lock_file(env, device)))
        refused_everywhere(x, config, emu, why, env, their_lock=theirs)
    finally:
        owner.kill()
        owner.wait()
    # Its owner gone, the lock is stale: removed, and Binvane's own takes its place.
    app = connects(x, config, emu, env)
    with open(lock_file(env, device)) as f:
        assert f.read() == f"{app.proc.pid:10d}\n", "the lock names Binvane"
    app.click("DisconnectBtn")
    harness.wait_until(lambda: not os.path.exists(lock_file(env, device)), 10,
                       "Disconnect to remove the lock")
    app.kill()


def main():
    harness.require_tools()
    if shutil.which("picocom") is None:
        print("skipped: picocom is missing", file=sys.stderr)
        sys.exit(77)
    cases = [plain_open, picocom, lock]
    with harness.XSession("port_exclusive") as x:
        for case in cases:
            config = x.new_dir(f"config-{case.__name__}")
            env = {"VANTREL_LOCK_DIR": x.new_dir(f"locks-{case.__name__}")}
            emu = harness.Emulator(x, config, com=COM, generation=2)
            try:
                case(x, config, emu, env)
            finally:
                emu.stop()
    print(f"exclusive ports end to end: {len(cases)} passed, 0 failed")


if __name__ == "__main__":
    main()
