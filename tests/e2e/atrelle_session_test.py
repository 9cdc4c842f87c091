"""A whole Atrelle session in a real X server against `vantrel-emulator
--generation 1`: connect, read-out, change the device mode, the name and the
UART rate (through ADVANCE), SET, CLOSE. Each step's commands on the wire
are checked, and the emulator must hold the new values, asked on its port
after the program has ended."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atrelle_e2e import (TITLE, commands, connect, run_with_adapters,  # noqa: E402
                         settings_sent, texts, wait_text)

KEYS = ("DM", "DD", "AC", "BD", "DN", "PC", "RB", "UR", "US", "UP")


def main():
    run_with_adapters("atrelle", lambda x, config_home, emu: run(x, emu, config_home),
                      {"com": 1})


def run(x, emu, config_home):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)

    sent = commands(connect(app, emu))
    assert sent[0] == "ATGDM#", sent
    assert all(c.startswith("ATG") for c in sent), f"the read-out sent {sent}"
    assert {c[3:5] for c in sent} == set(KEYS), f"the read-out asked for {sent}"
    mark = emu.mark()
    win = app.control("serialForm")
    # 408 x 369 outer: the device panel's client area, 9 right and 11 below it.
    assert (win.w, win.h) == (402, 340), f"window is {win.w} x {win.h}"
    panel = app.control("gbDevice")
    margins = (win.x + win.w - panel.x - panel.w, win.y + win.h - panel.y - panel.h)
    assert margins == (9, 11), f"right and bottom of the panel: {margins}"
    assert not app.control("gbPC").visible
    t = texts(app)
    assert t.get("serialForm.edLocalDN") == "Atrelle-BT", t.get("serialForm.edLocalDN")
    assert t.get("serialForm.edLocalBD") == "0013EF001A2B", t.get("serialForm.edLocalBD")
    x.screenshot("session_read_out")

    # Device mode: slave -> master.
    app.click("rbMaster")
    # Name: replace the whole text.
    app.click("edLocalDN")
    app.key("ctrl+a")
    app.type_text("E2E-Name")
    wait_text(app, "serialForm.edLocalDN", "E2E-Name")
    x.screenshot("session_edited")

    # UART rate through ADVANCE: 115200 -> 9600, four entries up the list.
    app.click("btnAdvance")
    app.wait_control("Form3", lambda c: c.visible, what="the UART dialog")
    app.click("cbUR")  # focuses the editable box; the arrows walk its list
    time.sleep(0.3)
    app.key("Up", "Up", "Up", "Up")
    wait_text(app, "Form3.cbUR", "9600")
    x.screenshot("session_uart_dialog")
    app.click("btnOK")
    app.wait_control("Form3", lambda c: not c.visible, what="the dialog closed")
    app.wait_control("serialForm.btnClose", lambda c: not c.enabled,
                     what="CLOSE locked after a UART change")
    x.screenshot("session_uart_changed")

    assert emu.received(mark) == b"", f"editing sent {emu.received(mark)!r}"

    app.click("btnSet")
    app.wait_control("serialForm.btnClose", lambda c: c.enabled, what="SET unlocks CLOSE")
    # The write: three settings, one tick of 300 ms each, in the modal
    # progress window.
    app.wait_control("progressForm", lambda c: c.visible, what="the progress window")
    x.screenshot("session_set_progress")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=15,
                     what="the progress window closed")
    x.screenshot("session_set_done")
    wire = emu.received(mark)
    want = {"DM": ["0"], "DN": ["E2E-Name"], "UR": ["9600"]}
    sent = {k: sorted(set(v)) for k, v in settings_sent(wire).items()}
    assert sent == want, f"SET sent {commands(wire)}"
    assert commands(wire)[0] == "ATSDM0#", f"SET sent {commands(wire)}"
    assert all(c.startswith("ATS") for c in commands(wire)), commands(wire)

    mark = emu.mark()
    app.click("serialForm.btnClose")
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    sent = commands(emu.received(mark))
    assert sent and set(sent) == {"ATINI#"}, f"CLOSE sent {sent}"
    x.screenshot("session_closed")

    for command, key, want in (("ATGDM#", "GDM", "0"), ("ATGDN#", "GDN", "E2E-Name"),
                               ("ATGUR#", "GUR", "9600"), ("ATGDD#", "GDD", "1")):
        got = emu.query(command, key)
        assert got == want, f"{key} holds {got!r}, not {want!r}"


if __name__ == "__main__":
    main()
