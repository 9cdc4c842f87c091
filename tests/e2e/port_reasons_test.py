"""Why a port failed, end to end: the real programs under Xvfb against
`vantrel-emulator` on a pseudo-terminal, a refused port tried by an
unprivileged user (uid 65534, no groups), a busy, a missing and an unplugged
port. Each case checks the program's standard error and the line beside the
fixed text on screen: below "Open COM Port Failed" in Binvane's "Comm Error"
box (and below "COM Port Lost" once unplugged), the tooltip of
Atrelle's lamp and its panels. Then the port layer's trace
of one Binvane session (VANTREL_TRACE), kept as
<build>/screenshots/port_reasons/binvane-trace.txt.
"""

import os
import re
import shutil
import sys

import harness

BINVANE = "BT RS232 Serial Adapter Configuration"
ATRELLE = "Atrelle Config Tool (V1.0) "
COM = 4
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} \+\d+\.\d{6} \[\d+\] "


def retype(app, name, text):
    app.click(name)
    app.key("ctrl+a")
    app.key("BackSpace")
    app.type_text(text)


def box(app):
    g = app.geometry()
    return g.texts.get("MessageBox"), g.captions.get("MessageBox"), harness.hints(app).get(
        "MessageBox.detail")


def binvane_connect(x, config, port, app=None, env=None, unprivileged=False):
    if app is None:
        argv = [x.bin("binvane")]
        app = (harness.start_unprivileged(x, argv, config, env) if unprivileged
               else x.start(argv, env=env, config_home=config))
        app.wait_window(BINVANE)
        app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    retype(app, "rdCOM", port)
    app.click("ConnectBtn")
    return app


def expect_comm_error(app, x, step, why):
    """The fixed box with the reason as its second line; closes it."""
    harness.wait_until(lambda: box(app)[0] == "Open COM Port Failed", 10,
                       f"the Comm Error box ({box(app)})")
    text, caption, detail = box(app)
    assert caption == "Comm Error", caption
    assert detail and re.search(why, detail), f"box detail {detail!r} lacks {why!r}"
    x.screenshot(step)
    app.click("MessageBox.OK")
    harness.wait_until(lambda: box(app)[0] is None, 10, "the box to close")
    return detail


def expect_stderr(app, program, why):
    harness.wait_until(lambda: re.search(f"^{program}: .*{why}", app.output(), re.M), 10,
                       f"{why!r} on standard error; output:\n{app.output()}")


def pts_of(emulator):
    return os.path.realpath(emulator.link)


def permission(x):
    """uid 65534 without groups may not open the port that group dialout may."""
    config = x.new_dir("config-permission")
    emu = harness.Emulator(x, config, com=COM, generation=2)
    try:
        device = pts_of(emu)
        os.chown(device, 0, 20)  # root:dialout, as udev makes a USB adapter
        os.chmod(device, 0o660)
        why = (f"COM{COM} \\({re.escape(device)}\\): permission denied: {re.escape(device)} "
               r"belongs to user root and group dialout \(crw-rw----\); "
               r"add yourself to the group dialout, then log in again")
        app = binvane_connect(x, config, f"COM{COM}", unprivileged=True)
        expect_comm_error(app, x, "permission-binvane", why)
        expect_stderr(app, "binvane", why)
        assert emu.received() == b"", "nothing may reach a port that was refused"
        app.kill()

        atrelle = harness.start_unprivileged(x, [x.bin("atrelle")], config)
        atrelle.wait_window(ATRELLE)
        retype(atrelle, "edPort", str(COM))
        atrelle.click("btnConnect")
        harness.wait_until(lambda: re.search(why, harness.hints(atrelle).get(
            "serialForm.shStatus", "")), 10, f"the lamp's tooltip ({harness.hints(atrelle)})")
        assert harness.hints(atrelle).get("serialForm.gbPC") == \
            harness.hints(atrelle)["serialForm.shStatus"]
        expect_stderr(atrelle, "atrelle", why)
        x.screenshot("permission-atrelle")
        atrelle.kill()
    finally:
        emu.stop()


def busy(x):
    """A second Binvane finds the port held by the first and names it."""
    config = x.new_dir("config-busy")
    emu = harness.Emulator(x, config, com=COM, generation=2)
    try:
        first = binvane_connect(x, config, f"COM{COM}")
        first.wait_control("DisconnectBtn", lambda c: c.enabled, what="the first connected")
        why = (f"COM{COM} \\({re.escape(pts_of(emu))}\\): the port is in use by "
               f".*binvane \\(pid {first.proc.pid}\\)")
        second = binvane_connect(x, config, f"COM{COM}")
        expect_comm_error(second, x, "busy", why)
        expect_stderr(second, "binvane", why)
        second.kill()
        first.kill()
    finally:
        emu.stop()


