"""Atrelle driven from the keyboard: Tab walks round the PC panel, the device
panel and the UART dialog, and a digit is typed at every stop. Only what the
user can see may change: the read-out still asks for every setting, SET
sends only the visible edits that changed, the dialog's CLOSE discards what
was typed there, and the UART values held in the hidden fields never go out
(a typed "7" there would make the adapter restart at 7 baud)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atrelle_e2e import (TITLE, run_with_adapters, commands, connect, control_count,  # noqa: E402
                         settings_sent, texts, wait_text)

DIALOG = "Device UART Configure (V1.0)"
HIDDEN = {"UR": "serialForm.hUR", "US": "serialForm.hUS", "UP": "serialForm.hUP"}
EDITS = {"DN": "serialForm.edLocalDN", "PC": "serialForm.edLocalPC",
         "RB": "serialForm.edRemoteBD"}
PORT_LISTS = ("cbBaudRate", "cbStopBits", "cbParity")


def main():
    run_with_adapters("atrelle_keyboard", lambda x, config_home, emu: run(x, emu, config_home),
                      {"com": 1})


def run(x, emu, config_home):
    adapter = {k: emu.query(f"ATG{k}#", "G" + k) for k in ("UR", "US", "UP", "DN", "PC", "RB")}
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    app.wait_control("serialForm")  # the geometry file follows the map by a moment
    start = app.geometry()

    # The PC panel: every stop gets a "7".
    mark = emu.mark()
    app.tab_and_type(control_count(app, "serialForm"))
    wait_text(app, "serialForm.edPort", "7")
    x.screenshot("pc_panel_typed")
    # Put the port settings back as a user would: each list walked with the
    # arrows to its top and down to its entry again, the port number typed
    # anew (last, so that once it shows every key before it has been handled).
    for name in PORT_LISTS:
        app.click(name)
        app.key("Down", *["Up"] * 12, *["Down"] * start.states["serialForm." + name])
    app.click("edPort")
    app.key("ctrl+a")
    app.type_text(start.texts["serialForm.edPort"])
    wait_text(app, "serialForm.edPort", start.texts["serialForm.edPort"])
    g = app.geometry()
    for name in PORT_LISTS:
        full = "serialForm." + name
        assert (g.texts.get(full), g.states.get(full)) == (start.texts.get(full),
                                                          start.states.get(full)), \
            f"{name} reads {g.texts.get(full)!r} (item {g.states.get(full)})"
    for key, name in HIDDEN.items():
        assert g.texts.get(name, "") == "", f"Tab reached {name}: it holds {g.texts[name]!r}"
    assert emu.received(mark) == b"", emu.received(mark)

    # The read-out asks for the UART values too, and shows the adapter's.
    wire = connect(app, emu)
    sent = commands(wire)
    for key in HIDDEN:
        assert f"ATG{key}#" in sent, f"the read-out never asked for {key}: {sent}"
    assert all(c.startswith("ATG") for c in sent), f"the read-out sent {sent}"
    read = texts(app)
    for key, name in HIDDEN.items():
        assert read.get(name) == adapter[key], f"{name} reads {read.get(name)!r}"
    x.screenshot("device_panel_read")

    # The device panel: every stop gets a "7", then SET.
    before = texts(app)
    mark = emu.mark()
    app.tab_and_type(control_count(app, "serialForm"))
    app.click("btnSet")
    app.wait_control("progressForm", lambda c: c.visible, what="the progress window")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the progress window closed")
    x.screenshot("device_panel_set")
    shown = texts(app)
    assert shown.get(EDITS["DN"]) == "7", f"Tab never reached the name: {shown.get(EDITS['DN'])!r}"
    want = {k: shown.get(n, "") for k, n in EDITS.items() if shown.get(n, "") != before.get(n, "")}
    sent = settings_sent(emu.received(mark))
    for key in HIDDEN:
        assert key not in sent, f"typed into a hidden field: ATS{key}{sent.get(key)[0]}# went out"
    assert set(sent) == set(want), f"SET sent {sent}, the visible edits changed {want}"
    for key, values in sent.items():
        assert set(values) == {want[key]}, f"{key} went out as {values}, shown {want[key]!r}"
    for key, name in HIDDEN.items():
        assert shown.get(name) == adapter[key], f"{name} now holds {shown.get(name)!r}"

    # The UART dialog: every stop gets a "7", then its CLOSE discards it all.
    mark = emu.mark()
    app.click("btnAdvance")
    app.wait_control("Form3", lambda c: c.visible, what="the UART dialog")
    app.wait_window(DIALOG)
    app.tab_and_type(control_count(app, "Form3"))
    wait_text(app, "Form3.cbUR", "7")
    x.screenshot("uart_dialog_typed")
    app.click("Form3.btnClose")
    app.wait_control("Form3", lambda c: not c.visible, what="the dialog closed")
    after = texts(app)
    for key, name in HIDDEN.items():
        assert after.get(name) == adapter[key], \
            f"the dialog's CLOSE left {name} {after.get(name)!r}"
    assert app.control("serialForm.btnClose").enabled, "the dialog's CLOSE locked CLOSE"

    app.click("serialForm.btnClose")
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    sent = commands(emu.received(mark))
    assert sent and set(sent) == {"ATINI#"}, f"the dialog and CLOSE sent {sent}"
    for key in HIDDEN:
        got = emu.query(f"ATG{key}#", "G" + key)
        assert got == adapter[key], f"the adapter's {key} is {got!r} after the restart"
    for key, value in want.items():
        got = emu.query(f"ATG{key}#", "G" + key)
        assert got == value, f"the adapter's {key} is {got!r}, not {value!r}"


if __name__ == "__main__":
    main()
