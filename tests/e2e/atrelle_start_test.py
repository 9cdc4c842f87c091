"""Atrelle at start-up, in a real X server: the PC panel as the user first sees
it, then a port number typed, CONNECT and DISCONNECT pressed with the pointer
on a port that does not exist, and the title bar's close ending the program.
An adapter on the default port, COM1, hears nothing of it all."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atrelle_e2e import TITLE, run_with_adapters, texts, wait_text  # noqa: E402


def main():
    run_with_adapters("atrelle", lambda x, config_home, emu: run(x, emu, config_home),
                      {"com": 1})


def run(x, emu, config_home):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    win = app.wait_control("serialForm", lambda c: c.visible)
    # 344 x 289 outer, as on Windows: the dialog frame (3) and caption (23)
    # leave 338 x 260, and the PC panel fills it up to 9 right, 11 below.
    assert (win.w, win.h) == (338, 260), f"window is {win.w} x {win.h}"
    panel = app.control("gbPC")
    margins = (win.x + win.w - panel.x - panel.w, win.y + win.h - panel.y - panel.h)
    assert margins == (9, 11), f"right and bottom of the panel: {margins}"
    assert app.caption("serialForm") == TITLE, repr(app.caption("serialForm"))
    t = texts(app)
    for name, want in (("serialForm.edPort", "1"), ("serialForm.cbBaudRate", "115200"),
                       ("serialForm.cbStopBits", "1"), ("serialForm.cbParity", "None")):
        assert t.get(name) == want, f"{name} reads {t.get(name)!r}, not {want!r}"
    assert app.control("btnConnect").enabled
    assert not app.control("btnDisconnect").enabled
    assert not app.control("gbDevice").visible
    x.screenshot("start")

    # A typed port number goes into the edit as typed; nothing answers to
    # COM99 here: the lamp turns red at once and CONNECT is usable again.
    app.click("edPort")
    app.key("ctrl+a")
    app.type_text("99")
    wait_text(app, "serialForm.edPort", "99")
    app.click("btnConnect")
    app.wait_control("btnDisconnect", lambda c: c.enabled, what="DISCONNECT enabled")
    app.wait_control("btnConnect", lambda c: c.enabled, what="CONNECT enabled again")
    assert not app.control("edPort").enabled, "port settings stay locked"
    x.screenshot("start_open_failed")

    app.click("btnDisconnect")
    app.wait_control("btnDisconnect", lambda c: not c.enabled, what="DISCONNECT disabled")
    app.wait_control("edPort", lambda c: c.enabled, what="port settings unlocked")
    x.screenshot("start_disconnected")

    app.close_window()
    code = app.wait_exit()
    assert code == 0, f"exit code {code}"
    assert emu.received() == b"", f"COM1 received {emu.received()!r}"


if __name__ == "__main__":
    main()