def missing(x):
    """A number no device stands behind; a ports link whose emulator was killed."""
    config = x.new_dir("config-missing")
    app = binvane_connect(x, config, "COM9")
    why = "COM9: no such port; this system has "
    expect_comm_error(app, x, "missing-binvane", why)
    expect_stderr(app, "binvane", why)
    app.kill()

    atrelle = x.start([x.bin("atrelle")], config_home=config)
    atrelle.wait_window(ATRELLE)
    retype(atrelle, "edPort", "9")
    harness.wait_until(lambda: harness.hints(atrelle).get("serialForm.edPort", "").startswith(
        "COM9: no such port"), 10, "the port edit's tooltip")
    atrelle.click("btnConnect")
    harness.wait_until(lambda: harness.hints(atrelle).get("serialForm.shStatus", "").startswith(
        why), 10, f"the lamp's tooltip ({harness.hints(atrelle)})")
    expect_stderr(atrelle, "atrelle", why)
    atrelle.kill()


def gone(x):
    """The adapter goes away while the port is open and idle: the reader finds
    it and the window says so once, below the fixed text of its Comm Error box."""
    config = x.new_dir("config-gone")
    emu = harness.Emulator(x, config, com=COM, generation=2)
    device = pts_of(emu)
    app = binvane_connect(x, config, f"COM{COM}")
    app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
    emu.stop()  # the pty's far end closes, as when the cable is pulled
    why = (f"COM{COM} \\({re.escape(device)}\\): the device went away while open "
           r"\(unplugged\?\): Input/output error")
    expect_stderr(app, "binvane", why)
    harness.wait_until(lambda: box(app)[0] == "COM Port Lost", 10,
                       f"the lost port's box ({box(app)})")
    text, caption, detail = box(app)
    assert caption == "Comm Error", caption
    assert re.search(why, detail or ""), box(app)
    x.screenshot("gone")
    app.kill()


def gone_atrelle(x):
    """Atrelle's pump notices an adapter that went away after the read-out."""
    config = x.new_dir("config-gone-atrelle")
    emu = harness.Emulator(x, config, com=1, generation=1)
    device = pts_of(emu)
    app = x.start([x.bin("atrelle")], config_home=config)
    app.wait_window(ATRELLE)
    app.click("btnConnect")
    app.wait_control("gbDevice", lambda c: c.visible, timeout=30, what="the device panel")
    emu.stop()
    why = (f"COM1 \\({re.escape(device)}\\): the device went away while open "
           r"\(unplugged\?\): Input/output error")
    harness.wait_until(lambda: re.search(why, harness.hints(app).get("serialForm.gbDevice", "")),
                       10, f"the device panel's tooltip ({harness.hints(app)})")
    expect_stderr(app, "atrelle", why)
    app.kill()


def trace(x):
    """One session's trace holds the device-information request and its reply."""
    config = x.new_dir("config-trace")
    path = os.path.join(config, "trace.txt")
    emu = harness.Emulator(x, config, com=COM, generation=2)
    try:
        mark = emu.mark()
        app = binvane_connect(x, config, f"COM{COM}", env={"VANTREL_TRACE": path})
        emu.wait_wire(mark, lambda b: b"\xff\x00" in b, "FF 00 on the wire")
        harness.wait_until(lambda: "MAC: " in app.geometry().texts.get("Form1.StatusBar1", ""),
                           10, "the reply shown")
        # Connecting asks the adapter who it is, and nothing else (the focus
        # leaving the disabled port box for the function list is no click).
        assert emu.received(mark) == b"\xff\x00", emu.received(mark)
        app.close_window()
        app.wait_exit()
    finally:
        emu.stop()
    with open(path, encoding="latin-1") as f:
        text = f.read()
    kept = os.path.join(x.build_dir, "screenshots", x.test_name, "binvane-trace.txt")
    os.makedirs(os.path.dirname(kept), exist_ok=True)
    shutil.copyfile(path, kept)
    lines = text.splitlines()
    assert all(re.match(STAMP, line) for line in lines), "every line stamped:\n" + text
    port = re.escape(f"\\\\.\\COM{COM}")
    opened = [i for i, l in enumerate(lines) if re.search(f"{port} open /dev/pts/\\d+: ok$", l)]
    request = [i for i, l in enumerate(lines) if re.search(f"{port} write 2: FF 00  \\|..\\|$", l)]
    # The reply: opcode FF, its length, the payload with the address the
    # status bar shows; a read may carry other replies before it.
    reply = [i for i, l in enumerate(lines)
             if re.search(f"{port} read \\d+: (.* )?FF [0-9A-F]{{2}} .*0013EF002C3D", l)]
    assert opened and request and reply, "open, FF 00 and its reply in the trace:\n" + text
    assert opened[0] < request[0] < reply[0], text
    writes = [l for l in lines if re.search(f"{port} write ", l)]
    assert writes[0] == lines[request[0]], "the first write is FF 00:\n" + text
    assert any(re.search(f"{port} line settings \\d+ baud, 8 data bits, parity none, "
                         "1 stop bits, RTS/CTS on: ok", l) for l in lines), text
    print(f"trace kept as {kept}")


def main():
    harness.require_tools()
    if shutil.which("setpriv") is None:
        print("skipped: setpriv is missing", file=sys.stderr)
        sys.exit(77)
    if os.geteuid() != 0:
        print("skipped: needs root to give the port to a group and drop to uid 65534",
              file=sys.stderr)
        sys.exit(77)
    cases = [permission, busy, missing, gone, gone_atrelle, trace]
    with harness.XSession("port_reasons") as x:
        for case in cases:
            case(x)
    print(f"port reasons end to end: {len(cases)} passed, 0 failed")


if __name__ == "__main__":
    main()
