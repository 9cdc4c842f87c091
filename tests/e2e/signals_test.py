"""SIGINT, SIGTERM and SIGHUP end Atrelle and Binvane as closing them would,
end to end: each program connected to its emulated adapter gets the signal
and dies of it, without the adapter's restart (nothing more on the wire) or
a box; afterwards `stty -F` reads the line as it was before (set to 9600
cooked first, so a line left raw at 115200 would show), an unprivileged user
(uid 65534) opens the pseudo-terminal (no TIOCEXCL left), no lock file is
left, the port layer's trace shows DTR lowered, and Binvane's HKCU.reg is
whole with no temporary file beside it. The same with a modal dialog open
(Atrelle's UART dialog, Binvane's question before a save): the signal
answers nothing and sends nothing. While connected, `stty` reads the
program's rate (not "speed 0") and the lock names the program.
"""

import os
import re
import shutil
import signal
import subprocess
import sys

import harness

ATRELLE = "Atrelle Config Tool (V1.0) "
BINVANE = "BT RS232 Serial Adapter Configuration"
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
FOUND = ["9600", "icanon", "echo", "icrnl", "opost", "isig", "-crtscts"]


def stty(device, *args, nobody=False):
    argv = ["stty", "-F", device, *args]
    if nobody:
        argv = [*harness.SETPRIV, *argv]
    return subprocess.run(argv, capture_output=True, text=True, timeout=10)


def connect_atrelle(x, app, emu):
    app.wait_window(ATRELLE)
    mark = emu.mark()
    app.click_button("btnConnect", lambda: emu.received(mark).startswith(b"ATGDM#"),
                     "the first probe")
    app.wait_control("gbDevice", lambda c: c.visible, timeout=30, what="the device panel")
    app.wait_control("btnSet", lambda c: c.enabled, what="SET enabled")


def connect_binvane(x, app, emu):
    app.wait_window(BINVANE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    mark = emu.mark()
    app.click_button("ConnectBtn", lambda: emu.received(mark), "the first request")
    emu.wait_wire(mark, lambda b: b == b"\xff\x00", "FF 00")
    app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
    harness.wait_until(lambda: "MAC: " in app.geometry().texts.get("Form1.StatusBar1", ""), 10,
                       "the adapter's reply shown")


def open_uart_dialog(x, app):
    """ADVANCE: Atrelle's modal UART dialog, its nested loop running."""
    app.click("btnAdvance")
    app.wait_control("Form3", lambda c: c.visible, what="the UART dialog")


def ask_to_save(x, app):
    """Binvane's question before a save, its nested loop running: the
    signal must not answer it, nor send the setting."""
    c = app.control("Form1.ListBox2")
    app.click_at(c.x + 30, c.y + 2 + 6)  # the Role entry
    app.wait_control("P_Role", what="the Role panel")
    harness.wait_until(lambda: app.geometry().states.get("Form1.Role_Slave_Dis_Chk") == 1, 10,
                       "the adapter's role read in")
    app.click("Button5")
    harness.wait_until(lambda: app.geometry().texts.get("MessageBox") ==
                       "Are you sure SAVE this setting?", 10, "the question")


def hive_whole(config):
    folder = os.path.join(config, "vantrel")
    with open(os.path.join(folder, "HKCU.reg"), encoding="latin-1") as f:
        text = f.read()
    assert text.startswith("Windows Registry Editor Version 5.00"), text
    assert re.search(r'"COM Last Opened"=".*COM1"', text), text
    left = [n for n in os.listdir(folder) if ".tmp." in n]
    assert not left, f"temporary files left beside HKCU.reg: {left}"


PROGRAMS = [
    # program, generation, COM, connect, the dialog open when SIGTERM comes
    ("atrelle", 1, 1, connect_atrelle, open_uart_dialog),
    ("binvane", 2, 1, connect_binvane, ask_to_save),
]


def one(x, program, generation, com, connect, signo, during=None):
    name = f"{program}-{signal.Signals(signo).name}" + ("-in-dialog" if during else "")
    config = x.new_dir(f"config-{name}")
    locks = x.new_dir(f"locks-{name}")
    trace = os.path.join(config, "trace.txt")
    emu = harness.Emulator(x, config, com=com, generation=generation)
    try:
        device = os.path.realpath(emu.link)
        os.chmod(device, 0o666)  # anyone may open it, unless a claim is left on it
        assert stty(device, *FOUND).returncode == 0
        before = stty(device, "-g").stdout
        assert "speed 9600 baud" in stty(device).stdout

        # Away from where the last program's button was: xdotool's synced
        # move to where the pointer already is never ends.
        x.xdotool("mousemove", 0, 0)
        app = x.start([x.bin(program)], config_home=config,
                      env={"VANTREL_LOCK_DIR": locks, "VANTREL_TRACE": trace})
        connect(x, app, emu)
        lock = os.path.join(locks, "LCK.." + os.path.basename(device))
        with open(lock) as f:
            assert f.read() == f"{app.proc.pid:10d}\n", "the lock names the program"
        # stty reads the rate the program set last, not "speed 0".
        with open(trace, encoding="latin-1") as f:
            rates = re.findall(r" line settings (\d+) baud.*: ok$", f.read(), re.M)
        shown = re.search(r"speed (\d+) baud", stty(device).stdout)
        assert rates and shown and shown.group(1) == rates[-1], (rates, stty(device).stdout)
        held = stty(device, nobody=True)
        assert held.returncode != 0 and "busy" in held.stderr, held
        if during:
            during(x, app)
        x.screenshot(f"{name}-connected")

        mark = emu.mark()
        os.kill(app.proc.pid, signo)
        code = app.wait_exit()
        assert code == -signo, f"{program} ended with {code}, not by {signo.name}"
        # No restart (ATINI#), nothing else either.
        assert emu.received(mark) == b"", f"sent on the way out: {emu.received(mark)!r}"

        after = stty(device, "-g")
        assert after.returncode == 0 and after.stdout == before, (after, before)
        assert "speed 9600 baud" in stty(device).stdout
        theirs = stty(device, "-g", nobody=True)
        assert theirs.returncode == 0, f"uid 65534 cannot open the port: {theirs.stderr}"
        assert theirs.stdout == before
        assert os.listdir(locks) == [], f"left in the lock folder: {os.listdir(locks)}"
        with open(trace, encoding="latin-1") as f:
            lines = f.read().splitlines()
        put_back = [line for line in lines if re.search(
            re.escape(device) + r" put back: DTR off ok, line as found ok, "
            r"exclusive claim given up, lock released$", line)]
        assert put_back, "the trace shows the port put back:\n" + "\n".join(lines[-5:])
        if program == "binvane":
            hive_whole(config)
    finally:
        emu.stop()


def main():
    harness.require_tools()
    if shutil.which("setpriv") is None or shutil.which("stty") is None:
        print("skipped: setpriv or stty is missing", file=sys.stderr)
        sys.exit(77)
    if os.geteuid() != 0:
        print("skipped: needs root to drop to uid 65534", file=sys.stderr)
        sys.exit(77)
    # The programs get every signal's default disposition, whatever this
    # process inherited (a background job's SIGINT is ignored).
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGHUP, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    count = 0
    with harness.XSession("signals") as x:
        for program, generation, com, connect, dialog in PROGRAMS:
            for signo in SIGNALS:
                one(x, program, generation, com, connect, signo)
                count += 1
            one(x, program, generation, com, connect, signal.SIGTERM, dialog)
            count += 1
    print(f"signals end to end: {count} passed, 0 failed")


if __name__ == "__main__":
    main()
